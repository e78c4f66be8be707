/*
 * Checks the class that sorts a column set into shown and hidden columns, and the dialog that puts
 * two lists and buttons on top of it. The chooser works on the set it is given by reference, so
 * the tests edit through a chooser and then read the result from the set, from the same chooser or
 * from a second one. Expected captions come from walking the column ids directly, not from the
 * chooser. The dialog tests press the real buttons and read both the list widgets and the recorded
 * message boxes.
 */
#include "core/config/column_set.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "shell/options/column_chooser.h"
#include "shell/options/option_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace column_chooser_test {

/// A set whose only shown time columns are `shown`, in that order.
template <class Set = CColSet>
Set TimeColumns(const QStringList& shown)
{
    // The defaults supply the full range of columns with their names; the loop below then clears
    // only the shown list, so Show still has something to find.
    Set set;
    set.SetDefaults();
    ColumnChooser chooser(set, ColumnChooser::kListTime);
    // Row 0 is hidden again and again because the rows below move up; the loop ends only if each
    // Hide really removes one.
    while (!chooser.ShownColumns().isEmpty())
        chooser.Hide(0);
    // Show appends at the end, so calling it in list order gives exactly the order asked for.
    for (const QString& name : shown)
        chooser.Show(name);
    return set;
}

// The captions expected in the hidden list once nothing is shown: in id order, both ends of the
// range included, and for a tree without the columns it excludes.
QStringList CaptionsOf(const CColSet& set, bool expense, bool tree)
{
    QStringList names;
    for (int id = expense ? CColSet::FirstExpCol : CColSet::FirstTimeCol;
         id <= (expense ? CColSet::LastExpCol : CColSet::LastTimeCol); ++id)
        if (!tree || !CTreeColSet::IsExcludedColumn(id))
            names << set.GetColumn(id).name;
    return names;
}

// Runs the four modes against a fresh set each, so a mode that edited the wrong kind of column, or
// used the wrong caption, would show up under its own trace.
TEST(ColumnChooser, EachModeWorksOnItsKindAndSet)
{
    const struct {
        int mode;
        bool expense;
        bool tree;
        const char* caption;
    } modes[] = {{ColumnChooser::kListTime, false, false, ""},
                 {ColumnChooser::kListExpense, true, false, ""},
                 {ColumnChooser::kTreeTime, false, true, "Tree View Options - Time"},
                 {ColumnChooser::kTreeExpense, true, true, "Tree View Options - Expense"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        CTreeColSet treeSet;
        treeSet.SetDefaults();
        CColSet listSet;
        listSet.SetDefaults();
        // Both sets are handled through the base type, so the chooser must tell list from tree by
        // its mode and not by the static type of its argument.
        CColSet& set = m.tree ? treeSet : listSet;
        ColumnChooser chooser(set, m.mode);
        EXPECT_EQ(chooser.Caption(), m.caption);

        // Copied before anything is hidden, to be compared at the end with the order of the kind
        // this mode must not touch.
        const QList<int> otherKind = m.expense ? set.TimeOrder() : set.ExpenseOrder();
        const QStringList shown = chooser.ShownColumns();
        // Fatal, because the calls to first() below need a list with at least one entry.
        ASSERT_FALSE(shown.isEmpty());
        const QList<int>& order = m.expense ? set.ExpenseOrder() : set.TimeOrder();
        EXPECT_EQ(shown.first(), set.GetColumn(order.first()).name);
        // The set's order holds only the shown columns, so its length has to match the shown list.
        EXPECT_EQ(shown.size(), order.size());

        while (!chooser.ShownColumns().isEmpty())
            chooser.Hide(0);
        // Columns were hidden in display order, but the hidden list must come back in id order,
        // and it includes those the defaults had already hidden.
        EXPECT_EQ(chooser.HiddenColumns(), CaptionsOf(set, m.expense, m.tree));
        EXPECT_EQ(m.expense ? set.TimeOrder() : set.ExpenseOrder(), otherKind)
            << "the other kind is left alone";
    }
}

// A time column may appear in the tree's chooser exactly when the set does not exclude it, checked
// in both directions for each id.
TEST(ColumnChooser, TheTimeTreeNeverOffersColumnsThatCannotGroup)
{
    CTreeColSet set;
    set.SetDefaults();
    ColumnChooser chooser(set, ColumnChooser::kTreeTime);
    // The two lists are joined so that the result does not depend on which columns the defaults
    // show.
    const QStringList offered = chooser.HiddenColumns() + chooser.ShownColumns();
    for (int id = CColSet::FirstTimeCol; id <= CColSet::LastTimeCol; ++id)
        EXPECT_EQ(offered.contains(set.GetColumn(id).name), !CTreeColSet::IsExcludedColumn(id))
            << id;
}

// An empty shown list is a valid state, and a column can be brought back from it.
TEST(ColumnChooser, HidingTheLastColumnEmptiesTheRightListAndShowingRestoresIt)
{
    CColSet set = TimeColumns({"Client"});
    ColumnChooser chooser(set, ColumnChooser::kListTime);
    ASSERT_EQ(chooser.ShownColumns(), QStringList{"Client"});
    EXPECT_TRUE(chooser.Hide(0));
    EXPECT_TRUE(chooser.ShownColumns().isEmpty());
    EXPECT_TRUE(chooser.HiddenColumns().contains("Client"));
    EXPECT_TRUE(chooser.Show("Client"));
    EXPECT_EQ(chooser.ShownColumns(), QStringList{"Client"});
    // Positions count from 1 while rows count from 0: the column on row 0 has position 1.
    EXPECT_EQ(set.FindTimeColumnByName("Client").position, 1);
}

// Each row of the table starts from the order the previous one left, so the rows cannot be
// rearranged.
TEST(ColumnChooser, ShowingAppendsAndMovesSwapNeighbours)
{
    CColSet set = TimeColumns({"Client", "Project", "Task"});
    ColumnChooser chooser(set, ColumnChooser::kListTime);
    chooser.Show("Notes");
    EXPECT_EQ(chooser.ShownColumns(), QStringList({"Client", "Project", "Task", "Notes"}));

    const struct {
        bool down;
        int row;
        // The row the caller should select afterwards. At either end the order stays as it is, yet
        // a row is still returned: moving up from 0 gives -1 and moving down from 3 gives 4, one
        // step outside the list.
        int select;
        QStringList after;
    } moves[] = {{true, 0, 1, {"Project", "Client", "Task", "Notes"}},
                 {false, 2, 1, {"Project", "Task", "Client", "Notes"}},
                 {false, 0, -1, {"Project", "Task", "Client", "Notes"}},
                 {true, 3, 4, {"Project", "Task", "Client", "Notes"}}};
    for (const auto& move : moves) {
        const std::optional<int> select =
            move.down ? chooser.MoveDown(move.row) : chooser.MoveUp(move.row);
        // The optional must hold a value here; an empty one would not equal -1.
        EXPECT_EQ(select, move.select);
        EXPECT_EQ(chooser.ShownColumns(), move.after);
    }
}

// Row -1 is what a Qt list widget reports when it has no current row, and a null string stands for
// the same on the hidden side.
TEST(ColumnChooser, ButtonsWithoutASelectionChangeNothing)
{
    CColSet set = TimeColumns({"Client", "Project"});
    const CColSet before = set;
    ColumnChooser chooser(set, ColumnChooser::kListTime);
    EXPECT_FALSE(chooser.Hide(-1));
    EXPECT_FALSE(chooser.Show(QString()));
    // Tests that the optional is empty, which differs from the moves at the ends of the list,
    // where it holds -1 or 4.
    EXPECT_FALSE(chooser.MoveUp(-1));
    EXPECT_FALSE(chooser.MoveDown(-1));
    EXPECT_EQ(set.TimeOrder(), before.TimeOrder());
}

TEST(ColumnOptionsDialog, ButtonsEditTheSetAndAskForASelection)
{
    // Nothing hands this recorder to the dialog, so it has to exist before the first button is
    // pressed.
    RecordingMessageService messages;
    CColSet set = TimeColumns({"Client", "Project"});
    ColumnOptionsDlg dialog(nullptr, set, ColumnChooser::kListTime);
    // The chooser's own caption is empty in list mode, so this title is supplied by the dialog.
    EXPECT_EQ(dialog.windowTitle(), "Column Options");
    auto* shown = FindCtl<QListWidget>(&dialog, ColumnOptionsDlg::kShownListId);
    auto* hidden = FindCtl<QListWidget>(&dialog, ColumnOptionsDlg::kHiddenListId);
    const auto press = [&dialog](int id) { FindCtl<QPushButton>(&dialog, id)->click(); };

    // Neither list has a current row yet, so each press must ask instead of editing. The order
    // matters for the indexes below: hide and up name the right section, show names the left.
    press(ColumnOptionsDlg::kHideButtonId);
    press(ColumnOptionsDlg::kUpButtonId);
    press(ColumnOptionsDlg::kShowButtonId);
    ASSERT_EQ(messages.Requests().size(), 3);
    EXPECT_EQ(messages.Requests()[0].text, "Please choose a column from the right section.");
    EXPECT_EQ(messages.Requests()[1].text, "Please choose a column from the right section.");
    EXPECT_EQ(messages.Requests()[2].text, "Please choose a column from the left section.");
    for (const MessageRequest& request : messages.Requests()) {
        EXPECT_EQ(request.caption, "Invalid Selection");
        EXPECT_EQ(request.type & MB_ICONMASK, MB_ICONINFORMATION);
    }

    // Task is certain to be in the hidden list because the set was built with only Client and
    // Project shown.
    hidden->setCurrentRow(
        static_cast<int>(hidden->row(hidden->findItems("Task", Qt::MatchExactly).first())));
    // Showing Task gives Client, Project, Task. Moving row 2 up gives Client, Task, Project with
    // the selection following to row 1, and hiding row 0 leaves Task, Project.
    press(ColumnOptionsDlg::kShowButtonId);
    shown->setCurrentRow(2);
    press(ColumnOptionsDlg::kUpButtonId);
    EXPECT_EQ(shown->currentRow(), 1);
    shown->setCurrentRow(0);
    press(ColumnOptionsDlg::kHideButtonId);
    QStringList rows;
    for (int i = 0; i < shown->count(); ++i)
        rows << shown->item(i)->text();
    EXPECT_EQ(rows, QStringList({"Task", "Project"}));
    // A second chooser over the same set sees the same rows although the dialog was not accepted:
    // the buttons edit the set directly.
    EXPECT_EQ(ColumnChooser(set, ColumnChooser::kListTime).ShownColumns(), rows);
    EXPECT_FALSE(hidden->findItems("Client", Qt::MatchExactly).isEmpty());
}

TEST(ColumnOptionsDialog, TreeModesTakeTheirCaption)
{
    CTreeColSet set;
    set.SetDefaults();
    ColumnOptionsDlg dialog(nullptr, set, ColumnChooser::kTreeExpense);
    EXPECT_EQ(dialog.windowTitle(), "Tree View Options - Expense");
}

} // namespace column_chooser_test
