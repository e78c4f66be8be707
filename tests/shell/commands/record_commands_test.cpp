/*
 * Runs the commands that create and edit time and expense records through their real dialogs, with
 * typed keys and clicked buttons. Each test sets up a handler for the next modal dialog before it
 * starts the command, because the command returns only once the dialog is closed. A dialog opened
 * from another one gets its own handler, set up inside the outer handler just before the click
 * that opens it. Afterwards the tests read the stored record, the pulldown lists and the working
 * record to see what OK or Cancel left behind.
 */
#include "shell/commands/record_commands.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "shell/app/application.h"
#include "shell/frame/main_frame.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_view.h"
#include "tests/core/record_test_support.h"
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
    ASSERT_NE(combo, nullptr) << controlId;
    // Selects the old text so that the first key replaces it. Real key events are sent because the
    // dialog reacts to editing, for instance by computing an amount.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

void Click(QDialog* dialog, int controlId)
{
    // The common base class lets one helper click push buttons, radio buttons and check boxes
    // alike.
    auto* button = FindCtl<QAbstractButton>(dialog, controlId);
    ASSERT_NE(button, nullptr) << controlId;
    button->click();
}

// Null when the id is unknown or belongs to a record of another kind. Tests look the record up
// again after each edit instead of keeping the pointer.
const CTRecord* Stored(CMainFrame* frame, const QString& id)
{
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
        // Read before OK, to show that the field leaves the typed text alone and does not turn it
        // into "100.00" during typing.
        typedAmount = FindCtl<QComboBox>(dialog, 1060)->currentText();
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
    ASSERT_TRUE(next.Acted());
    EXPECT_EQ(typedAmount, "100");

    // The working record keeps the id of the record just added, so the test can find it without
    // searching.
    const QString id = m_app->GetWorkingTimeRecord()->GetId();
    const CTRecord* added = Stored(m_frame, id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_strClient, "Acme");
    EXPECT_TRUE(added->m_bBillable);
    EXPECT_FLOAT_EQ(added->m_fAmount, 100.0f);
    // The client joins its list without any setting, unlike the amount below.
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
        // Cancel comes first on purpose: the task is still empty at that point, so any text that
        // leaked through would show.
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
    // Fields the dialog was not asked to change must come back from it as they were.
    EXPECT_EQ(Stored(m_frame, id)->m_strClient, "Acme");
    EXPECT_EQ(Stored(m_frame, id)->m_Date.Day(), 10);
}

/// Types `text` into a line edit of the dialog as a user does.
void TypeIntoEdit(QDialog* dialog, int controlId, const QString& text)
{
    // Needed beside TypeInto() because these controls are plain line edits, not combo boxes with
    // an edit inside.
    auto* edit = FindCtl<QLineEdit>(dialog, controlId);
    ASSERT_NE(edit, nullptr) << controlId;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

/// The expense the document shows with this client, or null.
const CERecord* ShownExpense(CMainFrame* frame, const QString& client)
{
    // Returns the first match, so a test that adds several expenses has to give each its own
    // client.
    for (const DocItem item : frame->GetActiveDocument()->GetVisibleRecords()) {
        const auto* expense = dynamic_cast<const CERecord*>(item);
        if (expense && expense->m_strClient == client)
            return expense;
    }
    return nullptr;
}

using ExpenseCommandTest = ExpenseMainFrameTest;

TEST_F(ExpenseCommandTest, NewRecordAddsADistanceFromReadingsAndTheNextTripStartsAtItsEnd)
{
    // Turned on so that a missing amount in the list further down is due to the distance and not
    // to this setting.
    GetAppCfg()->m_bAutoAddExpAmount = true;
    {
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            TypeInto(dialog, 1056, QStringLiteral("Acme"));
            // Switches the expense to a distance; only then is the button for the readings
            // clicked.
            Click(dialog, 1016);
            {
                // Set up inside the outer handler, right before the click that opens the second
                // dialog, and gone again at the end of this block.
                const testsupport::NextModalDialog distance([](QDialog* readings) {
                    TypeIntoEdit(readings, 2018, QStringLiteral("45210"));
                    TypeIntoEdit(readings, 2017, QStringLiteral("45262.5"));
                    Click(readings, 1);
                });
                Click(dialog, 1001);
            }
            TypeInto(dialog, 1070, QStringLiteral("0.4"));
            // The amount follows from the typed rate at once, before OK: 52.5 x 0.4 = 21.00.
            EXPECT_EQ(FindCtl<QComboBox>(dialog, 1060)->currentText(), "21.00");
            Click(dialog, 1);
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
        ASSERT_TRUE(next.Acted());
    }

    const CERecord* added = ShownExpense(m_frame, QStringLiteral("Acme"));
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->GetId().isEmpty());
    EXPECT_TRUE(added->m_bMileage);
    // 45262.5 - 45210 = 52.5, kept with two decimals, while both readings are stored exactly as
    // typed.
    EXPECT_EQ(added->m_strMiles, "52.50");
    EXPECT_EQ(added->m_strStartMileage, "45210");
    EXPECT_EQ(added->m_strEndMileage, "45262.5");
    EXPECT_FLOAT_EQ(added->m_fAmount, 21.0f);
    const PulldownInfoCache* lists = m_app->GetPulldownCache();
    EXPECT_TRUE(lists->ContainsText(16, QStringLiteral("Acme")));
    EXPECT_TRUE(lists->ContainsText(69, QStringLiteral("52.50")));
    // Joins its list in a two-decimal form, although 0.4 was typed.
    EXPECT_TRUE(lists->ContainsText(70, QStringLiteral("0.40")));
    // The amount of a distance is computed: it never joins the amounts offered.
    EXPECT_FALSE(lists->ContainsText(73, QStringLiteral("21.00")));

    QString nextStart;
    const testsupport::NextModalDialog nextTrip([&nextStart](QDialog* dialog) {
        Click(dialog, 1016);
        {
            const testsupport::NextModalDialog distance([&nextStart](QDialog* readings) {
                // Read before anything is typed, so this is the start the dialog itself proposes.
                nextStart = FindCtl<QLineEdit>(readings, 2018)->text();
                testsupport::Reject(readings);
            });
            Click(dialog, 1001);
        }
        testsupport::Reject(dialog);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
    // The last trip ended at 45262.5; the proposed start drops the fraction.
    EXPECT_EQ(nextStart, "45262");
    // The second trip was cancelled on both levels, so only the first expense exists.
    EXPECT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), 1);
}

TEST_F(ExpenseCommandTest, NewRecordKeepsATypedAmountAndAQuickBooksSplit)
{
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        TypeInto(dialog, 1056, QStringLiteral("Acme"));
        TypeInto(dialog, 1058, QStringLiteral("Taxi"));
        TypeInto(dialog, 1060, QStringLiteral("30"));
        {
            const testsupport::NextModalDialog split([](QDialog* quickBooks) {
                FindCtl<QComboBox>(quickBooks, 2059)->setEditText(QStringLiteral("(CHECK) Check"));
                TypeInto(quickBooks, 2060, QStringLiteral("Travel"));
                TypeInto(quickBooks, 2063, QStringLiteral("Office"));
                Click(quickBooks, 1);
            });
            // Opens the split dialog, whose handler has to be in place by now.
            Click(dialog, 4);
        }
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
    ASSERT_TRUE(next.Acted());

    const CERecord* added = ShownExpense(m_frame, QStringLiteral("Acme"));
    ASSERT_NE(added, nullptr);
    // The distance option was never clicked, so the typed amount stands.
    EXPECT_FALSE(added->m_bMileage);
    EXPECT_FLOAT_EQ(added->m_fAmount, 30.0f);
    // The split's two entries replace the typed "Taxi", and the payment comes from the same
    // dialog.
    EXPECT_EQ(added->m_strDescription, "(SPLIT) Travel ~ Office");
    EXPECT_EQ(added->m_strPayment, "(CHECK) Check");
}

TEST_F(ExpenseCommandTest, EditingAnExpenseStoresItOnOkAndLeavesItOnCancel)
{
    CERecord record;
    record.GenUnique();
    record.m_Date.Set(3, 10, 2026);
    record.m_strClient = QStringLiteral("Acme");
    record.m_fAmount = 12.0f;
    ASSERT_EQ(m_frame->GetActiveDocument()->AddRecord(record, 0, 0, 0), 1);
    m_frame->RefreshAll();
    const QString id = record.GetId();
    // Looks the record up on each call, because OK stores it anew and an earlier pointer might no
    // longer be valid.
    const auto stored = [this, &id] {
        return dynamic_cast<const CERecord*>(m_frame->GetActiveDocument()->FindRecord(id));
    };
    ASSERT_NE(stored(), nullptr);

    {
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            TypeInto(dialog, 1058, QStringLiteral("Lunch"));
            testsupport::Reject(dialog);
        });
        m_frame->EditRecord(id);
    }
    EXPECT_TRUE(stored()->m_strDescription.isEmpty());
    // Cancel must also keep the edited record out of the working record, or its client could turn
    // up in the next new expense.
    EXPECT_TRUE(m_app->GetWorkingExpenseRecord()->m_strClient.isEmpty());

    {
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            TypeInto(dialog, 1058, QStringLiteral("Lunch"));
            Click(dialog, 1);
        });
        m_frame->EditRecord(id);
    }
    EXPECT_EQ(stored()->m_strDescription, "Lunch");
    EXPECT_EQ(stored()->m_strClient, "Acme");
    EXPECT_EQ(stored()->m_Date.Day(), 10);
    // The amount was not touched in the dialog and has to pass through it unchanged.
    EXPECT_FLOAT_EQ(stored()->m_fAmount, 12.0f);
}

/// The texts of the record list's row of `id`, one cell after the other.
QStringList ListRowTexts(CMainFrame* frame, const QString& id)
{
    const RecordListModel& model = frame->RecordList()->Model();
    // An unknown id gives a negative row; the loop then never runs and the result is an empty
    // list.
    const int row = model.Rows().FindRow(id);
    QStringList cells;
    for (int column = 0; row >= 0 && column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    return cells;
}

TEST_F(ExpenseCommandTest, ARateOfThreeDecimalsGivesItsAmountAndTheDetailsAndOkChangeNothing)
{
    // The distance through the details, and a distance and rate typed into the dialog itself.
    for (const bool throughDetails : {true, false}) {
        SCOPED_TRACE(throughDetails ? "through the details" : "typed");
        // The first pass leaves its expense in the document, so the second needs another client
        // for ShownExpense() to find the right one.
        const QString client = throughDetails ? QStringLiteral("Acme") : QStringLiteral("Beta");
        QString shownRate;
        QString shownAmount;
        {
            const testsupport::NextModalDialog next([&](QDialog* dialog) {
                TypeInto(dialog, 1056, client);
                Click(dialog, 1016);
                if (throughDetails) {
                    const testsupport::NextModalDialog distance([](QDialog* readings) {
                        TypeIntoEdit(readings, 2018, QStringLiteral("12500"));
                        TypeIntoEdit(readings, 2017, QStringLiteral("12642"));
                        // Here the rate goes into the readings dialog, and the outer dialog has to
                        // take it over.
                        TypeInto(readings, 1070, QStringLiteral("0.655"));
                        Click(readings, 1);
                    });
                    Click(dialog, 1001);
                } else {
                    // The same distance as the readings give, 12642 - 12500 = 142, so both ways
                    // must end in the same amount.
                    TypeInto(dialog, 1071, QStringLiteral("142"));
                    TypeInto(dialog, 1070, QStringLiteral("0.655"));
                }
                shownRate = FindCtl<QComboBox>(dialog, 1070)->currentText();
                shownAmount = FindCtl<QComboBox>(dialog, 1060)->currentText();
                Click(dialog, 1);
            });
            ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_RECORD));
            ASSERT_TRUE(next.Acted());
        }
        EXPECT_EQ(shownRate, "0.655");
        // 142 x 0.655 = 93.01. A rate cut to two decimals would show: 0.65 gives 92.30 and 0.66
        // gives 93.72.
        EXPECT_EQ(shownAmount, "93.01");
        const CERecord* added = ShownExpense(m_frame, client);
        ASSERT_NE(added, nullptr);
        // Compared exactly and not within a tolerance: the stored value must be the very float
        // that 0.655 gives.
        EXPECT_EQ(added->m_fMileageRate, 0.655f);
        EXPECT_EQ(added->m_fAmount, 93.01f);
        // The list must show all three decimals as well; on failure the whole row is printed.
        EXPECT_TRUE(ListRowTexts(m_frame, added->GetId()).contains("0.655"))
            << ListRowTexts(m_frame, added->GetId()).join('|').toStdString();
        EXPECT_TRUE(m_app->GetPulldownCache()->ContainsText(70, QStringLiteral("0.655")));

        // Opened again: Details, OK without touching anything, then OK.
        const CERecord before = *added;
        // The id and the record are both held as copies, since the edit below stores the record
        // again and `added` is not read after it.
        const QString id = added->GetId();
        QString detailsRate;
        {
            const testsupport::NextModalDialog next([&detailsRate](QDialog* dialog) {
                const testsupport::NextModalDialog distance([&detailsRate](QDialog* readings) {
                    detailsRate = FindCtl<QComboBox>(readings, 1070)->currentText();
                    Click(readings, 1);
                });
                // The distance option is not clicked this time, because the stored record already
                // has it set.
                Click(dialog, 1001);
                Click(dialog, 1);
            });
            m_frame->EditRecord(id);
            ASSERT_TRUE(next.Acted());
        }
        EXPECT_EQ(detailsRate, "0.655");
        const auto* after =
            dynamic_cast<const CERecord*>(m_frame->GetActiveDocument()->FindRecord(id));
        ASSERT_NE(after, nullptr);
        // Confirming both dialogs untouched must not alter the record, for example by rounding the
        // rate and computing the amount again.
        recordtest::ExpectSameExpenseRecord(*after, before);
    }
}

} // namespace record_commands_test
