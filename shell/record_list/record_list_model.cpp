/*
 * Serves the list's cells, headers and row changes to the attached views and to printing. The
 * model keeps identifiers, marks and a column order, and `data` goes from a row to its identifier,
 * to the document's record and then to a formatter made for that one call. Roles that need no
 * record are answered before the look-up. Changes to the rows are wrapped in Qt's begin/end or
 * layout signals, so code that changes `m_rows` by another path would leave the views out of step.
 * The column order is empty until `ApplyColumns` has run, and until then only the check column
 * exists.
 */
#include "shell/record_list/record_list_model.h"

#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "reporting/printing/list_print_job.h"
#include "resources/string_ids.h"
#include "shell/record_list/record_list_cells.h"

#include <algorithm>
#include <optional>

namespace {

// Answers no value for a record that is neither a time nor an expense record, so `data` can tell
// "has no note" from "the note is empty".
std::optional<QString> NoteOf(const CVORec& record)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&record))
        return time->m_strNote.Text();
    if (const auto* expense = dynamic_cast<const CERecord*>(&record))
        return expense->m_strNote;
    return std::nullopt;
}

// Made anew for each request, so a changed time display setting counts from the next cell drawn.
// Without a configuration the format is 0, the decimal texts.
RecordCellFormatter CurrentFormatter()
{
    const CHLMAppCfg* config = GetAppCfg();
    return RecordCellFormatter(GetGlobalTimerManager(), config ? config->m_nTimeDisplayFormat : 0);
}

} // namespace

RecordListModel::RecordListModel(const CHourloomDoc& document, QObject* parent)
    : QAbstractTableModel(parent)
    , m_document(document)
{
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.GetCount());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    // The extra column is the check column, so the count is 1 even while the order is empty.
    return parent.isValid() ? 0 : static_cast<int>(m_order.size()) + 1;
}

const CVORec* RecordListModel::RecordAt(int row) const
{
    // The row is checked first because `GuidAt` indexes the list without a check of its own.
    return m_rows.IsValidRow(row) ? m_document.FindRecord(m_rows.GuidAt(row)) : nullptr;
}

int RecordListModel::ColumnIdAt(int column) const
{
    // With the order {4, 0, 2}, column 1 gives 4 and column 3 gives 2, while columns 0 and 4 give
    // -1.
    return column >= 1 && column <= m_order.size() ? m_order[column - 1] : -1;
}

int RecordListModel::ColumnOf(int columnId) const
{
    const auto index = m_order.indexOf(columnId);
    return index < 0 ? -1 : static_cast<int>(index) + 1;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || !m_rows.IsValidRow(row))
        return {};
    const int column = index.column();
    // Answered from the row alone, so the mark still shows when the document no longer has the
    // record.
    if (role == CheckedRole)
        return column == 0 ? QVariant(m_rows.IsChecked(row)) : QVariant();
    if (role == ColumnIdRole)
        return ColumnIdAt(column);
    if (role == Qt::TextAlignmentRole) {
        const int id = ColumnIdAt(column);
        // The check column has id -1 and so stays left-aligned without asking the formatter.
        const bool right = id >= 0 && RecordCellFormatter::IsRightAligned(id);
        return QVariant::fromValue((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    }
    // On paper the check column prints the row's mark, as no check box prints.
    if (role == list_print::kCellTextRole && column == 0)
        return m_rows.IsChecked(row) ? GetResString(ids::IDS_PRINT_LIST_MARK) : QString();
    // Views ask for many roles per cell, such as fonts and colours; turning those away here saves
    // a document look-up for each.
    if (role != Qt::DisplayRole && role != ImageRole && role != NoteRole &&
        role != list_print::kCellTextRole)
        return {};
    const CVORec* record = RecordAt(row);
    if (!record)
        return {};
    // A stored text of any length is cut for the cell: the view measures what it is given.
    if (role == NoteRole) {
        const std::optional<QString> note = NoteOf(*record);
        return note ? QVariant(ShownText(*note)) : QVariant();
    }
    const RecordCellFormatter cells = CurrentFormatter();
    // Column 0 has a text only in the icon types, where it labels the icon with the first shown
    // column's value.
    if (column == 0) {
        if (role == ImageRole)
            return cells.RecordImage(*record);
        if (m_iconLabels && !m_order.isEmpty())
            return ShownText(cells.Text(*record, m_order.first()));
        return {};
    }
    const int id = ColumnIdAt(column);
    if (id < 0)
        return role == ImageRole ? QVariant(-1) : QVariant();
    if (role == ImageRole)
        return cells.Image(*record, id);
    if (role == list_print::kCellTextRole)
        return ShownText(cells.PrintedText(*record, id, GetResString(ids::IDS_PRINT_LIST_MARK)));
    return ShownText(cells.Text(*record, id));
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // A printed group repeats the check column and the first column of values, which tell
    // the rows apart.
    if (role == list_print::kRepeatedColumnsRole)
        return m_order.isEmpty() ? 1 : 2;
    // Section 0 gives -1 here, so the check column gets an alignment but no title.
    const int id = ColumnIdAt(section);
    if (role == Qt::TextAlignmentRole) {
        const bool right = id >= 0 && RecordCellFormatter::IsRightAligned(id);
        return QVariant::fromValue((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole || id < 0)
        return {};
    CHLMAppCfg* config = GetAppCfg();
    const CColSet* columns = config ? config->GetColSet() : nullptr;
    return columns ? columns->GetColumn(id).name : QString();
}

// The order is copied, so a later change to the column set shows only after this runs again. A
// record kind that is neither time nor expense leaves just the check column.
void RecordListModel::ApplyColumns()
{
    beginResetModel();
    m_order.clear();
    if (CHLMAppCfg* config = GetAppCfg(); config && config->GetColSet()) {
        const CColSet& columns = *config->GetColSet();
        if (g_nRecordKind == kRecordKindTime)
            m_order = columns.TimeOrder();
        else if (g_nRecordKind == kRecordKindExpense)
            m_order = columns.ExpenseOrder();
    }
    endResetModel();
}

// Only the texts of column 0 depend on this flag, so the views are told of that column alone and
// keep their selection.
void RecordListModel::SetIconLabels(bool iconLabels)
{
    if (m_iconLabels == iconLabels)
        return;
    m_iconLabels = iconLabels;
    if (m_rows.GetCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

void RecordListModel::ClearRows()
{
    beginResetModel();
    m_rows.Clear();
    endResetModel();
}

// Null entries of the visible list are skipped, so a row number need not equal the record's
// position in that list. The saved sort column and direction are left as they were.
void RecordListModel::Rebuild()
{
    beginResetModel();
    m_rows.Clear();
    const QList<DocItem>& visible = m_document.GetVisibleRecords();
    m_rows.Reserve(visible.size());
    for (const DocItem record : visible) {
        if (record)
            m_rows.AppendRow(record->GetId());
    }
    endResetModel();
}

int RecordListModel::AppendRow(const QString& guid)
{
    // The new row's index must be known before the insertion is announced; it equals the current
    // count, as rows are added at the end whatever the sort.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.AppendRow(guid);
    endInsertRows();
    return row;
}

bool RecordListModel::RemoveRows(const QStringList& guids)
{
    // The first row of each non-empty identifier, each row once, in ascending order.
    QStringList named;
    // An empty identifier would otherwise match a row whose own identifier is empty.
    for (const QString& guid : guids) {
        if (!guid.isEmpty())
            named.append(guid);
    }
    std::vector<int> rows;
    // An identifier named twice yields the same row twice and an unknown one yields -1. Found rows
    // {7, 2, 7} become {2, 7} after the sort and `unique`.
    for (const int row : m_rows.FindRows(named)) {
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return false;
    // A few rows go one by one, so the views keep their selection; many go in one pass, as
    // removing them one by one would move the rows behind them once per removed row.
    constexpr size_t kOneByOneUpTo = 64;
    if (rows.size() <= kOneByOneUpTo) {
        // Goes from the last row to the first, because a removal shifts the rows behind it: taking
        // row 2 first would turn row 7 into row 6.
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            beginRemoveRows({}, *row, *row);
            m_rows.RemoveRow(*row);
            endRemoveRows();
        }
        return true;
    }
    // `RemoveRowsAt` needs ascending indexes without repeats, which the steps above have ensured.
    beginResetModel();
    m_rows.RemoveRowsAt(rows);
    endResetModel();
    return true;
}

// Nothing is signalled when the row is out of range or already has that mark.
bool RecordListModel::SetChecked(int row, bool checked)
{
    if (!m_rows.SetChecked(row, checked))
        return false;
    emit dataChanged(index(row, 0), index(row, 0), {CheckedRole});
    return true;
}

void RecordListModel::SetAllChecked(bool checked)
{
    m_rows.SetAllChecked(checked);
    if (m_rows.GetCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {CheckedRole});
}

void RecordListModel::Reorder(const std::vector<int>& order)
{
    // Tested before any signal goes out, so the views never hear of a layout change that is then
    // refused.
    if (order.size() != static_cast<size_t>(m_rows.GetCount()))
        return;
    // Must come before the persistent indexes are read: selection models answer this signal by
    // storing their selection as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    if (!before.isEmpty()) {
        // `order` gives the old row at each new position, while the indexes need the inverse. For
        // {2, 0, 1}, `newRow` becomes {1, 2, 0}, so a selection on old row 2 moves to row 0.
        std::vector<int> newRow(order.size());
        for (size_t position = 0; position < order.size(); ++position)
            newRow[static_cast<size_t>(order[position])] = static_cast<int>(position);
        after.reserve(before.size());
        for (const QModelIndex& old : before)
            after.append(index(newRow[static_cast<size_t>(old.row())], old.column()));
    }
    m_rows.Reorder(order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Names only the display role, so this announces new texts, not new images or marks. The caller
// keeps both rows within the list.
void RecordListModel::RefreshCells(int firstRow, int lastRow, int column)
{
    if (firstRow > lastRow || column < 0 || column >= columnCount())
        return;
    emit dataChanged(index(firstRow, column), index(lastRow, column), {Qt::DisplayRole});
}

void RecordListModel::RefreshAll()
{
    // Without a role list the signal covers all roles. An empty list has no last row to name,
    // hence the test.
    if (m_rows.GetCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Only records the state; it neither moves rows nor signals the views. `Reorder` does the moving.
void RecordListModel::SetSortState(int columnId, int ascending)
{
    m_rows.m_sortColumn = columnId;
    m_rows.m_sortAscending = ascending;
}

#include "moc_record_list_model.cpp"
