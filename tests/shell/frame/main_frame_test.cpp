/*
 * Runs the whole application and works its main frame from outside, by commands, key presses and
 * modal dialogs, then reads the menus, bars, panes and splitter. The fixture keeps the application
 * in m_app and its window in m_frame. What must outlast a session is tested by Close, then Start,
 * after which the frame has to be fetched again, because the old pointer belonged to the closed
 * application. Several tests call UpdateCommandStates before they read whether an action is
 * enabled or checked. Message boxes are answered and recorded through m_messages.
 */
#include "shell/frame/main_frame.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/document/record_query.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/record_mode.h"
#include "core/values/shown_text.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/message_box_rules.h"
#include "reporting/charts/chart_view.h"
#include "resources/command_ids.h"
#include "shell/base/frame_views.h"
#include "shell/context_tree/context_tree_model.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/frame/keyboard_manager.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/options/customize_toolbar_dialog.h"
#include "shell/panes/app_status_bar.h"
#include "shell/panes/date_picker_pane.h"
#include "shell/panes/day_view_appointments.h"
#include "shell/panes/day_view_pane.h"
#include "shell/panes/html_content_view.h"
#include "shell/panes/record_preview_pane.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_view.h"
#include "tests/shell/menu_search.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

/// Every command of a menu resource, pop-ups walked.
void CollectCommands(const QList<MenuItemResource>& items, QList<int>& commands)
{
    // Commands come in menu order, those of a pop-up at the place where it stands. Separators are
    // left out, and a command found in two pop-ups is listed twice.
    for (const MenuItemResource& item : items) {
        if (item.kind == MenuItemResource::Kind::Popup)
            CollectCommands(item.items, commands);
        else if (item.kind == MenuItemResource::Kind::Command)
            commands << item.commandId;
    }
}

QList<int> MenuCommands(int menuId)
{
    QList<int> commands;
    CollectCommands(GetResourceModule()->LoadMenu(menuId)->items, commands);
    return commands;
}

/// The menu bar's item of a command, found through its pop-ups.
QAction* MenuItem(QMenuBar* bar, int commandId)
{
    // Null when the bar has no item for the command, which some tests rely on to show that a menu
    // has been replaced.
    return FindCommandItem(*bar, commandId).first;
}

/// The action on the customise dialog: runs `steps` on it, then closes it with its Close button.
std::function<void(QDialog*)> CustomizeThenClose(std::function<void(CCustomizeToolbarDlg&)> steps)
{
    // The steps are moved into the result, because it runs long after this function has returned.
    return [steps = std::move(steps)](QDialog* shown) {
        auto* dialog = qobject_cast<CCustomizeToolbarDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
        // A modal dialog holds up the command that opened it, so the test goes on only once this
        // click has closed it.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")),
                          Qt::LeftButton);
    };
}

// The ids come in bar order, so comparing two results compares the arrangement and not just the
// set of buttons.
QList<int> BarCommands(const CWrapFixedToolBar& bar)
{
    QList<int> commands;
    for (int i = 0; i < bar.GetButtonCount(); ++i)
        commands << bar.GetItemID(i);
    return commands;
}

TEST_F(MainFrameTest, EveryCommandOfTheMainMenuHasAnActionWithItsText)
{
    // The list comes from the resource, not from the bar, so a command that the bar lacks is
    // noticed.
    for (const int command : MenuCommands(ids::IDR_MAINFRAME)) {
        QAction* item = MenuItem(m_frame->WindowMenuBar(), command);
        ASSERT_NE(item, nullptr) << command;
        EXPECT_FALSE(item->text().isEmpty()) << command;
    }
}

TEST_F(MainFrameTest, MenuItemsShowTheKeysOfTheMainContext)
{
    const struct {
        int command;
        const char* keys;
    } cases[] = {{ids::ID_NEW_RECORD, "Ctrl+N"},
                 {ids::ID_REFRESH, "F5"},
                 {ids::ID_RECORD_DELETE, "Del"},
                 {ids::ID_CHECK_ALL, "Ctrl+Shift+K"}};
    for (const auto& test : cases) {
        QAction* item = MenuItem(m_frame->WindowMenuBar(), test.command);
        ASSERT_NE(item, nullptr) << test.command;
        // A menu text holds its key after a tab, as in "...\tCtrl+N".
        EXPECT_TRUE(item->text().endsWith(u'\t' + QString::fromLatin1(test.keys)))
            << test.command << " " << item->text().toStdString();
    }

    // The other menu brings its own keys: F5 now stands beside the reload command, and the refresh
    // item is gone from the bar.
    m_frame->InstallReportsMenu();
    QAction* reload = MenuItem(m_frame->WindowMenuBar(), ids::ID_REPORT_RELOAD);
    ASSERT_NE(reload, nullptr);
    EXPECT_TRUE(reload->text().endsWith(QStringLiteral("\tF5")));
    EXPECT_EQ(MenuItem(m_frame->WindowMenuBar(), ids::ID_REFRESH), nullptr);
}

TEST_F(MainFrameTest, DefaultKeyRunsItsCommandOnlyInItsContext)
{
    QSignalSpy executed(m_frame, &CMainFrame::commandExecuted);
    m_frame->activateWindow();
    // The key goes to the record list, not to the frame, as it would when a user works in the
    // list.
    QTest::keyClick(m_frame->Splitter()->GetView(1, 0), Qt::Key_F5);
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed.first().first().toInt(), ids::ID_REFRESH);

    m_frame->InstallReportsMenu();
    // The reload command is announced by commandRequested and not by commandExecuted, so the count
    // of executed commands stays at 1.
    QSignalSpy requested(m_frame, &CMainFrame::commandRequested);
    QTest::keyClick(m_frame->Splitter()->GetView(1, 0), Qt::Key_F5);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().first().toInt(), ids::ID_REPORT_RELOAD);
    EXPECT_EQ(executed.count(), 1);
}

TEST_F(MainFrameTest, CustomisedKeysComeBackAtTheNextStart)
{
    CKeyboardContext* main = m_frame->KeyboardManager().FindContext(QStringLiteral("Main"));
    ASSERT_NE(main, nullptr);
    // One entry replaces the whole table, so refresh moves from F5 to Ctrl+Q and the other
    // commands lose their keys.
    main->GetCurrentTable() = {
        {AcceleratorResource::VirtKey | AcceleratorResource::Control, 'Q', ids::ID_REFRESH}};
    // The edit reaches the window's key presses only through this call.
    m_frame->KeyboardManager().RebuildAcceleratorTables();
    Close(m_app);

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    QSignalSpy executed(m_frame, &CMainFrame::commandExecuted);
    QTest::keyClick(m_frame->Splitter()->GetView(1, 0), Qt::Key_F5);
    // The saved table replaces the defaults, so F5 must not run anything after the restart.
    EXPECT_EQ(executed.count(), 0);
    QTest::keyClick(m_frame->Splitter()->GetView(1, 0), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed.first().first().toInt(), ids::ID_REFRESH);
    QAction* item = MenuItem(m_frame->WindowMenuBar(), ids::ID_REFRESH);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().endsWith(QStringLiteral("\tCtrl+Q")));
}

TEST_F(MainFrameTest, TheQuickNavPeriodComesBackAtTheNextStart)
{
    EXPECT_TRUE(m_frame->IsQuickNavPeriod(RecordQuery::kToday));
    // This is a copy; the document learns of the new period only when it is set below.
    TimeRecordFilter filter = m_app->GetDocument()->GetTimeFilter();
    filter.SetPeriod(RecordQuery::kMonth);
    m_app->GetDocument()->SetTimeFilter(filter);
    Close(m_app);

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    EXPECT_TRUE(m_frame->IsQuickNavPeriod(RecordQuery::kMonth));
}

TEST_F(MainFrameTest, PickItemsCarryTheUsersTermWhenTheirMenuOpens)
{
    m_app->GetTerminologyMap()->SetAssigned(99, QStringLiteral("Customer"));
    QAction* item = MenuItem(m_frame->WindowMenuBar(), ids::ID_QUICKNAV_PICK_CLIENT);
    ASSERT_NE(item, nullptr);
    QMenu* popup = nullptr;
    // An action can belong to several objects, so the first one that is a menu is kept.
    for (QObject* owner : item->associatedObjects())
        popup = popup ? popup : qobject_cast<QMenu*>(owner);
    ASSERT_NE(popup, nullptr);
    // Raised by hand: the term is put into the text when the menu is about to open, and no menu
    // has to appear on screen.
    emit popup->aboutToShow();
    EXPECT_EQ(item->text(), QStringLiteral("Customer"));
}

TEST_F(MainFrameTest, BarTogglesAreCheckedWhileTheBarIsShown)
{
    QAction* toggle = m_frame->CommandAction(ids::ID_TOGGLE_QUICKNAV_BAR);
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_TOGGLE_QUICKNAV_BAR));
    // Asks whether the bar would show if the frame did, which does not depend on the frame being
    // on screen.
    EXPECT_FALSE(m_frame->QuickNavToolBar()->isVisibleTo(m_frame));
    // Read without another UpdateCommandStates, so running the command must have brought the check
    // mark up to date.
    EXPECT_FALSE(toggle->isChecked());

    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_TOGGLE_DAY_VIEW));
    EXPECT_FALSE(m_frame->DayViewPane()->isVisibleTo(m_frame));
}

TEST_F(MainFrameTest, SplitCommandsAreDisabledWhileTheTreeIsHidden)
{
    QAction* horizontal = m_frame->CommandAction(ids::ID_SPLIT_HORIZONTAL);
    QAction* vertical = m_frame->CommandAction(ids::ID_SPLIT_VERTICAL);
    m_frame->UpdateCommandStates();
    // The frame starts with the panes side by side, which is the vertical split.
    EXPECT_TRUE(vertical->isChecked());
    EXPECT_FALSE(horizontal->isChecked());
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_SPLIT_HORIZONTAL));
    EXPECT_FALSE(m_frame->Splitter()->IsSideBySide());
    EXPECT_TRUE(horizontal->isChecked());

    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_TOGGLE_CONTEXT_TREE));
    EXPECT_TRUE(m_frame->Splitter()->IsPaneHidden(0));
    EXPECT_FALSE(horizontal->isEnabled());
    EXPECT_FALSE(vertical->isEnabled());
    // A disabled command is refused even when it is run directly, and the layout stays as the
    // horizontal split left it.
    EXPECT_FALSE(m_frame->ExecuteCommand(ids::ID_SPLIT_VERTICAL));
    EXPECT_FALSE(m_frame->Splitter()->IsSideBySide());
}

TEST_F(MainFrameTest, AReportViewHidesTheBarsUntilItIsClosed)
{
    // Hidden by hand first, so the end of the test can tell bringing back the user's arrangement
    // from simply showing every pane.
    m_frame->CalendarPane()->hide();
    QAction* close = m_frame->CommandAction(ids::ID_REPORT_CLOSE);
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(close->isEnabled());

    m_frame->ShowReportView(CMainFrame::HtmlView);
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(m_frame->Splitter()->IsPaneHidden(0));
    EXPECT_FALSE(m_frame->MainToolBar()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->DayViewPane()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->ReportToolBar()->isVisibleTo(m_frame));
    EXPECT_NE(MenuItem(m_frame->WindowMenuBar(), ids::ID_REPORT_RELOAD), nullptr);
    EXPECT_EQ(m_frame->KeyboardManager().GetActiveContext(), QStringLiteral("Reports"));

    // Closing undoes all of it together: tree, bars, panes, menu, key context and the view on the
    // right. The calendar stays hidden, as it was before the report.
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_REPORT_CLOSE));
    EXPECT_FALSE(m_frame->Splitter()->IsPaneHidden(0));
    EXPECT_TRUE(m_frame->MainToolBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->DayViewPane()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->CalendarPane()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->ReportToolBar()->isVisibleTo(m_frame));
    EXPECT_EQ(m_frame->Splitter()->GetShownView(1), CMainFrame::RecordListView);
    EXPECT_EQ(m_frame->KeyboardManager().GetActiveContext(), QStringLiteral("Main"));
    EXPECT_FALSE(close->isEnabled());
}

TEST_F(MainFrameTest, ClosingWhileAChartIsShownSavesTheRecordListAsTheView)
{
    // The application is closed with the chart still showing.
    m_frame->ShowReportView(CMainFrame::ChartView);
    EXPECT_TRUE(m_frame->IsReportViewActive());
    Close(m_app);
    // The profile is read from the user's file after the close. A result of -1 would mean that no
    // view was stored at all.
    EXPECT_EQ(
        RegistryProfile(RegistryStore(RegistryStore::DefaultUserFile()),
                        QStringLiteral("Quillbrook\\HourloomKQ"))
            .GetProfileInt(QStringLiteral("MainSplitter"), QStringLiteral("VisibleViewIndex"), -1),
        CMainFrame::RecordListView);
}

TEST_F(MainFrameTest, ClosingInReportModeWithTheTreeActiveKeepsTheUsersBars)
{
    m_frame->ShowReportView(CMainFrame::HtmlView);
    // Report mode has hidden the tree, so this toggle shows it again.
    m_frame->Splitter()->TogglePane(0);
    // With the tree active, IsReportViewActive is false although the report is still on screen.
    // Saving must not go by that answer, or the bars hidden for the report would be stored as the
    // user's own choice.
    m_frame->Splitter()->SetActivePane(0);
    ASSERT_FALSE(m_frame->IsReportViewActive());
    Close(m_app);

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    EXPECT_TRUE(m_frame->MainToolBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->AppStatusBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->DayViewPane()->isVisibleTo(m_frame));
    EXPECT_EQ(m_frame->Splitter()->GetShownView(1), CMainFrame::RecordListView);
}

TEST_F(MainFrameTest, CommandsWithoutAHandlerAreDisabled)
{
    for (const int command : {ids::ID_IMPORT_RAW_DATA}) {
        m_frame->CommandAction(command);
        m_frame->UpdateCommandStates();
        EXPECT_FALSE(m_frame->CommandAction(command)->isEnabled()) << command;
        // Running the command reports false, so a caller can tell that nothing was done.
        EXPECT_FALSE(m_frame->ExecuteCommand(command)) << command;
    }
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(m_frame->CommandAction(ids::ID_MODE_TIME)->isChecked());
}

TEST_F(MainFrameTest, TheModeCommandsShowTheRecordsOfTheirKindAndSet)
{
    // A time record for today, so the start view shows it and the other kinds of view do not.
    CTRecord record = TodaysTimeRecord();
    AddAndRefresh({record});
    ASSERT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), 1);

    // Changes the kind of record. The time record is still there but no longer matches, so the
    // visible list is empty.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MODE_EXPENSE));
    EXPECT_EQ(g_nRecordKind, kRecordKindExpense);
    EXPECT_TRUE(m_frame->GetActiveDocument()->GetVisibleRecords().isEmpty());
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(m_frame->CommandAction(ids::ID_MODE_EXPENSE)->isChecked());
    EXPECT_FALSE(m_frame->CommandAction(ids::ID_MODE_TIME)->isChecked());

    // Changes the set, and also stores the choice in the configuration as the start setting.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MODE_TIME_ARCHIVE));
    EXPECT_EQ(g_nRecordSet, kRecordSetArchive);
    EXPECT_TRUE(GetAppCfg()->m_bStartInArchive);
    EXPECT_TRUE(m_frame->GetActiveDocument()->GetVisibleRecords().isEmpty());

    // Puts back both kind and set and clears the start setting, after which the same record is
    // visible again.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MODE_TIME));
    EXPECT_EQ(g_nRecordKind, kRecordKindTime);
    EXPECT_EQ(g_nRecordSet, kRecordSetActive);
    EXPECT_FALSE(GetAppCfg()->m_bStartInArchive);
    ASSERT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), 1);
    EXPECT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().first()->GetId(), record.GetId());
}

TEST_F(MainFrameTest, BroadcastReachesViewsThenStatusBarThenPanesInOrder)
{
    QStringList order;
    // Connects a receiver to the shared list under a name. The name is copied into the slot,
    // because the slot outlives this call; the list is taken by reference and must last until the
    // final broadcast.
    const auto listen = [&order](QObject* receiver, const QString& name) {
        const auto record = [&order, name](QObject*, int) { order << name; };
        if (auto* bar = qobject_cast<CAppStatusBar*>(receiver))
            QObject::connect(bar, &CAppStatusBar::updateReceived, record);
        else if (auto* preview = qobject_cast<CPaintRecordPane*>(receiver))
            QObject::connect(preview, &CPaintRecordPane::updateReceived, record);
        else if (auto* records = qobject_cast<CHourloomView*>(receiver))
            QObject::connect(records, &CHourloomView::updateReceived, record);
        else if (auto* report = qobject_cast<CHTMLContentView*>(receiver))
            QObject::connect(report, &CHTMLContentView::updateReceived, record);
        else if (auto* tree = qobject_cast<CDataTreeView*>(receiver))
            QObject::connect(tree, &CDataTreeView::updateReceived, record);
        else if (auto* chart = qobject_cast<CChartView*>(receiver))
            QObject::connect(chart, &CChartView::updateReceived, record);
        else if (auto* pane = qobject_cast<CSlatecalPane*>(receiver))
            QObject::connect(pane, &CSlatecalPane::updateReceived, record);
        else if (auto* calendar = qobject_cast<CDatePickerPane*>(receiver))
            QObject::connect(calendar, &CDatePickerPane::updateReceived, record);
        else
            ADD_FAILURE() << name.toStdString() << " is no receiver";
    };
    ST_SplitterWnd* splitter = m_frame->Splitter();
    QWidget* list = splitter->GetView(1, 0);
    listen(list, "list");
    listen(splitter->GetPaneWnd(0), "tree");
    listen(splitter->GetView(1, 1), "html");
    listen(splitter->GetView(1, 2), "chart");
    listen(m_frame->AppStatusBar(), "status");
    listen(m_frame->RecordPreviewPane()->widget(), "preview");
    listen(m_frame->CalendarPane()->widget(), "calendar");
    listen(m_frame->DayViewPane()->widget(), "day");

    // With no sender, every receiver is told. The list comes before the tree, although the tree is
    // pane 0.
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(order, QStringList({"list", "tree", "html", "chart", "status", "preview", "calendar",
                                  "day"}));

    order.clear();
    // The sender is left out, because it already knows what it has just done; the order of the
    // others does not change.
    m_frame->BroadcastUpdate(list, HINT_RECORD_SELECTED, nullptr);
    EXPECT_EQ(order,
              QStringList({"tree", "html", "chart", "status", "preview", "calendar", "day"}));
}

TEST_F(MainFrameTest, RefreshWithoutTermsStopsBeforeTheBroadcast)
{
    int notices = 0;
    auto* list = qobject_cast<CHourloomView*>(m_frame->Splitter()->GetView(1, 0));
    ASSERT_NE(list, nullptr);
    QObject::connect(list, &CHourloomView::updateReceived, [&notices](QObject*, int hint) {
        // Only the hint for a full refresh is counted, so other notices sent on the way do not
        // disturb the numbers.
        notices += hint == HINT_REFRESH_ALL ? 1 : 0;
    });
    m_frame->RefreshAll();
    EXPECT_EQ(notices, 1);
    // Without the pulldown cache there are no terms, so the captions cannot be renamed.
    m_app->FreePulldownCache();
    m_frame->RefreshAll();
    // Still 1: the second refresh ended before it told the views.
    EXPECT_EQ(notices, 1);
}

TEST_F(MainFrameTest, WithoutANotificationAreaHidingToTheTrayIsNotOffered)
{
    // The test depends on running without a notification area, so it stops here if there is an
    // icon.
    ASSERT_EQ(m_frame->TrayIcon(), nullptr);
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->CommandAction(ids::ID_TRAY_HIDE)->isEnabled());
    EXPECT_FALSE(m_frame->ExecuteCommand(ids::ID_TRAY_HIDE));
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_FALSE(m_frame->CommandAction(ids::ID_TRAY_RESTORE)->isEnabled());
}

TEST_F(MainFrameTest, ASecondStartRestoresAMinimisedWindow)
{
    // Switched off, so that minimising stays plain minimising and does not go on into the tray.
    GetAppCfg()->m_bMinimizeToTray = false;
    m_frame->showMinimized();
    // Gives the event loop time to carry out the change of window state before it is checked.
    QTest::qWait(20);
    ASSERT_TRUE(m_frame->isMinimized());
    m_frame->UpdateCommandStates();
    // Minimised, not hidden in the tray: there is nothing to restore from the tray.
    EXPECT_FALSE(m_frame->CommandAction(ids::ID_TRAY_RESTORE)->isEnabled());

    m_app->ActivateRunningInstance();
    EXPECT_FALSE(m_frame->isMinimized());
    EXPECT_TRUE(m_frame->isVisible());
}

TEST_F(MainFrameTest, ClosingWithActiveTimersAsksOnceAndNoKeepsTheWindow)
{
    GlobalTimerManager& timers = GetGlobalTimerManager();
    // Two running timers and a paused one make the 3 in the question; the idle one does not count.
    for (const int state : {kTimerRunning, kTimerRunning, kTimerPaused, kTimerIdle}) {
        GlobalTimerEntry entry;
        entry.m_nState = state;
        timers.append(entry);
    }
    // The answer has to be set before close, because the question is asked inside that call.
    m_messages.Answer(IDNO);
    EXPECT_FALSE(m_frame->close());
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests().first().text.startsWith(
        QStringLiteral("You still have 3 timer(s) active")));
    EXPECT_EQ(m_messages.Requests().first().type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(m_frame->isVisible());
    // The refused close has taken nothing down, so the configuration still exists and the program
    // can go on.
    EXPECT_NE(GetAppCfg(), nullptr);

    m_messages.Answer(IDYES);
    EXPECT_TRUE(m_frame->close());
    // An accepted close releases the configuration, so nothing may read it from here on.
    EXPECT_EQ(GetAppCfg(), nullptr);
    // The window has been closed already, so only the application object is left to drop.
    m_app.reset();
}

TEST_F(MainFrameTest, ClosingWithOnlyIdleTimersAsksNothing)
{
    GlobalTimerEntry idle;
    idle.m_nState = kTimerIdle;
    // The list holds a timer, but an idle one loses nothing when the program ends.
    GetGlobalTimerManager().append(idle);
    EXPECT_TRUE(m_frame->close());
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    m_app.reset();
}

TEST_F(MainFrameTest, CustomiseDialogOffersEveryResourceButtonWithAName)
{
    const QList<int> resource = GetResourceModule()->LoadToolbar(ids::IDR_MAIN_TOOLBAR)->commands;
    const ToolbarButtons& saved = m_frame->SavedToolbarButtons();
    // The entries match the resource one for one, those with id 0 included, so an index means the
    // same in both lists.
    ASSERT_EQ(saved.size(), resource.size());
    for (int i = 0; i < saved.size(); ++i) {
        ToolbarButtonInfo info;
        ASSERT_TRUE(m_frame->GetToolbarButtonInfo(i, info));
        EXPECT_EQ(info.commandId, resource[i]);
        // An id of 0 stands for no command and so has no name to offer.
        if (resource[i] == 0) {
            EXPECT_TRUE(info.text.isEmpty());
            continue;
        }
        // The command's name, or its menu text when the information map has none.
        const QString name =
            m_app->GetCommandInfoMap().GetName(static_cast<unsigned short>(resource[i]));
        EXPECT_FALSE(info.text.isEmpty()) << resource[i];
        // Where the map has no name, the text comes from the menu, and it is only required not to
        // be empty.
        if (!name.isEmpty()) {
            EXPECT_EQ(info.text, name);
        }
    }
    ToolbarButtonInfo past;
    // The first index past the end gives false, which tells a caller that counts upwards where to
    // stop.
    EXPECT_FALSE(m_frame->GetToolbarButtonInfo(static_cast<int>(saved.size()), past));
    ToolbarButtonInfo newRecord;
    ASSERT_TRUE(m_frame->GetToolbarButtonInfo(
        m_frame->MainToolBar()->CommandToIndex(ids::ID_NEW_RECORD), newRecord));
    EXPECT_FALSE(newRecord.text.isEmpty());
    // The flag is kept with the button, so a button that opens a menu still does so after being
    // customised.
    EXPECT_TRUE(saved[m_frame->MainToolBar()->CommandToIndex(ids::ID_NEW_RECORD)].dropDown);
}

TEST_F(MainFrameTest, CustomisedToolbarComesBackAtTheNextStartAndStillOffersRemovedButtons)
{
    CWrapFixedToolBar* bar = m_frame->MainToolBar();
    const QList<int> loaded = BarCommands(*bar);
    // Enough buttons must remain after one is removed for the comparisons below to mean something.
    ASSERT_GT(loaded.size(), 2);
    {
        // Set up before the command is run, because ExecuteCommand does not return until the
        // dialog has closed.
        const testsupport::NextModalDialog removing(
            CustomizeThenClose([](CCustomizeToolbarDlg& dialog) {
                // Row 0 is the first button of the bar, so what is left must equal the loaded list
                // from index 1 on.
                dialog.CurrentList()->setCurrentRow(0);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("removeButton")),
                                  Qt::LeftButton);
            }));
        m_frame->UpdateCommandStates();
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CUSTOMIZE_TOOLBAR));
        EXPECT_EQ(BarCommands(*bar), loaded.mid(1));
    }
    // The dialog has changed the bar; after the restart the same arrangement must come from the
    // store.
    Close(m_app);

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    EXPECT_EQ(BarCommands(*m_frame->MainToolBar()), loaded.mid(1));
    bool offered = false;
    const testsupport::NextModalDialog resetting(
        CustomizeThenClose([&offered, &loaded](CCustomizeToolbarDlg& dialog) {
            // The dialog lists its buttons by name, so the removed command is searched for by the
            // name that the information map gives it.
            const QString name = GetAppObject()->GetCommandInfoMap().GetName(
                static_cast<unsigned short>(loaded.first()));
            // Looked up before the reset click, while the dialog still shows the arrangement it
            // was opened with.
            offered = !dialog.AvailableList()->findItems(name, Qt::MatchExactly).isEmpty();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("resetButton")),
                              Qt::LeftButton);
        }));
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CUSTOMIZE_TOOLBAR));
    EXPECT_TRUE(offered);
    EXPECT_EQ(BarCommands(*m_frame->MainToolBar()), loaded.mid(1)); // reset: the stored one
}

TEST_F(MainFrameTest, ClosingStoresTheToolbarArrangement)
{
    CWrapFixedToolBar* bar = m_frame->MainToolBar();
    const ToolbarButtons loaded = bar->GetButtons();
    // Just two buttons, last before first, so the stored value cannot be mistaken for the
    // resource's arrangement.
    bar->SetButtons({loaded.last(), loaded.first()});
    Close(m_app);

    RegistryStore store(RegistryStore::DefaultUserFile());
    // Compared byte for byte with the encoded form, so order and button fields must all be right.
    EXPECT_EQ(store.ReadBinary(MainToolBarKey(), ButtonOptionsValueName()),
              EncodeToolbarArrangement({loaded.last(), loaded.first()}));
}

TEST_F(MainFrameTest, DamagedStoredToolbarKeepsTheResourceArrangement)
{
    const QList<int> loaded = BarCommands(*m_frame->MainToolBar());
    // Closed before the value is written, because closing stores the bar's arrangement and would
    // overwrite it.
    Close(m_app);
    RegistryStore store(RegistryStore::DefaultUserFile());
    ASSERT_TRUE(store.WriteBinary(MainToolBarKey(), ButtonOptionsValueName(),
                                  EncodeToolbarArrangement({{0, 65000, false, {}}})));

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    // The whole resource arrangement is expected, not an empty bar or a bar with the one stored
    // button.
    EXPECT_EQ(BarCommands(*m_frame->MainToolBar()), loaded);
}

TEST_F(MainFrameTest, AStoredTextOfMillionsOfCharactersIsCutWhereverTheWindowShowsIt)
{
    ShowTimeRecordList();
    CTRecord record = TodaysTimeRecord();
    // Each text has 2 to the power of 23 characters, which is 16 MiB in UTF-16, enough to show any
    // place that lays out the whole text.
    record.m_strClient = QString(8'388'608, u'C');
    record.m_strNote = QString(8'388'608, u'N');
    record.m_strProject = QStringLiteral("Audit");
    const QString id = AddAndRefresh({record}).constFirst();
    // The shown form is the first kShownTextLimit characters and an ellipsis, so it is one
    // character longer than the limit.
    const QString cut = QString(kShownTextLimit, u'C') + QChar(0x2026);

    const RecordListModel& list = m_frame->RecordList()->Model();
    // The row is found by the record's id, and a negative row means that the list does not show
    // it.
    const int row = list.Rows().FindRow(id);
    ASSERT_GE(row, 0);
    QStringList cells;
    for (int column = 0; column < list.columnCount(); ++column)
        cells << list.index(row, column).data().toString();
    EXPECT_TRUE(cells.contains(cut));
    for (const QString& cell : cells)
        EXPECT_LE(cell.size(), kShownTextLimit + 1);
    // The note is not only shown in a cell; the model also hands it out under a role of its own,
    // which must be cut as well.
    EXPECT_EQ(list.index(row, 0).data(RecordListModel::NoteRole).toString(),
              QString(kShownTextLimit, u'N') + QChar(0x2026));

    auto* tree = dynamic_cast<CDataTreeView*>(m_frame->Splitter()->GetPaneWnd(0));
    ASSERT_NE(tree, nullptr);
    const QModelIndex root = tree->Model().RootIndex();
    // One record has one client, so the tree has a single entry under its root.
    ASSERT_EQ(tree->Model().rowCount(root), 1);
    EXPECT_EQ(tree->Model().index(0, 0, root).data().toString(), cut);
    // The subject joins the parts with line breaks. Only the long client is cut; "Audit" is short
    // enough to pass unchanged.
    EXPECT_EQ(AppointmentSubject(record), cut + QStringLiteral("\nAudit\n"));

    // The preview, the information bar and the status bar paint the record, as the window does.
    const VORecPtrCol selected{id};
    // The selection is announced as if by the list, so the preview takes up the record before it
    // is painted.
    m_frame->BroadcastUpdate(nullptr, HINT_RECORD_SELECTED, &selected);
    auto* preview = qobject_cast<CPaintRecordPane*>(m_frame->RecordPreviewPane()->widget());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PreviewWnd()->State().ShownId(), id);
    // Grabbing paints the widget at once, so the drawing code runs with the long text without
    // waiting for a paint event.
    EXPECT_FALSE(preview->PreviewWnd()->grab().isNull());
    EXPECT_FALSE(m_frame->grab().isNull());

    // What is stored stays whole.
    const auto* stored =
        dynamic_cast<const CTRecord*>(m_frame->GetActiveDocument()->GetCache().Lookup(id));
    ASSERT_NE(stored, nullptr);
    // Cutting belongs to display alone; if it reached the cached record, the user's text would be
    // lost.
    EXPECT_EQ(stored->m_strClient.size(), 8'388'608);
    EXPECT_EQ(stored->m_strNote.size(), 8'388'608);
}

} // namespace
