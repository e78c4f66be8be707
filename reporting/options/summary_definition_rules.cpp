/*
 * Offers the columns of the current record kind with the definition's choices checked, and stores
 * the checked ones back as its grouping and summing ids. MeetsRequirements judges what ReadLists
 * last stored, so it has to run after it.
 */
#include "reporting/options/summary_definition_rules.h"

#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "reporting/html/summary_schema.h"
#include "resources/string_ids.h"

#include <span>

namespace {

// The result follows the order of `ids`, not of `chosen`: with ids A, B, C and chosen C, A it
// gives A checked, B unchecked, C checked.
QList<ColumnCheckItem> Offer(std::span<const IdEnum> ids, const CReportIdCol& chosen)
{
    QList<ColumnCheckItem> items;
    for (const IdEnum id : ids)
        items.append({id, GetReportColumnCaption(id), chosen.contains(id)});
    return items;
}

CReportIdCol Checked(const QList<ColumnCheckItem>& items)
{
    CReportIdCol ids;
    for (const ColumnCheckItem& item : items) {
        if (item.checked)
            ids.append(item.id);
    }
    return ids;
}

} // namespace

void SummaryDefinitionRules::FillLists(DefinitionPageLists& lists) const
{
    namespace groups = ReportColumnGroups;
    const bool time = g_nRecordKind == kRecordKindTime;
    lists.keys = time ? Offer(groups::kTimeKeys, m_definition.CmpIds)
                      : Offer(groups::kExpenseKeys, m_definition.CmpIds);
    lists.sums = time ? Offer(groups::kTimeSums, m_definition.SumIds)
                      : Offer(groups::kExpenseSums, m_definition.SumIds);
}

void SummaryDefinitionRules::ReadLists(const DefinitionPageLists& lists) const
{
    // Both lists are replaced whole, so an id the record kind did not offer, and which was
    // therefore not shown, is dropped here.
    m_definition.CmpIds = Checked(lists.keys);
    m_definition.SumIds = Checked(lists.sums);
}

bool SummaryDefinitionRules::MeetsRequirements(QWidget* owner) const
{
    int missing = 0;
    // Only one message is shown at a time; when both required lists are empty, the missing keys
    // are reported first.
    if (m_bRequireKeys && m_definition.CmpIds.isEmpty())
        missing = ids::IDS_RPTOPT_NEED_SUMMARIZE_BY;
    else if (m_bRequireSums && m_definition.SumIds.isEmpty())
        missing = ids::IDS_RPTOPT_NEED_SUMMARIZE_FIELDS;
    if (missing == 0)
        return true;
    AppMessageBox(owner, GetResString(missing), GetResString(ids::IDS_REPORT_CHART_GENERATION),
                  MB_OK | MB_ICONINFORMATION);
    return false;
}
