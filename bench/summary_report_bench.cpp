// The HTML reports against loading 100,000 time records: each repetition reloads the document,
// then runs the whole report. The summary by client and project covers every record (look-up,
// sort by client and project, grouping, totals and the page); the record list covers 10,000 of
// them (look-up, sort by date and client, one block per record and the page). Medians over the
// repetitions, with the lowest and highest ratio seen.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/data_source_mixin.h"
#include "reporting/html/record_list_report.h"
#include "reporting/html/summary_report.h"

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

constexpr qsizetype kListedRecords = 10000;

ReportDefinition recordListOfTenThousand(const CHourloomDoc& doc)
{
    ReportDefinition definition;
    definition.ReportType = ReportDefinition::kRecordList;
    definition.Title = QStringLiteral("Records");
    definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending),
                          ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kAscending)};
    const auto& visible = doc.GetVisibleRecords();
    for (qsizetype i = 0; i < visible.size() && i < kListedRecords; ++i) {
        definition.RecordGuids.append(visible[i]->GetId());
    }
    return definition;
}

void BM_RecordListAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = summaryFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline list;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        const ReportDefinition definition = recordListOfTenThousand(doc);
        if (definition.RecordGuids.size() != kListedRecords) {
            qFatal("listed records: %lld", static_cast<long long>(definition.RecordGuids.size()));
        }
        int shown = 0;
        list.Add(MillisecondsOf([&] {
                     GenerateRecordListReport(nullptr, doc, definition, [&shown] { ++shown; });
                 }),
                 load);
        if (shown != 1 ||
            doc.GetReportBuffer().Html().count(QStringLiteral("</tr></table>")) < kListedRecords) {
            qFatal("the record list was not shown whole");
        }
        state.counters["page_chars"] = static_cast<double>(doc.GetReportBuffer().Html().size());
        loads.push_back(load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = Median(loads);
    list.Report(state, "record_list", "load");
}

BENCHMARK(BM_RecordListAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
