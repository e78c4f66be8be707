// Ordering the record list's rows over 100,000 loaded time records, by date, by client (half
// of them written in capitals) and by duration, against loading them. The list holds record
// identifiers, so each sort first looks every visible record up in the document, as the list
// does, then computes the order. Each sort follows a load of its own, as the list sorts after
// every rebuild, so it pays what comes first after a load (the allocator tidying the memory
// the old records left); the counters give the medians and the ratio of each sort to the load
// just before it (median, lowest, highest).

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/records/time_record.h"
#include "shell/record_list_sort.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

benchsupport::TimeRecordDatabase& listFixture()
{
    static benchsupport::TimeRecordDatabase made(true);
    return made;
}

/// The identifiers of the visible records, as the list keeps its rows.
QStringList visibleIds(const CHourloomDoc& doc)
{
    QStringList ids;
    ids.reserve(doc.GetVisibleRecords().size());
    for (const CVORec* record : doc.GetVisibleRecords()) {
        ids.append(record->GetId());
    }
    return ids;
}

/// The rows' records looked up by identifier and sorted by one column, ascending.
double sortMilliseconds(const CHourloomDoc& doc, const QStringList& ids, int columnId)
{
    std::vector<int> order;
    const double milliseconds = MillisecondsOf([&] {
        std::vector<const CVORec*> records;
        records.reserve(static_cast<size_t>(ids.size()));
        for (const QString& id : ids) {
            records.push_back(doc.FindRecord(id));
        }
        order = listsort::SortOrder(records, columnId, true);
    });
    if (order.size() != static_cast<size_t>(kRecords)) {
        qFatal("sorted rows: %zu", order.size());
    }
    benchmark::DoNotOptimize(order.data());
    return milliseconds;
}

void BM_RecordListSortAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = listFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline byDate;
    TimesAgainstBaseline byClient;
    TimesAgainstBaseline byDuration;
    const std::pair<int, TimesAgainstBaseline*> sorts[] = {
        {0, &byDate}, {4, &byClient}, {1, &byDuration}};
    for (auto _ : state) {
        double iteration = 0;
        for (const auto& [columnId, times] : sorts) {
            const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
            doc.SetTimeFilter(TimeRecordFilter());
            const QStringList ids = visibleIds(doc);
            if (ids.size() != kRecords) {
                state.SkipWithError("the load missed records");
                return;
            }
            loads.push_back(load);
            times->Add(sortMilliseconds(doc, ids, columnId), load);
            iteration += load;
        }
        state.SetIterationTime(iteration / 1000);
    }
    if (loads.empty()) {
        return;
    }
    state.counters["load_ms"] = benchsupport::Median(loads);
    byDate.Report(state, "date", "load");
    byClient.Report(state, "client", "load");
    byDuration.Report(state, "duration", "load");
}

BENCHMARK(BM_RecordListSortAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
