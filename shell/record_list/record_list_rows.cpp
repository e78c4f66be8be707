/*
 * Holds the rows as plain identifiers with marks and keeps `m_nChecked` equal to the number of set
 * marks through each change. It sends no notices, so a caller with views attached must announce
 * changes itself. Removal and reordering of many rows build a new list and swap it in, while
 * single changes work in place.
 */
#include "shell/record_list/record_list_rows.h"

#include <QHash>

// The sort column and direction survive, so a refilled list can be sorted as before.
void CListViewRecInfoObjCollection::Clear()
{
    m_rows.clear();
    m_nChecked = 0;
}

int CListViewRecInfoObjCollection::AppendRow(const QString& guid)
{
    // The mark starts at 0, so the check count needs no change. An identifier already present gets
    // a second row.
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

std::vector<int> CListViewRecInfoObjCollection::FindRows(const QStringList& guids) const
{
    // For a few identifiers separate scans are enough; beyond eight, a hash table is built.
    constexpr qsizetype kScanEachUpTo = 8;
    std::vector<int> rows(static_cast<size_t>(guids.size()), -1);
    if (guids.size() <= kScanEachUpTo) {
        for (qsizetype n = 0; n < guids.size(); ++n)
            rows[static_cast<size_t>(n)] = FindRow(guids[n]);
        return rows;
    }
    QHash<QString, int> first;
    first.reserve(guids.size());
    // Repeated identifiers share one entry, so `first.size()` below counts distinct ones and the
    // scan can stop once each has its row.
    for (const QString& guid : guids)
        first.insert(guid, -1);
    qsizetype unfound = first.size();
    for (qsizetype row = 0; row < m_rows.size() && unfound > 0; ++row) {
        const auto found = first.find(m_rows[row].m_strGuid);
        // Only an entry still at -1 is filled, so later rows with the same identifier do not
        // replace the first.
        if (found != first.end() && *found < 0) {
            *found = static_cast<int>(row);
            --unfound;
        }
    }
    // Answers in the caller's order; a repeated identifier gets the same row each time.
    for (qsizetype n = 0; n < guids.size(); ++n)
        rows[static_cast<size_t>(n)] = first.value(guids[n], -1);
    return rows;
}

void CListViewRecInfoObjCollection::RemoveRowsAt(const std::vector<int>& remove)
{
    QList<ListViewRecInfoObj> kept;
    kept.reserve(m_rows.size() - static_cast<qsizetype>(remove.size()));
    auto next = remove.cbegin();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        // `next` moves on only at a match, so the indexes must ascend: {1, 3} of five rows keeps
        // 0, 2 and 4, while {3, 1} would remove only row 3.
        if (next != remove.cend() && *next == row) {
            ++next;
            if (m_rows[row].m_nChecked && m_nChecked > 0)
                --m_nChecked;
            continue;
        }
        kept.append(std::move(m_rows[row]));
    }
    m_rows = std::move(kept);
}

bool CListViewRecInfoObjCollection::SetChecked(qsizetype row, bool checked)
{
    // Refusing a mark that is already there keeps the count exact, as it moves by one for each
    // real change.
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
    // The mark must be read before the row is gone.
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
    // `index` is the old row. Each may occur once only, because its contents are moved out and a
    // second use would append a moved-from row.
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
