/*
 * Runs two modal text dialogs and checks which texts they show and what they hand back on OK and
 * on Cancel. Since DoModal blocks, each test first sets a handler that reads the controls by ID,
 * changes them and presses a button. The results are compared after DoModal has returned.
 */
#include "core/widgets/text_input_dialog.h"
#include "platform/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The found button is used unchecked, so the ID must belong to a QPushButton of this dialog. The
// tests pass 1 for OK and 2 for Cancel.
void Press(QDialog* dialog, int buttonId)
{
    FindCtl<QPushButton>(dialog, buttonId)->click();
}

} // namespace

TEST(TextInputDlg, OkTakesTheEditCutTo1023CharactersAndCancelLeavesTheResult)
{
    // The emoji takes two UTF-16 units, so the text has 1022 + 2 + 2 = 1026. A cut at 1023 would
    // split the pair; the dialog drops both halves and 1022 characters remain.
    const QString longText = QString(1022, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + "yz";
    const struct {
        const char* what;
        QString typed;
        int button;
        int expectedResult;
        QString expected;
    } cases[] = {
        {"ok", "Retainer", 1, TextInputDlg::Ok, "Retainer"},
        {"ok empty", "", 1, TextInputDlg::Ok, ""},
        {"ok long", QString(1500, 'a'), 1, TextInputDlg::Ok, QString(1023, 'a')},
        {"pair at the cut", longText, 1, TextInputDlg::Ok, QString(1022, 'x')},
        {"cancel", "Changed", 2, TextInputDlg::Cancel, "before"},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, so Cancel can be seen to leave it alone and an empty OK to
        // overwrite it.
        QString result = "before";
        TextInputDlg dlg(nullptr, "initial", &result);
        QString shown;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            auto* edit = FindCtl<QLineEdit>(dialog, TextInputDlg::kEditId);
            // Read before the edit is changed, to catch the initial text.
            shown = edit->text();
            edit->setText(c.typed);
            Press(dialog, c.button);
        });
        EXPECT_EQ(dlg.DoModal(), c.expectedResult) << c.what;
        EXPECT_EQ(shown, "initial") << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST(TextInputDlg, AnEmptyTitleKeepsTheDialogsCaption)
{
    for (const QString& title : {QString(), QString("Name of the template")}) {
        QString result;
        TextInputDlg dlg(nullptr, QString(), &result);
        // Set before DoModal; an empty title leaves the dialog's own caption in place.
        dlg.m_strTitle = title;
        QString caption;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            caption = dialog->windowTitle();
            dialog->reject();
        });
        EXPECT_EQ(dlg.DoModal(), TextInputDlg::Cancel);
        EXPECT_EQ(caption, title.isEmpty() ? QString("Edit Pulldown Value") : title);
    }
}

TEST(TermEditDlg, ShowsTheThreeTextsAndReadsThemBackOnlyOnOk)
{
    // The same edits are made in both passes, so the button alone decides whether they are read
    // back.
    for (const int button : {1, 2}) {
        TermEditDlg dlg(nullptr);
        dlg.m_strTermName = "client";
        dlg.m_strDesktopTerm = "Customer";
        dlg.m_strDeviceTerm = "";
        QStringList shown;
        bool nameReadOnly = false;
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            for (const int id :
                 {TermEditDlg::kNameId, TermEditDlg::kDesktopTermId, TermEditDlg::kDeviceTermId}) {
                shown.append(FindCtl<QLineEdit>(dialog, id)->text());
            }
            nameReadOnly = FindCtl<QLineEdit>(dialog, TermEditDlg::kNameId)->isReadOnly();
            FindCtl<QLineEdit>(dialog, TermEditDlg::kDesktopTermId)->setText("Patron");
            // Longer than the limit on purpose: on OK 1023 of the 2000 characters come back.
            FindCtl<QLineEdit>(dialog, TermEditDlg::kDeviceTermId)->setText(QString(2000, 'd'));
            Press(dialog, button);
        });
        const int result = dlg.DoModal();
        // The order follows the IDs in the loop above: name, desktop term, device term.
        EXPECT_EQ(shown, (QStringList{"client", "Customer", ""}));
        EXPECT_TRUE(nameReadOnly);
        if (button == 1) {
            EXPECT_EQ(result, TermEditDlg::Ok);
            EXPECT_EQ(dlg.m_strDesktopTerm, "Patron");
            EXPECT_EQ(dlg.m_strDeviceTerm, QString(1023, 'd'));
        } else {
            EXPECT_EQ(result, TermEditDlg::Cancel);
            EXPECT_EQ(dlg.m_strDesktopTerm, "Customer");
            EXPECT_EQ(dlg.m_strDeviceTerm, "");
        }
        // Holds for both buttons, as the name field is read-only and the handler leaves it alone.
        EXPECT_EQ(dlg.m_strTermName, "client");
    }
}
