// Charts against loading 100,000 time records: each repetition reloads the document, then makes
// (a) a summary chart of hours and amounts per client over every record and (b) a record chart
// of the first 5,000 records, each from its definition to a picture (the data, the chart, its
// layout at the size of a 1280 x 800 view, one rendering into an image, and freeing it). The
// program paints a chart once when it shows it; the view here is laid out as a shown one but
// never painted on a screen, so the picture is the one rendering, pixel for pixel what a shown
// view renders.
// Medians over the repetitions, with the lowest and highest ratio seen.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/data_source_mixin.h"
#include "reporting/charts/chart_data.h"
#include "reporting/charts/chart_drawing.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::Median;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

constexpr int kRecordChartPoints = 5000;
constexpr int kBarChart = 2;

benchsupport::TimeRecordDatabase& chartFixture()
{
    static benchsupport::TimeRecordDatabase made;
    return made;
}

ReportDefinition chartOf(const CHourloomDoc& doc, const CReportIdCol& keys, qsizetype records)
{
    ReportDefinition definition;
    definition.ReportType = ReportDefinition::kChart;
    definition.ChartStyle = QStringLiteral("DEF:Bar");
    definition.CmpIds = keys;
    definition.SumIds = {IdEnum::Duration, IdEnum::TimeAmount};
    definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)};
    for (const CVORec* record : doc.GetVisibleRecords()) {
        if (definition.RecordGuids.size() == records) {
            break;
        }
        definition.RecordGuids.append(record->GetId());
    }
    return definition;
}

/// From the definition to the picture; the number of points drawn.
qsizetype drawChart(const CHourloomDoc& doc, const ReportDefinition& definition)
{
    ChartData data;
    if (GenerateChartData(nullptr, &doc, definition, data) != 1) {
        qFatal("no chart data");
    }
    QChartView view(BuildChart(data, kBarChart).release());
    view.resize(1280, 800);
    // Shown off the screen with updates held, so the chart takes the view's size and lays out
    // its items without a paint of its own.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setUpdatesEnabled(false);
    view.show();
    QCoreApplication::processEvents();
    view.setUpdatesEnabled(true);
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    view.render(&painter);
    painter.end();
    return data.labels.size();
}

void BM_ChartsAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = chartFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline summary;
    TimesAgainstBaseline records;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        const ReportDefinition byClient = chartOf(doc, {IdEnum::TimeClient}, kRecords);
        const ReportDefinition perRecord = chartOf(doc, {}, kRecordChartPoints);
        if (byClient.RecordGuids.size() != kRecords) {
            qFatal("visible records: %lld", static_cast<long long>(byClient.RecordGuids.size()));
        }
        qsizetype groups = 0;
        summary.Add(MillisecondsOf([&] { groups = drawChart(doc, byClient); }), load);
        qsizetype points = 0;
        records.Add(MillisecondsOf([&] { points = drawChart(doc, perRecord); }), load);
        if (groups != benchsupport::kClients || points != kRecordChartPoints) {
            qFatal("groups %lld, points %lld", static_cast<long long>(groups),
                   static_cast<long long>(points));
        }
        loads.push_back(load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = Median(loads);
    summary.Report(state, "summary_chart", "load", 0.5);
    records.Report(state, "record_chart_5000", "load", 0.2);
}

BENCHMARK(BM_ChartsAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
