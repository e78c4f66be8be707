// What only the desktop's main window builds: the tray, the status bar with the lock
// indicators, the three toolbars with their hot and disabled images, the docking panes, the
// keyboard contexts and the Reports menu. Compiled with the desktop's ids only; the handheld's
// window replaces these steps with its own.

#include "shell/frame/main_frame.h"

#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/frame/default_accelerators.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/frame_menus.h"
#include "shell/frame/frame_tray.h"
#include "shell/frame/keyboard_locks.h"
#include "shell/frame/tool_tips.h"
#include "shell/frame/toolbar_dropdown.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/panes/date_picker_pane.h"
#include "shell/panes/day_view_pane.h"
#include "shell/panes/record_preview_pane.h"

#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QStatusBar>

using namespace frame_ids;

bool CMainFrame::CreateScreen()
{
    // The tray menu runs its commands along the window's route, with their update handlers.
    m_tray = std::make_unique<FrameTray>(
        *this, [this](int commandId) { return m_route.State(commandId); },
        [this](int commandId) { ExecuteCommand(commandId); });
    m_tray->Create();
    statusBar()->setObjectName(QString::number(ID_STATUS_BAR));
    SetCtlId(statusBar(), ID_STATUS_BAR);
    m_lockIndicators = new KeyboardLockIndicators(statusBar());
    if (!CreateToolBars())
        return false;
    CreateBarsArea();
    StyleToolTips();
    CreateClient(true);
    RestoreLayout();
    RestoreMainToolBarState();
    if (!CreatePanes())
        return false;
    if (IsDockStateValid(GetResString(ids::IDS_DOCKBARSTATE)))
        LoadDockState(GetResString(ids::IDS_DOCKBARSTATE));
    // Applying the placement shows the window, so it comes once every bar exists.
    const CHLMAppCfg* config = GetAppCfg();
    if (!config || !config->m_wndPlacement.IsKnown()) {
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    }
    if (config)
        RestoreWindowPlacement(this, config->m_wndPlacement);
    // Floating panes restored with the bar state were shown before this window: they come
    // back above it.
    ShowFloatingPanes(FloatingPanes());
    AddBarToggle(ids::ID_VIEW_STATUS_BAR, statusBar());
    AddBarToggle(ids::ID_TOGGLE_RECORD_PREVIEW, m_previewDock);
    AddBarToggle(ids::ID_TOGGLE_CALENDAR, m_calendarDock);
    AddBarToggle(ids::ID_TOGGLE_DAY_VIEW, m_dayViewDock);
    qApp->installEventFilter(this);
    return true;
}

bool CMainFrame::CreateToolBars()
{
    m_mainToolBar = CreateToolBar(
        ID_MAIN_TOOLBAR, ids::IDR_MAIN_TOOLBAR,
        {ids::IDB_MAIN_TOOLBAR, ids::IDB_MAIN_TOOLBAR_HOT, ids::IDB_MAIN_TOOLBAR_DISABLED}, 35);
    m_quickNavToolBar = CreateToolBar(ID_QUICKNAV_TOOLBAR, ids::IDR_QUICKNAV_TOOLBAR,
                                      {ids::IDB_QUICKNAV_TOOLBAR, ids::IDB_QUICKNAV_TOOLBAR_HOT,
                                       ids::IDB_QUICKNAV_TOOLBAR_DISABLED},
                                      22);
    m_reportToolBar = CreateToolBar(
        ID_REPORT_TOOLBAR, ids::IDR_REPORT_TOOLBAR,
        {ids::IDB_REPORT_TOOLBAR, ids::IDB_REPORT_TOOLBAR_HOT, ids::IDB_REPORT_TOOLBAR_DISABLED},
        24);
    if (!m_mainToolBar || !m_quickNavToolBar || !m_reportToolBar)
        return false;
    for (const int command : {kNewRecordCommand, kMarkBilledCommand, kCopyToClipboardCommand})
        m_mainToolBar->SetButtonDropDown(command);
    m_savedButtons = m_mainToolBar->GetButtons();
    connect(m_mainToolBar, &CWrapFixedToolBar::DropDown, this, [this](int command) {
        OnToolbarDropDown(
            *m_mainToolBar, command, [this](int id) { return CommandAction(id); }, this);
    });
    // The QuickNav bar never offers switching the user, nor the separator before it.
    const int switchUser = m_quickNavToolBar->CommandToIndex(ids::ID_SWITCH_USER);
    if (switchUser >= 0) {
        m_quickNavToolBar->DeleteButton(switchUser);
        if (switchUser > 0)
            m_quickNavToolBar->DeleteButton(switchUser - 1);
    }
    return true;
}

QDockWidget* CMainFrame::CreatePane(int paneId, int titleId, QWidget* content,
                                    Qt::DockWidgetAreas areas)
{
    auto* dock = new QDockWidget(GetResString(titleId), this);
    dock->setObjectName(QString::number(paneId));
    SetCtlId(dock, paneId);
    dock->setAllowedAreas(areas);
    dock->setWidget(content);
    return dock;
}

bool CMainFrame::CreatePanes()
{
    m_previewPanel = new CPaintRecordPane([this] { return GetActiveDocument(); });
    m_previewDock = CreatePane(ID_RECORD_PREVIEW_PANE, ids::IDS_RECORD_PREVIEW, m_previewPanel,
                               Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    m_calendarPanel = new CDatePickerPane(*this);
    m_calendarDock =
        CreatePane(ID_CALENDAR_PANE, ids::IDS_CALENDAR, m_calendarPanel, Qt::AllDockWidgetAreas);
    m_dayViewPanel = new CSlatecalPane(*this);
    m_dayViewDock =
        CreatePane(ID_DAY_VIEW_PANE, ids::IDS_DAY_VIEW, m_dayViewPanel, Qt::AllDockWidgetAreas);
    if (!m_dayViewPanel->Create())
        return false;
    addDockWidget(Qt::BottomDockWidgetArea, m_previewDock);
    splitDockWidget(m_previewDock, m_calendarDock, Qt::Horizontal);
    addDockWidget(Qt::RightDockWidgetArea, m_dayViewDock);
    return true;
}

void CMainFrame::AddKeyboardContexts()
{
    const ResourceModule* module = GetResourceModule();
    const auto menu = [module](int id) { return module ? module->LoadMenu(id) : nullptr; };
    m_keyboard.AddContext(menu(ids::IDR_MAINFRAME), QStringLiteral("Main"),
                          DefaultMainAccelerators());
    m_keyboard.AddContext(menu(ids::IDR_REPORTS), QStringLiteral("Reports"),
                          DefaultReportsAccelerators());
}

void CMainFrame::InstallReportsMenu()
{
    m_menus->Install(*m_menuBar, ids::IDR_REPORTS, QStringLiteral("Reports"));
}

void CMainFrame::SaveBars() const
{
    // The window goes away now: its toolbar arrangement is kept for the next start.
    SaveMainToolBarState();
}

void CMainFrame::RestoreFromTrayCommand()
{
    ExecuteCommand(ids::ID_TRAY_RESTORE);
}
