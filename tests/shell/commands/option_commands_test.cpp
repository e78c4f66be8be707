/*
 * Runs the option commands in the main window and checks that the configuration, the list, the
 * tree and the filters follow. A test queues a function that works the dialog's controls, runs the
 * command that opens the dialog, and then compares what is stored or shown. Where dates matter
 * they are derived from today, so the expected values are computed and not written down.
 */
#include "shell/commands/option_commands.h"

#include "core/config/app_config.h"
#include "core/document/record_filters.h"
#include "core/records/record_mode.h"
#include "core/values/clock.h"
#include "core/values/date_time_value.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "shell/context_tree/context_tree_model.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/frame/splitter_window.h"
#include "shell/options/option_dialogs.h"
#include "shell/record_list/record_list_model.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace option_commands_test {

class OptionCommandsTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_FALSE(HasFailure());
        ShowTimeRecordList();
    }

    /// Runs `command`, acting on the dialog it opens.
    void RunWithDialog(int command, std::function<void(QDialog*)> act)
    {
        const testsupport::NextModalDialog next(std::move(act));
        ASSERT_TRUE(m_frame->ExecuteCommand(command));
    }

    // Leaves out section 0, so index 0 of the result is model section 1. The headers come in the
    // order shown, which is what the column chooser changes.
    QStringList ListHeaders() const
    {
        const RecordListModel& model = m_frame->RecordList()->Model();
        QStringList headers;
        for (int section = 1; section < model.columnCount(); ++section)
            headers << model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        return headers;
    }

    static void Press(QDialog* dialog, int id) { FindCtl<QPushButton>(dialog, id)->click(); }
    static void Ok(QDialog* dialog)
    {
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
};

TEST_F(OptionCommandsTest, TheColumnChooserHidesAndMovesColumnsAndTheListFollows)
{
    const QStringList before = ListHeaders();
    ASSERT_GE(before.size(), 3);
    RunWithDialog(ids::ID_RECORD_LIST_COLUMNS, [](QDialog* dialog) {
        auto* shown = FindCtl<QListWidget>(dialog, ColumnOptionsDlg::kShownListId);
        shown->setCurrentRow(0);
        Press(dialog, ColumnOptionsDlg::kHideButtonId);
        shown->setCurrentRow(1);
        Press(dialog, ColumnOptionsDlg::kUpButtonId);
        Ok(dialog);
    });
    // With columns A, B, C: hiding row 0 leaves B, C, and moving row 1 up gives C, B. Taking
    // mid(1) and swapping repeats those two steps on the old headers, which is why at least three
    // are needed.
    QStringList expected = before.mid(1);
    expected.swapItemsAt(0, 1);
    EXPECT_EQ(ListHeaders(), expected);
    EXPECT_FALSE(GetAppCfg()->GetColSet()->GetColumn(CColSet::FirstTimeCol).visible);
}

TEST_F(OptionCommandsTest, TheTreeLayoutChangesTheTreeLevels)
{
    CTRecord record = TodaysTimeRecord();
    record.m_strClient = "Acme";
    record.m_strProject = "Audit";
    AddAndRefresh({record});
    auto* tree = m_frame->findChild<CDataTreeView*>();
    ASSERT_NE(tree, nullptr);
    // Reads the tree again at each call, so the same function serves before and after the layout
    // change; an empty tree gives an empty string.
    const auto firstLevel = [tree] {
        const ContextTreeModel& model = tree->Model();
        const QModelIndex root = model.RootIndex();
        return model.rowCount(root) > 0 ? model.index(0, 0, root).data().toString() : QString();
    };
    ASSERT_EQ(firstLevel(), "Acme");

    RunWithDialog(ids::ID_CONTEXT_TREE_LAYOUT, [](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Tree View Options - Time");
        auto* shown = FindCtl<QListWidget>(dialog, ColumnOptionsDlg::kShownListId);
        shown->setCurrentRow(0);
        Press(dialog, ColumnOptionsDlg::kDownButtonId);
        EXPECT_EQ(shown->currentRow(), 1);
        dialog->reject(); // the buttons already changed the set
    });
    EXPECT_EQ(firstLevel(), "Audit");
}

TEST_F(OptionCommandsTest, TheOptionsSheetStoresTheRoundingClampedOnOk)
{
    RunWithDialog(ids::ID_OPTIONS, [](QDialog* dialog) {
        auto* combo = FindCtl<QComboBox>(dialog, 1048);
        QTest::keyClick(combo, Qt::Key_Down);
        // 45 is above the largest value accepted and is stored as 30 on OK. The key press before
        // it moves the mode one entry on, which is stored as 16.
        FindCtl<QLineEdit>(dialog, 1009)->setText("45");
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "&OK" || button->text() == "OK")
                button->click();
    });
    EXPECT_EQ(GetAppCfg()->m_nStartRoundMode, 16);
    EXPECT_EQ(GetAppCfg()->m_nStartRoundMinutes, 30);
}

TEST_F(OptionCommandsTest, ANewFirstDayOfTheWeekMovesTheWeekShownAtOnce)
{
    // The new first day is chosen so that this week's days differ: today's weekday (Monday
    // when today is the Sunday that starts the old week).
    const QDate today = Today();
    const int oldFirstDay = GetAppCfg()->m_nFirstDayOfWeek;
    const int weekday = today.dayOfWeek() % 7; // 0 Sunday ... 6 Saturday
    // With an old first day of 0, a Wednesday (3) gives 3 and a Sunday (0) gives 1. Using today's
    // weekday starts the new week today; the exception is needed because the old week would then
    // start today as well.
    const int newFirstDay = weekday == oldFirstDay ? (weekday + 1) % 7 : weekday;
    const auto weekOf = [today](int firstDay) {
        // Counts back to the latest firstDay on or before today; adding 7 keeps the remainder from
        // going negative. For a Wednesday and first day 5 it is (3 - 5 + 7) % 7 = 5 days back, a
        // Friday.
        const QDate start = today.addDays(-((today.dayOfWeek() % 7 - firstDay + 7) % 7));
        return std::make_pair(start, start.addDays(6));
    };
    const auto [oldStart, oldEnd] = weekOf(oldFirstDay);
    const auto [newStart, newEnd] = weekOf(newFirstDay);
    // A record on a day of the new week that the old one does not hold.
    const QDate onlyNew = newStart < oldStart ? newStart : newEnd;
    CTRecord record = TodaysTimeRecord();
    record.m_Date.Set(onlyNew.month(), onlyNew.day(), onlyNew.year());
    AddAndRefresh({record});
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_QUICKNAV_WEEK));
    // The record lies outside the old week, so the list is empty here; the one row found after OK
    // shows that the week has moved.
    ASSERT_EQ(m_frame->RecordList()->Model().rowCount(), 0);
    ExpenseRecordFilter expenseWeek = m_frame->Document().GetExpenseFilter();
    expenseWeek.SetPeriod(RecordQuery::kWeek);
    m_frame->Document().SetExpenseFilter(expenseWeek);

    RunWithDialog(ids::ID_OPTIONS, [newFirstDay](QDialog* dialog) {
        FindCtl<QComboBox>(dialog, 1038)->setCurrentIndex(newFirstDay);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "&OK" || button->text() == "OK")
                button->click();
    });
    ASSERT_EQ(GetAppCfg()->m_nFirstDayOfWeek, newFirstDay);
    const TimeRecordFilter& filter = m_frame->Document().GetTimeFilter();
    const auto text = [](QDate day) {
        CDateTimeValue value;
        value.SetDate(day.month(), day.day(), day.year());
        return value.FormatDateBuf();
    };
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kWeek);
    EXPECT_EQ(filter.GetFromText(), text(newStart));
    EXPECT_EQ(filter.GetToText(), text(newEnd));
    EXPECT_EQ(m_frame->RecordList()->Model().rowCount(), 1);
    // The expense filter's week moved too, although expense records are not shown.
    EXPECT_EQ(m_frame->Document().GetExpenseFilter().GetFromText(), text(newStart));
    EXPECT_TRUE(m_frame->IsQuickNavPeriod(RecordQuery::kWeek));
}

} // namespace option_commands_test
