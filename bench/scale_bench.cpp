// The document at scale: loading every stored time record, narrowing them to one month and the
// summary report by client and project, each over a large table set against the same over
// 100,000 records, repetitions interleaved. The large table has 1,000,000 records unless
// `--records=N` gives another size (a smaller one keeps `make bench` short). The goal is
// linear cost: each path may cost at most 1.05 times the sizes' ratio, 10.5 times at
// 1,000,000.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/records/data_source_mixin.h"
#include "reporting/html/summary_report.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        const Costs base = measure(small, kRecords);
        const Costs scaled = measure(large, g_largeRecords);
        load.Add(scaled.load, base.load);
        month.Add(scaled.monthFilter, base.monthFilter);
        summary.Add(scaled.summary, base.summary);
        state.SetIterationTime((scaled.load + scaled.summary + scaled.monthFilter) / 1000);
    }
    state.counters["records"] = g_largeRecords;
    load.Report(state, "load", "load_100k", goal);
    month.Report(state, "month_filter", "month_filter_100k", goal);
    summary.Report(state, "summary", "summary_100k", goal);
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
