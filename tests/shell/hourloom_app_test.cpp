/*
 * Runs the application from start to close and checks what a start creates, shows, saves and asks.
 * The fixture supplies Start, Close, a message service that records questions and gives prepared
 * answers, and a way to cancel a dialog. Two tests close the application and start it again to see
 * what carried over through the stored profile. When a start or call is going to ask something,
 * the answer has to be prepared first, because the question comes up before it returns.
 */
#include "shell/hourloom_app.h"

#include "tests/shell/startup_fixture.h"

#include "core/app_config.h"
#include "core/message_box_rules.h"
#include "core/res_string.h"
#include "core/table_names.h"
#include "platform/registry_profile.h"
#include "resources/command_ids.h"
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

TEST_F(StartupTest, FirstStartCreatesEveryTableWithoutAQuestion)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_sink.messages.isEmpty());
    for (int kind : {0, 1, 2, 3, 4, 6}) {
        // Set to 0 for each table, so an earlier result cannot pass for this one. The return value
        // 1 says that the query worked; whether the table exists is reported in this variable.
        int exists = 0;
        ASSERT_EQ(app->GetDataSrcMgr().GetConnection()->TableExists(
                      table_names::TableNameForKind(kind, QStringLiteral("hourloom")), exists),
                  1);
        EXPECT_EQ(exists, 1) << kind;
    }
    Close(app);
}

TEST_F(StartupTest, FirstStartShowsTheBarsPanesAndTheRecordList)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Hourloom"));
    // isVisibleTo tells whether the bar would show along with the frame, so the result does not
    // depend on the frame itself being on screen.
    EXPECT_TRUE(frame->MainToolBar()->isVisibleTo(frame));
    EXPECT_TRUE(frame->QuickNavToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->ReportToolBar()->isVisibleTo(frame));
    EXPECT_EQ(frame->QuickNavToolBar()->CommandToIndex(ids::ID_SWITCH_USER), -1);
    // Command 0 is a separator, so this checks that the bar does not end in one.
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
    // Each change departs from what a first start shows, so the second start can match only by
    // restoring it.
    frame->QuickNavToolBar()->hide();
    frame->statusBar()->hide();
    frame->Splitter()->SwitchOrientation();
    frame->removeDockWidget(frame->DayViewPane());
    frame->addDockWidget(Qt::LeftDockWidgetArea, frame->DayViewPane());
    // Removing a dock widget also hides it, so it has to be shown again after it is added on the
    // other side.
    frame->DayViewPane()->show();
    Close(app);

    app = Start();
    ASSERT_NE(app, nullptr);
    // The earlier pointer belonged to the application that was closed.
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
    // Written after closing, which saves the layout and would otherwise replace the edited list.
    // The other entries stay as they were saved.
    profile.WriteProfileString(name, QStringLiteral("Bars"), bars + QStringLiteral(",999"));

    app = Start();
    ASSERT_NE(app, nullptr);
    frame = app->GetMainFrame();
    EXPECT_FALSE(frame->IsDockStateValid(name));
    // One unknown bar discards the whole saved state: the pane is back on the right although its
    // own entry was good.
    EXPECT_EQ(frame->dockWidgetArea(frame->DayViewPane()), Qt::RightDockWidgetArea);
    Close(app);
}

TEST_F(StartupTest, StoredDataSourceThatCannotBeOpenedAsksAndNoEndsTheStart)
{
    StoreDataSource(UncreatablePath());
    // The question appears inside Start, so the answer must be waiting.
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
    // Cancelling the dialog ends the start without a second question.
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

TEST_F(StartupTest, EditDataSourceCancelledLeavesChangedZero)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CancelNextDialog();
    // Starts at 1 so that the 0 below proves that EditDataSource wrote it.
    int changed = 1;
    EXPECT_FALSE(app->EditDataSource(changed));
    EXPECT_EQ(changed, 0);
    Close(app);
}

} // namespace
