/*
 * Turns chart style strings and numeric chart types into the answers the chart code needs. A style
 * counts only when text follows its prefix; anything else becomes the built-in default. The series
 * kind and the drawn-as-is flag of a type come from the same row of one constant table.
 */
#include "reporting/chart_kinds.h"

#include "core/config/chart_style_table.h"

#include <algorithm>
#include <array>

namespace {

const QString kBuiltInPrefix = QStringLiteral("DEF:");
const QString kTemplatePrefix = QStringLiteral("CST:");

struct ChartTypeRow {
    int chartType;
    ChartSeriesKind kind;
    bool drawnAsIs;
};

// Numbers without a row, such as 9 or 16, make FindChartType return null and end up as a bar that
// is not drawn as is. The array size must match the rows, since missing ones would be zero-filled
// and match type 0.
constexpr std::array<ChartTypeRow, 17> kChartTypes = {{
    {1, ChartSeriesKind::Line, true},
    {2, ChartSeriesKind::Bar, true},
    {3, ChartSeriesKind::Area, true},
    {4, ChartSeriesKind::Scatter, true},
    {5, ChartSeriesKind::Pie, true},
    {6, ChartSeriesKind::Spline, true},
    {7, ChartSeriesKind::Bar, false},
    {8, ChartSeriesKind::Step, true},
    {10, ChartSeriesKind::Bar, false},
    {11, ChartSeriesKind::Bar, false},
    {12, ChartSeriesKind::Bar, false},
    {13, ChartSeriesKind::Doughnut, true},
    {14, ChartSeriesKind::PercentBarStack, false},
    {15, ChartSeriesKind::Bar, false},
    {18, ChartSeriesKind::Bar, false},
    {19, ChartSeriesKind::Bar, false},
    {20, ChartSeriesKind::HorizontalBar, false},
}};

const ChartTypeRow* FindChartType(int chartType)
{
    const auto row =
        std::find_if(kChartTypes.begin(), kChartTypes.end(),
                     [chartType](const ChartTypeRow& r) { return r.chartType == chartType; });
    return row == kChartTypes.end() ? nullptr : &*row;
}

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
    // One length cuts either prefix because both have four characters, and normalizing first
    // ensures one is there: "CST:abc" gives "abc", a bare "CST:" the default name.
    return NormalizedChartStyle(style).mid(kBuiltInPrefix.size());
}

ChartSeriesKind SeriesKindOfChartType(int chartType)
{
    const ChartTypeRow* row = FindChartType(chartType);
    return row ? row->kind : ChartSeriesKind::Bar;
}

bool IsChartTypeDrawnAsIs(int chartType)
{
    const ChartTypeRow* row = FindChartType(chartType);
    return row && row->drawnAsIs;
}

bool ChartTypeHasPointLegend(int chartType)
{
    // These are the table's Pie, Doughnut and PercentBarStack types, so a new row of such a kind
    // needs its number here too.
    return chartType == 5 || chartType == 13 || chartType == 14;
}
