/*
 * Drives the data source setup dialog through its live Qt widgets and checks page switching, the
 * type name and logon flag, and how OK validates input. Tests pass a callback to the fixture's
 * Run, which arms it for the next modal dialog and then blocks in DoModal. The callback finds
 * controls by numeric ID, clicks or fills them, and has to get the dialog closed so that Run can
 * return. Messages land in a recording sink, so the callback can read them while the dialog is
 * still open, and the stored texts are checked after it closes.
 */
#include "data_access/data_source_setup_dialog.h"

#include "platform/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/source_services_doubles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using dbtest::RecordingSink;
using dbtest::ScriptedFilePrompts;
using Field = DbConfigurationDlg::Field;

const QString kServerType = QStringLiteral("Microsoft SQL Server 7.x/2000");

class SetupDialogTest : public testing::Test {
protected:
    SetupDialogTest() { m_dialog.SetServices(&m_sink, &m_prompts); }

    int Run(std::function<void(QDialog*)> act)
    {
        // Must be constructed before DoModal, which does not return until the dialog closes, and
        // must stay alive during that call, hence a named local rather than a temporary.
        const testsupport::NextModalDialog next(std::move(act));
        return m_dialog.DoModal();
    }

    // isVisible is also false while a parent is hidden, so this is meaningful only inside a Run
    // callback, with the dialog on screen.
    static bool Shown(QDialog* dialog, int id) { return FindCtl<QWidget>(dialog, id)->isVisible(); }
    static bool Enabled(QDialog* dialog, int id)
    {
        return FindCtl<QWidget>(dialog, id)->isEnabled();
    }

    // Declared before m_dialog so that both doubles outlive it: members are destroyed in reverse
    // order, and the dialog was given their addresses.
    RecordingSink m_sink;
    ScriptedFilePrompts m_prompts;
    CDataSrcSetupDlg m_dialog{nullptr, QStringLiteral("hourloom"),
                              QStringLiteral("Hourloom Data Source")};
};

TEST_F(SetupDialogTest, RadioButtonsSwitchPagesTypeAndLogin)
{
    EXPECT_EQ(m_dialog.GetTypeName(), dbtest::kAccessType);
    EXPECT_EQ(m_dialog.GetLogonFlag(), 0);
    EXPECT_EQ(m_dialog.Texts().GetDatabase(), u"hourloom");
    const int result = Run([this](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Hourloom Data Source");
        EXPECT_TRUE(FindCtl<QRadioButton>(dialog, 5000)->isChecked());
        // The Access page, its login controls disabled while the logon flag is not set.
        for (const int id : {5002, 1041, 1067, 1069, 1072, 1070, 1071}) {
            EXPECT_TRUE(Shown(dialog, id)) << id;
        }
        for (const int id : {5006, 5007, 2017, 2018, 2019}) {
            EXPECT_FALSE(Shown(dialog, id)) << id;
        }
        EXPECT_FALSE(Enabled(dialog, 2024));
        EXPECT_FALSE(Enabled(dialog, 2016));

        // The type name changes on the click itself, without OK, which is why it can be checked
        // while the dialog is open.
        dbtest::ClickCtl(dialog, 5001);
        EXPECT_EQ(m_dialog.GetTypeName(), kServerType);
        EXPECT_FALSE(Shown(dialog, 5002));
        EXPECT_FALSE(Shown(dialog, 1072));
        for (const int id : {5006, 5007, 5008, 5009, 5010, 2017, 2018, 2019}) {
            EXPECT_TRUE(Shown(dialog, id)) << id;
        }
        EXPECT_TRUE(Enabled(dialog, 2024));
        EXPECT_TRUE(Enabled(dialog, 2016));

        dbtest::ClickCtl(dialog, 5000);
        EXPECT_EQ(m_dialog.GetTypeName(), dbtest::kAccessType);
        EXPECT_TRUE(Shown(dialog, 1072));
        EXPECT_FALSE(Enabled(dialog, 2024));
        // Closing by reject makes DoModal return 2; an accepted OK returns 1.
        dialog->reject();
    });
    EXPECT_EQ(result, 2);
}

TEST_F(SetupDialogTest, AccessOkTakesTheDatabaseAndIgnoresTheTypedName)
{
    const int result = Run([](QDialog* dialog) {
        EXPECT_EQ(FindCtl<QLabel>(dialog, 1068)->text(),
                  u"Data source type: Microsoft Access 2000 (Jet 4.0)");
        // The typed text must not reach the result: the database ends up as hourloom.mdb in the
        // data folder, not typed.mdb.
        FindCtl<QLineEdit>(dialog, 1072)->setText(QStringLiteral("typed.mdb"));
        dbtest::ClickCtl(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_dialog.Texts().GetDatabase(),
              dbtest::DataFolder() + QStringLiteral("/hourloom.mdb"));
    EXPECT_TRUE(m_sink.messages.isEmpty());
}

TEST_F(SetupDialogTest, AccessOkWithoutAnExistingFileAsksToBrowse)
{
    const int result = Run([this](QDialog* dialog) {
        // After this click OK no longer accepts: it records one message and leaves the dialog
        // open, so the callback has to reject it.
        dbtest::ClickCtl(dialog, 1041);
        dbtest::ClickCtl(dialog, 1);
        // Guards constFirst, which must not be called on an empty list. ASSERT leaves only the
        // lambda, not the whole test.
        ASSERT_EQ(m_sink.messages.size(), 1);
        EXPECT_EQ(m_sink.messages.constFirst().text,
                  u"Please use \"Browse...\" to choose the existing data source name and path.");
        EXPECT_EQ(m_sink.messages.constFirst().caption, u"Data source Setup");
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    EXPECT_EQ(result, 2);
}

TEST_F(SetupDialogTest, ServerOkAsksInOrderAndLetsTheTargetTableStayEmpty)
{
    // Type and user are set before opening to show that the dialog loads them. With the user
    // already filled in, the first prompt is for the password.
    m_dialog.SetTypeName(kServerType);
    m_dialog.Texts().SetText(Field::User, QStringLiteral("ann"));
    const int result = Run([this](QDialog* dialog) {
        EXPECT_TRUE(FindCtl<QRadioButton>(dialog, 5001)->isChecked());
        EXPECT_EQ(FindCtl<QLabel>(dialog, 1068)->text(),
                  u"Data source type: Microsoft SQL Server 7.x/2000");
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2024)->text(), u"ann");
        // Each entry pairs a prompt with the control that satisfies it, in the order OK checks
        // them. The first click asks for a password, 2016 then gets "x2016", and the next click
        // moves on to the data source name.
        const struct {
            int ctlId;
            const char* prompt;
        } steps[] = {
            {2016, "Please enter a password, or click the cancel button to exit setup."},
            {2017, "Please enter data source name, or click the cancel button to exit setup."},
            {2018, "Please enter server name, or click the cancel button to exit setup."},
        };
        for (const auto& step : steps) {
            dbtest::ClickCtl(dialog, 1);
            ASSERT_FALSE(m_sink.messages.isEmpty());
            EXPECT_EQ(m_sink.messages.constLast().text, QString::fromUtf8(step.prompt));
            EXPECT_EQ(m_sink.messages.constLast().caption, u"Data source Connection Setup");
            FindCtl<QLineEdit>(dialog, step.ctlId)->setText(QStringLiteral("x%1").arg(step.ctlId));
        }
        // The fourth click finds the three prompted fields filled and closes the dialog, adding no
        // message even though the target table is empty.
        dbtest::ClickCtl(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_sink.messages.size(), 3);
    // Each value carries its control's ID, so a mix-up between fields would show: "x2017" has to
    // arrive in Database and "x2018" in Server.
    EXPECT_EQ(m_dialog.Texts().GetText(Field::Password), u"x2016");
    EXPECT_EQ(m_dialog.Texts().GetText(Field::Database), u"x2017");
    EXPECT_EQ(m_dialog.Texts().GetText(Field::Server), u"x2018");
    EXPECT_TRUE(m_dialog.Texts().GetText(Field::TargetTable).isEmpty());
}

} // namespace
