/*
 * Runs the data source dialog modally and works its real controls by number, then reads the
 * outcome from the dialog object after it has closed. Each modal test registers a callback before
 * DoModal, which blocks until the callback has ended the dialog. Messages land in a recording sink
 * and file or folder choices come from a queue filled beforehand, so no second window needs an
 * answer. The first half covers the page for a database file, the second the type page and the
 * connection pages, the latter driven by one table of expected prompts. End code 1 means OK, 2
 * cancel and 3 the extra button of the server page.
 */
#include "data_access/database_configuration_dialog.h"

#include "platform/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/source_services_doubles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using dbtest::RecordingSink;
using dbtest::ScriptedFilePrompts;

using dbtest::kAccessType;

// The dialog gets plain pointers to the sink and the prompts. Both are declared before it, so they
// are destroyed after it; keep that order.
class DbConfigurationTest : public testing::Test {
protected:
    DbConfigurationTest() { m_dialog.SetServices(&m_sink, &m_prompts); }

    /// Shows the dialog, lets `act` work on it, and returns the end code. A dialog that `act`
    /// left open is closed with 99.
    int Run(std::function<void(QDialog*)> act)
    {
        // The object must exist before DoModal starts, since that call doesn't return while the
        // dialog is open. It stays in scope until the end code is known.
        const testsupport::NextModalDialog next(std::move(act));
        return m_dialog.DoModal();
    }

    static void Click(QDialog* dialog, int id) { dbtest::ClickCtl(dialog, id); }

    RecordingSink m_sink;
    ScriptedFilePrompts m_prompts;
    // The first text supplies the default file name, hourloom.mdb, and the second the window
    // title.
    DbConfigurationDlg m_dialog{nullptr, QStringLiteral("hourloom"),
                                QStringLiteral("Hourloom Data Source")};
};

TEST_F(DbConfigurationTest, DefaultAccessSetUpIsTheModuleFileInTheUserDataFolder)
{
    // Before any set-up the database is the bare module name. SetDefaultAccessCfg replaces it with
    // folder, slash and file name.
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
    // A name that already ends in the extension keeps its own spelling, so DATA.MDB isn't turned
    // into lower case. The whole ending has to match: data.mdbx ends in .mdbx, not .mdb, and
    // becomes data.mdbx.mdb.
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
    // Folder and file name are preset separately, shown in separate entries, and joined with a
    // slash by GetDatabase.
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
        // Button 1071 browses for an existing file, so it is disabled as long as check box 1041 is
        // clear.
        EXPECT_FALSE(FindCtl<QWidget>(dialog, 1071)->isEnabled());
        EXPECT_FALSE(FindCtl<QCheckBox>(dialog, 1041)->isChecked());
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 2);
    // Cancel leaves the preset as it was.
    EXPECT_EQ(m_dialog.GetDatabase(), u"/srv/data/team.mdb");
}

TEST_F(DbConfigurationTest, OkTakesTheTypedFileNameInTheChosenFolder)
{
    // The answer is queued before the dialog opens; clicking 1069 takes it from the queue and
    // shows it in 1067.
    m_prompts.folders.enqueue(QStringLiteral("/srv/other"));
    const int result = Run([](QDialog* dialog) {
        // Without a preset the defaults fill the page.
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1072)->text(), u"hourloom.mdb");
        Click(dialog, 1069);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1067)->text(), u"/srv/other");
        // The name is typed after the folder was chosen, and OK has to read the entry as it stands
        // then, not the default it started with.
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
        // OK with an empty name neither closes the dialog nor explains itself, so a click on
        // cancel is still needed to end it. The end code 2 confirms that the first click had no
        // effect.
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
        // Checking the box switches the page over: the browse button becomes usable and the typed
        // file name is locked.
        Click(dialog, 1041);
        EXPECT_TRUE(FindCtl<QWidget>(dialog, 1071)->isEnabled());
        EXPECT_FALSE(FindCtl<QWidget>(dialog, 1072)->isEnabled());
        Click(dialog, 1);
        EXPECT_TRUE(dialog->isVisible());
        // A failing ASSERT leaves only this lambda, with the dialog still open. Run then closes it
        // with 99, so the test fails at the end code instead of hanging.
        ASSERT_EQ(m_sink.messages.size(), 1);
        const VOMessage& message = m_sink.messages.constFirst();
        EXPECT_EQ(message.text, u"Please use \"Browse...\" to choose the existing data source "
                                u"name and path.");
        EXPECT_EQ(message.caption, u"Data source Setup");
        EXPECT_EQ(message.type, VOMessage::kIconInformation);
        // The message belongs to the open dialog, so it appears in front of it and not behind it.
        EXPECT_EQ(message.owner, dialog);
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(DbConfigurationTest, BrowsedFileWithUpperCaseExtensionStaysAsChosen)
{
    // The extension is in upper case to show that a browsed path goes through the same check as
    // WithExtension: DATA.MDB must not become DATA.MDB.mdb.
    m_prompts.files.enqueue(QStringLiteral("/srv/data/DATA.MDB"));
    const int result = Run([](QDialog* dialog) {
        Click(dialog, 1041);
        Click(dialog, 1071);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1070)->text(), u"/srv/data/DATA.MDB");
        Click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    // The browsed path is taken whole, in place of the default folder and file name.
    EXPECT_EQ(m_dialog.GetDatabase(), u"/srv/data/DATA.MDB");
    EXPECT_EQ(m_prompts.titles, QStringList{QStringLiteral("Filename Setup")});
}

TEST_F(DbConfigurationTest, UncheckingExistingFileMakesTheDefaultsAgain)
{
    // A browsed name without an extension gets one at once, so the entry already shows old.mdb
    // before OK.
    m_prompts.files.enqueue(QStringLiteral("/srv/data/old"));
    const int result = Run([](QDialog* dialog) {
        Click(dialog, 1041);
        Click(dialog, 1071);
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 1070)->text(), u"/srv/data/old.mdb");
        // Clearing the box forgets the browsed file and locks the browse button again. OK then has
        // to give the default path, not the file chosen earlier.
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
    // Closing by reject gives the same end code as the cancel button, so callers need to test for
    // 2 only.
    EXPECT_EQ(Run([](QDialog* dialog) { dialog->reject(); }), 2);
}

// ---- the type and connection pages ------------------------------------------------------------

using Page = DbConfigurationDlg::Page;
using Field = DbConfigurationDlg::Field;

/// A control a page reads on OK, the prompt shown when it is empty, and the field it fills.
struct Asked {
    int ctlId;
    const char* prompt;
    Field field;
};

// These entries are shared because their prompts are the same on each page that has them. Controls
// 2025 and 2026 are written out in the table instead: their prompts vary, and 2026 fills
// ServerInstance on the Oracle page but Driver on the DSN-less page.
const Asked kUser{2024, "Please enter a username, or click the cancel button to exit setup.",
                  Field::User};
const Asked kPassword{2016, "Please enter a password, or click the cancel button to exit setup.",
                      Field::Password};
const Asked kDatabase{2017,
                      "Please enter data source name, or click the cancel button to exit setup.",
                      Field::Database};
const Asked kServer{2018, "Please enter server name, or click the cancel button to exit setup.",
                    Field::Server};
const Asked kTable{2019,
                   "Please enter target table name, or click the cancel button to exit setup.",
                   Field::TargetTable};

struct PageCase {
    Page page;
    const char* typeLabel;
    // Serves two tests: its order is the order of the prompts, and its members are exactly the
    // controls that the page shows.
    std::vector<Asked> order;
};

const PageCase kConnectionPages[] = {
    {Page::SQLServer,
     "Data source type: Microsoft SQL Server 7.x/2000",
     {kUser, kPassword, kDatabase, kServer}},
    {Page::Oracle,
     "Data source type: Oracle 8.x",
     {kUser,
      kPassword,
      {2026, "Please enter server instance name, or click the cancel button to exit setup.",
       Field::ServerInstance},
      kTable}},
    {Page::ODBCDSN,
     "Data source type: ODBC - DSN",
     {kUser,
      kPassword,
      kDatabase,
      {2025, "Please enter DSN, or click the cancel button to exit setup.", Field::DSN},
      kTable}},
    {Page::ODBCFileDSN,
     "Data source type: ODBC - FileDSN",
     {kUser,
      kPassword,
      kDatabase,
      {2025, "Please enter File DSN, or click the cancel button to exit setup.", Field::DSN},
      kTable}},
    {Page::ODBCDSNLess,
     "Data source type: ODBC DSN-less connection",
     {kUser,
      kPassword,
      kDatabase,
      kServer,
      {2026, "Please enter driver name, or click the cancel button to exit setup.", Field::Driver},
      kTable}},
};

TEST_F(DbConfigurationTest, ConnectionPagesAskForEachEmptyEntryInOrderThenStoreThemAll)
{
    for (const PageCase& c : kConnectionPages) {
        SCOPED_TRACE(c.typeLabel);
        m_sink.messages.clear();
        // Each page gets a new dialog. A user name stored by the page before would already fill
        // its entry, and the first prompt would be skipped.
        DbConfigurationDlg dialog(nullptr, QStringLiteral("hourloom"),
                                  QStringLiteral("Hourloom Data Source"));
        dialog.SetServices(&m_sink, &m_prompts);
        const testsupport::NextModalDialog next([&](QDialog* shown) {
            EXPECT_EQ(shown->windowTitle(), u"Hourloom Data Source");
            auto* label = FindCtl<QLabel>(shown, 1068);
            EXPECT_EQ(label->text(), QString::fromUtf8(c.typeLabel));
            EXPECT_TRUE(label->font().bold());
            EXPECT_EQ(FindCtl<QLineEdit>(shown, 2016)->echoMode(), QLineEdit::Password);
            // Each OK with the next entry still empty names it and keeps the page open.
            for (std::size_t filled = 0; filled < c.order.size(); ++filled) {
                // On the server page the first OK asks for the user, who becomes v0, the next for
                // the password, v1, then database and server. The fifth OK finds nothing empty and
                // closes the page after four messages.
                Click(shown, 1);
                ASSERT_EQ(m_sink.messages.size(), static_cast<qsizetype>(filled + 1));
                const VOMessage& message = m_sink.messages.constLast();
                EXPECT_EQ(message.text, QString::fromUtf8(c.order[filled].prompt));
                EXPECT_EQ(message.caption, u"Data source Connection Setup");
                EXPECT_EQ(message.type, VOMessage::kIconInformation);
                EXPECT_EQ(message.owner, shown);
                EXPECT_TRUE(shown->isVisible());
                FindCtl<QLineEdit>(shown, c.order[filled].ctlId)
                    ->setText(QStringLiteral("v%1").arg(filled));
            }
            Click(shown, 1);
        });
        EXPECT_EQ(dialog.DoModal(c.page), 1);
        EXPECT_EQ(m_sink.messages.size(), static_cast<qsizetype>(c.order.size()));
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            // Each entry got its own text, so a value stored in the wrong field would show up
            // here.
            EXPECT_EQ(dialog.GetText(c.order[i].field), QStringLiteral("v%1").arg(i));
        }
    }
}

TEST_F(DbConfigurationTest, PagesShowOnlyTheControlsTheyRead)
{
    for (const PageCase& c : kConnectionPages) {
        SCOPED_TRACE(c.typeLabel);
        const testsupport::NextModalDialog next([&](QDialog* shown) {
            // The list includes 2023, the type list, which no connection page reads, so it has to
            // be hidden on all of them.
            for (const int id : {2016, 2017, 2018, 2019, 2023, 2024, 2025, 2026}) {
                const bool read = std::any_of(c.order.begin(), c.order.end(),
                                              [id](const Asked& a) { return a.ctlId == id; });
                EXPECT_EQ(FindCtl<QWidget>(shown, id)->isVisible(), read) << id;
            }
            // The third button is the server page's alone.
            EXPECT_EQ(FindCtl<QWidget>(shown, 3)->isVisible(), c.page == Page::SQLServer);
            // Rejecting stores nothing, which is why one dialog can serve for all the pages here.
            shown->reject();
        });
        EXPECT_EQ(m_dialog.DoModal(c.page), 2);
    }
}

TEST_F(DbConfigurationTest, ServerPageStartsWithTheLoginButNoDatabase)
{
    m_dialog.SetText(Field::User, QStringLiteral("ann"));
    m_dialog.SetText(Field::Password, QStringLiteral("secret"));
    m_dialog.SetText(Field::Server, QStringLiteral("db.example:5433"));
    m_dialog.SetText(Field::TargetTable, QStringLiteral("hours"));
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2024)->text(), u"ann");
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2018)->text(), u"db.example:5433");
        // This control is hidden on the server page, as the test above shows, but it is filled all
        // the same.
        EXPECT_EQ(FindCtl<QLineEdit>(dialog, 2019)->text(), u"hours");
        // The password was set above but isn't put back on the page, so the user has to type it
        // again.
        EXPECT_TRUE(FindCtl<QLineEdit>(dialog, 2016)->text().isEmpty());
        EXPECT_TRUE(FindCtl<QLineEdit>(dialog, 2017)->text().isEmpty());
        Click(dialog, 3);
    });
    EXPECT_EQ(m_dialog.DoModal(Page::SQLServer), 3);
    // A new dialog starts with the module name as its database. The server page clears it, and it
    // stays empty even when the page is left by button 3 instead of OK.
    EXPECT_TRUE(m_dialog.GetDatabase().isEmpty());
}

TEST_F(DbConfigurationTest, TypePageOffersTheTwoTypesAndSelectsTheCurrentOne)
{
    // Oracle is a known type with its own page but isn't offered in the list, so nothing is
    // selected for it.
    const struct {
        const char* preset;
        int selected;
    } cases[] = {
        {"Microsoft Access 2000 (Jet 4.0)", 0},
        {"Microsoft SQL Server 7.x/2000", 1},
        {"Oracle 8.x", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        m_dialog.SetTypeName(QString::fromUtf8(c.preset));
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            auto* types = FindCtl<QComboBox>(dialog, 2023);
            ASSERT_EQ(types->count(), 2);
            EXPECT_EQ(types->itemText(0), u"Microsoft Access 2000 (Jet 4.0)");
            EXPECT_EQ(types->itemText(1), u"Microsoft SQL Server 7.x/2000");
            EXPECT_EQ(types->currentIndex(), c.selected);
            EXPECT_FALSE(FindCtl<QWidget>(dialog, 1068)->isVisible());
            Click(dialog, 2);
        });
        EXPECT_EQ(m_dialog.DoModal(Page::Type), 2);
        // Cancel must keep the type, even one that the list doesn't offer.
        EXPECT_EQ(m_dialog.GetTypeName(), QString::fromUtf8(c.preset));
    }
}

TEST_F(DbConfigurationTest, TypePageWithoutAChoiceAsksForOneThenTakesIt)
{
    // Oracle isn't in the list, so the page opens without a selection and the first OK has nothing
    // to take.
    m_dialog.SetTypeName(QStringLiteral("Oracle 8.x"));
    const testsupport::NextModalDialog next([this](QDialog* dialog) {
        Click(dialog, 1);
        ASSERT_EQ(m_sink.messages.size(), 1);
        EXPECT_EQ(m_sink.messages.constFirst().text,
                  u"Please select data source type from the list box, or click the cancel "
                  u"button to exit setup.");
        EXPECT_EQ(m_sink.messages.constFirst().caption, u"Data source Type Setup");
        FindCtl<QComboBox>(dialog, 2023)->setCurrentIndex(1);
        Click(dialog, 1);
    });
    EXPECT_EQ(m_dialog.DoModal(Page::Type), 1);
    EXPECT_EQ(m_dialog.GetTypeName(), u"Microsoft SQL Server 7.x/2000");
}

TEST_F(DbConfigurationTest, PageOkReadsAtMost1023CharactersAndStoresNothingWhenOneIsEmpty)
{
    const QString longText(1500, u'x');
    // PageOk gets the entries through a function from control number to text, so no window is
    // needed. Only the password, 2016, is empty here.
    const auto typed = [&](int id) { return id == 2016 ? QString() : longText; };
    const auto prompt = m_dialog.PageOk(Page::SQLServer, typed);
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(prompt->ctlId, 2016);
    // The user entry comes before the password and was filled, yet it isn't stored. PageOk has to
    // find every entry filled before it stores the first, or a refused OK would leave a
    // half-changed set-up.
    EXPECT_TRUE(m_dialog.GetText(Field::User).isEmpty());

    EXPECT_FALSE(m_dialog.PageOk(Page::SQLServer, [&](int) { return longText; }).has_value());
    // Each text is cut from 1500 to 1023 characters, without a prompt.
    EXPECT_EQ(m_dialog.GetText(Field::User).size(), 1023);
    EXPECT_EQ(m_dialog.GetText(Field::Server).size(), 1023);
}

} // namespace
