/*
 * Runs the application's start and closing inside the test process and checks the tables, files,
 * windows, questions and stored settings that result. Start() returns null when the start ends
 * early, so a test asserts on the pointer before using it. Answers to message boxes and handlers
 * for modal dialogs are set up before Start() or EditDataSource(), because those calls return only
 * after the dialogs are over. Questions are then read from m_messages and failure reports from
 * m_sink. Settings and databases outlast Close(), which lets a second Start() in the same test
 * show what was stored.
 */
#include "shell/app/application.h"

#include "tests/shell/startup_fixture.h"

#include "core/config/app_config.h"
#include "core/records/table_names.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box_rules.h"
#include "platform/instance_channel.h"
#include "platform/registry_profile.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "tests/support/modal_dialog_sequence.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST_F(StartupTest, FirstStartCreatesEveryTableWithoutAQuestion)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_sink.messages.isEmpty());
    // Kind 5 is not in this list, nor in the one in HasEveryTable; the two lists have to change
    // together.
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        int exists = 0;
        // The return value tells whether the query itself worked, and exists carries its answer.
        // Both must be 1, so a failed query is not mistaken for a missing table.
        ASSERT_EQ(app->GetDataSrcMgr().GetConnection()->TableExists(
                      table_names::TableNameForKind(kind, QStringLiteral("hourloom")), exists),
                  1);
        EXPECT_EQ(exists, 1) << kind;
    }
    // The default configuration is in the settings file once the data source is open.
    EXPECT_TRUE(RegistryStore(RegistryStore::DefaultUserFile())
                    .ValueExists(RegistryPath::Parse(GetResString(
                                     ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456)),
                                 QStringLiteral("RuntimeColumnInfo")));
    Close(app);
}

TEST_F(StartupTest, FirstStartShowsTheBarsPanesAndTheRecordList)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Hourloom"));
    // isVisibleTo(frame) asks whether the bar would show if the frame did, so the result does not
    // depend on the frame being on the screen.
    EXPECT_TRUE(frame->MainToolBar()->isVisibleTo(frame));
    EXPECT_TRUE(frame->QuickNavToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->ReportToolBar()->isVisibleTo(frame));
    // An index of -1 means that the bar has no button for the command.
    EXPECT_EQ(frame->QuickNavToolBar()->CommandToIndex(ids::ID_SWITCH_USER), -1);
    // MFC toolbars give a separator the ID 0, so this checks that the bar does not end in a
    // separator.
    EXPECT_NE(frame->QuickNavToolBar()->GetItemID(frame->QuickNavToolBar()->GetButtonCount() - 1),
              0);
    EXPECT_TRUE(frame->statusBar()->isVisibleTo(frame));
    EXPECT_TRUE(frame->AppStatusBar()->isVisibleTo(frame));
    EXPECT_EQ(frame->dockWidgetArea(frame->RecordPreviewPane()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->CalendarPane()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->DayViewPane()), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->Splitter()->GetShownView(1), CMainFrame::RecordListView);
    EXPECT_TRUE(frame->Splitter()->IsSideBySide());
    Close(app);
}

TEST_F(StartupTest, ClosingSavesTheLayoutAndTheNextStartRestoresIt)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    // Each change here departs from what a first start shows: the quick bar and status bar are
    // visible, the splitter is side by side and the day view is on the right. Restored values
    // therefore cannot be confused with the defaults.
    frame->QuickNavToolBar()->hide();
    frame->statusBar()->hide();
    frame->Splitter()->SwitchOrientation();
    frame->removeDockWidget(frame->DayViewPane());
    frame->addDockWidget(Qt::LeftDockWidgetArea, frame->DayViewPane());
    // removeDockWidget also hides the pane, and adding it to another area does not show it again,
    // so it needs an explicit show().
    frame->DayViewPane()->show();
    Close(app);

    app = Start();
    ASSERT_NE(app, nullptr);
    // The frame has to be fetched again, since the earlier pointer belonged to the application
    // that was just closed.
    frame = app->GetMainFrame();
    EXPECT_FALSE(frame->QuickNavToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->statusBar()->isVisibleTo(frame));
    EXPECT_TRUE(frame->MainToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->Splitter()->IsSideBySide());
    EXPECT_EQ(frame->dockWidgetArea(frame->DayViewPane()), Qt::LeftDockWidgetArea);
    Close(app);
}

TEST_F(StartupTest, TheFilesAndFoldersAStartMakesAreTheUsersAlone)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    Close(app);
    // QFileInfo::permissions() also reports what the current user may do, in separate bits. The
    // mask drops those and keeps owner, group and other, so the result can be compared with an
    // exact value.
    const auto mode = [](const QString& path) {
        return static_cast<int>(
            QFileInfo(path).permissions() &
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
             QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    };
    // These are Qt flag values: 0x6000 for the file, which is 0600 in Unix notation, and 0x7000
    // for the folder, which is 0700. A folder needs the execute bit to be entered.
    const int privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const int privateFolder = privateFile | QFileDevice::ExeOwner;
    const QString settings = RegistryStore::DefaultUserFile();
    EXPECT_EQ(mode(settings), privateFile);
    EXPECT_EQ(mode(QFileInfo(settings).path()), privateFolder);

    // The database and every folder made for it below the user's data folder.
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // Looks in the data folder itself and one level below it. Names stay relative to data, so a
    // file x.mdb in a folder App is listed as App/x.mdb.
    const QStringList databases =
        QDir(data).entryList({QStringLiteral("*.mdb")}, QDir::Files) + [&] {
            QStringList found;
            for (const QString& folder : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QString& file :
                     QDir(data + u'/' + folder).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                    found.append(folder + u'/' + file);
            return found;
        }();
    ASSERT_EQ(databases.size(), 1) << databases.join(u' ').toStdString();
    EXPECT_EQ(mode(data + u'/' + databases[0]), privateFile);
    // Climbs from the database's folder to the data folder, which is not checked itself. For
    // App/x.mdb only App is looked at; a database directly in the data folder gives no round at
    // all.
    for (QString folder = QFileInfo(data + u'/' + databases[0]).path(); folder != data;
         folder = QFileInfo(folder).path())
        EXPECT_EQ(mode(folder), privateFolder) << folder.toStdString();
}

TEST_F(StartupTest, ASettingsFileOfTensOfMegabytesIsRefusedWithAMessageAndKept)
{
    const QString settings = RegistryStore::DefaultUserFile();
    QDir().mkpath(QFileInfo(settings).path());
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One line is 7 + 1000 + 1 = 1008 bytes. Repeated 20480 times, with the 7 bytes of the
        // header line, that makes 20,643,847 bytes.
        const QByteArray line = "x=sz:X:" + QByteArray(1000, 'y') + '\n';
        file.write("[root]\n" + line.repeated(20 * 1024));
    }
    // The block above has closed the file by now, so the buffered bytes are written and the size
    // is final.
    const qint64 size = QFileInfo(settings).size();
    // Whether the start then goes on is the data source's affair (its description cannot be
    // stored); the file is not read for long, it is named as the reason, and it is kept.
    auto app = Start();
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_messages.Requests()[0].text.contains(QStringLiteral("[223]")))
        << m_messages.Requests()[0].text.toStdString();
    // Both outcomes of the start are accepted. If there is an application it is closed first, so
    // the size check below also covers what the closing writes.
    if (app)
        Close(app);
    EXPECT_EQ(QFileInfo(settings).size(), size);
}

TEST_F(StartupTest, AnUnwritableInstanceLockIsSaidWithTheSystemsReasonAndTheStartGoesOn)
{
    // A folder where the lock file belongs: the lock cannot be made, for no lack of space.
    const QString lock =
        InstanceChannel::ForSession(QString::fromLatin1(kDesktopInstanceName))->LockPath();
    // mkpath makes the last part of the path a folder too. Opening that path for writing then
    // fails with EISDIR, whose system text is the "Is a directory" expected below.
    ASSERT_TRUE(QDir().mkpath(lock));
    auto app = Start();
    ASSERT_NE(app, nullptr) << "the start goes on without the single-instance check";
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    const QString text = m_messages.Requests()[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(lock))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The system said: Is a directory.")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("space"))) << text.toStdString();
    Close(app);
    // Removes the folder so that a later start using the same lock path does not run into it.
    QDir().rmdir(lock);
}

TEST_F(StartupTest, SavedBarStateNamingAMissingBarIsIgnored)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    const QString name = GetResString(ids::IDS_DOCKBARSTATE);
    frame->removeDockWidget(frame->DayViewPane());
    frame->addDockWidget(Qt::LeftDockWidgetArea, frame->DayViewPane());
    frame->DayViewPane()->show();
    Close(app);
    // The stored state is edited between the two runs. While the application is still open, its
    // own save at closing could replace the edit.
    RegistryProfile profile(RegistryStore(RegistryStore::DefaultUserFile()),
                            QStringLiteral("Quillbrook\\HourloomKQ"));
    const QString bars = profile.GetProfileString(name, QStringLiteral("Bars"));
    ASSERT_FALSE(bars.isEmpty());
    // Appends one more number to the comma-separated list, so that "1,2" would become "1,2,999".
    // The rest of the saved state stays as the application wrote it.
    profile.WriteProfileString(name, QStringLiteral("Bars"), bars + QStringLiteral(",999"));

    app = Start();
    ASSERT_NE(app, nullptr);
    frame = app->GetMainFrame();
    EXPECT_FALSE(frame->IsDockStateValid(name));
    // One unknown bar makes the whole saved state invalid, not just its own entry: the pane that
    // was moved to the left is back on the right, where a first start puts it.
    EXPECT_EQ(frame->dockWidgetArea(frame->DayViewPane()), Qt::RightDockWidgetArea);
    Close(app);
}

/// A stored data source that is there but is no database: a letter saved as hourloom.mdb.
QString StoreDamagedDataSource()
{
    // Only writes the file. The caller passes the returned path to StoreDataSource, which is what
    // makes the next start try to open it.
    const QString path = QDir(testenv::scratchDir(QStringLiteral("damaged")))
                             .filePath(QStringLiteral("hourloom.mdb"));
    QFile letter(path);
    letter.open(QIODevice::WriteOnly);
    letter.write("Dear reader, this is no database.\n");
    return path;
}

/// A stored data source whose file has gone.
QString StoreMissingDataSource()
{
    // Nothing is created here; the path merely names a file that does not exist, and the caller
    // stores it.
    return QDir(testenv::scratchDir(QStringLiteral("moved"))).filePath(QStringLiteral("gone.mdb"));
}

// The suffix selects whose tables are looked for: the default set, or those of a user switched to
// with UseUserTables. A failed query counts as a missing table.
bool HasEveryTable(CHourloomApp& app, const QString& suffix = QStringLiteral("hourloom"))
{
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        int exists = 0;
        if (app.GetDataSrcMgr().GetConnection()->TableExists(
                table_names::TableNameForKind(kind, suffix), exists) != 1 ||
            exists != 1)
            return false;
    }
    return true;
}

TEST_F(StartupTest, StoredDataSourceThatIsNoDatabaseIsReportedThenAsksAndNoEndsTheStart)
{
    const QString path = StoreDamagedDataSource();
    StoreDataSource(path);
    m_messages.Answer(IDNO);
    EXPECT_EQ(Start(), nullptr);
    // The failure goes to the sink as a report, while the question that follows goes to the
    // message service, so the two are counted separately.
    ASSERT_EQ(m_sink.messages.size(), 1);
    const QString& reported = m_sink.messages.constFirst().text;
    EXPECT_TRUE(reported.startsWith(u"Failed to open the data source:")) << reported.toStdString();
    EXPECT_TRUE(reported.contains(u"file is not a database")) << reported.toStdString();
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const MessageRequest& question = m_messages.Requests().first();
    EXPECT_EQ(question.text, GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_OPEN));
    EXPECT_EQ(question.caption, GetResString(ids::IDS_DATA_SOURCE_SETUP_23079));
    EXPECT_EQ(question.type, MB_YESNO | MB_ICONQUESTION);
    // The file that could not be opened must keep its contents: the start may not put a new
    // database in its place.
    QFile letter(path);
    ASSERT_TRUE(letter.open(QIODevice::ReadOnly));
    EXPECT_EQ(letter.readAll(), QByteArray("Dear reader, this is no database.\n"));
}

/// Stores a data source whose line in the settings file ends inside its path, its closing quote
/// and ";" lost, the next lines kept; the settings file's bytes after the cut.
QByteArray StoreCutDataSourceLine(const QString& path)
{
    const QString settings = RegistryStore::DefaultUserFile();
    QByteArray bytes = testenv::fileBytes(settings);
    // The path has to be in the settings file already, written as it is, so StoreDataSource must
    // run first. The cut keeps four bytes of it: "/tmp/a/gone.mdb" is left as "/tmp", directly
    // followed by the line break. If the path were not found, indexOf would give -1 and the cut
    // would fall at byte 3 of the file.
    const qsizetype cut = bytes.indexOf(path.toUtf8()) + 4;
    bytes = bytes.left(cut) + bytes.mid(bytes.indexOf('\n', cut));
    QFile file(settings);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return bytes;
}

QStringList DatabasesInTheDataFolder()
{
    // Gives bare file names, not paths, and does not look into subfolders. A folder that does not
    // exist yields an empty list.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .entryList({QStringLiteral("*.mdb")});
}

TEST_F(StartupTest, ACutDataSourceLineIsSaidDamagedAndCancelQuitsWithNothingMadeOrStored)
{
    const QString path = StoreMissingDataSource();
    StoreDataSource(path);
    const QByteArray bytes = StoreCutDataSourceLine(path);
    const QString settings = RegistryStore::DefaultUserFile();
    // No answer is queued, and the question then ends as Cancel.
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(m_sink.messages.size(), 1);
    EXPECT_TRUE(m_sink.messages.constFirst().text.startsWith(
        QStringLiteral("The settings file %1 is damaged").arg(settings)))
        << m_sink.messages.constFirst().text.toStdString();
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const MessageRequest& question = m_messages.Requests().first();
    EXPECT_TRUE(question.text.startsWith(u"Hourloom cannot tell which data source to open."))
        << question.text.toStdString();
    // MB_TYPEMASK keeps only the bits for the set of buttons, so the icon and the default button
    // are left out of the comparison. For example, 0x23 becomes 3, which is MB_YESNOCANCEL.
    EXPECT_EQ(question.type & MB_TYPEMASK, MB_YESNOCANCEL);
    // Cancel writes nothing: the settings file stays byte for byte as it was, its damaged
    // entry and its missing sections with it.
    EXPECT_EQ(testenv::fileBytes(settings), bytes);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(DatabasesInTheDataFolder().isEmpty());
}

TEST_F(StartupTest, ACutDataSourceLineOnYesOpensTheDefaultDatabaseAndStoresItForTheNextStart)
{
    const QString path = StoreMissingDataSource();
    StoreDataSource(path);
    StoreCutDataSourceLine(path);
    m_messages.Answer(IDYES);
    auto app = Start();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const QString made = app->GetDataSrcMgr().GetDbName();
    // The question must name the database that Yes will open, so the path is compared with the one
    // really in use after the start.
    EXPECT_TRUE(m_messages.Requests().first().text.contains(QDir::toNativeSeparators(made)));
    EXPECT_EQ(DatabasesInTheDataFolder(), QStringList{QFileInfo(made).fileName()});
    EXPECT_TRUE(HasEveryTable(*app));
    Close(app);

    app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetDataSrcMgr().GetDbName(), made);
    // The count runs over both starts. It is still 1, so the second start found a usable entry and
    // asked nothing.
    EXPECT_EQ(m_messages.Requests().size(), 1);
    Close(app);
}

TEST_F(StartupTest, ACutDataSourceLineOnNoLetsTheUserMakeANewOneOrQuitWithCancel)
{
    const QString path = StoreMissingDataSource();
    StoreDataSource(path);
    StoreCutDataSourceLine(path);
    {
        // Cancel in the data source dialog ends the start: no second question.
        m_messages.Answer(IDNO);
        // The guard must exist before Start(), which does not return while the dialog is open. The
        // block ends its life before the handlers for the second start are installed.
        const testsupport::NextModalDialog cancel(testsupport::Reject);
        EXPECT_EQ(Start(), nullptr);
        EXPECT_EQ(m_messages.Requests().size(), 1);
    }
    m_messages.Answer(IDNO);
    // The handlers serve the dialogs in order: the first picks the type of data source, the second
    // enters the file name and confirms.
    const testsupport::ModalDialogSequence next(
        {dbtest::ChooseType(), [&](QDialog* dialog) {
             // A new file in the folder the dialog offers, the user's data folder.
             FindCtl<QLineEdit>(dialog, 1072)->setText(QStringLiteral("chosen.mdb"));
             dbtest::ClickCtl(dialog, IDOK);
         }});
    auto app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(QFileInfo(app->GetDataSrcMgr().GetDbName()).fileName(), "chosen.mdb");
    EXPECT_TRUE(HasEveryTable(*app));
    // One question for each start: the cancelled start left the damaged entry as it was, so the
    // second one had to ask again.
    EXPECT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(DatabasesInTheDataFolder(), QStringList{QStringLiteral("chosen.mdb")});
    Close(app);
}

TEST_F(StartupTest, YesWithTheDataSourceDialogCancelledEndsTheStart)
{
    StoreDataSource(StoreDamagedDataSource());
    m_messages.Answer(IDYES);
    // Yes leads to the data source dialog. Cancelling that ends the start without the question
    // being put a second time.
    const testsupport::NextModalDialog cancel(testsupport::Reject);
    EXPECT_EQ(Start(), nullptr);
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

TEST_F(StartupTest, MissingStoredDataSourceIsNamedAndEnterQuitsWithoutCreatingIt)
{
    const QString path = StoreMissingDataSource();
    StoreDataSource(path);
    // The settings are read after the path is stored and before the start, so the comparison at
    // the end shows that quitting changed no byte of them.
    const QByteArray stored = testenv::fileBytes(RegistryStore::DefaultUserFile());
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const MessageRequest& question = m_messages.Requests().first();
    EXPECT_TRUE(question.text.contains(path)) << question.text.toStdString();
    EXPECT_TRUE(question.text.startsWith(u"The data source Hourloom used last no longer exists"))
        << question.text.toStdString();
    EXPECT_EQ(question.caption, GetResString(ids::IDS_DATA_SOURCE_SETUP_23079));
    EXPECT_EQ(question.type & MB_TYPEMASK, MB_YESNOCANCEL);
    // A missing file is dealt with by the question alone; unlike a damaged one, it is not also
    // reported as a failure to open.
    EXPECT_TRUE(m_sink.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(testenv::fileBytes(RegistryStore::DefaultUserFile()), stored);
}

TEST_F(StartupTest, MissingStoredDataSourceIsCreatedEmptyOnYes)
{
    const QString path = StoreMissingDataSource();
    StoreDataSource(path);
    m_messages.Answer(IDYES);
    auto app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(QFile::exists(path));
    // Yes creates the database at the stored path itself, not at a default place.
    EXPECT_EQ(app->GetDataSrcMgr().GetDbName(), path);
    EXPECT_TRUE(HasEveryTable(*app));
    Close(app);
}

TEST_F(StartupTest, MissingStoredDataSourceOnNoLetsTheUserChooseAnother)
{
    const QString path = StoreMissingDataSource();
    StoreDataSource(path);
    m_messages.Answer(IDNO);
    // A new file beside the missing one.
    const testsupport::ModalDialogSequence next(
        {dbtest::ChooseType(), [](QDialog* dialog) {
             FindCtl<QLineEdit>(dialog, 1072)->setText(QStringLiteral("chosen.mdb"));
             dbtest::ClickCtl(dialog, IDOK);
         }});
    auto app = Start();
    ASSERT_NE(app, nullptr);
    // The bare name typed into the dialog is resolved against the folder of the missing file.
    // After a cut settings line, where that folder is not known, the user's data folder is offered
    // instead.
    const QString chosen = QFileInfo(path).dir().filePath(QStringLiteral("chosen.mdb"));
    EXPECT_EQ(app->GetDataSrcMgr().GetDbName(), chosen);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(HasEveryTable(*app));
    EXPECT_EQ(m_messages.Requests().size(), 1);
    Close(app);
}

TEST_F(StartupTest, MissingStoredDataSourceThatCannotBeCreatedAsksToEditTheConfiguration)
{
    StoreDataSource(UncreatablePath());
    // Answers are used in the order they are queued: Yes to creating the missing file, then No to
    // editing the configuration after the creation has failed.
    m_messages.Answer(IDYES);
    m_messages.Answer(IDNO);
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(m_messages.Requests().at(1).text, GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_OPEN));
    ASSERT_EQ(m_sink.messages.size(), 1);
    EXPECT_TRUE(
        m_sink.messages.constFirst().text.startsWith(u"Failed to create a new data source"));
}

TEST_F(StartupTest, EditDataSourceCancelledLeavesChangedZero)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    const testsupport::NextModalDialog cancel(testsupport::Reject);
    // Starts at 1 so that the 0 expected below can only come from EditDataSource writing it on the
    // cancelled path.
    int changed = 1;
    EXPECT_FALSE(app->EditDataSource(changed));
    EXPECT_EQ(changed, 0);
    Close(app);
}

TEST_F(StartupTest, EditDataSourceKeepsTheSwitchedUser)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->UseUserTables(QStringLiteral("ann")));
    // Worked out before the edit, because GetDbName() names the new database afterwards.
    const QString chosen =
        QFileInfo(app->GetDataSrcMgr().GetDbName()).dir().filePath(QStringLiteral("other.mdb"));
    {
        const testsupport::ModalDialogSequence next(
            {dbtest::ChooseType(), [](QDialog* dialog) {
                 FindCtl<QLineEdit>(dialog, 1072)->setText(QStringLiteral("other.mdb"));
                 dbtest::ClickCtl(dialog, IDOK);
             }});
        int changed = 0;
        EXPECT_TRUE(app->EditDataSource(changed));
        EXPECT_EQ(changed, 1);
    }
    EXPECT_EQ(app->GetDataSrcMgr().GetDbName(), chosen);
    // The suffix must survive the change of database, and the tables for "ann" must exist in the
    // new file, which did not have them before.
    EXPECT_EQ(table_names::GetTableNameSuffix(), u"ann");
    EXPECT_TRUE(HasEveryTable(*app, QStringLiteral("ann")));
    Close(app);
}

} // namespace
