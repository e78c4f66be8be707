/*
 * Decides from the definition's layout path alone whether the page can be left, and shows a
 * message box when that path is empty.
 */
#include "reporting/options/report_layout_rules.h"

#include "core/document/report_definition.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "resources/string_ids.h"

bool LayoutPageMayBeLeft(QWidget* owner, const ReportDefinition& definition)
{
    if (!definition.ReportLayout.isEmpty())
        return true;
    AppMessageBox(owner, GetResString(ids::IDS_RPTOPT_NEED_LAYOUT),
                  GetResString(ids::IDS_REPORT_CHART_GENERATION), MB_OK | MB_ICONINFORMATION);
    return false;
}
