/*
 * Moves the chart style between the report definition, which holds it as one prefixed text, and
 * the page state, which holds a list index and a path. InitStyles has to fill the names before
 * ShowStyle runs, since ShowStyle searches them for the stored one. Both directions fall back on
 * the table's default name when there is no usable choice.
 */
#include "reporting/options/chart_style_rules.h"

#include "core/config/chart_style_table.h"
#include "core/document/report_definition.h"

namespace {

const QLatin1String kBuiltIn(ReportDefinition::kBuiltInStylePrefix);
const QLatin1String kCustom(ReportDefinition::kCustomStylePrefix);

/// Whether a style text has a prefix with something after it.
bool IsUsableStyle(const QString& style)
{
    // The size test refuses a bare prefix: "DEF:" is no longer than its own prefix, so ShowStyle
    // replaces it with the default style.
    return (style.startsWith(kBuiltIn) && style.size() > kBuiltIn.size()) ||
           (style.startsWith(kCustom) && style.size() > kCustom.size());
}

} // namespace

QString ChartStyleControls::SelectedStyle() const
{
    return selected >= 0 && selected < styles.size() ? styles[selected] : QString();
}

void ChartStyleRules::InitStyles(ChartStyleControls& controls)
{
    ChartStyleTable().GetNames(controls.styles);
    controls.selected = -1;
}

void ChartStyleRules::ShowStyle(ChartStyleControls& controls) const
{
    if (!IsUsableStyle(m_definition.ChartStyle))
        m_definition.SetChartStyle(false, ChartStyleTable::GetDefaultName());
    const QString& style = m_definition.ChartStyle;
    if (style.startsWith(kCustom)) {
        controls.selected = -1;
        controls.path = style.mid(kCustom.size());
        return;
    }
    // The whole name selects, so no style is picked by the beginning of its name; no match
    // leaves the selection as it was.
    const QString name = style.mid(kBuiltIn.size());
    for (int i = 0; i < controls.styles.size(); ++i) {
        if (controls.styles[i].compare(name, Qt::CaseInsensitive) == 0) {
            controls.selected = i;
            break;
        }
    }
}

void ChartStyleRules::ReadStyle(const ChartStyleControls& controls) const
{
    const QString style = controls.SelectedStyle();
    // The index is tested before the path, which is what makes a selected style win when both are
    // set.
    if (!style.isEmpty())
        m_definition.SetChartStyle(false, style);
    else if (controls.path.isEmpty())
        m_definition.SetChartStyle(false, ChartStyleTable::GetDefaultName());
    else
        m_definition.SetChartStyle(true, controls.path);
}

void ChartStyleRules::OnStyleSelChange(ChartStyleControls& controls)
{
    controls.path.clear();
}

void ChartStyleRules::OnBrowsed(ChartStyleControls& controls, const QString& path)
{
    // An empty path means the prompt was cancelled, so the earlier choice stays untouched.
    if (path.isEmpty())
        return;
    controls.path = path;
    controls.selected = -1;
}
