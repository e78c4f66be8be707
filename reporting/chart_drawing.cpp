#include "reporting/chart_drawing.h"

#include "reporting/chart_data.h"
#include "reporting/chart_kinds.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSplineSeries>
#include <QValueAxis>

namespace {

// The built-in look: a white chart on a near-white plot area with grey grid lines.
const QColor kChartBackground(255, 255, 255);
const QColor kPlotBackground(250, 250, 250);
const QColor kGridColour(191, 191, 191);

// Beyond this many categories a label gets a few pixels at most and shows only an ellipsis;
// such axes show no labels and no grid, which also spares the layout of thousands of texts.
constexpr qsizetype kMaxCategoryLabels = 100;

// Characters that show nothing, used to tell repeated category labels apart.
constexpr char16_t kZeroWidthMark = u'\u200D';
constexpr char16_t kZeroWidthZero = u'\u200B';
constexpr char16_t kZeroWidthOne = u'\u200C';

QValueAxis* MakeValueAxis(const ChartData& data)
{
    auto* axis = new QValueAxis;
    axis->setGridLineColor(kGridColour);
    if (data.axisMaximum) {
        axis->setRange(0.0, *data.axisMaximum);
    }
    return axis;
}

/// The category side of vertical bars past kMaxCategoryLabels points, where labels and grid are
/// hidden anyway: a value axis over the same range (category p at p, from -0.5 to N - 0.5)
/// places the bars where a category axis does, without handing it thousands of labels (it looks
/// each one up among those before it).
QValueAxis* MakeDenseCategoryAxis(qsizetype categories)
{
    auto* axis = new QValueAxis;
    axis->setRange(-0.5, static_cast<double>(categories) - 0.5);
    axis->setLabelsVisible(false);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setMinorTickCount(0);
    // Tick marks at the two ends only, where the first and last categories end: any other
    // spacing would mark positions that are no category boundary.
    axis->setTickCount(2);
    return axis;
}

QBarCategoryAxis* MakeCategoryAxis(const QStringList& categories)
{
    auto* axis = new QBarCategoryAxis;
    axis->append(DistinctCategoryLabels(categories));
    axis->setGridLineColor(kGridColour);
    if (categories.size() > kMaxCategoryLabels) {
        axis->setLabelsVisible(false);
        axis->setGridLineVisible(false);
    }
    return axis;
}

/// Attaches `series` to the chart with the categories along `categorySide` and the values on
/// the other axis.
void AttachAxes(QChart& chart, QAbstractSeries* series, const ChartData& data,
                QAbstractAxis* categoryAxis, Qt::Alignment categorySide)
{
    chart.addSeries(series);
    QValueAxis* valueAxis = MakeValueAxis(data);
    const bool horizontal = categorySide == Qt::AlignLeft;
    chart.addAxis(categoryAxis, categorySide);
    chart.addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
}

void AddBars(QChart& chart, const ChartData& data, QAbstractBarSeries* series,
             Qt::Alignment categorySide)
{
    for (qsizetype s = 0; s < data.values.size(); ++s) {
        auto* set = new QBarSet(data.seriesNames.value(s));
        set->append(data.values[s]);
        series->append(set);
    }
    const bool dense = categorySide == Qt::AlignBottom && data.labels.size() > kMaxCategoryLabels;
    QAbstractAxis* categoryAxis =
        dense ? static_cast<QAbstractAxis*>(MakeDenseCategoryAxis(data.labels.size()))
              : MakeCategoryAxis(data.labels);
    AttachAxes(chart, series, data, categoryAxis, categorySide);
    if (data.labels.size() > kMaxCategoryLabels) {
        // Bars a pixel wide or less would show the theme's white outlines instead of their
        // colour, leaving the plot almost blank: dense bars are outlined in their own colour.
        for (QBarSet* set : series->barSets()) {
            set->setPen(QPen(set->brush().color(), 0));
        }
    }
}

/// The pyramid stand-in: one bar per series, split into a segment per point by its share.
void AddPercentBarStack(QChart& chart, const ChartData& data)
{
    auto* series = new QHorizontalPercentBarSeries;
    const QStringList labels = DistinctCategoryLabels(data.labels);
    for (qsizetype p = 0; p < labels.size(); ++p) {
        auto* set = new QBarSet(labels[p]);
        for (const QList<double>& values : data.values) {
            set->append(values.value(p));
        }
        series->append(set);
    }
    chart.addSeries(series);
    QBarCategoryAxis* categoryAxis = MakeCategoryAxis(data.seriesNames);
    chart.addAxis(categoryAxis, Qt::AlignLeft);
    series->attachAxis(categoryAxis);
    auto* shareAxis = new QValueAxis;
    shareAxis->setGridLineColor(kGridColour);
    chart.addAxis(shareAxis, Qt::AlignBottom);
    series->attachAxis(shareAxis);
}

/// The points of one series at the category positions 0, 1, 2, ...; a step holds each value
/// level across the width of its category.
QList<QPointF> CategoryPoints(ChartSeriesKind kind, const QList<double>& values)
{
    QList<QPointF> points;
    points.reserve(kind == ChartSeriesKind::Step ? values.size() * 2 : values.size());
    for (qsizetype p = 0; p < values.size(); ++p) {
        const double x = static_cast<double>(p);
        if (kind == ChartSeriesKind::Step) {
            points.append({x - 0.5, values[p]});
            points.append({x + 0.5, values[p]});
        } else {
            points.append({x, values[p]});
        }
    }
    return points;
}

QAbstractSeries* MakeXYSeries(ChartSeriesKind kind, const QList<double>& values)
{
    QXYSeries* series = nullptr;
    switch (kind) {
    case ChartSeriesKind::Spline:
        series = new QSplineSeries;
        break;
    case ChartSeriesKind::Scatter:
        series = new QScatterSeries;
        break;
    default:
        series = new QLineSeries;
        break;
    }
    series->replace(CategoryPoints(kind, values));
    if (kind == ChartSeriesKind::Area) {
        return new QAreaSeries(static_cast<QLineSeries*>(series));
    }
    return series;
}

void AddXYSeries(QChart& chart, const ChartData& data, ChartSeriesKind kind)
{
    QBarCategoryAxis* categoryAxis = MakeCategoryAxis(data.labels);
    QValueAxis* valueAxis = MakeValueAxis(data);
    chart.addAxis(categoryAxis, Qt::AlignBottom);
    chart.addAxis(valueAxis, Qt::AlignLeft);
    for (qsizetype s = 0; s < data.values.size(); ++s) {
        QAbstractSeries* shown = MakeXYSeries(kind, data.values[s]);
        shown->setName(data.seriesNames.value(s));
        chart.addSeries(shown);
        shown->attachAxis(categoryAxis);
        shown->attachAxis(valueAxis);
    }
}

/// One pie (or ring) per series side by side; the legend lists the points of the first one.
void AddPies(QChart& chart, const ChartData& data, bool ring)
{
    const qsizetype count = data.values.size();
    const QStringList labels = DistinctCategoryLabels(data.labels);
    for (qsizetype s = 0; s < count; ++s) {
        auto* pie = new QPieSeries;
        pie->setName(data.seriesNames.value(s));
        for (qsizetype p = 0; p < labels.size(); ++p) {
            pie->append(labels[p], data.values[s].value(p));
        }
        const double width = 1.0 / static_cast<double>(count);
        pie->setHorizontalPosition(width * (static_cast<double>(s) + 0.5));
        pie->setPieSize(count > 1 ? 0.9 * width : 0.8);
        if (ring) {
            pie->setHoleSize(0.45 * pie->pieSize());
        }
        chart.addSeries(pie);
        if (s > 0) {
            for (QLegendMarker* marker : chart.legend()->markers(pie)) {
                marker->setVisible(false);
            }
        }
    }
}

void AddSeries(QChart& chart, const ChartData& data, ChartSeriesKind kind)
{
    switch (kind) {
    case ChartSeriesKind::Bar:
        AddBars(chart, data, new QBarSeries, Qt::AlignBottom);
        break;
    case ChartSeriesKind::HorizontalBar:
        AddBars(chart, data, new QHorizontalBarSeries, Qt::AlignLeft);
        break;
    case ChartSeriesKind::PercentBarStack:
        AddPercentBarStack(chart, data);
        break;
    case ChartSeriesKind::Pie:
    case ChartSeriesKind::Doughnut:
        AddPies(chart, data, kind == ChartSeriesKind::Doughnut);
        break;
    case ChartSeriesKind::Line:
    case ChartSeriesKind::Spline:
    case ChartSeriesKind::Step:
    case ChartSeriesKind::Scatter:
    case ChartSeriesKind::Area:
        AddXYSeries(chart, data, kind);
        break;
    }
}

} // namespace

QStringList DistinctCategoryLabels(const QStringList& labels)
{
    QStringList distinct;
    distinct.reserve(labels.size());
    QHash<QString, qsizetype> seen;
    for (const QString& label : labels) {
        qsizetype repeat = seen.value(label, 0);
        seen.insert(label, repeat + 1);
        QString text = label;
        if (repeat > 0) {
            text.append(QChar(kZeroWidthMark));
            for (; repeat > 0; repeat >>= 1) {
                text.append(QChar((repeat & 1) != 0 ? kZeroWidthOne : kZeroWidthZero));
            }
        }
        distinct.append(text);
    }
    return distinct;
}

std::unique_ptr<QChart> BuildChart(const ChartData& data, int chartType)
{
    auto chart = std::make_unique<QChart>();
    chart->setBackgroundBrush(kChartBackground);
    chart->setPlotAreaBackgroundBrush(kPlotBackground);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setTitle(data.title);
    chart->legend()->setAlignment(ChartTypeHasPointLegend(chartType) ? Qt::AlignRight
                                                                     : Qt::AlignBottom);
    if (!data.IsEmpty()) {
        AddSeries(*chart, data, SeriesKindOfChartType(chartType));
    }
    return chart;
}
