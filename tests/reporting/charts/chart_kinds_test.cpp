/*
 * Checks the path from a stored chart style to a drawn Qt chart. Style texts are normalized and
 * chart type numbers mapped to series kinds, then BuildChart turns chart data and a type number
 * into a QChart. The tests look at its series, axes and legend, and for crowded bar charts at the
 * rendered pixels. Small helpers supply the data, show a chart in a view or paint it into an
 * image; view and scene own a chart while they hold it, so both helpers take it back out before
 * they end.
 */
#include "reporting/charts/chart_data.h"
#include "reporting/charts/chart_drawing.h"
#include "reporting/charts/chart_kinds.h"

#include "core/config/chart_style_table.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPointer>
#include <QScatterSeries>
#include <QSplineSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace chartkindstest {

// A style counts only with an exact, case-sensitive prefix and something after it; otherwise the
// default pie takes its place. An unknown name after DEF: is kept as it is, since normalizing
// looks at the form and not at the style table.
TEST(ChartStyleText, MissingOrMalformedStylesStandForTheDefaultStyle)
{
    const QString pie = "DEF:" + ChartStyleTable::GetDefaultName();
    // Pins the default name, because the rows below and the last check rely on it being Pie.
    ASSERT_EQ(pie, "DEF:Pie");
    struct Case {
        QString style;
        QString normalized;
        bool isTemplate;
    };
    const Case cases[] = {
        {"", pie, false},
        {"Bar", pie, false},
        {"DEF:", pie, false},
        {"CST:", pie, false},
        {"def:Bar", pie, false},
        {"DEF:Bar", "DEF:Bar", false},
        {"DEF:No such style", "DEF:No such style", false},
        {"CST:/home/a/chart.chd", "CST:/home/a/chart.chd", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizedChartStyle(c.style), c.normalized) << c.style.toStdString();
        EXPECT_EQ(IsTemplateChartStyle(c.style), c.isTemplate) << c.style.toStdString();
    }
    EXPECT_EQ(ChartStyleValue("CST:/home/a/chart.chd"), "/home/a/chart.chd");
    // The value is read after normalizing, so a bare prefix yields the default name and not an
    // empty text.
    EXPECT_EQ(ChartStyleValue("DEF:"), "Pie");
}

TEST(ChartStyleText, EveryStyleOfTheTableHasItsSeriesKindAndUnknownTypesAreBars)
{
    // pointLegend marks the kinds whose legend lists the points instead of the series: pie,
    // doughnut and the stacked percent bars.
    struct Case {
        int chartType;
        ChartSeriesKind kind;
        bool pointLegend;
    };
    const Case cases[] = {
        {1, ChartSeriesKind::Line, false},
        {2, ChartSeriesKind::Bar, false},
        {3, ChartSeriesKind::Area, false},
        {4, ChartSeriesKind::Scatter, false},
        {5, ChartSeriesKind::Pie, true},
        {6, ChartSeriesKind::Spline, false},
        {7, ChartSeriesKind::Bar, false},
        {8, ChartSeriesKind::Step, false},
        {10, ChartSeriesKind::Bar, false},
        {11, ChartSeriesKind::Bar, false},
        {12, ChartSeriesKind::Bar, false},
        {13, ChartSeriesKind::Doughnut, true},
        {14, ChartSeriesKind::PercentBarStack, true},
        {15, ChartSeriesKind::Bar, false},
        {18, ChartSeriesKind::Bar, false},
        {19, ChartSeriesKind::Bar, false},
        {20, ChartSeriesKind::HorizontalBar, false},
        {9, ChartSeriesKind::Bar, false},
        {0, ChartSeriesKind::Bar, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeriesKindOfChartType(c.chartType), c.kind) << "type " << c.chartType;
        EXPECT_EQ(ChartTypeHasPointLegend(c.chartType), c.pointLegend) << "type " << c.chartType;
    }
    // Every name of the style table leads to a row above.
    const ChartStyleTable table;
    QStringList names;
    table.GetNames(names);
    // The fixed count makes a style added to the table fail here until someone has looked at its
    // kind; the loop below then demands a row for its type.
    ASSERT_EQ(names.size(), 17);
    for (const QString& name : names) {
        const int type = table.FindStyle(name);
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [type](const Case& c) {
            return c.chartType == type;
        })) << name.toStdString();
    }
}

// A bar category axis drops a category it already has, which would shift the later points to wrong
// places. Repeats therefore get zero-width characters: different strings that look the same on
// screen.
TEST(ChartLabels, RepeatedLabelsStayDistinctAndLookTheSame)
{
    const QStringList labels = {"03/02 \\ Acme", "03/02 \\ Acme", "Birch", "03/02 \\ Acme",
                                "03/02 \\ Acme"};
    const QStringList distinct = DistinctCategoryLabels(labels);
    ASSERT_EQ(distinct.size(), labels.size());
    EXPECT_EQ(QSet<QString>(distinct.cbegin(), distinct.cend()).size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QString shown = distinct[i];
        // With these three zero-width characters taken out, each label must equal its original, so
        // nothing visible was added.
        shown.remove(QChar(0x200B)).remove(QChar(0x200C)).remove(QChar(0x200D));
        EXPECT_EQ(shown, labels[i]);
    }
    EXPECT_EQ(distinct[0], labels[0]) << "the first of each label is kept as it is";
}

/// Two series of three points, with the title and axis a built-in style gives.
ChartData TwoSeries()
{
    ChartData data;
    data.seriesNames = {"Duration", "Amount"};
    data.labels = {"Acme", "Birch", "Acme"};
    data.values = {{1.5, 2, 0.25}, {120, 80, 30}};
    data.title = "Customer - summary chart";
    data.axisMaximum = 1000;
    return data;
}

/// The legend texts the user sees once the chart is on screen.
QStringList VisibleLegend(std::unique_ptr<QChart>& chart)
{
    // A view made without a chart makes one of its own, which giving it another would leave
    // to no owner.
    QChartView view(chart.get());
    view.resize(640, 480);
    view.show();
    // Showing the view only queues the layout; handling the events here brings the legend up to
    // date before its markers are read.
    QCoreApplication::processEvents();
    QStringList texts;
    for (QLegendMarker* marker : chart->legend()->markers()) {
        if (marker->isVisible()) {
            texts << marker->label();
        }
    }
    // Giving the view another chart releases the first one to the caller. Without this line the
    // view would delete the chart on leaving, and the unique_ptr would delete it a second time.
    // The replacement belongs to the view and goes with it.
    view.setChart(new QChart);
    return texts;
}

TEST(ChartDrawing, SeriesTypesShowTheSeriesWithTheirTitleAndValueAxis)
{
    struct Case {
        int chartType;
        int seriesType;
    };
    // Steps have no series type of their own in Qt and appear as a line series (type 8). Type 11
    // stands for the types that fall back to plain bars.
    const Case cases[] = {
        {1, QAbstractSeries::SeriesTypeLine},           {2, QAbstractSeries::SeriesTypeBar},
        {3, QAbstractSeries::SeriesTypeArea},           {4, QAbstractSeries::SeriesTypeScatter},
        {6, QAbstractSeries::SeriesTypeSpline},         {8, QAbstractSeries::SeriesTypeLine},
        {20, QAbstractSeries::SeriesTypeHorizontalBar}, {11, QAbstractSeries::SeriesTypeBar},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QChart> chart = BuildChart(TwoSeries(), c.chartType);
        ASSERT_FALSE(chart->series().isEmpty()) << "type " << c.chartType;
        EXPECT_EQ(chart->series().first()->type(), c.seriesType) << "type " << c.chartType;
        EXPECT_EQ(chart->title(), "Customer - summary chart");
        // Can be called in the middle of the checks, because the chart comes back to the
        // unique_ptr and its axes can still be read below.
        EXPECT_EQ(VisibleLegend(chart), QStringList({"Duration", "Amount"}))
            << "type " << c.chartType;
        // Horizontal bars swap the axes, so type 20 has its values along the bottom. Both series
        // share the one value axis, which starts at 0 and ends at the maximum from the data.
        const auto axes = chart->axes(c.chartType == 20 ? Qt::Horizontal : Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        const auto* valueAxis = qobject_cast<QValueAxis*>(axes.first());
        ASSERT_NE(valueAxis, nullptr) << "type " << c.chartType;
        EXPECT_EQ(valueAxis->min(), 0.0);
        EXPECT_EQ(valueAxis->max(), 1000.0);
    }
}

// QAreaSeries does not own its boundary lines, so whoever builds the chart has to tie each line to
// something that dies with it.
TEST(ChartDrawing, AnAreaTakesItsBoundaryLineAlong)
{
    std::unique_ptr<QChart> chart = BuildChart(TwoSeries(), 3);
    auto* area = qobject_cast<QAreaSeries*>(chart->series().value(0));
    ASSERT_NE(area, nullptr);
    // A QPointer turns null when its object is destroyed, which makes the check after the reset
    // possible without touching freed memory.
    const QPointer<QLineSeries> line = area->upperSeries();
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line->points(), QList<QPointF>({{0, 1.5}, {1, 2}, {2, 0.25}}));
    chart.reset();
    EXPECT_TRUE(line.isNull()) << "the line outlived its chart";
}

TEST(ChartDrawing, LinesAndStepsPutEachValueAtItsCategory)
{
    std::unique_ptr<QChart> line = BuildChart(TwoSeries(), 1);
    const auto* amounts = qobject_cast<QLineSeries*>(line->series().at(1));
    ASSERT_NE(amounts, nullptr);
    // The x of a point is its index, which is also where a category axis places that category.
    EXPECT_EQ(amounts->points(), QList<QPointF>({{0, 120}, {1, 80}, {2, 30}}));

    std::unique_ptr<QChart> step = BuildChart(TwoSeries(), 8);
    const auto* steps = qobject_cast<QLineSeries*>(step->series().at(1));
    ASSERT_NE(steps, nullptr);
    // Each value becomes a level stretch from half a category before its index to half after it.
    // The 120 runs from -0.5 to 0.5, then the line drops at 0.5 to 80, so three values make six
    // points.
    EXPECT_EQ(
        steps->points(),
        QList<QPointF>({{-0.5, 120}, {0.5, 120}, {0.5, 80}, {1.5, 80}, {1.5, 30}, {2.5, 30}}));
}

TEST(ChartDrawing, PiesRingsAndThePyramidShowALegendOfThePoints)
{
    for (const int type : {5, 13}) {
        std::unique_ptr<QChart> chart = BuildChart(TwoSeries(), type);
        // Each series is a pie of its own with one slice per point, so slice 1 of pie 1 is Birch's
        // amount, 80.
        ASSERT_EQ(chart->series().size(), 2) << "one pie per series";
        const auto* amounts = qobject_cast<QPieSeries*>(chart->series().at(1));
        ASSERT_NE(amounts, nullptr);
        ASSERT_EQ(amounts->count(), 3);
        EXPECT_EQ(amounts->slices().at(1)->value(), 80.0);
        // Both types build the same kind of series; the hole in the middle is what tells the ring
        // from the pie.
        EXPECT_EQ(amounts->holeSize() > 0, type == 13) << "type " << type;
        // Two pies of three slices make six markers. Both name the same points, so one set has to
        // be hidden, and the helper counts just the visible ones.
        EXPECT_EQ(VisibleLegend(chart).size(), 3) << "the points once, type " << type;
        EXPECT_TRUE(VisibleLegend(chart).contains("Birch"));
    }
    std::unique_ptr<QChart> pyramid = BuildChart(TwoSeries(), 14);
    const auto* stack = qobject_cast<QHorizontalPercentBarSeries*>(pyramid->series().first());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 3) << "a segment per point";
    // Sets and values are swapped against the other bar charts: a bar set stands for a point and
    // its entries for the series, which is why the legend lists points.
    EXPECT_EQ(stack->barSets().at(1)->at(1), 80.0) << "point 1 of series 1";
    EXPECT_EQ(VisibleLegend(pyramid).size(), 3);
}

TEST(ChartDrawing, ChartsWithoutPointsOrWithoutAxisMaximumStillDraw)
{
    std::unique_ptr<QChart> empty = BuildChart(ChartData(), 2);
    EXPECT_TRUE(empty->series().isEmpty());

    // No title and no maximum is what a template style leaves in the data, so drawing has to work
    // without either.
    ChartData data = TwoSeries();
    data.title.clear();
    data.axisMaximum.reset();
    std::unique_ptr<QChart> chart = BuildChart(data, 2);
    EXPECT_TRUE(chart->title().isEmpty());
    const auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().first());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->count(), 2);
}

/// Two series of `points` points, each value different.
ChartData ManyPoints(qsizetype points)
{
    ChartData data;
    data.seriesNames = {"Duration", "Amount"};
    data.values.resize(2);
    for (qsizetype p = 0; p < points; ++p) {
        data.labels.append(QStringLiteral("Client %1").arg(p % 7));
        data.values[0].append(0.5 + static_cast<double>(p % 9));
        data.values[1].append(20.0 + static_cast<double>(p));
    }
    data.axisMaximum = 1000;
    return data;
}

/// The chart laid out at 900 x 600 in a scene of its own and drawn as a view draws it.
QImage Drawn(QChart& chart)
{
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(0, 0, 900, 600);
    QCoreApplication::processEvents();
    QImage image(900, 600, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, two drawings of the same chart could
    // differ.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source and target have the same size, so nothing is scaled and pixels of two drawings can be
    // compared one to one.
    scene.render(&painter, QRectF(0, 0, 900, 600), QRectF(0, 0, 900, 600));
    painter.end();
    // A scene deletes the items it still holds, so the chart has to leave before the scene goes
    // out of scope.
    scene.removeItem(&chart);
    return image;
}

/// The item of `chart` that paints its dense bars, or null.
QGraphicsItem* DenseBars(QChart& chart)
{
    for (QGraphicsItem* item : chart.childItems()) {
        if (item->type() == kDenseBarsItemType) {
            return item;
        }
    }
    return nullptr;
}

/// The chart of `data` drawn with its dense bars taken away.
QImage ChartImageWithoutBars(const ChartData& data)
{
    std::unique_ptr<QChart> chart = BuildChart(data, 2);
    delete DenseBars(*chart);
    return Drawn(*chart);
}

TEST(ChartDrawing, DenseBarsArePaintedWhereABarSeriesPutsThem)
{
    // Runs with a given maximum and without one, since the painted bars have to follow the axis
    // range in both cases.
    for (const bool axisMaximum : {true, false}) {
        ChartData data = ManyPoints(150);
        data.values[0][7] = -40.0; // below the axis as well
        if (!axisMaximum) {
            data.axisMaximum.reset();
        }
        std::unique_ptr<QChart> painted = BuildChart(data, 2);
        ASSERT_NE(DenseBars(*painted), nullptr);
        // The same chart with its bars handed back to the bar series instead of the one item.
        std::unique_ptr<QChart> reference = BuildChart(data, 2);
        delete DenseBars(*reference);
        auto* bars = qobject_cast<QAbstractBarSeries*>(reference->series().first());
        // The sets of a dense chart are empty, so appending the values makes the bar series draw
        // them itself and gives the picture to compare with.
        for (qsizetype s = 0; s < bars->count(); ++s) {
            bars->barSets().at(s)->append(data.values[s]);
        }
        const QImage expected = Drawn(*reference);
        const QImage actual = Drawn(*painted);
        // Has to hold before the loops, which read both images at the same coordinates.
        ASSERT_EQ(actual.size(), expected.size());
        // Every pixel alike, but for edge pixels that antialiasing shades a little apart.
        int apart = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb e = expected.pixel(x, y);
                // The largest difference among red, green and blue decides, so a shift in a single
                // channel is enough. A pixel counts as apart from 49 upwards.
                const int difference =
                    std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                              std::abs(qBlue(a) - qBlue(e))});
                apart += difference > 48 ? 1 : 0;
            }
        }
        EXPECT_EQ(apart, 0) << "axis maximum " << axisMaximum;
        // Two pictures that both lack bars would match as well; comparing with a chart stripped of
        // its bars rules that out.
        EXPECT_NE(actual, ChartImageWithoutBars(data)) << "the bars are drawn at all";
    }
}

TEST(ChartDrawing, PastAHundredPointsBarsStandOnAPlainAxisWithoutLabels)
{
    // The limit from both sides: 100 points still get labelled categories, 101 are the first to be
    // drawn densely, and 5000 lie far beyond.
    for (const qsizetype points : {100, 101, 5000}) {
        const bool dense = points > 100;
        std::unique_ptr<QChart> chart = BuildChart(ManyPoints(points), 2);
        ASSERT_EQ(chart->series().size(), 1);
        auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().first());
        ASSERT_NE(bars, nullptr) << points;
        ASSERT_EQ(bars->count(), 2);
        // Dense bars are painted by one item of the chart; the series keeps the legend.
        EXPECT_EQ(bars->barSets().at(1)->count(), dense ? 0 : points);
        EXPECT_EQ(DenseBars(*chart) != nullptr, dense) << points;
        if (!dense) {
            EXPECT_EQ(bars->barSets().at(1)->at(points - 1),
                      20.0 + static_cast<double>(points - 1));
        }
        // Bars too narrow for an outline are outlined in their own colour, not the theme's.
        for (const QBarSet* set : bars->barSets()) {
            // The comparison has to equal dense, so it also demands that ordinary bars keep an
            // outline colour different from their fill.
            EXPECT_EQ(set->pen().color() == set->brush().color(), dense) << points;
        }

        const auto bottom = chart->axes(Qt::Horizontal);
        ASSERT_EQ(bottom.size(), 1);
        EXPECT_EQ(bottom.first()->labelsVisible(), !dense) << points;
        EXPECT_EQ(bottom.first()->isGridLineVisible(), !dense) << points;
        if (!dense) {
            const auto* categories = qobject_cast<QBarCategoryAxis*>(bottom.first());
            ASSERT_NE(categories, nullptr);
            // Only seven different labels exist here, so the full count shows that no repeated
            // category was dropped.
            EXPECT_EQ(categories->count(), points);
            continue;
        }
        // Category p stands at p, as on a category axis.
        const auto* plain = qobject_cast<QValueAxis*>(bottom.first());
        ASSERT_NE(plain, nullptr) << points;
        // Half a category is left free at each end, as a bar is centred on its index: 101 points
        // run from -0.5 to 100.5.
        EXPECT_EQ(plain->min(), -0.5);
        EXPECT_EQ(plain->max(), static_cast<double>(points) - 0.5);
        EXPECT_EQ(plain->minorTickCount(), 0);
        EXPECT_FALSE(plain->isMinorGridLineVisible());
        EXPECT_TRUE(bars->attachedAxes().contains(bottom.first()));
        // The bar sets hold no values here, yet they still have to supply the legend with their
        // names.
        EXPECT_EQ(VisibleLegend(chart), QStringList({"Duration", "Amount"}));
    }
    // Horizontal bars keep their category axis however many points.
    std::unique_ptr<QChart> gantt = BuildChart(ManyPoints(150), 20);
    const auto left = gantt->axes(Qt::Vertical);
    ASSERT_EQ(left.size(), 1);
    EXPECT_NE(qobject_cast<QBarCategoryAxis*>(left.first()), nullptr);
}

} // namespace chartkindstest
