/*
 * Exercises the template commands and the switch of user through the main frame, plus the rule
 * that picks the mode of a new time record. The frame tests script the dialogs in advance: a
 * ModalDialogSequence holds one callback per expected dialog, the command then runs, and the
 * number of dialogs handled or the resulting state is checked. Templates are stored through the
 * application's configuration, and a user switch changes the table names of the whole program, so
 * that state has to be put back afterwards.
 */
#include "shell/commands/template_commands.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "entry/templates/record_templates_rules.h"
#include "entry/time/time_record_rules.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/app/application.h"
#include "shell/commands/user_accounts.h"
#include "shell/frame/main_frame.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"
#include "tests/support/modal_dialog_sequence.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace template_commands_test {

using namespace time_dialog;

TEST(NewTimeRecordMode, FollowsStartNowSubsequentAndTemplate)
{
    // When startNow is false, subsequent has no influence and the template alone chooses between
    // kFromTemplate and kNew. When startNow is true, subsequent chooses the "at end" modes over
    // the "now" modes, and the template chooses the variant. For example, true, true, false gives
    // kNextStartsAtEnd.
    const struct {
        bool startNow, subsequent, withTemplate;
        int mode;
    } cases[] = {
        {false, false, true, kFromTemplate},
        {false, true, true, kFromTemplate},
        {false, false, false, kNew},
        {false, true, false, kNew},
        {true, false, true, kTemplateStartsNow},
        {true, false, false, kNextStartsNow},
        {true, true, true, kTemplateStartsAtEnd},
        {true, true, false, kNextStartsAtEnd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NewTimeRecordMode(c.startNow, c.subsequent, c.withTemplate), c.mode)
            << c.startNow << c.subsequent << c.withTemplate;
    }
}

/// Clicks the list entry with that text, as a user picking it.
void ClickEntry(QDialog* dialog, const QString& text)
{
    auto* list = dialog->findChild<QTreeWidget*>();
    // A failed ASSERT returns from this helper only. The calling callback carries on, and the
    // failure is still recorded for the test.
    ASSERT_NE(list, nullptr);
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // Exactly one match is required, so that the click cannot land on a different entry with the
    // same text.
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // Item views receive their mouse events on the viewport, and visualItemRect uses viewport
    // coordinates, so the click goes there and not to the tree widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

class TemplateCommandTest : public MainFrameTest {
protected:
    void StoreTimeTemplate(const QString& name, const QString& client)
    {
        CTRecord record;
        record.m_strClient = client;
        // The long note shows that a template keeps a large text whole. The test that applies the
        // template checks for all 5000 characters in the added record.
        record.m_strNote = QString(5000, QLatin1Char('n'));
        ASSERT_TRUE(record_templates::StoreTemplate(*GetAppCfg(), record_templates::kTimeKind, name,
                                                    record));
    }

    bool Enabled(int command)
    {
        // The states are refreshed first, because the action would otherwise still show the result
        // of an earlier update, for example from before a configuration flag changed.
        m_frame->UpdateCommandStates();
        return m_frame->CommandAction(command)->isEnabled();
    }
};

TEST_F(TemplateCommandTest, NewRecordFromATemplateAddsTheTemplatesValues)
{
    StoreTimeTemplate(QStringLiteral("Audit"), QStringLiteral("ACME"));
    QString shownClient;
    // The two callbacks run in order: the first answers the template list, the second the record
    // dialog that follows. Clicking the entry is enough to pick the template, as no OK is pressed
    // in the first step.
    const testsupport::ModalDialogSequence steps({
        [](QDialog* templates) { ClickEntry(templates, QStringLiteral("Audit")); },
        [&shownClient](QDialog* record) {
            // The client is copied out before OK is clicked, while the dialog and its controls are
            // still there to be read.
            shownClient = FindCtl<QComboBox>(record, kClient)->currentText();
            FindCtl<QAbstractButton>(record, 1)->click();
        },
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD_FROM_TEMPLATE));
    ASSERT_EQ(steps.Acted(), 2);
    EXPECT_EQ(shownClient, QStringLiteral("ACME"));
    // The working record carries the id of the record just added, which is how the test finds it
    // in the document.
    const QString id = m_app->GetWorkingTimeRecord()->GetId();
    const auto* added = dynamic_cast<const CTRecord*>(m_frame->GetActiveDocument()->FindRecord(id));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_strClient, QStringLiteral("ACME"));
    EXPECT_EQ(added->m_strNote.size(), 5000);
}

TEST_F(TemplateCommandTest, AlwaysShowingTemplatesPutsThemBeforeNewRecordAndCancelDropsIt)
{
    EXPECT_TRUE(Enabled(ids::ID_NEW_RECORD_FROM_TEMPLATE));
    // With this flag set, New Record itself begins with the template list, so the separate command
    // is disabled.
    GetAppCfg()->m_bAlwaysShowTemplates = true;
    EXPECT_FALSE(Enabled(ids::ID_NEW_RECORD_FROM_TEMPLATE));

    const qsizetype before = m_frame->GetActiveDocument()->GetVisibleRecords().size();
    // Only one callback is given: rejecting the template list must end the command, with no record
    // dialog after it and no record added.
    const testsupport::ModalDialogSequence steps({[](QDialog* templates) {
        EXPECT_EQ(templates->property(kCtlIdProperty).toInt(), record_templates::kDialogId);
        testsupport::Reject(templates);
    }});
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
    EXPECT_EQ(steps.Acted(), 1);
    EXPECT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), before);
}

TEST_F(TemplateCommandTest, RecordTemplatesManagesWithoutApplyingAndKeepsTheClockFlag)
{
    StoreTimeTemplate(QStringLiteral("Audit"), QStringLiteral("ACME"));
    const bool clock24 = GetAppCfg()->m_b24Hour;
    const testsupport::ModalDialogSequence steps({[clock24](QDialog* templates) {
        // The flag is flipped while the dialog is open, so the check after the command proves that
        // the command restores the value it found.
        GetAppCfg()->m_b24Hour = !clock24;
        // In manage mode a click only selects.
        ClickEntry(templates, QStringLiteral("Audit"));
        EXPECT_TRUE(templates->isVisible());
        templates->accept();
    }});
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_TEMPLATES));
    EXPECT_EQ(steps.Acted(), 1);
    EXPECT_EQ(GetAppCfg()->m_b24Hour, clock24);
    // An empty client shows that the selected template was not copied into the working record,
    // although the dialog was accepted.
    EXPECT_TRUE(m_app->GetWorkingTimeRecord()->m_strClient.isEmpty());
}

/// Puts the program's table-name suffix back after a test that switched the user.
class SuffixGuard {
public:
    ~SuffixGuard() { table_names::SetTableNameSuffix(m_saved); }

private:
    // Read when the guard is constructed, so the guard must be declared before the user is
    // switched. Otherwise it would save the new user's suffix.
    QString m_saved = table_names::GetTableNameSuffix();
};

TEST_F(TemplateCommandTest, SwitchUserAsksThePasswordAndShowsThatUsersNewTables)
{
    const SuffixGuard guard;
    ASSERT_EQ(user_accounts::AddUser(m_app->GetDataSrcMgr(), QStringLiteral("alice"),
                                     QStringLiteral("pw")),
              user_accounts::AddResult::Added);
    const QStringList mine = AddAndRefresh({TodaysTimeRecord()});
    // Builds the two steps of a switch: pick alice, then type the given password. The inner
    // callback holds its own copy of the password, because it runs after this lambda has returned.
    const auto pickAliceTyping = [](const QString& password) {
        return std::vector<std::function<void(QDialog*)>>{
            [](QDialog* picker) { ClickEntry(picker, QStringLiteral("alice")); },
            [password](QDialog* prompt) {
                auto* input = qobject_cast<QInputDialog*>(prompt);
                ASSERT_NE(input, nullptr);
                EXPECT_EQ(input->textEchoMode(), QLineEdit::Password);
                input->setTextValue(password);
                input->accept();
            }};
    };
    {
        // Only the case differs from the stored "pw", so the check of the password is
        // case-sensitive.
        const testsupport::ModalDialogSequence wrong(pickAliceTyping(QStringLiteral("PW")));
        // True means that the command was handled, not that the user changed: it is also returned
        // for a wrong password and for a cancelled switch.
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_SWITCH_USER));
    }
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_SWITCH_USER));
    // After the refused password the tables are still those of the first user, and that user's
    // record can still be found.
    EXPECT_EQ(m_app->MakeTableName(table_names::kTime), QStringLiteral("HLM_TIME_HOURLOOM"));
    EXPECT_NE(m_frame->GetActiveDocument()->FindRecord(mine.first()), nullptr);

    {
        const testsupport::ModalDialogSequence right(pickAliceTyping(QStringLiteral("pw")));
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_SWITCH_USER));
    }
    // The user name becomes the table suffix in upper case: "alice" turns HLM_TIME_HOURLOOM into
    // HLM_TIME_ALICE.
    EXPECT_EQ(m_app->MakeTableName(table_names::kTime), QStringLiteral("HLM_TIME_ALICE"));
    // The program-wide naming function must follow as well, since it names tables without going
    // through the application object.
    EXPECT_EQ(table_names::MakeTableName(table_names::kPulldownItems),
              QStringLiteral("HLM_CFG_ALICE"));
    // The earlier record belongs to the first user's table, so the reloaded document must neither
    // find it by id nor list it.
    EXPECT_EQ(m_frame->GetActiveDocument()->FindRecord(mine.first()), nullptr);
    EXPECT_TRUE(m_frame->GetActiveDocument()->GetVisibleRecords().isEmpty());
    // The new user's records land in the new user's table.
    AddAndRefresh({TodaysTimeRecord()});
    EXPECT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), 1);
}

TEST_F(TemplateCommandTest, SwitchUserCancelledChangesNothing)
{
    const SuffixGuard guard;
    ASSERT_EQ(user_accounts::AddUser(m_app->GetDataSrcMgr(), QStringLiteral("alice"),
                                     QStringLiteral("pw")),
              user_accounts::AddResult::Added);
    {
        // First way out: the list of users is rejected, so no password prompt follows.
        const testsupport::ModalDialogSequence cancel({testsupport::Reject});
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_SWITCH_USER));
    }
    {
        // Second way out: alice is picked, but the password prompt is rejected. Unlike a wrong
        // password, neither way shows a message.
        const testsupport::ModalDialogSequence cancelPassword(
            {[](QDialog* picker) { ClickEntry(picker, QStringLiteral("alice")); },
             testsupport::Reject});
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_SWITCH_USER));
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_EQ(m_app->MakeTableName(table_names::kTime), QStringLiteral("HLM_TIME_HOURLOOM"));
}

} // namespace template_commands_test
