#include "shell/hourloom_app.h"

#include "core/app_config.h"
#include "core/message_box_rules.h"
#include "core/res_string.h"
#include "core/table_names.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "shell/frame_ids.h"
#include "shell/main_frame.h"
#include "shell/splitter_wnd.h"
#include "shell/wrap_fixed_toolbar.h"
#include "tests/data_access/source_services_doubles.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

const int kSyncSetupCommand = 32885;

/// Cancels the next modal dialog once it shows.
void CancelNextDialog()
{
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

/// A database path that cannot be created: its folder would lie below a plain file.
QString UncreatablePath()
{
    const QString file = QDir(testenv::scratchDir("blocked")).filePath("plain-file");
    QFile blocker(file);
    blocker.open(QIODevice::WriteOnly);
    return file + QStringLiteral("/folder/db.mdb");
}

/// Each test is a new user: its own settings, components and database.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int run = 0;
        const QDir home(testenv::scratchDir(QStringLiteral("user-%1").arg(++run)));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            m_saved.append({variable, qgetenv(variable)});
            const QString folder = home.filePath(QString::fromLatin1(variable));
            QDir().mkpath(folder);
            qputenv(variable, QFile::encodeName(folder));
        }
    }

    void TearDown() override
    {
        for (const auto& [variable, value] : m_saved)
            qputenv(variable, value);
    }

    /// Starts an application as the program does; null when start-up ended it.
    std::unique_ptr<CHourloomApp> Start()
    {
        auto app = std::make_unique<CHourloomApp>();
        if (!app->InitApplication())
            return nullptr;
        app->GetDataSrcMgr().SetMessageSink(&m_sink);
        if (!app->InitInstance())
            return nullptr;
        return app;
    }

    /// Closes the main window as the user does and ends the application.
    static void Close(std::unique_ptr<CHourloomApp>& app)
    {
        app->GetMainFrame()->close();
        app.reset();
    }

    static void StoreDataSource(const QString& path)
    {
        RegistryProfile profile(RegistryStore(RegistryStore::DefaultUserFile()),
                                QStringLiteral("Quillbrook\\HourloomKQ"));
        profile.WriteProfileString(
            QStringLiteral("DataSources"), GetResString(ids::IDS_MASTERDBLOCATOR),
            QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;").arg(path));
        profile.WriteProfileString(QStringLiteral("DataSources"),
                                   GetResString(ids::IDS_MASTERDBTYPE),
                                   GetResString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4));
    }

    RecordingMessageService m_messages;
    dbtest::RecordingSink m_sink;
    QList<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(StartupTest, FirstStartCreatesEveryTableWithoutAQuestionAndOffersTheSyncSetupOnce)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_sink.messages.isEmpty());
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        int exists = 0;
        ASSERT_EQ(app->GetDataSrcMgr().GetConnection()->TableExists(
                      table_names::TableNameForKind(kind, QStringLiteral("hourloom")), exists),
                  1);
        EXPECT_EQ(exists, 1) << kind;
    }
    QSignalSpy commands(app->GetMainFrame(), &CMainFrame::commandExecuted);
    QTest::qWait(50);
    EXPECT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.value(0).value(0).toInt(), kSyncSetupCommand);
    Close(app);

    app = Start();
    ASSERT_NE(app, nullptr);
    QSignalSpy later(app->GetMainFrame(), &CMainFrame::commandExecuted);
    QTest::qWait(50);
    EXPECT_EQ(later.count(), 0);
    Close(app);
}

TEST_F(StartupTest, FirstStartShowsTheBarsPanesAndTheRecordList)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Hourloom"));
    EXPECT_TRUE(frame->MainToolBar()->isVisibleTo(frame));
    EXPECT_TRUE(frame->QuickNavToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->ReportToolBar()->isVisibleTo(frame));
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
    frame->QuickNavToolBar()->hide();
    frame->statusBar()->hide();
    frame->Splitter()->SwitchOrientation();
    frame->removeDockWidget(frame->DayViewPane());
    frame->addDockWidget(Qt::LeftDockWidgetArea, frame->DayViewPane());
    frame->DayViewPane()->show();
    Close(app);

    app = Start();
    ASSERT_NE(app, nullptr);
    frame = app->GetMainFrame();
    EXPECT_FALSE(frame->QuickNavToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->statusBar()->isVisibleTo(frame));
    EXPECT_TRUE(frame->MainToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->Splitter()->IsSideBySide());
    EXPECT_EQ(frame->dockWidgetArea(frame->DayViewPane()), Qt::LeftDockWidgetArea);
    Close(app);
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
    RegistryProfile profile(RegistryStore(RegistryStore::DefaultUserFile()),
                            QStringLiteral("Quillbrook\\HourloomKQ"));
    const QString bars = profile.GetProfileString(name, QStringLiteral("Bars"));
    ASSERT_FALSE(bars.isEmpty());
    profile.WriteProfileString(name, QStringLiteral("Bars"), bars + QStringLiteral(",999"));

    app = Start();
    ASSERT_NE(app, nullptr);
    frame = app->GetMainFrame();
    EXPECT_FALSE(frame->IsDockStateValid(name));
    EXPECT_EQ(frame->dockWidgetArea(frame->DayViewPane()), Qt::RightDockWidgetArea);
    Close(app);
}

TEST_F(StartupTest, StoredDataSourceThatCannotBeOpenedAsksAndNoEndsTheStart)
{
    StoreDataSource(UncreatablePath());
    m_messages.Answer(IDNO);
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const MessageRequest& question = m_messages.Requests().first();
    EXPECT_EQ(question.text, GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_OPEN));
    EXPECT_EQ(question.caption, GetResString(ids::IDS_DATA_SOURCE_SETUP_23079));
    EXPECT_EQ(question.type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(StartupTest, YesWithTheDataSourceDialogCancelledEndsTheStart)
{
    StoreDataSource(UncreatablePath());
    m_messages.Answer(IDYES);
    CancelNextDialog();
    EXPECT_EQ(Start(), nullptr);
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

TEST_F(StartupTest, EditDataSourceCancelledLeavesChangedZero)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CancelNextDialog();
    int changed = 1;
    EXPECT_FALSE(app->EditDataSource(changed));
    EXPECT_EQ(changed, 0);
    Close(app);
}

} // namespace
