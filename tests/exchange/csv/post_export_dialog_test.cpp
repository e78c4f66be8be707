/*
 * Drives the real post-export dialog through its buttons and checks what it shows, returns and
 * stores. DoModal does not return until the dialog is closed, so a test first sets up a
 * NextModalDialog whose callback inspects the open dialog, clicks and closes it. What the callback
 * sees is copied into local variables and compared after DoModal. The stored number in the profile
 * and the global g_nRecordSet decide how the dialog opens, so both are set before it is shown.
 */
#include "core/records/record_mode.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "exchange/csv/post_export_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "tests/support/memory_profile.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kChoiceSection = QStringLiteral("PostExport");
const QString kChoiceEntry = QStringLiteral("Action");
// The desktop buttons in the order of their actions: the identifier is 1030 plus the action, so
// 1034 belongs to action 4.
constexpr int kRadios[] = {1031, 1032, 1033, 1034, 1035};

QRadioButton* Radio(QDialog* dialog, int id)
{
    return FindCtl<QRadioButton>(dialog, id);
}

/// The ids of the checked and of the enabled radio buttons.
struct RadioState {
    QList<int> checked;
    QList<int> enabled;
};

// Collects the identifiers in the order of kRadios, so that the lists can be compared with fixed
// ones.
RadioState StateOf(QDialog* dialog)
{
    RadioState state;
    for (const int id : kRadios) {
        QRadioButton* radio = Radio(dialog, id);
        if (!radio) {
            // The function returns a value, which rules out ASSERT macros; the failure is recorded
            // and the remaining buttons are still examined.
            ADD_FAILURE() << "no radio button " << id;
            continue;
        }
        if (radio->isChecked()) {
            state.checked << id;
        }
        if (radio->isEnabled()) {
            state.enabled << id;
        }
    }
    return state;
}

class PostExportDlgTest : public testing::Test {
protected:
    // The record set is a global that outlives the test, so an archive test must not leave it
    // switched for the next one.
    void TearDown() override { g_nRecordSet = kRecordSetActive; }

    // GoogleTest builds a new fixture for each test, so no stored choice carries over from one
    // test to another.
    MemoryProfile m_profile;
};

TEST_F(PostExportDlgTest, IsUnsetUntilInitialisedAndShowsItsTextsAndButtonsById)
{
    CPostExportDlg dlg;
    // The dialog is only constructed in this test, never run: the action is still 0, yet the texts
    // and buttons can already be read.
    EXPECT_EQ(dlg.m_nAction, 0);
    EXPECT_EQ(dlg.property("ctlId").toInt(), CPostExportDlg::kDialogId);
    EXPECT_EQ(dlg.windowTitle(), "Post-Export Processing");
    QStringList labels;
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        labels << label->text();
    }
    // The whole list is compared, so the order of the two lines counts and a third label would
    // fail the test.
    EXPECT_EQ(labels, (QStringList{"Export operation complete. What do you",
                                   "want to do with processed record(s) ?"}));
    EXPECT_EQ(Radio(&dlg, 1031)->text(), "Do nothing");
    EXPECT_EQ(Radio(&dlg, 1032)->text(), "Delete processed records");
    EXPECT_EQ(Radio(&dlg, 1033)->text(), "Mark processed records as \"exported\"");
    EXPECT_EQ(Radio(&dlg, 1034)->text(), GetResString(ids::IDS_MOVE_PROCESSED_RECORDS_TO_ARCHIVE));
    EXPECT_EQ(Radio(&dlg, 1035)->text(), GetResString(ids::IDS_MARK_AND_MOVE_PROCESSED_RECORDS));
    EXPECT_NE(FindCtl<QPushButton>(&dlg, CPostExportDlg::Ok), nullptr);
    EXPECT_NE(FindCtl<QPushButton>(&dlg, CPostExportDlg::Cancel), nullptr);
}

TEST_F(PostExportDlgTest, OpensWithTheStoredChoiceAndOffersNoMoveInTheArchiveSet)
{
    const struct {
        int stored;
        int recordSet;
        // The action the dialog opens with. The unusable 7 gives 1, and so do 4 and 5 in the
        // archive set, where 2 is kept.
        int action;
        QList<int> enabled;
    } cases[] = {
        {3, kRecordSetActive, 3, {1031, 1032, 1033, 1034, 1035}},
        {4, kRecordSetActive, 4, {1031, 1032, 1033, 1034, 1035}},
        {7, kRecordSetActive, 1, {1031, 1032, 1033, 1034, 1035}},
        {4, kRecordSetArchive, 1, {1031, 1032, 1033}},
        {5, kRecordSetArchive, 1, {1031, 1032, 1033}},
        {2, kRecordSetArchive, 2, {1031, 1032, 1033}},
    };
    for (const auto& c : cases) {
        m_profile.WriteProfileInt(kChoiceSection, kChoiceEntry, c.stored);
        g_nRecordSet = c.recordSet;
        CPostExportDlg dlg;
        RadioState shown;
        // No action has the number -1, so a callback that never ran cannot go unnoticed.
        int actionShown = -1;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            shown = StateOf(dialog);
            // The action has to be read while the dialog is open, because rejecting it sets
            // m_nAction to 1.
            actionShown = dlg.m_nAction;
            dialog->reject();
        });
        dlg.DoModal();
        const std::string what =
            std::to_string(c.stored) + " in set " + std::to_string(c.recordSet);
        EXPECT_EQ(actionShown, c.action) << what;
        EXPECT_EQ(shown.checked, QList<int>{1030 + c.action}) << what;
        EXPECT_EQ(shown.enabled, c.enabled) << what;
    }
}

TEST_F(PostExportDlgTest, OkCarriesOutTheClickedChoiceAndRemembersIt)
{
    // The stored 2 differs from the 4 that is clicked, so the final value can only come from the
    // click.
    m_profile.WriteProfileInt(kChoiceSection, kChoiceEntry, 2);
    CPostExportDlg dlg;
    RadioState afterClick;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        QTest::mouseClick(Radio(dialog, 1034), Qt::LeftButton);
        // Taken after the click to show that the buttons exclude each other: the 1032 checked at
        // opening must be off again.
        afterClick = StateOf(dialog);
        FindCtl<QPushButton>(dialog, CPostExportDlg::Ok)->click();
    });
    EXPECT_EQ(dlg.DoModal(), CPostExportDlg::Ok);
    EXPECT_EQ(afterClick.checked, QList<int>{1034});
    EXPECT_EQ(dlg.m_nAction, 4);
    EXPECT_EQ(m_profile.GetProfileInt(kChoiceSection, kChoiceEntry, -100), 4);
}

TEST_F(PostExportDlgTest, CancelEscapeAndClosingDoNothingAndRememberNothing)
{
    const struct {
        const char* what;
        std::function<void(QDialog*)> close;
    } ways[] = {
        {"cancel", [](QDialog* d) { FindCtl<QPushButton>(d, CPostExportDlg::Cancel)->click(); }},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close", [](QDialog* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        // Written afresh for each way of closing, so that one way which stored something cannot
        // affect the next.
        m_profile.WriteProfileInt(kChoiceSection, kChoiceEntry, 3);
        CPostExportDlg dlg;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            // Another action is chosen before closing, so leaving without OK has something to
            // discard: m_nAction ends at 1, not 4, and the profile keeps 3.
            QTest::mouseClick(Radio(dialog, 1034), Qt::LeftButton);
            way.close(dialog);
        });
        EXPECT_EQ(dlg.DoModal(), CPostExportDlg::Cancel) << way.what;
        EXPECT_EQ(dlg.m_nAction, 1) << way.what;
        EXPECT_EQ(m_profile.GetProfileInt(kChoiceSection, kChoiceEntry, -100), 3) << way.what;
    }
}

TEST_F(PostExportDlgTest, TheArchiveFallbackIsStoredWhenConfirmed)
{
    m_profile.WriteProfileInt(kChoiceSection, kChoiceEntry, 4);
    g_nRecordSet = kRecordSetArchive;
    CPostExportDlg dlg;
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        // This button is disabled in the archive set, so the click changes nothing and OK confirms
        // the fallback. The stored 4 becomes 1, where an accepted click would have made it 5.
        QTest::mouseClick(Radio(dialog, 1035), Qt::LeftButton);
        FindCtl<QPushButton>(dialog, CPostExportDlg::Ok)->click();
    });
    EXPECT_EQ(dlg.DoModal(), CPostExportDlg::Ok);
    EXPECT_EQ(dlg.m_nAction, 1);
    EXPECT_EQ(m_profile.GetProfileInt(kChoiceSection, kChoiceEntry, -100), 1);
}

TEST_F(PostExportDlgTest, TheHandheldShowsThreeActionsUnderItsOwnIds)
{
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    const struct {
        int stored;
        // The handheld identifiers do not follow the desktop's sum: actions 1, 2 and 3 are 1016,
        // 1018 and 1019. A stored 4 is a move, which is not offered here, so it opens at 1016.
        int checked;
    } cases[] = {{2, 1018}, {3, 1019}, {4, 1016}, {1, 1016}};
    for (const auto& c : cases) {
        m_profile.WriteProfileInt(kChoiceSection, kChoiceEntry, c.stored);
        CPostExportDlg dlg;
        QList<int> shown;
        QList<int> checked;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
                // Only buttons that are not hidden are listed as shown, but a checked one is
                // recorded either way, so a hidden button holding the check mark would fail the
                // comparison.
                if (!radio->isHidden()) {
                    shown << radio->property("ctlId").toInt();
                }
                if (radio->isChecked()) {
                    checked << radio->property("ctlId").toInt();
                }
            }
            // Comes after the loop because it moves the check mark. Whatever was stored, action 3
            // is then confirmed and remembered.
            QTest::mouseClick(Radio(dialog, 1019), Qt::LeftButton);
            FindCtl<QPushButton>(dialog, CPostExportDlg::Ok)->click();
        });
        EXPECT_EQ(dlg.DoModal(), CPostExportDlg::Ok) << c.stored;
        EXPECT_EQ(shown, (QList<int>{1016, 1018, 1019})) << c.stored;
        EXPECT_EQ(checked, QList<int>{c.checked}) << c.stored;
        EXPECT_EQ(dlg.m_nAction, 3) << c.stored;
        EXPECT_EQ(m_profile.GetProfileInt(kChoiceSection, kChoiceEntry, -100), 3) << c.stored;
    }
}

} // namespace
