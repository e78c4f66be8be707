// Filtering and sorting 100,000 time records held in memory, as the record list and reports do:
// the records of one month, the records of one client, and the whole set ordered by date and by
// client. Each is set against a raw peer doing the same work over plain arrays of the same
// values (dates packed into numbers, client texts folded once), interleaved pair by pair, and
// both must find the same records in the same order.

#include "bench/bench_support.h"
#include "core/document/record_comparators.h"
#include "core/document/record_filters.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "platform/resource_library.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kClients = 200;

/// Records spread over three years and 200 clients, in an order that is neither sorted by date
/// nor by client.
const std::vector<CTRecord>& records()
{
    static const std::vector<CTRecord> all = [] {
        std::vector<CTRecord> built(kRecords);
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFFFF;
        };
        for (CTRecord& record : built) {
            const QDate date = QDate(2002, 1, 1).addDays(next() % (3 * 365));
            record.m_Date.Set(date.month(), date.day(), date.year());
            record.m_strClient = QStringLiteral("Client %1 Ltd").arg(next() % kClients);
            record.m_strProject = QStringLiteral("Project %1").arg(next() % 40);
            record.m_strTask = QStringLiteral("Task %1").arg(next() % 12);
            record.m_strCurrency = QStringLiteral("USD");
            record.SetStartTime(static_cast<int>(next() % 12) + 1, static_cast<int>(next() % 60),
                                next() % 2 == 1);
            record.SetDuration(static_cast<int>(next() % 8), static_cast<int>(next() % 60), false);
            record.m_bBillable = next() % 3 != 0;
        }
        return built;
    }();
    return all;
}

SortableRecCol pointers()
{
    SortableRecCol list;
    list.reserve(kRecords);
    for (const CTRecord& record : records()) {
        list.append(&record);
    }
    return list;
}

/// The raw peer's copy of the records: the date packed into one number and the client text
/// folded once (lower-cased for the filters, upper-cased as the sort compares it), in plain
/// arrays.
struct RawRecords {
    std::vector<int> dates;
    std::vector<QString> lowerClients;
    std::vector<QString> upperClients;
};

int packedDate(int year, int month, int day)
{
    return (year * 100 + month) * 100 + day;
}

const RawRecords& rawRecords()
{
    static const RawRecords raw = [] {
        RawRecords made;
        for (const CTRecord& record : records()) {
            made.dates.push_back(
                packedDate(record.m_Date.Year(), record.m_Date.Month(), record.m_Date.Day()));
            made.lowerClients.push_back(record.m_strClient.toLower());
            made.upperClients.push_back(record.m_strClient.toUpper());
        }
        return made;
    }();
    return raw;
}

// Shown beside the raw peer for comparison, with no goal of their own: a filter reads each
// record once as the raw scan does; a sort packs its keys once per record before the same merge
// the raw sort runs.

/// Runs the filter over every record and `raw` over the raw copy, interleaved, one pair per
/// iteration; both must find the same records.
void filterAgainstRaw(benchmark::State& state, const TimeRecordFilter& filter,
                      const std::function<bool(qsizetype)>& raw)
{
    const std::vector<CTRecord>& all = records();
    rawRecords();
    benchsupport::TimesAgainstBaseline times;
    qint64 matched = 0;
    for (auto _ : state) {
        qint64 rawMatched = 0;
        const double rawMs = benchsupport::MillisecondsOf([&] {
            for (qsizetype index = 0; index < kRecords; ++index) {
                rawMatched += raw(index) ? 1 : 0;
            }
        });
        matched = 0;
        // As the document narrows its list: the filter prepared once for the pass.
        const double pathMs = benchsupport::MillisecondsOf([&] {
            const TimeRecordMatcher matcher(filter);
            for (const CTRecord& record : all) {
                matched += matcher.Matches(record) ? 1 : 0;
            }
        });
        if (matched == 0 || matched != rawMatched) {
            state.SkipWithError("the filter and the raw scan differ");
            return;
        }
        times.Add(pathMs, rawMs);
        state.SetIterationTime(pathMs / 1000);
    }
    state.counters["matched"] = static_cast<double>(matched);
    times.Report(state, "filter", "raw");
}

void BM_FilterByMonthAgainstRaw(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.SetPeriod(RecordQuery::kMonth); // the clock is pinned to May 2003
    const std::vector<int>& dates = rawRecords().dates;
    const int first = packedDate(2003, 5, 1);
    const int last = packedDate(2003, 5, 31);
    filterAgainstRaw(state, filter, [&dates, first, last](qsizetype index) {
        return dates[index] >= first && dates[index] <= last;
    });
}

/// Arg 0: the client text contains the criterion; 1: it equals it; case folded either way.
void BM_FilterByClientAgainstRaw(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.m_strClient = QStringLiteral("client 17 ltd");
    filter.m_bMatchExact = static_cast<int>(state.range(0));
    const std::vector<QString>& clients = rawRecords().lowerClients;
    const QString needle = filter.m_strClient.toLower();
    if (filter.m_bMatchExact) {
        filterAgainstRaw(state, filter,
                         [&clients, &needle](qsizetype index) { return clients[index] == needle; });
    } else {
        filterAgainstRaw(state, filter, [&clients, &needle](qsizetype index) {
            return clients[index].contains(needle);
        });
    }
}

/// Sorts every record by `comparator` and, interleaved, the raw peer: indices sorted by
/// `rawLess`; both orders must give the same sequence of keys (records of equal keys may stand
/// in either order).
void sortAgainstRaw(benchmark::State& state, const CTRecordComparator& comparator,
                    const std::function<bool(int, int)>& rawLess)
{
    const std::vector<CTRecord>& all = records();
    rawRecords();
    benchsupport::TimesAgainstBaseline times;
    for (auto _ : state) {
        std::vector<int> order(static_cast<size_t>(kRecords));
        std::iota(order.begin(), order.end(), 0);
        const double rawMs = benchsupport::MillisecondsOf(
            [&] { std::stable_sort(order.begin(), order.end(), rawLess); });
        SortableRecCol list = pointers();
        const double pathMs = benchsupport::MillisecondsOf(
            [&] { MergeSortRecords(list, comparator, 0, list.size() - 1); });
        for (size_t index = 0; index < order.size(); ++index) {
            const auto sorted = static_cast<int>(
                static_cast<const CTRecord*>(list[static_cast<qsizetype>(index)]) - all.data());
            if (rawLess(sorted, order[index]) || rawLess(order[index], sorted)) {
                state.SkipWithError("the sort and the raw sort differ");
                return;
            }
        }
        times.Add(pathMs, rawMs);
        state.SetIterationTime(pathMs / 1000);
    }
    times.Report(state, "sort", "raw");
}

CTRecordComparator ascendingBy(quint32 column)
{
    CTRecordComparator comparator;
    comparator.append({column, SortOrderSpec::kAscending});
    return comparator;
}

void BM_SortByDateAgainstRaw(benchmark::State& state)
{
    const std::vector<int>& dates = rawRecords().dates;
    sortAgainstRaw(state, ascendingBy(sortcol::kDate),
                   [&dates](int a, int b) { return dates[a] < dates[b]; });
}

void BM_SortByClientAgainstRaw(benchmark::State& state)
{
    const std::vector<QString>& clients = rawRecords().upperClients;
    sortAgainstRaw(state, ascendingBy(sortcol::kTimeClient),
                   [&clients](int a, int b) { return clients[a] < clients[b]; });
}

void BM_SortByClientThenDateAgainstRaw(benchmark::State& state)
{
    CTRecordComparator comparator = ascendingBy(sortcol::kTimeClient);
    comparator.append({sortcol::kDate, SortOrderSpec::kDescending});
    const std::vector<QString>& clients = rawRecords().upperClients;
    const std::vector<int>& dates = rawRecords().dates;
    sortAgainstRaw(state, comparator, [&clients, &dates](int a, int b) {
        const int order = clients[a].compare(clients[b]);
        return order != 0 ? order < 0 : dates[a] > dates[b];
    });
}

BENCHMARK(BM_FilterByMonthAgainstRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK(BM_FilterByClientAgainstRaw)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK(BM_SortByDateAgainstRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_SortByClientAgainstRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_SortByClientThenDateAgainstRaw)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
