/*
 * Holds the rows of the record list, each a guid with a check mark, beside a running count of the
 * checked rows. Each method that changes marks or drops rows also brings the count up to date, so
 * it can be read without walking the rows. Rows are addressed by position, which removal and
 * reordering change.
 */
#include "shell/record_list_rows.h"

void CListViewRecInfoObjCollection::Clear()
{
    m_rows.clear();
    m_nChecked = 0;
}

int CListViewRecInfoObjCollection::AppendRow(const QString& guid)
{
    m_rows.append({guid, 0});
    return static_cast<int>(m_rows.size() - 1);
}

int CListViewRecInfoObjCollection::FindRow(const QString& guid) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].m_strGuid == guid)
            return static_cast<int>(row);
    }
    return -1;
}

bool CListViewRecInfoObjCollection::SetChecked(qsizetype row, bool checked)
{
    // An unchanged mark stops here too; counting it again would push the count off the marks.
    if (!IsValidRow(row) || IsChecked(row) == checked)
        return false;
    m_rows[row].m_nChecked = checked ? 1 : 0;
    m_nChecked += checked ? 1 : -1;
    return true;
}

void CListViewRecInfoObjCollection::SetAllChecked(bool checked)
{
    for (ListViewRecInfoObj& row : m_rows)
        row.m_nChecked = checked ? 1 : 0;
    m_nChecked = checked ? static_cast<int>(m_rows.size()) : 0;
}

void CListViewRecInfoObjCollection::RemoveRow(qsizetype row)
{
    if (!IsValidRow(row))
        return;
    if (IsChecked(row) && m_nChecked > 0)
        --m_nChecked;
    m_rows.removeAt(row);
}

void CListViewRecInfoObjCollection::Reorder(const std::vector<int>& order)
{
    if (order.size() != static_cast<size_t>(m_rows.size()))
        return;
    QList<ListViewRecInfoObj> sorted;
    sorted.reserve(m_rows.size());
    // `order` must name each old row once, since the row is moved out: {2, 0, 1} turns A, B, C
    // into C, A, B.
    for (const int index : order)
        sorted.append(std::move(m_rows[index]));
    m_rows = std::move(sorted);
}

UnivDataRefCol CListViewRecInfoObjCollection::GetGuids() const
{
    UnivDataRefCol guids;
    guids.reserve(m_rows.size());
    for (const ListViewRecInfoObj& row : m_rows)
        guids.append(row.m_strGuid);
    return guids;
}

UnivDataRefCol CListViewRecInfoObjCollection::GetCheckedGuids() const
{
    UnivDataRefCol guids;
    for (const ListViewRecInfoObj& row : m_rows) {
        if (row.m_nChecked)
            guids.append(row.m_strGuid);
    }
    return guids;
}
