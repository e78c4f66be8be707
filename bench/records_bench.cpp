// Filtering and sorting 100,000 time records held in memory, as the record list and reports do:
// the records of one month, the records of one client, and the whole set ordered by date and by
// client.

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

#include <cstdio>
#include <memory>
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

void countMatches(benchmark::State& state, const TimeRecordFilter& filter)
{
    const std::vector<CTRecord>& all = records();
    qint64 matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const CTRecord& record : all) {
            matched += filter.Matches(record) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = static_cast<double>(matched);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FilterByMonth(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.SetPeriod(RecordQuery::kMonth); // the clock is pinned to May 2003
    countMatches(state, filter);
}

void BM_FilterByClient(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.m_strClient = QStringLiteral("client 17 ltd");
    filter.m_bMatchExact = static_cast<int>(state.range(0));
    countMatches(state, filter);
}

void sortBy(benchmark::State& state, quint32 column)
{
    CTRecordComparator comparator;
    comparator.append({column, SortOrderSpec::kAscending});
    for (auto _ : state) {
        state.PauseTiming();
        SortableRecCol list = pointers();
        state.ResumeTiming();
        MergeSortRecords(list, comparator, 0, list.size() - 1);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SortByDate(benchmark::State& state)
{
    sortBy(state, sortcol::kDate);
}

void BM_SortByClient(benchmark::State& state)
{
    sortBy(state, sortcol::kTimeClient);
}

void BM_SortByClientThenDate(benchmark::State& state)
{
    CTRecordComparator comparator;
    comparator.append({sortcol::kTimeClient, SortOrderSpec::kAscending});
    comparator.append({sortcol::kDate, SortOrderSpec::kDescending});
    for (auto _ : state) {
        state.PauseTiming();
        SortableRecCol list = pointers();
        state.ResumeTiming();
        MergeSortRecords(list, comparator, 0, list.size() - 1);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_FilterByMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterByClient)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByClientThenDate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
