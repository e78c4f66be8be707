#pragma once

// The context tree's rules, apart from any window: which columns make its levels, the text a
// record groups under at a level, and what a selected path means for the record filters and
// for a new record.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CColSet;
class CERecord;
class CTRecord;
class CVORec;
class ExpenseRecordFilter;
class TimeRecordFilter;

namespace context_tree {

/// The tree's levels for each record class: column ids in position order.
struct TreeLevels {
    QList<int> time;
    QList<int> expense;
};

/// The shown columns of each kind of the tree column set, walked with its position cursor from
/// position 1 until no column holds the position.
TreeLevels ReadLevels(CColSet& treeColumns);

/// How records of one class give their grouping text for a level column: a text field, or the
/// set or clear text of a flag; the empty text for a column that does not group. Resolved once
/// per column, it reads a record without a copy.
template <class Record>
struct GroupingField {
    QString Record::*text = nullptr;
    bool Record::*flag = nullptr;
    const QString* setText = nullptr;
    const QString* clearText = nullptr;

    const QString& Of(const Record& record) const
    {
        static const QString none;
        if (text)
            return record.*text;
        if (flag)
            return record.*flag ? *setText : *clearText;
        return none;
    }
};

GroupingField<CTRecord> TimeGroupingField(int columnId);
GroupingField<CERecord> ExpenseGroupingField(int columnId);

/// The text `record` groups under at level column `columnId`.
QString GroupingText(const CVORec& record, int columnId);

/// What is selected in the tree: nothing, the root, or a node with its path (the texts from the
/// level below the root down to the node).
struct TreeSelection {
    enum class Kind { None, Root, Node };
    Kind kind = Kind::None;
    QStringList path;
};

/// The column id of path element `index`: its level, or CColSet::NoColumn beyond the levels.
int LevelColumn(const QList<int>& levels, qsizetype index);

void SetTimeFilterField(TimeRecordFilter& filter, const QString& text, int columnId);
void SetExpenseFilterField(ExpenseRecordFilter& filter, const QString& text, int columnId);

/// Replaces every criterion of `filter` by the selected path, keeping its head (period, flags,
/// description). The root gives every record of the period; nothing selected resets the
/// criteria too but gives false.
bool ApplySelectionToTimeFilter(TimeRecordFilter& filter, const TreeSelection& selection,
                                const QList<int>& levels);
bool ApplySelectionToExpenseFilter(ExpenseRecordFilter& filter, const TreeSelection& selection,
                                   const QList<int>& levels);

/// The tree path that `filter` stands for: empty when it has no criterion (every record of its
/// period), `selected` (the path last selected in the tree) when its criteria are exactly those
/// a selection of that path sets, and nothing when something else narrowed it (a search, a
/// QuickNav field).
std::optional<QStringList> CarriedTimePath(const TimeRecordFilter& filter,
                                           const std::optional<QStringList>& selected,
                                           const QList<int>& levels);
std::optional<QStringList> CarriedExpensePath(const ExpenseRecordFilter& filter,
                                              const std::optional<QStringList>& selected,
                                              const QList<int>& levels);

void SetTimeRecordField(CTRecord& record, const QString& text, int columnId);
void SetExpenseRecordField(CERecord& record, const QString& text, int columnId);

/// A reset record with the fields of the selected path; false, the record untouched, for the
/// root or no selection.
bool FillTimeRecordFromSelection(CTRecord& record, const TreeSelection& selection,
                                 const QList<int>& levels);
bool FillExpenseRecordFromSelection(CERecord& record, const TreeSelection& selection,
                                    const QList<int>& levels);

} // namespace context_tree
