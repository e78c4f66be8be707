// A summary by client and project over 100,000 loaded time records, against loading them: each
// repetition reloads the document, then runs the whole report (look-up of the records, sort by
// client and project, grouping, totals and the page). Medians over the repetitions, with the
// lowest and highest ratio seen.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/data_source_mixin.h"
#include "reporting/summary_report.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::Median;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

benchsupport::TimeRecordDatabase& summaryFixture()
{
    static benchsupport::TimeRecordDatabase made;
    return made;
}

ReportDefinition summaryByClientAndProject(const CHourloomDoc& doc)
{
    ReportDefinition definition;
    definition.ReportType = ReportDefinition::kSummary;
    definition.Title = QStringLiteral("All hours");
    definition.CmpIds = {IdEnum::TimeClient, IdEnum::TimeProject};
    definition.SumIds = {IdEnum::TimeAmount, IdEnum::EffectiveDuration};
    definition.SortIds = {ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kAscending),
                          ReportSortKey(IdEnum::TimeProject, SortOrderSpec::kAscending)};
    for (const CVORec* record : doc.GetVisibleRecords()) {
        definition.RecordGuids.append(record->GetId());
    }
    return definition;
}

void BM_SummaryAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = summaryFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline summary;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        const ReportDefinition definition = summaryByClientAndProject(doc);
        if (definition.RecordGuids.size() != kRecords) {
            qFatal("visible records: %lld", static_cast<long long>(definition.RecordGuids.size()));
        }
        int shown = 0;
        summary.Add(MillisecondsOf([&] {
                        GenerateSummaryReport(nullptr, doc, definition, [&shown] { ++shown; });
                    }),
                    load);
        if (shown != 1 || doc.GetReportBuffer().Html().isEmpty()) {
            qFatal("the summary was not shown");
        }
        loads.push_back(load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = Median(loads);
    summary.Report(state, "summary", "load");
}

BENCHMARK(BM_SummaryAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
