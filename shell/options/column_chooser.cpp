/*
 * Reads and edits a caller's column set in place, so there is no copy to commit or undo. The mode
 * picks between two parallel families of calls, expense and time, and the tree modes also filter
 * the hidden list and supply a caption. Rows count from 0 here while positions in the set count
 * from 1, so each call by row adds one.
 */
#include "shell/options/column_chooser.h"

#include "core/config/column_set.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

ColumnChooser::ColumnChooser(CColSet& columns, int mode)
    : m_columns(columns)
    , m_mode(mode)
{
}

QString ColumnChooser::Caption() const
{
    if (!IsTree())
        return {};
    return GetResString(IsExpense() ? ids::IDS_TREE_OPTIONS_EXPENSE : ids::IDS_TREE_OPTIONS_TIME);
}

// Walks the set's own cursor until it yields a column with an empty name. Although const, this
// moves the cursor in the shared set, so it must not be called in the middle of another walk over
// it.
QStringList ColumnChooser::ShownColumns() const
{
    QStringList names;
    if (IsExpense()) {
        m_columns.ResetExpenseCursor();
        for (QString name; !(name = m_columns.GetExpenseCursorColumn().name).isEmpty();
             m_columns.AdvanceExpenseCursor())
            names << name;
    } else {
        m_columns.ResetTimeCursor();
        for (QString name; !(name = m_columns.GetTimeCursorColumn().name).isEmpty();
             m_columns.AdvanceTimeCursor())
            names << name;
    }
    return names;
}

QStringList ColumnChooser::HiddenColumns() const
{
    QStringList names;
    const int first = IsExpense() ? CColSet::FirstExpCol : CColSet::FirstTimeCol;
    const int last = IsExpense() ? CColSet::LastExpCol : CColSet::LastTimeCol;
    for (int id = first; id <= last; ++id) {
        const CColInfo& column = m_columns.GetColumnUnchecked(id);
        // Exclusion is tested only in the tree modes; the list modes offer every hidden column of
        // the id range, both ends included.
        if (!column.visible && !(IsTree() && CTreeColSet::IsExcludedColumn(id)))
            names << column.name;
    }
    return names;
}

bool ColumnChooser::Hide(int row)
{
    if (row < 0)
        return false;
    const int position = row + 1;
    if (IsExpense()) {
        // The copy is taken before the update, so name and width are passed back unchanged and
        // only the last argument, 0 for hidden, differs.
        const CColInfo column = m_columns.GetExpenseColumnAtPosition(position);
        m_columns.UpdateExpenseColumnAtPosition(column.name, column.width, position, 0);
    } else {
        const CColInfo column = m_columns.GetTimeColumnAtPosition(position);
        m_columns.UpdateTimeColumnAtPosition(column.name, column.width, position, 0);
    }
    return true;
}

bool ColumnChooser::Show(const QString& caption)
{
    if (caption.isEmpty())
        return false;
    if (IsExpense()) {
        const CColInfo column = m_columns.FindExpenseColumnByName(caption);
        m_columns.UpdateExpenseColumnByName(caption, column.width, column.position, 1);
    } else {
        const CColInfo column = m_columns.FindTimeColumnByName(caption);
        m_columns.UpdateTimeColumnByName(caption, column.width, column.position, 1);
    }
    return true;
}

std::optional<int> ColumnChooser::MoveUp(int row)
{
    if (row < 0)
        return std::nullopt;
    if (IsExpense())
        m_columns.MoveExpenseColumnLeft(row + 1);
    else
        m_columns.MoveTimeColumnLeft(row + 1);
    // Row 0 gives -1, which selects nothing.
    return row - 1;
}

std::optional<int> ColumnChooser::MoveDown(int row)
{
    if (row < 0)
        return std::nullopt;
    if (IsExpense())
        m_columns.MoveExpenseColumnRight(row + 1);
    else
        m_columns.MoveTimeColumnRight(row + 1);
    return row + 1;
}
