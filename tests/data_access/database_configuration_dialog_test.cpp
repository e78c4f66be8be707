#include "data_access/database_configuration_dialog.h"

#include "core/widgets/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/source_services_doubles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

namespace {

using dbtest::RecordingSink;
using dbtest::ScriptedFilePrompts;

using dbtest::kAccessType;

class DbConfigurationTest : public testing::Test {
protected:
    DbConfigurationTest() { m_dialog.SetServices(&m_sink, &m_prompts); }

    /// Shows the dialog, lets `act` work on it, and returns the end code. A dialog that `act`
    /// left open is closed with 99.
    int Run(std::function<void(QDialog*)> act)
    {
        const testsupport::NextModalDialog next(std::move(act));
        return m_dialog.DoModal();
    }

    static void Click(QDialog* dialog, int id) { dbtest::ClickCtl(dialog, id); }

    RecordingSink m_sink;
    ScriptedFilePrompts m_prompts;
    DbConfigurationDlg m_dialog{nullptr, QStringLiteral("hourloom"),
                                QStringLiteral("Hourloom Data Source")};
};

TEST_F(DbConfigurationTest, DefaultAccessSetUpIsTheModuleFileInTheUserDataFolder)
{
    EXPECT_EQ(m_dialog.GetDatabase(), u"hourloom");
    EXPECT_EQ(m_dialog.SetDefaultAccessCfg(), 1);
    EXPECT_EQ(m_dialog.GetTypeName(), kAccessType);
    EXPECT_EQ(m_dialog.GetFolder(), dbtest::DataFolder());
    EXPECT_FALSE(dbtest::DataFolder().isEmpty());
    EXPECT_EQ(m_dialog.GetFileName(), u"hourloom.mdb");
    EXPECT_EQ(m_dialog.GetDatabase(), dbtest::DataFolder() + QStringLiteral("/hourloom.mdb"));
    EXPECT_TRUE(m_sink.messages.isEmpty());
}

TEST_F(DbConfigurationTest, ExtensionIsAddedUnlessPresentInAnyLetterCase)
{
    const struct {
        const char* chosen;
        const char* result;
    } cases[] = {
        {"/d/DATA.MDB", "/d/DATA.MDB"},       {"/d/data.Mdb", "/d/data.Mdb"},
        {"/d/data.mdb", "/d/data.mdb"},       {"/d/data", "/d/data.mdb"},
        {"/d/data.mdbx", "/d/data.mdbx.mdb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DbConfigurationDlg::WithExtension(QString::fromUtf8(c.chosen),
                                                    QStringLiteral(".mdb"), QStringLiteral(".mdb")),
                  QString::fromUtf8(c.result));
    }
}

TEST_F(DbConfigurationTest, StartShowsThePresetFileAndTheType)
{
    m_dialog.SetFolder(QStringLiteral("/srv/data"));
    m_dialog.SetFileName(QStringLiteral("team.mdb"));
    const int result = Run([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Hourloom Data Source");
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1067)->text(), u"/srv/data");
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1072)->text(), u"team.mdb");
        auto* type = FindCtl<QLabel>(dialog, 1068);
        EXPECT_EQ(type->text(), u"Data source type: Microsoft Access 2000 (Jet 4.0)");
        EXPECT_TRUE(type->font().bold());
        EXPECT_TRUE(FindCtl<QLabel>(dialog, 2020)->font().bold());
        EXPECT_FALSE(FindCtl<QWidget>(dialog, 1071)->isEnabled());
        EXPECT_FALSE(FindCtl<QCheckBox>(dialog, 1041)->isChecked());
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(m_dialog.GetDatabase(), u"/srv/data/team.mdb");
}

TEST_F(DbConfigurationTest, OkTakesTheTypedFileNameInTheChosenFolder)
{
    m_prompts.folders.enqueue(QStringLiteral("/srv/other"));
    const int result = Run([](QDialog* dialog) {
        // Without a preset the defaults fill the page.
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1072)->text(), u"hourloom.mdb");
        Click(dialog, 1069);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1067)->text(), u"/srv/other");
        FindCtl<QLineEdit>(dialog, 1072)->setText(QStringLiteral("year.mdb"));
        Click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_dialog.GetDatabase(), u"/srv/other/year.mdb");
    EXPECT_EQ(m_prompts.titles, QStringList{QStringLiteral("ADO Data source Folder")});
}

TEST_F(DbConfigurationTest, OkWithoutAFileNameKeepsTheDialogOpenSilently)
{
    const int result = Run([this](QDialog* dialog) {
        FindCtl<QLineEdit>(dialog, 1072)->clear();
        Click(dialog, 1);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(m_sink.messages.isEmpty());
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(DbConfigurationTest, ExistingFileWithoutBrowsingAsksToBrowse)
{
    const int result = Run([this](QDialog* dialog) {
        Click(dialog, 1041);
        EXPECT_TRUE(FindCtl<QWidget>(dialog, 1071)->isEnabled());
        EXPECT_FALSE(FindCtl<QWidget>(dialog, 1072)->isEnabled());
        Click(dialog, 1);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(m_sink.messages.size(), 1);
        const VOMessage& message = m_sink.messages.constFirst();
        EXPECT_EQ(message.text, u"Please use \"Browse...\" to choose the existing data source "
                                u"name and path.");
        EXPECT_EQ(message.caption, u"Data source Setup");
        EXPECT_EQ(message.type, VOMessage::kIconInformation);
        EXPECT_EQ(message.owner, dialog);
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(DbConfigurationTest, BrowsedFileWithUpperCaseExtensionStaysAsChosen)
{
    m_prompts.files.enqueue(QStringLiteral("/srv/data/DATA.MDB"));
    const int result = Run([](QDialog* dialog) {
        Click(dialog, 1041);
        Click(dialog, 1071);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1070)->text(), u"/srv/data/DATA.MDB");
        Click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_dialog.GetDatabase(), u"/srv/data/DATA.MDB");
    EXPECT_EQ(m_prompts.titles, QStringList{QStringLiteral("Filename Setup")});
}

TEST_F(DbConfigurationTest, UncheckingExistingFileMakesTheDefaultsAgain)
{
    m_prompts.files.enqueue(QStringLiteral("/srv/data/old"));
    const int result = Run([](QDialog* dialog) {
        Click(dialog, 1041);
        Click(dialog, 1071);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1070)->text(), u"/srv/data/old.mdb");
        Click(dialog, 1041);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1070)->text(), QString());
        EXPECT_FALSE(FindCtl<QWidget>(dialog, 1071)->isEnabled());
        Click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_dialog.GetDatabase(), dbtest::DataFolder() + QStringLiteral("/hourloom.mdb"));
}

TEST_F(DbConfigurationTest, EscapeCancels)
{
    EXPECT_EQ(Run([](QDialog* dialog) { dialog->reject(); }), 2);
}

} // namespace
