#pragma once

#include "core/records/record_id_lists.h"

#include <QList>
#include <QString>

#include <vector>

/// One row of the record list: the record's identifier and its check mark. A row never holds
/// the record itself; the list looks it up in the document whenever it shows or compares it,
/// so a save, a removal or a reload can never leave a row pointing at freed memory.
struct ListViewRecInfoObj {
    QString m_strGuid;
    int m_nChecked = 0;
};

/// The record list's rows in list order, with the check count kept in step with the marks and
/// the column and direction of the last sort. Look-ups by identifier take the first row whose
/// identifier equals the text exactly.
class CListViewRecInfoObjCollection {
public:
    qsizetype GetCount() const { return m_rows.size(); }
    bool IsValidRow(qsizetype row) const { return row >= 0 && row < m_rows.size(); }
    const ListViewRecInfoObj& At(qsizetype row) const { return m_rows[row]; }
    const QString& GuidAt(qsizetype row) const { return m_rows[row].m_strGuid; }
    bool IsChecked(qsizetype row) const { return m_rows[row].m_nChecked != 0; }
    /// Rows whose check mark is set.
    int GetCheckedCount() const { return m_nChecked; }

    /// Every row gone; the check count is 0.
    void Clear();
    /// Room for `count` rows, so a rebuild appends without growing.
    void Reserve(qsizetype count) { m_rows.reserve(count); }
    /// Appends an unchecked row; its index.
    int AppendRow(const QString& guid);
    /// The first row of `guid`, or -1.
    int FindRow(const QString& guid) const;
    /// The first row of each identifier, in the order given (-1 where there is none). A long
    /// list is matched in one pass over the rows, so a notice about thousands of records does
    /// not scan every row once per record.
    std::vector<int> FindRows(const QStringList& guids) const;
    /// Removes the rows whose indexes `remove` holds (ascending, each once) in one pass; their
    /// checks leave the count.
    void RemoveRowsAt(const std::vector<int>& remove);
    /// Sets or clears one row's mark; true when it changed.
    bool SetChecked(qsizetype row, bool checked);
    /// Every row's mark set or cleared.
    void SetAllChecked(bool checked);
    /// Removes the row; its check leaves the count.
    void RemoveRow(qsizetype row);
    /// Puts the rows in the order `order` gives (each index once).
    void Reorder(const std::vector<int>& order);

    /// The identifier of every row, or of every checked row, in row order.
    UnivDataRefCol GetGuids() const;
    UnivDataRefCol GetCheckedGuids() const;

    /// The column id and direction (1 ascending, 0 descending) of the last sort.
    int m_sortColumn = 600;
    int m_sortAscending = 1;

private:
    QList<ListViewRecInfoObj> m_rows;
    int m_nChecked = 0;
};
