#pragma once

// What a definition's chart style asks for, and how each built-in chart type is drawn.
//
// The style text is "DEF:" followed by a built-in style name or "CST:" followed by a template
// file path; anything else (empty, no known prefix, nothing after the prefix) stands for the
// default built-in style. The built-in styles carry the chart type numbers of the style table;
// each is drawn with the series kind of the table below. Types the charts cannot draw as such
// fall back to bars:
//
// | type | style        | drawn as                                                  |
// |------|--------------|-----------------------------------------------------------|
// |  1   | Lines        | lines                                                     |
// |  2   | Bar          | vertical bars                                             |
// |  3   | Area         | areas down to zero                                        |
// |  4   | Scatter      | points                                                    |
// |  5   | Pie          | one pie per series                                        |
// |  6   | Curve        | smooth curves                                             |
// |  7   | Pareto       | vertical bars (fallback)                                  |
// |  8   | Step         | steps: each value held level across its category          |
// | 10   | Surface      | vertical bars (fallback)                                  |
// | 11   | Radar        | vertical bars (fallback)                                  |
// | 12   | Cube         | vertical bars (fallback)                                  |
// | 13   | Doughnut     | one ring per series                                       |
// | 14   | Pyramid      | one horizontal 100% bar per series, a segment per point   |
// |      |              | (fallback)                                                |
// | 15   | Bubble       | vertical bars (fallback)                                  |
// | 18   | Contour      | vertical bars (fallback)                                  |
// | 19   | Curve area   | vertical bars (fallback)                                  |
// | 20   | Gantt        | horizontal bars (fallback)                                |
//
// Any other number is drawn as bars too. Pies, rings and the pyramid show a legend of the
// points; every other type a legend of the series.
//
// Past 100 points a category axis shows neither labels (each would get a few pixels, an
// ellipsis at most) nor grid lines. Vertical bars then stand on a plain value axis over the same
// range instead, without labels, grid or a tick mark per category (only the two ends are
// marked): the bars keep their places and heights, and the axis is spared thousands of labels
// it would look up one by one among the earlier ones. Those bars are outlined in their own
// colour (the theme's white outline would hide a bar a pixel wide) and all painted by one item
// of the chart where the bar series would put them, the series keeping only the legend: the
// library's one object per bar made a chart of thousands of records cost several times its data.

#include <QString>

enum class ChartSeriesKind {
    Line,
    Bar,
    Area,
    Scatter,
    Pie,
    Spline,
    Step,
    Doughnut,
    PercentBarStack,
    HorizontalBar,
};

/// The style text with a missing or malformed value replaced by "DEF:" and the default style
/// name.
QString NormalizedChartStyle(const QString& style);

/// True for a "CST:" style with a path: the template decides title and axis.
bool IsTemplateChartStyle(const QString& style);

/// The name or path after the prefix of the normalised style.
QString ChartStyleValue(const QString& style);

/// How a chart type number is drawn (table above).
ChartSeriesKind SeriesKindOfChartType(int chartType);

/// True for the types whose legend lists the points (pie, doughnut, pyramid).
bool ChartTypeHasPointLegend(int chartType);
