#pragma once

// Filling combo boxes and the picker's list from the pulldown lists and dependency trees of the
// running program's pulldown cache. Without a cache the controls stay empty. None of these
// changes the cache, and none emits the combo's change signals: like appending to a Windows
// combo, filling never selects an entry or replaces the text the user typed.

#include "core/pulldowns/dependency_tree_stream.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QTreeWidget;

/// Appends the display text of every item of list `listId`, in the cache's order. Neither
/// empties the combo nor adds "... any". False when there is no cache or no such list.
bool FillPulldownCombo(QComboBox* combo, int listId);

/// Empties the combo, then appends the children of the node of `tree` reached from the root
/// through `path` (the values chosen on the levels above, from the top). A missing tree, or a
/// path value without a node, leaves the combo empty. 0 for a null combo, else 1.
int FillDependentCombo(QComboBox* combo, const CPRecordTree* tree, const QStringList& path);

/// The first child of `node` whose item shows exactly `text` (case-sensitive, whole text); null
/// for a null node, an empty text or no such child.
const CCTreeNode* FindDependencyChild(const CCTreeNode* node, const QString& text);

/// Shows `text` in the combo: selects the first entry equal to it without regard to case, else
/// makes it the edit text. An empty text changes nothing. Always true.
bool SelectComboText(QComboBox* combo, const QString& text);

/// Refills a record dialog's combo as its list drops down, keeping what the user typed (its
/// first 255 characters): with dependent pulldowns on (configuration item 45) and a cache, the
/// values below `path` in the dependency tree of `series` (55 time, 66 expense); otherwise, and
/// always for a combo outside the trees (`series` 0), the whole list `listId`.
void RefillComboOnDropDown(QComboBox* combo, int listId, int series, const QStringList& path);

/// The flag codes for which the picker offers "... any", "yes" and "no" instead of a list:
/// time billable 35 and billed 36, expense billable 56 and billed 57, reimbursable 64,
/// reimbursed 65, receipt 66 and exported 99.
bool IsPickerFlagCode(int code);

/// Fills the picker's one-column list: for a flag code appends "... any", "yes" and "no"; for a
/// list inserts "... any" as the first row and appends the list's display texts. False, with the
/// list unchanged, when a list id has no cache or no list.
bool FillPickerList(QTreeWidget* list, int listIdOrFlagCode);
