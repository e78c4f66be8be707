/*
 * Splits the sortable columns into those still available and those that are sort keys, and turns
 * the edited keys back into the definition's sort order. FillLists and ReadSort are the two ends
 * that touch the definition; the moves between them work only on the lists and marks passed in, so
 * nothing is stored until ReadSort runs.
 */
#include "reporting/options/report_sort_rules.h"

#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "reporting/html/summary_schema.h"

#include <algorithm>

namespace {

// The order of the groups appended here is the order in which FillLists offers the available
// columns.
QList<IdEnum> SortableIds()
{
    namespace groups = ReportColumnGroups;
    QList<IdEnum> ids;
    if (g_nRecordKind == kRecordKindTime) {
        ids.append(QList<IdEnum>(groups::kTimeKeys.begin(), groups::kTimeKeys.end()));
        ids.append(QList<IdEnum>(groups::kTimeSums.begin(), groups::kTimeSums.end()));
        ids.append(QList<IdEnum>(groups::kTimeSortOnly.begin(), groups::kTimeSortOnly.end()));
    } else {
        ids.append(QList<IdEnum>(groups::kExpenseKeys.begin(), groups::kExpenseKeys.end()));
        ids.append(QList<IdEnum>(groups::kExpenseSums.begin(), groups::kExpenseSums.end()));
    }
    return ids;
}

} // namespace

void SortPageRules::FillLists(SortPageLists& lists) const
{
    lists = SortPageLists();
    const CReportSortIdCol& keys = m_definition.SortIds;
    for (const IdEnum id : SortableIds()) {
        const bool isKey = std::any_of(keys.begin(), keys.end(), [id](const SortOrderSpec& key) {
            return key.m_nColumnId == static_cast<quint32>(id);
        });
        if (!isKey)
            lists.available.append({id, GetReportColumnCaption(id), false});
    }
    // Keys come from the definition and not from SortableIds, so a key the record kind does not
    // offer survives a round trip. Once removed and read back, it is not offered again.
    for (const SortOrderSpec& key : keys) {
        const auto id = static_cast<IdEnum>(key.m_nColumnId);
        lists.keys.append(
            {id, GetReportColumnCaption(id), key.m_nDirection == SortOrderSpec::kDescending});
    }
}

void SortPageRules::ReadSort(const SortPageLists& lists) const
{
    CReportSortIdCol keys;
    for (const ColumnCheckItem& item : lists.keys)
        keys.append(ReportSortKey(item.id, item.checked ? SortOrderSpec::kDescending
                                                        : SortOrderSpec::kAscending));
    m_definition.SortIds = keys;
}

// The caller must have checked that the mark is inside the source. With three items and mark 2,
// two remain and the mark becomes 1; when the only item goes, it becomes -1. The destination's own
// mark is left alone.
void SortPageRules::MoveBetweenLists(QList<ColumnCheckItem>& source, int& sourceMark,
                                     QList<ColumnCheckItem>& destination)
{
    const int index = sourceMark;
    ColumnCheckItem item = source.takeAt(index);
    // An added column thus starts ascending, and a removed key loses its direction.
    item.checked = false;
    destination.append(item);
    // The mark stays at the same place, or moves up when the last item went.
    sourceMark = index < source.size() ? index : static_cast<int>(source.size()) - 1;
}

void SortPageRules::OnAdd(SortPageLists& lists)
{
    if (lists.availableMark >= 0 && lists.availableMark < lists.available.size())
        MoveBetweenLists(lists.available, lists.availableMark, lists.keys);
}

void SortPageRules::OnRemove(SortPageLists& lists)
{
    if (lists.keysMark >= 0 && lists.keysMark < lists.keys.size())
        MoveBetweenLists(lists.keys, lists.keysMark, lists.available);
}

void SortPageRules::OnUp(SortPageLists& lists)
{
    const int mark = lists.keysMark;
    if (mark <= 0 || mark >= lists.keys.size())
        return;
    // The whole item moves, so its direction goes with it, and the mark follows so that repeated
    // presses carry on with the same key.
    lists.keys.swapItemsAt(mark, mark - 1);
    lists.keysMark = mark - 1;
}

void SortPageRules::OnDown(SortPageLists& lists)
{
    const int mark = lists.keysMark;
    if (mark < 0 || mark >= lists.keys.size() - 1)
        return;
    lists.keys.swapItemsAt(mark, mark + 1);
    lists.keysMark = mark + 1;
}
