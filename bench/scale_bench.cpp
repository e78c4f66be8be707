// The document at scale: loading every stored time record, narrowing them to one month and the
// summary report by client and project, each over a large table set against the same over
// 100,000 records, repetitions interleaved. The large table has 1,000,000 records unless
// `--records=N` gives another size (a smaller one keeps `make bench` short). The goal is
// linear cost: each path may cost at most 1.05 times the sizes' ratio, 10.5 times at
// 1,000,000.
//
// Beside them, the month filter made raw at both sizes: plain rows of a record's size, one after
// another as a load lays records out, visited in the order the document's cache visits its
// records (its buckets, each newest first) and kept when their date falls in the month. A pass
// of the small size stays in the processor's caches where the large one cannot, so the raw
// pass's own large-to-small ratio shows what this machine's memory adds to a linear pass.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/records/data_source_mixin.h"
#include "core/records/time_record.h"
#include "reporting/html/summary_report.h"

#include <QByteArray>
#include <QDate>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;

int g_largeRecords = 1000000;

/// How much more than linear a path may cost at the large size.
constexpr double kLinearSlack = 1.05;

/// What one repetition measured over one table.
struct Costs {
    double load = 0;
    double monthFilter = 0;
    double summary = 0;
};

/// A row of the raw month filter: a date where a record has it, in a row of a record's size.
struct RawRow {
    int month = 0;
    int day = 0;
    int year = 0;
    char rest[sizeof(CTRecord) - 3 * sizeof(int)] = {};
};

/// `count` raw rows with dates spread over three years as the stored records' are, and the
/// order a pass visits them in: seventeen buckets by a hash of the row, each newest first.
struct RawTable {
    explicit RawTable(int count)
        : rows(static_cast<size_t>(count))
    {
        quint32 seed = 12345;
        std::array<std::vector<const RawRow*>, 17> buckets;
        for (size_t i = 0; i < rows.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            const QDate date = QDate(2002, 1, 1).addDays((seed >> 8) % (3 * 365));
            rows[i].month = date.month();
            rows[i].day = date.day();
            rows[i].year = date.year();
            buckets[(seed >> 4) % buckets.size()].push_back(&rows[i]);
        }
        for (const std::vector<const RawRow*>& bucket : buckets) {
            visit.insert(visit.end(), bucket.rbegin(), bucket.rend());
        }
    }

    std::vector<RawRow> rows;
    std::vector<const RawRow*> visit;
};

/// The raw month filter's milliseconds: the rows' addresses gathered in visiting order, each row
/// asked for a few ahead, the rows of May 2003 collected.
double RawMonthFilter(const RawTable& table)
{
    std::vector<const RawRow*> kept;
    const double ms = MillisecondsOf([&] {
        const std::vector<const RawRow*> rows(table.visit.begin(), table.visit.end());
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i + kAhead < rows.size()) {
                __builtin_prefetch(rows[i + kAhead]);
            }
            if (rows[i]->month == 5 && rows[i]->year == 2003) {
                kept.push_back(rows[i]);
            }
        }
    });
    if (kept.empty() || kept.size() == table.rows.size()) {
        qFatal("the raw month filter kept none or all");
    }
    return ms;
}

/// Loads the table of `made` into its document, narrows it to the pinned clock's month and
/// back, and runs the summary over every record.
Costs measure(benchsupport::TimeRecordDatabase& made, int records)
{
    SetAppDataSrcMgr(made.manager.get());
    CHourloomDoc& doc = made.doc;
    Costs costs;
    doc.SetTimeFilter(TimeRecordFilter());
    costs.load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
    doc.SetTimeFilter(TimeRecordFilter());
    if (doc.GetVisibleRecords().size() != records) {
        qFatal("loaded %lld of %d", static_cast<long long>(doc.GetVisibleRecords().size()),
               records);
    }
    const ReportDefinition definition = benchsupport::SummaryByClientAndProject(doc);
    int shown = 0;
    costs.summary = MillisecondsOf(
        [&] { GenerateSummaryReport(nullptr, doc, definition, [&shown] { ++shown; }); });
    if (shown != 1 || doc.GetReportBuffer().Html().isEmpty()) {
        qFatal("the summary was not shown");
    }
    TimeRecordFilter month;
    month.SetPeriod(RecordQuery::kMonth); // the clock is pinned to May 2003
    costs.monthFilter = MillisecondsOf([&doc, &month] { doc.SetTimeFilter(month); });
    if (doc.GetVisibleRecords().isEmpty() || doc.GetVisibleRecords().size() == records) {
        qFatal("the month filter kept none or all");
    }
    doc.SetTimeFilter(TimeRecordFilter());
    doc.GetCache().RemoveAll();
    return costs;
}

void BM_ScaleAgainstTheSmallTable(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase small(false, kRecords);
    benchsupport::TimeRecordDatabase large(false, g_largeRecords);
    const double goal = kLinearSlack * g_largeRecords / kRecords;
    benchsupport::TimesAgainstBaseline load;
    benchsupport::TimesAgainstBaseline month;
    benchsupport::TimesAgainstBaseline summary;
    const RawTable rawSmall(kRecords);
    const RawTable rawLarge(g_largeRecords);
    std::vector<double> rawMonth;
    for (auto _ : state) {
        const Costs base = measure(small, kRecords);
        const double rawBase = RawMonthFilter(rawSmall);
        const Costs scaled = measure(large, g_largeRecords);
        const double rawScaled = RawMonthFilter(rawLarge);
        load.Add(scaled.load, base.load);
        month.Add(scaled.monthFilter, base.monthFilter);
        summary.Add(scaled.summary, base.summary);
        rawMonth.push_back(rawScaled / rawBase);
        state.SetIterationTime((scaled.load + scaled.summary + scaled.monthFilter) / 1000);
    }
    state.counters["records"] = g_largeRecords;
    load.Report(state, "load", "load_100k", goal);
    month.Report(state, "month_filter", "month_filter_100k", goal);
    summary.Report(state, "summary", "summary_100k", goal);
    // The raw pass has no goal: its ratio is the machine's, read beside the month filter's.
    state.counters["month_filter_raw/month_filter_raw_100k"] = benchsupport::Median(rawMonth);
    SetAppDataSrcMgr(nullptr);
}

BENCHMARK(BM_ScaleAgainstTheSmallTable)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

/// Takes `--records=N` out of the arguments.
void takeRecordCount(int& argc, char** argv)
{
    static constexpr char kOption[] = "--records=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0) {
            bool ok = false;
            const int count = QByteArray(argv[i] + sizeof kOption - 1).toInt(&ok);
            if (!ok || count < kRecords) {
                qFatal("--records wants a whole number of at least %d", kRecords);
            }
            g_largeRecords = count;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char** argv)
{
    takeRecordCount(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv, true);
}
