/*
 * Sorts out a chart style text and maps a chart type number to the way it is drawn. Style texts
 * pass through one prefix check, and whatever fails it becomes the default built-in style before
 * its value is cut out. Type numbers are looked up in a fixed table, with bars as the answer for a
 * number it lacks. Nothing here keeps state between calls.
 */
#include "reporting/charts/chart_kinds.h"

#include "core/config/chart_style_table.h"

#include <algorithm>
#include <array>

namespace {

const QString kBuiltInPrefix = QStringLiteral("DEF:");
const QString kTemplatePrefix = QStringLiteral("CST:");

struct ChartTypeRow {
    int chartType;
    ChartSeriesKind kind;
};

// The numbering has gaps (9, 16 and 17 have no row), so rows are found by number, not by position.
constexpr std::array<ChartTypeRow, 17> kChartTypes = {{
    {1, ChartSeriesKind::Line},
    {2, ChartSeriesKind::Bar},
    {3, ChartSeriesKind::Area},
    {4, ChartSeriesKind::Scatter},
    {5, ChartSeriesKind::Pie},
    {6, ChartSeriesKind::Spline},
    {7, ChartSeriesKind::Bar},
    {8, ChartSeriesKind::Step},
    {10, ChartSeriesKind::Bar},
    {11, ChartSeriesKind::Bar},
    {12, ChartSeriesKind::Bar},
    {13, ChartSeriesKind::Doughnut},
    {14, ChartSeriesKind::PercentBarStack},
    {15, ChartSeriesKind::Bar},
    {18, ChartSeriesKind::Bar},
    {19, ChartSeriesKind::Bar},
    {20, ChartSeriesKind::HorizontalBar},
}};

const ChartTypeRow* FindChartType(int chartType)
{
    const auto row =
        std::find_if(kChartTypes.begin(), kChartTypes.end(),
                     [chartType](const ChartTypeRow& r) { return r.chartType == chartType; });
    return row == kChartTypes.end() ? nullptr : &*row;
}

// The prefix must match in case, and a bare "DEF:" fails because its size of 4 is not above 4.
bool HasValueAfter(const QString& style, const QString& prefix)
{
    return style.startsWith(prefix) && style.size() > prefix.size();
}

} // namespace

QString NormalizedChartStyle(const QString& style)
{
    if (HasValueAfter(style, kBuiltInPrefix) || HasValueAfter(style, kTemplatePrefix)) {
        return style;
    }
    return kBuiltInPrefix + ChartStyleTable::GetDefaultName();
}

bool IsTemplateChartStyle(const QString& style)
{
    return HasValueAfter(style, kTemplatePrefix);
}

QString ChartStyleValue(const QString& style)
{
    // One prefix length serves both kinds because "DEF:" and "CST:" are equally long: "CST:a/b"
    // gives "a/b".
    return NormalizedChartStyle(style).mid(kBuiltInPrefix.size());
}

ChartSeriesKind SeriesKindOfChartType(int chartType)
{
    const ChartTypeRow* row = FindChartType(chartType);
    return row ? row->kind : ChartSeriesKind::Bar;
}

bool ChartTypeHasPointLegend(int chartType)
{
    return chartType == 5 || chartType == 13 || chartType == 14;
}
