#pragma once

// Turns chart data into a chart of the charts library, drawn as a chart type of the style
// table (reporting/chart_kinds.h says how each type is drawn), with the program's built-in look.

#include <QStringList>

#include <memory>

class QChart;
struct ChartData;

/// The graphics item type of the one item that paints a chart's dense bars.
inline constexpr int kDenseBarsItemType = 65536 + 1;

/// The chart of `data` drawn as `chartType`: series, point labels, legend by type, and the
/// title and value-axis maximum when the data carry them.
std::unique_ptr<QChart> BuildChart(const ChartData& data, int chartType);

/// The labels as a category axis takes them: the axis keeps one category per distinct text, so
/// a label seen before gets an invisible suffix (zero-width characters) that keeps it apart.
QStringList DistinctCategoryLabels(const QStringList& labels);
