#include "shell/commands/option_commands.h"

#include "core/config/app_config.h"
#include "core/records/record_mode.h"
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
        FindCtl<QLineEdit>(dialog, 1009)->setText("45");
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "&OK" || button->text() == "OK")
                button->click();
    });
    EXPECT_EQ(GetAppCfg()->m_nStartRoundMode, 16);
    EXPECT_EQ(GetAppCfg()->m_nStartRoundMinutes, 30);
}

} // namespace option_commands_test
