/*
 * Drives the new-record and edit-record commands through their modal dialogs and checks what the
 * document and the pulldown lists hold afterwards. A handler is set up first, the command then
 * opens its dialog, the handler types and closes it, and the stored record is examined once the
 * command has returned.
 */
#include "shell/record_commands.h"

#include "core/document/document.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/time_record.h"
#include "core/widgets/control_id.h"
#include "resources/command_ids.h"
#include "shell/application.h"
#include "shell/main_frame.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace record_commands_test {

/// Types `text` into the dialog's combo as a user does.
void TypeInto(QDialog* dialog, int controlId, const QString& text)
{
    auto* combo = FindCtl<QComboBox>(dialog, controlId);
    // ASSERT_NE leaves this helper alone, not the test that called it, so a missing control is
    // reported and the handler carries on with its next step.
    ASSERT_NE(combo, nullptr) << controlId;
    // With the old text selected, the first key replaces it. Otherwise the typed text would mix
    // with what the dialog had filled in.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

void Click(QDialog* dialog, int controlId)
{
    auto* button = FindCtl<QAbstractButton>(dialog, controlId);
    ASSERT_NE(button, nullptr) << controlId;
    button->click();
}

const CTRecord* Stored(CMainFrame* frame, const QString& id)
{
    // The cast gives null for a record of another class, and a null from the lookup stays null.
    return dynamic_cast<const CTRecord*>(frame->GetActiveDocument()->FindRecord(id));
}

using RecordCommandTest = MainFrameTest;

TEST_F(RecordCommandTest, NewRecordAddsWhatTheDialogShowsAndItsNewValues)
{
    QString typedAmount;
    const testsupport::NextModalDialog next([&typedAmount](QDialog* dialog) {
        TypeInto(dialog, 1056, QStringLiteral("Acme"));
        Click(dialog, 1073);
        TypeInto(dialog, 1060, QStringLiteral("100"));
        // Read while the dialog still exists and checked after the command returns. It shows that
        // the combo holds the typed text as it is, not as "100.00".
        typedAmount = FindCtl<QComboBox>(dialog, 1060)->currentText();
        Click(dialog, 1);
    });
    // The handler must already be in place here, since the dialog opens and closes within this
    // call.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
    ASSERT_TRUE(next.Acted());
    EXPECT_EQ(typedAmount, "100");

    const QString id = m_app->GetWorkingTimeRecord()->GetId();
    const CTRecord* added = Stored(m_frame, id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_strClient, "Acme");
    EXPECT_TRUE(added->m_bBillable);
    EXPECT_FLOAT_EQ(added->m_fAmount, 100.0f);
    EXPECT_TRUE(m_app->GetPulldownCache()->ContainsText(16, QStringLiteral("Acme")));
    // New amounts join their list only when the user asked for that.
    EXPECT_FALSE(m_app->GetPulldownCache()->ContainsText(73, QStringLiteral("100.00")));
}

TEST_F(RecordCommandTest, EditingARecordStoresItOnOkAndLeavesItOnCancel)
{
    CTRecord record;
    record.GenUnique();
    record.m_Date.Set(3, 10, 2026);
    record.m_strClient = QStringLiteral("Acme");
    const QString id = AddAndRefresh({record}).first();

    {
        // The block ends this handler's life before the next one is set up for the second dialog.
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            TypeInto(dialog, 1072, QStringLiteral("Review"));
            testsupport::Reject(dialog);
        });
        m_frame->EditRecord(id);
    }
    EXPECT_TRUE(Stored(m_frame, id)->m_strTask.isEmpty());

    {
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            TypeInto(dialog, 1072, QStringLiteral("Review"));
            Click(dialog, 1);
        });
        m_frame->EditRecord(id);
    }
    EXPECT_EQ(Stored(m_frame, id)->m_strTask, "Review");
    // Values the user did not touch must come through the dialog unchanged.
    EXPECT_EQ(Stored(m_frame, id)->m_strClient, "Acme");
    EXPECT_EQ(Stored(m_frame, id)->m_Date.Day(), 10);
}

} // namespace record_commands_test
