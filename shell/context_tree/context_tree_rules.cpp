/*
 * Ties each tree level column to the filter criterion and record field it stands for, so grouping,
 * filtering and filling a record agree on what a node's text means. Four constant tables hold the
 * pairs, and shared templates look a column up in them, for time and expense records alike.
 * ReadLevels supplies the columns from the top level down, and entry i of a selection path is then
 * matched with level i. A path thus has a meaning only with the level list it was picked under.
 * The Carried functions go the other way, telling whether a filter is one that the tree selection
 * alone would produce.
 */
#include "shell/context_tree/context_tree_rules.h"

#include "core/config/column_set.h"
#include "core/document/record_filters.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "shell/record_list/record_list_columns.h"

#include <algorithm>
#include <iterator>

namespace context_tree {

namespace {

using namespace listcol;

/// A text column: the filter criterion and the record field it stands for.
template <class Filter, class Record>
struct TextColumn {
    int id;
    QString Filter::*criterion;
    // Pointers to members, so one row serves both reading a record and writing a filter or record,
    // and the shared templates need no code per column.
    QString Record::*field;
};

/// A flag column: the texts of the set and the clear flag, the criterion and the field.
template <class Filter, class Record>
struct FlagColumn {
    int id;
    int setText;
    int clearText;
    // An int where the record has a bool: besides kFilterFlagSet and kFilterFlagClear it can keep
    // the value that Reset leaves.
    int Filter::*criterion;
    bool Record::*field;
};

using TimeText = TextColumn<TimeRecordFilter, CTRecord>;
using TimeFlag = FlagColumn<TimeRecordFilter, CTRecord>;
using ExpenseText = TextColumn<ExpenseRecordFilter, CERecord>;
using ExpenseFlag = FlagColumn<ExpenseRecordFilter, CERecord>;

const TimeText kTimeTexts[] = {
    {kTimeClient, &TimeRecordFilter::m_strClient, &CTRecord::m_strClient},
    {kTimeProject, &TimeRecordFilter::m_strProject, &CTRecord::m_strProject},
    {kTimeSubproject, &TimeRecordFilter::m_strSubproject, &CTRecord::m_strSubproject},
    {kTimeTask, &TimeRecordFilter::m_strTask, &CTRecord::m_strTask},
    {kTimeCurrency, &TimeRecordFilter::m_strCurrency, &CTRecord::m_strCurrency},
};

// These rows serve grouping and filtering. SetTimeRecordField writes the flags by its own
// branches, so a flag added here needs a branch there too.
const TimeFlag kTimeFlags[] = {
    {kTimeBillable, ids::IDS_BILLABLE_25133, ids::IDS_NOT_BILLABLE, &TimeRecordFilter::m_nBillable,
     &CTRecord::m_bBillable},
    {kTimeBilled, ids::IDS_BILLED_25193, ids::IDS_NOT_BILLED, &TimeRecordFilter::m_nBilled,
     &CTRecord::m_bBilled},
};

const ExpenseText kExpenseTexts[] = {
    {kExpClient, &ExpenseRecordFilter::m_strClient, &CERecord::m_strClient},
    {kExpProject, &ExpenseRecordFilter::m_strProject, &CERecord::m_strProject},
    {kExpDescription, &ExpenseRecordFilter::m_strDescription, &CERecord::m_strDescription},
    {kExpPayment, &ExpenseRecordFilter::m_strPayment, &CERecord::m_strPayment},
    {kExpCurrency, &ExpenseRecordFilter::m_strCurrency, &CERecord::m_strCurrency},
};

// A row here is enough for grouping, filtering and filling a record. The two texts of a row must
// differ, since a node's text is turned back into a flag by comparing it with the set text.
const ExpenseFlag kExpenseFlags[] = {
    {kExpDistance, ids::IDS_DISTANCE_23611, ids::IDS_EXPENSE_23612,
     &ExpenseRecordFilter::m_nDistance, &CERecord::m_bMileage},
    {kExpBillable, ids::IDS_BILLABLE_25133, ids::IDS_NOT_BILLABLE,
     &ExpenseRecordFilter::m_nBillable, &CERecord::m_bBillable},
    {kExpBilled, ids::IDS_BILLED_25193, ids::IDS_NOT_BILLED, &ExpenseRecordFilter::m_nBilled,
     &CERecord::m_bBilled},
    {kExpReimbursable, ids::IDS_REIMBURSABLE_25722, ids::IDS_NOT_REIMBURSABLE,
     &ExpenseRecordFilter::m_nReimbursable, &CERecord::m_bReimbursable},
    {kExpReimbursed, ids::IDS_REIMBURSED_25723, ids::IDS_NOT_REIMBURSED,
     &ExpenseRecordFilter::m_nReimbursed, &CERecord::m_bReimbursed},
    {kExpReceipt, ids::IDS_RECEIPT_25724, ids::IDS_NO_RECEIPT, &ExpenseRecordFilter::m_nReceipt,
     &CERecord::m_bReceipt},
};

// Takes the table by reference to an array so that its length is known. The result points into
// that table, and is null for an id it lacks, which callers use to try the flags after the texts.
template <class Column, std::size_t N>
const Column* find(const Column (&columns)[N], int id)
{
    const auto* found = std::find_if(std::begin(columns), std::end(columns),
                                     [id](const Column& column) { return column.id == id; });
    return found == std::end(columns) ? nullptr : found;
}

template <class Record, class Texts, class Flags>
GroupingField<Record> groupingField(int id, const Texts& texts, const Flags& flags)
{
    // Stays as constructed when neither table has the id.
    GroupingField<Record> field;
    if (const auto* text = find(texts, id)) {
        field.text = text->field;
    } else if (const auto* flag = find(flags, id)) {
        field.flag = flag->field;
        // Keeps the addresses of the resource strings, not copies, so those strings must outlive
        // the field.
        field.setText = &GetResString(flag->setText);
        field.clearText = &GetResString(flag->clearText);
    }
    return field;
}

template <class Filter, class Texts, class Flags>
void setFilterField(Filter& filter, const QString& text, int id, const Texts& texts,
                    const Flags& flags)
{
    // A column in neither table leaves the filter as it is. For a flag, any text other than the
    // set text selects the clear state.
    if (const auto* column = find(texts, id))
        filter.*(column->criterion) = text;
    else if (const auto* flag = find(flags, id))
        filter.*(flag->criterion) =
            text == GetResString(flag->setText) ? kFilterFlagSet : kFilterFlagClear;
}

/// The common steps of both filters: the head survives the reset, the path sets the criteria.
template <class Filter, class SetField>
bool applySelection(Filter& filter, const TreeSelection& selection, const QList<int>& levels,
                    SetField setField)
{
    // Copies only the RecordQuery part of the filter, because Reset would otherwise lose it.
    const RecordQuery head = filter;
    filter.Reset();
    // With Kind::None the criteria are still reset, and only the result tells the caller that no
    // selection was applied. Kind::Root gives true with no criterion set.
    const bool applied = selection.kind != TreeSelection::Kind::None;
    if (selection.kind == TreeSelection::Kind::Node) {
        for (qsizetype i = 0; i < selection.path.size(); ++i)
            setField(filter, selection.path[i], LevelColumn(levels, i));
    }
    // The cast limits the assignment to the base part, so the criteria just set from the path
    // stay.
    static_cast<RecordQuery&>(filter) = head;
    return applied;
}

/// The criteria of two filters are the same (their heads aside).
bool sameCriteria(const TimeRecordFilter& a, const TimeRecordFilter& b)
{
    // Must compare each criterion, also those no level can set, such as m_nExported. One left out
    // here would let carriedPath report a filter as matching the tree while it narrows further.
    return a.m_strClient == b.m_strClient && a.m_strProject == b.m_strProject &&
           a.m_strSubproject == b.m_strSubproject && a.m_strTask == b.m_strTask &&
           a.m_strCurrency == b.m_strCurrency && a.m_nBillable == b.m_nBillable &&
           a.m_nBilled == b.m_nBilled && a.m_nExported == b.m_nExported;
}

bool sameCriteria(const ExpenseRecordFilter& a, const ExpenseRecordFilter& b)
{
    // The amount and its comparison have no tree column, so a filter that differs from the reset
    // state in either is never carried by a path.
    return a.m_strClient == b.m_strClient && a.m_strProject == b.m_strProject &&
           a.m_strDescription == b.m_strDescription && a.m_strPayment == b.m_strPayment &&
           a.m_strCurrency == b.m_strCurrency && a.m_fAmount == b.m_fAmount &&
           a.m_nComparison == b.m_nComparison && a.m_nDistance == b.m_nDistance &&
           a.m_nBillable == b.m_nBillable && a.m_nBilled == b.m_nBilled &&
           a.m_nReimbursable == b.m_nReimbursable && a.m_nReimbursed == b.m_nReimbursed &&
           a.m_nReceipt == b.m_nReceipt && a.m_nExported == b.m_nExported;
}

// Finds the path by trial: it applies a selection to a copy and compares the criteria. With levels
// client and project and the path "Acme", "Web", a filter on just those two gives the path back.
// If the filter also names a task, the copy has that task reset, the two differ and the result is
// nothing.
template <class Filter, class SetField>
std::optional<QStringList> carriedPath(const Filter& filter, const std::optional<QStringList>& path,
                                       const QList<int>& levels, SetField setField)
{
    Filter everything = filter;
    applySelection(everything, {TreeSelection::Kind::Root, {}}, levels, setField);
    // An empty path stands for the root, and is distinct from nothing, which means that no node
    // expresses the filter.
    if (sameCriteria(everything, filter))
        return QStringList();
    // A node holds records whose text is exactly its own, case included, so a looser match could
    // show records from outside the node.
    if (!path || path->isEmpty() || !filter.m_bMatchExact || !filter.m_bMatchCase)
        return std::nullopt;
    Filter narrowed = filter;
    applySelection(narrowed, {TreeSelection::Kind::Node, *path}, levels, setField);
    if (!sameCriteria(narrowed, filter))
        return std::nullopt;
    return path;
}

template <class Record, class SetField>
bool fillRecord(Record& record, const TreeSelection& selection, const QList<int>& levels,
                SetField setField)
{
    // Returns before Reset, so without a selected node the record keeps its contents, unlike the
    // filters in applySelection.
    if (selection.kind != TreeSelection::Kind::Node)
        return false;
    record.Reset();
    // Runs from the top level down, so where setting one field changes another, the deeper level
    // has the last word.
    for (qsizetype i = 0; i < selection.path.size(); ++i)
        setField(record, selection.path[i], LevelColumn(levels, i));
    return true;
}

} // namespace

// Walks the set's own cursors, which is why the set is not const, and leaves both at their end.
// The order of the columns becomes the order of the tree levels.
TreeLevels ReadLevels(CColSet& treeColumns)
{
    TreeLevels levels;
    treeColumns.ResetTimeCursor();
    // The id is read before the cursor advances; NoColumn ends the walk and so never becomes a
    // level.
    for (int id; (id = treeColumns.GetTimeCursorColumnId()) != CColSet::NoColumn;) {
        levels.time.append(id);
        treeColumns.AdvanceTimeCursor();
    }
    treeColumns.ResetExpenseCursor();
    for (int id; (id = treeColumns.GetExpenseCursorColumnId()) != CColSet::NoColumn;) {
        levels.expense.append(id);
        treeColumns.AdvanceExpenseCursor();
    }
    return levels;
}

GroupingField<CTRecord> TimeGroupingField(int columnId)
{
    return groupingField<CTRecord>(columnId, kTimeTexts, kTimeFlags);
}

GroupingField<CERecord> ExpenseGroupingField(int columnId)
{
    return groupingField<CERecord>(columnId, kExpenseTexts, kExpenseFlags);
}

// Looks the column up on each call and returns a copy of the text. A record of neither class gives
// a null string.
QString GroupingText(const CVORec& record, int columnId)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&record))
        return TimeGroupingField(columnId).Of(*time);
    if (const auto* expense = dynamic_cast<const CERecord*>(&record))
        return ExpenseGroupingField(columnId).Of(*expense);
    return {};
}

int LevelColumn(const QList<int>& levels, qsizetype index)
{
    // A path longer than the level list gets NoColumn for its extra texts. The index must not be
    // negative.
    return index < levels.size() ? levels[index] : CColSet::NoColumn;
}

void SetTimeFilterField(TimeRecordFilter& filter, const QString& text, int columnId)
{
    setFilterField(filter, text, columnId, kTimeTexts, kTimeFlags);
}

void SetExpenseFilterField(ExpenseRecordFilter& filter, const QString& text, int columnId)
{
    setFilterField(filter, text, columnId, kExpenseTexts, kExpenseFlags);
}

bool ApplySelectionToTimeFilter(TimeRecordFilter& filter, const TreeSelection& selection,
                                const QList<int>& levels)
{
    return applySelection(filter, selection, levels, &SetTimeFilterField);
}

bool ApplySelectionToExpenseFilter(ExpenseRecordFilter& filter, const TreeSelection& selection,
                                   const QList<int>& levels)
{
    return applySelection(filter, selection, levels, &SetExpenseFilterField);
}

std::optional<QStringList> CarriedTimePath(const TimeRecordFilter& filter,
                                           const std::optional<QStringList>& selected,
                                           const QList<int>& levels)
{
    return carriedPath(filter, selected, levels, &SetTimeFilterField);
}

std::optional<QStringList> CarriedExpensePath(const ExpenseRecordFilter& filter,
                                              const std::optional<QStringList>& selected,
                                              const QList<int>& levels)
{
    return carriedPath(filter, selected, levels, &SetExpenseFilterField);
}

void SetTimeRecordField(CTRecord& record, const QString& text, int columnId)
{
    // Billable goes through SetBillable rather than the table's field pointer, because of what it
    // clears along with it. A column that is not listed changes nothing.
    if (const auto* column = find(kTimeTexts, columnId))
        record.*(column->field) = text;
    else if (columnId == kTimeBillable)
        // Clearing billable also clears billed, the amount and the rate.
        record.SetBillable(text == GetResString(ids::IDS_BILLABLE_25133));
    else if (columnId == kTimeBilled)
        record.m_bBilled = text == GetResString(ids::IDS_BILLED_25193);
}

void SetExpenseRecordField(CERecord& record, const QString& text, int columnId)
{
    // Expense flags are plain assignments with no effect on other fields, so the table's field
    // pointer is enough.
    if (const auto* column = find(kExpenseTexts, columnId))
        record.*(column->field) = text;
    else if (const auto* flag = find(kExpenseFlags, columnId))
        record.*(flag->field) = text == GetResString(flag->setText);
}

bool FillTimeRecordFromSelection(CTRecord& record, const TreeSelection& selection,
                                 const QList<int>& levels)
{
    return fillRecord(record, selection, levels, &SetTimeRecordField);
}

bool FillExpenseRecordFromSelection(CERecord& record, const TreeSelection& selection,
                                    const QList<int>& levels)
{
    return fillRecord(record, selection, levels, &SetExpenseRecordField);
}

} // namespace context_tree
