// Sorting 100,000 loaded time records by date and by client, against loading them: each
// repetition reloads the document, then sorts its visible records by keys computed once per
// record and, for reference, by comparing record pairs. The load, the sorts and their ratios
// are reported as medians over the repetitions, with the lowest and highest ratio seen.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/record_comparators.h"
#include "core/records/data_source_mixin.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "platform/registry_profile.h"
#include "platform/resource_library.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::kRecords;

benchsupport::TimeRecordDatabase& sortFixture()
{
    static benchsupport::TimeRecordDatabase made(true);
    return made;
}

using benchsupport::Median;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

/// The visible records sorted by one column, ascending; by keys or by comparing pairs.
double sortMilliseconds(const CHourloomDoc& doc, quint32 column, bool pairwise)
{
    CTRecordComparator comparator;
    comparator.append({column, SortOrderSpec::kAscending});
    SortableRecCol list(doc.GetVisibleRecords().begin(), doc.GetVisibleRecords().end());
    if (list.size() != kRecords) {
        qFatal("visible records: %lld", static_cast<long long>(list.size()));
    }
    std::vector<const CVORec*> aux(static_cast<size_t>(list.size()));
    const double milliseconds = MillisecondsOf([&] {
        if (pairwise) {
            MergeSortRange(list.data(), aux.data(), comparator, 0, list.size() - 1);
        } else {
            MergeSortRecords(list, comparator, 0, list.size() - 1);
        }
    });
    benchmark::DoNotOptimize(list.data());
    return milliseconds;
}

/// One iteration per repetition: reload, then every sort, so all see the same machine state.
void BM_SortAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = sortFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline byDate;
    TimesAgainstBaseline byClient;
    TimesAgainstBaseline byDatePairwise;
    TimesAgainstBaseline byClientPairwise;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        loads.push_back(load);
        byDate.Add(sortMilliseconds(doc, sortcol::kDate, false), load);
        byClient.Add(sortMilliseconds(doc, sortcol::kTimeClient, false), load);
        byDatePairwise.Add(sortMilliseconds(doc, sortcol::kDate, true), load);
        byClientPairwise.Add(sortMilliseconds(doc, sortcol::kTimeClient, true), load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = Median(loads);
    byDate.Report(state, "date", "load", 0.1);
    byClient.Report(state, "client", "load", 0.1);
    byDatePairwise.Report(state, "date_pairwise", "load");
    byClientPairwise.Report(state, "client_pairwise", "load");
}

BENCHMARK(BM_SortAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
