#pragma once

#include "shell/record_list/record_list_rows.h"

#include <QAbstractTableModel>
#include <QList>

class CHourloomDoc;
class CVORec;

/// The record list's rows as a table for the views: column 0 is the check column (the record's
/// icon and its check mark), column k shows the column id at index k - 1 of the current kind's
/// display order. Every cell is made when it is asked for: the row's record is looked up in the
/// document by identifier each time, so a row whose record is gone shows empty cells.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role : int {
        /// Image index of the cell (the record's icon in column 0), or -1.
        ImageRole = Qt::UserRole + 1,
        /// The row's check mark, as a bool (column 0).
        CheckedRole,
        /// The record's note (every column).
        NoteRole,
        /// The column id of the cell (every column; -1 for the check column).
        ColumnIdRole,
    };

    explicit RecordListModel(const CHourloomDoc& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const CListViewRecInfoObjCollection& Rows() const { return m_rows; }
    /// The document's record of a row, or null (a row outside the rows, or a record gone).
    const CVORec* RecordAt(int row) const;
    /// The column id a model column shows, or -1 (the check column or beyond the order).
    int ColumnIdAt(int column) const;
    /// The model column of a column id, or -1 when it is not shown.
    int ColumnOf(int columnId) const;
    const QList<int>& DisplayOrder() const { return m_order; }

    /// The columns of the current kind from the configuration's column set (none without one),
    /// and in the icon types the label: the text of the first column.
    void ApplyColumns();
    void SetIconLabels(bool iconLabels);

    /// Every row gone: the check marks with them.
    void ClearRows();
    /// The rows of the document's visible list, in its order, unchecked.
    void Rebuild();
    /// Appends an unchecked row; its index.
    int AppendRow(const QString& guid);
    /// The first row of each identifier given, removed; true when one went.
    bool RemoveRows(const QStringList& guids);
    /// Sets or clears one row's mark; true when it changed.
    bool SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    /// Puts the rows in a new order (each index once), keeping the selection on its rows.
    void Reorder(const std::vector<int>& order);
    /// Cells of one model column for rows first..last, or every cell, are shown again.
    void RefreshCells(int firstRow, int lastRow, int column);
    void RefreshAll();
    void SetSortState(int columnId, int ascending);

private:
    const CHourloomDoc& m_document;
    CListViewRecInfoObjCollection m_rows;
    QList<int> m_order;
    bool m_iconLabels = false;
};
