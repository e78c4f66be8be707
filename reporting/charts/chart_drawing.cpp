#include "reporting/charts/chart_drawing.h"

#include "reporting/charts/chart_data.h"
#include "reporting/charts/chart_kinds.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsObject>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSplineSeries>
#include <QValueAxis>

#include <algorithm>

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

/// The vertical bars of many points, all painted by one item in the chart's plot area where a
/// bar series would put them (point p at p, its sets side by side across the series' bar
/// width). A bar series makes one graphics object per bar, whose layout, painting and freeing
/// cost a chart of thousands of records several times its data.
class DenseBarsItem final : public QGraphicsObject {
public:
    DenseBarsItem(QChart& chart, const QValueAxis& values, const QAbstractBarSeries& series,
                  const ChartData& data)
        : QGraphicsObject(&chart)
        , m_chart(chart)
        , m_values(values)
        , m_data(data.values)
        , m_points(data.labels.size())
        , m_barWidth(series.barWidth())
    {
        for (const QBarSet* set : series.barSets()) {
            m_brushes.append(set->brush());
            m_pens.append(set->pen());
        }
        // Where a bar series stands: above the grid and the axes' lines.
        setZValue(kSeriesZValue);
        setFlag(ItemClipsToShape);
        connect(&chart, &QChart::plotAreaChanged, this,
                [this](const QRectF&) { prepareGeometryChange(); });
        connect(&values, &QValueAxis::rangeChanged, this, [this](qreal, qreal) { update(); });
    }

    int type() const override { return kDenseBarsItemType; }
    QRectF boundingRect() const override { return m_chart.plotArea(); }

    QPainterPath shape() const override
    {
        QPainterPath area;
        area.addRect(m_chart.plotArea());
        return area;
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF area = m_chart.plotArea();
        const double low = m_values.min();
        const double high = m_values.max();
        if (m_points <= 0 || high <= low || area.isEmpty()) {
            return;
        }
        const double xScale = area.width() / static_cast<double>(m_points);
        const double yScale = area.height() / (high - low);
        const auto yOf = [&](double value) { return area.bottom() - (value - low) * yScale; };
        const double base = yOf(std::clamp(0.0, low, high));
        const auto sets = static_cast<double>(m_data.size());
        QList<QRectF> bars;
        bars.reserve(m_points);
        for (qsizetype s = 0; s < m_data.size(); ++s) {
            bars.clear();
            const QList<double>& values = m_data[s];
            for (qsizetype p = 0; p < values.size() && p < m_points; ++p) {
                const double left = static_cast<double>(p) + 0.5 - m_barWidth / 2 +
                                    static_cast<double>(s) * m_barWidth / sets;
                const double top = yOf(values[p]);
                bars.append(QRectF(QPointF(area.left() + left * xScale, std::min(top, base)),
                                   QPointF(area.left() + (left + m_barWidth / sets) * xScale,
                                           std::max(top, base))));
            }
            painter->setPen(m_pens.value(s));
            painter->setBrush(m_brushes.value(s));
            painter->drawRects(bars);
        }
    }

private:
    // The charts library stacks its series above the plot area, the shades, the grid and the
    // axes' lines, and the legend above them.
    static constexpr double kSeriesZValue = 4;

    QChart& m_chart;
    const QValueAxis& m_values;
    QList<QList<double>> m_data;
    qsizetype m_points;
    double m_barWidth;
    QList<QBrush> m_brushes;
    QList<QPen> m_pens;
};

void AddBars(QChart& chart, const ChartData& data, QAbstractBarSeries* series,
             Qt::Alignment categorySide)
{
    const bool dense = categorySide == Qt::AlignBottom && data.labels.size() > kMaxCategoryLabels;
    for (qsizetype s = 0; s < data.values.size(); ++s) {
        auto* set = new QBarSet(data.seriesNames.value(s));
        // Dense bars are painted by one item: the series keeps its sets empty, for the legend.
        if (!dense) {
            set->append(data.values[s]);
        }
        series->append(set);
    }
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
    if (dense) {
        auto* values = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical, series).value(0));
        if (!data.axisMaximum) {
            // What a bar series would span: zero and every value.
            double low = 0.0;
            double high = 0.0;
            for (const QList<double>& set : data.values) {
                for (const double value : set) {
                    low = std::min(low, value);
                    high = std::max(high, value);
                }
            }
            values->setRange(low, high);
        }
        new DenseBarsItem(chart, *values, *series, data);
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
        // An area series never owns its boundary line: as its child the line goes with it.
        auto* area = new QAreaSeries(static_cast<QLineSeries*>(series));
        series->setParent(area);
        return area;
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
