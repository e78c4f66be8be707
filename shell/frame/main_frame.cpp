#include "shell/frame/main_frame.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/device_input.h"
#include "core/widgets/message_box.h"
#include "core/widgets/progress_window.h"
#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "platform/text_format.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/base/command_actions.h"
#include "shell/base/frame_views.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/frame/default_accelerators.h"
#include "shell/frame/frame_application.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/frame_menus.h"
#include "shell/frame/frame_status_context.h"
#include "shell/frame/frame_tray.h"
#include "shell/frame/keyboard_locks.h"
#include "shell/frame/report_mode.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/tool_tips.h"
#include "shell/frame/toolbar_dropdown.h"
#include "shell/frame/tray_menu.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/panes/app_status_bar.h"
#include "shell/panes/chart_view_receiver.h"
#include "shell/panes/date_picker_pane.h"
#include "shell/panes/day_view_pane.h"
#include "shell/panes/html_content_view.h"
#include "shell/panes/record_preview_pane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

using namespace frame_ids;

namespace {

constexpr QRgb kToolbarMaskColor = 0x00FF00;
#ifdef HOURLOOM_HANDHELD
constexpr int kToolbarImageSize = 10;
/// The device's toolbar buttons: its small images with a 3-pixel rim, and narrow separators, so
/// that a bar of a dozen buttons fits one row of the screen's width.
constexpr QSize kToolbarButtonPadding(6, 6);
constexpr int kToolbarSeparatorWidth = 6;
/// The device's screen, which the window fills.
constexpr QSize kHandheldScreen(240, 320);

/// Opens a pop-up of the menu bar above the bar, as the device's menu bar does at the bottom
/// of the screen; nested pop-ups open beside their parents as usual.
class PopupAboveBar : public QObject {
public:
    PopupAboveBar(QMenuBar& bar, QMenu& popup)
        : QObject(&popup)
        , m_bar(bar)
        , m_popup(popup)
    {
        popup.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_popup && event->type() == QEvent::Show) {
            // Above its button, and within the screen's right edge.
            const QPoint top =
                m_bar.mapToGlobal(m_bar.actionGeometry(m_popup.menuAction()).topLeft());
            const int right = m_bar.mapToGlobal(QPoint(m_bar.width(), 0)).x();
            const QSize size = m_popup.sizeHint();
            m_popup.move(std::max(0, std::min(top.x(), right - size.width())),
                         top.y() - size.height());
        }
        return false;
    }

private:
    QMenuBar& m_bar;
    QMenu& m_popup;
};
#else
constexpr int kToolbarImageSize = 16;
#endif

constexpr int kStateRefreshMs = 250;

/// The menu bar, toolbars and information bar above the panes. The window's layout asks for
/// their height at the window's narrowest width when it works out its minimum size, where the
/// toolbars would wrap to many rows; the height is given for the width the window really has,
/// so the window can be made as small as its bars allow at that width.
class BarsArea : public QWidget {
public:
    using QWidget::QWidget;

    int heightForWidth(int width) const override
    {
        return QWidget::heightForWidth(std::max(width, window()->width()));
    }
};

} // namespace

CMainFrame::CMainFrame(FrameApplication& app, CHourloomDoc& document)
    : m_app(app)
    , m_document(document)
    , m_route([this] { return CommandTables(); })
{
    setWindowTitle(GetResString(ids::IDS_HOURLOOM_25662));
    setObjectName(QStringLiteral("MainFrame"));
    m_actions = new CommandActions(m_route, this);
    connect(m_actions, &CommandActions::executed, this, &CMainFrame::commandExecuted);
    m_menus = std::make_unique<FrameMenus>(
        *this, *m_actions, m_keyboard, m_app.GetCommandInfoMap(),
        [this] { return m_app.GetTerminologyMap(); }, [this] { UpdateCommandStates(); });
    // The tray menu runs its commands along the window's route, with their update handlers.
#ifndef HOURLOOM_HANDHELD
    m_tray = std::make_unique<FrameTray>(
        *this, [this](int commandId) { return m_route.State(commandId); },
        [this](int commandId) { ExecuteCommand(commandId); });
#endif
    m_reportMode = std::make_unique<ReportMode>(*this, [this] { return ReportModeBars(); });
    AddWindowCommands();
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    m_document.SetUpdateBroadcast(nullptr);
    if (GetMainFrameBroadcast() == this)
        SetMainFrameBroadcast(nullptr);
}

bool CMainFrame::Create()
{
#ifdef HOURLOOM_HANDHELD
    if (!CreateToolBars())
        return false;
    CreateBarsArea();
    CreateClient();
    RestoreLayout();
    CreateHandheldScreen();
#else
    m_tray->Create();
    statusBar()->setObjectName(QString::number(ID_STATUS_BAR));
    SetCtlId(statusBar(), ID_STATUS_BAR);
    m_lockIndicators = new KeyboardLockIndicators(statusBar());
    if (!CreateToolBars())
        return false;
    CreateBarsArea();
    StyleToolTips();
    CreateClient();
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
#endif
    AddBarToggle(ids::ID_VIEW_TOOLBAR, m_mainToolBar);
    AddBarToggle(ids::ID_TOGGLE_QUICKNAV_BAR, m_quickNavToolBar);
    AddBarToggle(ids::ID_TOGGLE_INFO_BAR, m_appStatusPanel);
    SetMainFrameBroadcast(this);
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    refresh->start(kStateRefreshMs);
    m_created = true;
    m_appStatusPanel->RefreshAll();
    UpdateCommandStates();
    return true;
}

void CMainFrame::CreateHandheldScreen()
{
#ifdef HOURLOOM_HANDHELD
    // The device shows no status bar: the information bar says what it would.
    statusBar()->hide();
    // The title strip across the top of the screen, above the bars.
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("titleStrip"));
    title->setContentsMargins(4, 2, 4, 2);
    title->setStyleSheet(QStringLiteral("background: #0a246a; color: white; font-weight: bold;"));
    // The input panel's button at the right of the strip puts the panel up and down.
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 2, 0);
    titleLayout->addStretch(1);
    auto* panelButton = new QToolButton(title);
    panelButton->setObjectName(QStringLiteral("inputPanelButton"));
    panelButton->setText(QStringLiteral("abc"));
    panelButton->setToolTip(GetResString(ids::IDS_INPUT_PANEL_TIP));
    panelButton->setCheckable(true);
    panelButton->setFocusPolicy(Qt::NoFocus);
    titleLayout->addWidget(panelButton);
    if (auto* bars = qobject_cast<QVBoxLayout*>(menuWidget()->layout()))
        bars->insertWidget(0, title);
    // The menu bar lies under the panes, across the bottom of the screen.
    auto* screen = new QWidget(this);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(takeCentralWidget(), 1);
    m_menuBar = new QMenuBar(screen);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    // Six buttons share the screen's width, in the device's small font.
    QFont font = m_menuBar->font();
    font.setPointSize(8);
    m_menuBar->setFont(font);
    m_menuBar->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 2px 2px; }"));
    layout->addWidget(m_menuBar);
    setCentralWidget(screen);
    setFixedSize(kHandheldScreen);
    // The input panel docks above the menu bar.
    m_inputPanel = new InputPanel(this, m_menuBar);
    connect(panelButton, &QToolButton::toggled, m_inputPanel, [this](bool up) {
        if (up)
            ShowInputPanel();
        else
            HideInputPanel();
    });
    connect(m_inputPanel, &InputPanel::stateChanged, panelButton, &QToolButton::setChecked);
#endif
}

// ---- tray --------------------------------------------------------------------------------------

// The handheld's window has no tray.

void CMainFrame::HideToTray()
{
    if (m_tray)
        m_tray->Hide(FloatingPanes());
}

void CMainFrame::RestoreFromTray()
{
    if (m_tray)
        ShowFloatingPanes(m_tray->Restore());
    if (m_listView)
        m_listView->UpdateListTimer();
}

bool CMainFrame::IsHiddenInTray() const
{
    return m_tray && m_tray->IsHidden();
}

QSystemTrayIcon* CMainFrame::TrayIcon() const
{
    return m_tray ? m_tray->Icon() : nullptr;
}

int CMainFrame::TrayIconId() const
{
    return m_tray ? m_tray->IconId() : 0;
}

TrayMenu* CMainFrame::GetTrayMenu() const
{
    return m_tray ? m_tray->Menu() : nullptr;
}

QList<QDockWidget*> CMainFrame::FloatingPanes() const
{
    QList<QDockWidget*> panes;
    for (QDockWidget* pane : {m_previewDock, m_calendarDock, m_dayViewDock}) {
        if (pane && pane->isFloating() && !pane->isHidden())
            panes << pane;
    }
    return panes;
}

void CMainFrame::ShowFloatingPanes(const QList<QDockWidget*>& panes)
{
    for (QDockWidget* pane : panes) {
        pane->show();
        // With this window as its owner the pane stays above it, whichever was shown first.
        if (QWindow* handle = pane->windowHandle())
            handle->setTransientParent(windowHandle());
        pane->raise();
    }
}

void CMainFrame::BringToFront()
{
#ifndef HOURLOOM_HANDHELD
    if (IsHiddenInTray()) {
        ExecuteCommand(ids::ID_TRAY_RESTORE);
        return;
    }
#endif
    if (!isVisible())
        show();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // A question open over the window (timers still running at Exit, say) stays in front of it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
#ifndef HOURLOOM_HANDHELD
    if (event->type() != QEvent::WindowStateChange)
        return;
    const CHLMAppCfg* config = GetAppCfg();
    if (tray_rules::HidesOnMinimize(isMinimized(), TrayIcon() != nullptr,
                                    config && config->m_bMinimizeToTray))
        QTimer::singleShot(0, this, &CMainFrame::HideToTray);
#endif
}

// ---- bars and panes ----------------------------------------------------------------------------

CWrapFixedToolBar* CMainFrame::CreateToolBar(int barId, int resourceId,
                                             const std::array<int, 3>& bitmaps, int imageCount)
{
    auto* bar = new CWrapFixedToolBar(this);
    bar->setObjectName(QString::number(barId));
    SetCtlId(bar, barId);
    bar->SetFixedSizeStyle(true);
#ifdef HOURLOOM_HANDHELD
    bar->SetMeasures(kToolbarButtonPadding, kToolbarSeparatorWidth);
#endif
    if (!bar->LoadToolBar(resourceId, [this](int id) { return CommandAction(id); })) {
        delete bar;
        return nullptr;
    }
    QList<QIcon> images = CreateToolbarIcons(bitmaps[0], bitmaps[1], bitmaps[2],
                                             QSize(kToolbarImageSize, kToolbarImageSize),
                                             imageCount, QColor(kToolbarMaskColor));
#ifdef HOURLOOM_HANDHELD
    // The device's bitmaps have one strip; its toolbar greys a disabled button's image itself.
    images = WithGreyedDisabledImages(std::move(images));
#endif
    bar->SetImages(images);
    return bar;
}

#ifdef HOURLOOM_HANDHELD
bool CMainFrame::CreateToolBars()
{
    // One strip of images each, in all states.
    const auto imageCount = [](int bitmapId) {
        const ResourceModule* module = GetResourceModule();
        return module ? module->LoadBitmap(bitmapId).width() / kToolbarImageSize : 0;
    };
    const auto create = [&](int barId, int resourceId, int bitmapId) {
        return CreateToolBar(barId, resourceId, {bitmapId, 0, 0}, imageCount(bitmapId));
    };
    m_mainToolBar = create(ID_MAIN_TOOLBAR, ids::IDR_MAIN_TOOLBAR, ids::IDB_MAIN_TOOLBAR);
    m_quickNavToolBar =
        create(ID_QUICKNAV_TOOLBAR, ids::IDR_QUICKNAV_TOOLBAR, ids::IDB_QUICKNAV_TOOLBAR);
    m_reportToolBar = create(ID_REPORT_TOOLBAR, ids::IDR_REPORT_TOOLBAR, ids::IDB_REPORT_TOOLBAR);
    if (!m_mainToolBar || !m_quickNavToolBar || !m_reportToolBar)
        return false;
    for (const int command : {kNewRecordCommand, kMarkBilledCommand})
        m_mainToolBar->SetButtonDropDown(command);
    m_savedButtons = m_mainToolBar->GetButtons();
    connect(m_mainToolBar, &CWrapFixedToolBar::DropDown, this, [this](int command) {
        OnToolbarDropDown(
            *m_mainToolBar, command, [this](int id) { return CommandAction(id); }, this);
    });
    RestoreToolbarButtonSets();
    return true;
}

void CMainFrame::RestoreToolbarButtonSets()
{
    using namespace ids;
    // What a first start hides of each bar.
    const QList<int> mainHidden = {
        ID_MARK_BILLED,         ID_EXPAND_COLLAPSE,  ID_TOGGLE_INFO_BAR, ID_TOGGLE_QUICKNAV_BAR,
        ID_TOGGLE_CONTEXT_TREE, ID_SPLIT_HORIZONTAL, ID_SPLIT_VERTICAL,  ID_VIEW_SMALL_ICONS,
        ID_VIEW_DETAILS,        ID_REFRESH_ALL,      ID_REPORT_SAVE};
    const QList<int> quickNavHidden = {
        ID_QUICKNAV_PICK_SUBPROJECT, ID_QUICKNAV_PICK_TASK, ID_QUICKNAV_PICK_DESCRIPTION,
        ID_QUICKNAV_PICK_PAYMENT,    ID_QUICKNAV_BILLABLE,  ID_QUICKNAV_REIMBURSABLE,
        ID_QUICKNAV_REIMBURSED,      ID_QUICKNAV_RECEIPT,   ID_QUICKNAV_EXPORTED};
    const QString name = GetResString(IDS_BUTTON_OPTIONS);
    const struct {
        ToolbarButtonSet& set;
        CWrapFixedToolBar* bar;
        int section;
        const QList<int>& defaults;
    } bars[] = {{m_mainButtons, m_mainToolBar, IDS_MAINTOOLBAR, mainHidden},
                {m_quickNavButtons, m_quickNavToolBar, IDS_NAVTOOLBAR, quickNavHidden}};
    for (const auto& bar : bars) {
        bar.set.Attach(bar.bar->GetButtons(), bar.bar);
        const QList<int> stored = ToolbarButtonSet::ReadStoredIds(GetResString(bar.section), name);
        if (bar.set.Restore(stored, bar.defaults))
            bar.set.Apply();
    }
}

void CMainFrame::SaveToolbarButtonSets() const
{
    const QString name = GetResString(ids::IDS_BUTTON_OPTIONS);
    m_mainButtons.Save(GetResString(ids::IDS_MAINTOOLBAR), name);
    m_quickNavButtons.Save(GetResString(ids::IDS_NAVTOOLBAR), name);
}
#else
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
#endif

void CMainFrame::CreateBarsArea()
{
    // The menu bar, the three toolbars and the information bar span the window above the
    // panes; the toolbars wrap their buttons to the window's width.
    auto* area = new BarsArea(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
#ifndef HOURLOOM_HANDHELD
    // The handheld's menu bar lies at the bottom of the screen instead.
    m_menuBar = new QMenuBar(area);
    layout->addWidget(m_menuBar);
#endif
    for (CWrapFixedToolBar* bar : {m_mainToolBar, m_quickNavToolBar, m_reportToolBar})
        layout->addWidget(bar);
    m_appStatusPanel = new CAppStatusBar(MakeFrameStatusContext(*this), area);
    m_appStatusPanel->setObjectName(QString::number(ID_APP_STATUS_BAR));
    SetCtlId(m_appStatusPanel, ID_APP_STATUS_BAR);
    layout->addWidget(m_appStatusPanel);
    setMenuWidget(area);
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

void CMainFrame::CreateClient()
{
    m_splitter = new ST_SplitterWnd(0, this);
    const bool sideBySide = IsSavedSideBySide();
    m_splitter->CreateSplit(
        [this](QWidget* parent) {
            m_treeView = new CDataTreeView(m_document, *this, parent);
            return m_treeView;
        },
        nullptr, sideBySide);
    m_splitter->AddView(1, [this](QWidget* parent) {
        m_listView = new CHourloomView(m_document, *this, parent);
        return m_listView;
    });
    m_splitter->AddView(1, [this](QWidget* parent) {
        m_htmlView = new CHTMLContentView([this] { return GetActiveDocument(); }, parent,
                                          m_app.HasHtmlViewer());
        return m_htmlView;
    });
#ifndef HOURLOOM_HANDHELD
    // The handheld draws no charts.
    m_splitter->AddView(1, [this](QWidget* parent) {
        m_chartView = new ChartViewReceiver(parent);
        // A chart closed by the user or one that could not be made brings the record list back.
        connect(
            m_chartView, &CChartView::closeRequested, this,
            [this] {
                if (m_splitter->GetShownView(1) == ChartView)
                    OnCloseReportView();
            },
            Qt::QueuedConnection);
        return m_chartView;
    });
#endif
    m_splitter->LoadState();
    setCentralWidget(m_splitter);
    connect(m_splitter, &ST_SplitterWnd::activeViewChanged, this, &CMainFrame::UpdateCommandStates);
}

// ---- broadcast and refresh ---------------------------------------------------------------------

QWidget* CMainFrame::AppStatusBar() const
{
    return m_appStatusPanel;
}

CHourloomDoc* CMainFrame::GetActiveDocument() const
{
    return m_created ? &m_document : nullptr;
}

QList<UpdateReceiver*> CMainFrame::DocumentViews() const
{
    return {m_listView, m_treeView, m_htmlView, m_chartView};
}

QList<UpdateReceiver*> CMainFrame::Panes() const
{
    return {m_appStatusPanel, m_previewPanel, m_calendarPanel, m_dayViewPanel};
}

void CMainFrame::UpdateAllViews(QObject* sender, int hint, const VORecPtrCol* ids)
{
    for (UpdateReceiver* view : DocumentViews()) {
        if (view && dynamic_cast<QObject*>(view) != sender)
            view->OnUpdate(sender, hint, ids);
    }
}

void CMainFrame::BroadcastUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    if (!GetActiveDocument())
        return;
    UpdateAllViews(sender, hint, ids);
    for (UpdateReceiver* pane : Panes()) {
        if (pane)
            pane->OnUpdate(sender, hint, ids);
    }
}

void CMainFrame::RefreshAll()
{
    CHourloomDoc* document = GetActiveDocument();
    if (!document)
        return;
    document->ReloadCurrentSet();
    document->RebuildVisibleList();
    if (PulldownInfoCache* cache = m_app.GetPulldownCache()) {
        cache->ResetLists();
        cache->Init();
    }
    if (GetAppCfg() && !RenameColumnSets(m_app.GetTerminologyMap()))
        return;
    // The command information map was rebuilt with the terms: prompts and tips follow it.
    m_menus->ApplyCommandTexts();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

// ---- records -----------------------------------------------------------------------------------

bool CMainFrame::GetCheckedRecordGuids(UnivDataRefCol& ids) const
{
    ids.clear();
    return CheckedRecordCount().has_value() && m_listView->GetCheckedRecordGuids(ids);
}

bool CMainFrame::GetViewRecordGuids(UnivDataRefCol& ids) const
{
    ids.clear();
    return CheckedRecordCount().has_value() && m_listView->GetViewRecordGuids(ids);
}

const CDataTreeView* CMainFrame::TreeContextTree() const
{
    if (!m_splitter || m_splitter->IsPaneHidden(0))
        return nullptr;
    const auto* tree = dynamic_cast<const CDataTreeView*>(m_splitter->GetPaneWnd(0));
    return tree && tree->HasRecordPathSelected() ? tree : nullptr;
}

// ---- menus and keys ----------------------------------------------------------------------------

int CMainFrame::RestoreFrameState()
{
#ifndef HOURLOOM_HANDHELD
    // The device has no keyboard contexts.
    const ResourceModule* module = GetResourceModule();
    const auto menu = [module](int id) { return module ? module->LoadMenu(id) : nullptr; };
    m_keyboard.AddContext(menu(ids::IDR_MAINFRAME), QStringLiteral("Main"),
                          DefaultMainAccelerators());
    m_keyboard.AddContext(menu(ids::IDR_REPORTS), QStringLiteral("Reports"),
                          DefaultReportsAccelerators());
#endif
    InstallMainMenu();
    RestoreQuickNavPeriod();
    return 1;
}

void CMainFrame::InstallMainMenu()
{
    m_menus->Install(*m_menuBar, ids::IDR_MAINFRAME, QStringLiteral("Main"));
#ifdef HOURLOOM_HANDHELD
    for (QAction* entry : m_menuBar->actions()) {
        if (QMenu* popup = entry->menu())
            new PopupAboveBar(*m_menuBar, *popup);
    }
#endif
}

void CMainFrame::InstallReportsMenu()
{
#ifdef HOURLOOM_HANDHELD
    // The device keeps its one menu bar while a report is shown.
#else
    m_menus->Install(*m_menuBar, ids::IDR_REPORTS, QStringLiteral("Reports"));
#endif
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() &&
        IsOwnWidget(static_cast<QWidget*>(watched)))
        return ShowWrappedToolTip(static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(event));
    // Keys typed anywhere in this window or its floating panes are translated by the active
    // keyboard context only.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        !IsOwnWidget(static_cast<QWidget*>(watched)))
        return QMainWindow::eventFilter(watched, event);
    // Without a menu, a chart is closed by Escape too.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_splitter &&
        m_splitter->GetActivePane() == m_splitter->GetView(1, ChartView)) {
        ExecuteCommand(ids::ID_REPORT_CLOSE);
        return true;
    }
    const int command = m_keyboard.TranslateAccelerator(*static_cast<QKeyEvent*>(event));
    if (command == 0)
        return QMainWindow::eventFilter(watched, event);
    ExecuteCommand(command);
    return true;
}

bool CMainFrame::IsOwnWidget(const QWidget* widget) const
{
    const QWidget* window = widget->window();
    if (window == this)
        return true;
    const auto* pane = qobject_cast<const QDockWidget*>(window);
    return pane && pane->parentWidget() == this;
}

int CMainFrame::CountActiveTimers()
{
    const GlobalTimerManager& timers = GetGlobalTimerManager();
    const auto active = std::count_if(timers.cbegin(), timers.cend(), [](const auto& entry) {
        return entry.m_nState != kTimerIdle;
    });
    if (active == 0)
        return IDYES;
    const QString text =
        FormatText(GetResString(ids::IDS_YOU_STILL_HAVE_TIMER_S), {static_cast<int>(active)})
            .left(511);
    return AppMessageBox(this, text, GetResString(ids::IDS_WARNING), MB_YESNO | MB_ICONQUESTION);
}

// ---- what the views and panes ask --------------------------------------------------------------

void CMainFrame::SetRecordEditor(std::function<void(const QString&)> editor)
{
    m_editRecord = std::move(editor);
}

void CMainFrame::EditRecord(const QString& guid)
{
    if (m_editRecord)
        m_editRecord(guid);
}

void CMainFrame::ShowTrayIcon(int iconId)
{
    if (m_tray)
        m_tray->ShowIcon(iconId);
}

bool CMainFrame::IsActiveView(const QWidget* view) const
{
    return m_splitter && view && m_splitter->GetActivePane() == view;
}

bool CMainFrame::GetTreeSelectionPath(QStringList& path) const
{
    path.clear();
    if (!m_splitter || m_splitter->IsPaneHidden(0))
        return false;
    const auto* tree = dynamic_cast<const ContextTreeAccess*>(m_splitter->GetPaneWnd(0));
    return tree && tree->GetSelectionPath(path);
}

std::optional<int> CMainFrame::CheckedRecordCount() const
{
    if (!m_splitter || m_splitter->GetActivePane() != m_splitter->GetView(1, RecordListView))
        return std::nullopt;
    const auto* list = dynamic_cast<const RecordListAccess*>(m_splitter->GetActivePane());
    return list ? list->CheckedRecordCount() : 0;
}

// ---- closing -----------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close request while a long operation runs (from the tray, say) goes to the operation:
    // the window never closes under it, and closes after it when the user chose to stop it.
    if (StoppableOperation::OfferClose([frame = QPointer<CMainFrame>(this)] {
            if (frame)
                frame->close();
        })) {
        event->ignore();
        return;
    }
    // A report shown in pane 1 is closed first, active or not, so the layout saved is the
    // user's own and not report mode's.
    const int shown = m_splitter->GetShownView(1);
    if (shown == HtmlView || shown == ChartView)
        OnCloseReportView();
    // Everything the window keeps for the next start goes to the profile in one store, also
    // the bar state alone when the closing is called off.
    AppProfileBatch batch;
    SaveDockState(GetResString(ids::IDS_DOCKBARSTATE));
    if (CountActiveTimers() != IDYES) {
        event->ignore();
        return;
    }
    if (m_tray)
        m_tray->HideIcon();
    SaveLayout();
    m_splitter->SaveState();
    m_app.SaveStateOnExit(this);
    m_keyboard.SaveAccelerators();
#ifdef HOURLOOM_HANDHELD
    // The buttons chosen for both bars, in the device's profile.
    SaveToolbarButtonSets();
#else
    // The window goes away now: its toolbar arrangement is kept for the next start. (The
    // handheld's is not the desktop's, whose place in the user's registry this is.)
    SaveMainToolBarState();
#endif
    batch.Commit();
    event->accept();
    emit closed();
}

#include "moc_main_frame.cpp"
