/*
 * Builds the main window and ties its menus, toolbars, panes and views to one command route and
 * one update broadcast. The constructor sets up the command machinery, Create() then makes the
 * widgets in a fixed order, and m_created opens the route and the document to them. Commands from
 * menus, keys and the tray pass through ExecuteCommand or the actions, change the document or its
 * filter, and end in BroadcastUpdate, which tells the views and panes. Report mode swaps bars and
 * menu while a page or chart fills pane 1. Closing undoes report mode first, then stores the
 * layout.
 */
#include "shell/main_frame.h"

#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/document/record_timers.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/record_mode.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/date_popup.h"
#include "core/widgets/message_box.h"
#include "core/widgets/window_helpers.h"
#include "entry/pulldowns/pulldown_content_dialog.h"
#include "entry/pulldowns/pulldown_dep_dialog.h"
#include "entry/shared/pulldown_picker_dialog.h"
#include "platform/control_id.h"
#include "platform/text_format.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/accounting_commands.h"
#include "shell/app_status_bar.h"
#include "shell/application.h"
#include "shell/backup_commands.h"
#include "shell/chart_view_receiver.h"
#include "shell/command_actions.h"
#include "shell/context_tree_view.h"
#include "shell/customize_toolbar_dialog.h"
#include "shell/date_picker_pane.h"
#include "shell/day_view_pane.h"
#include "shell/default_accelerators.h"
#include "shell/frame_ids.h"
#include "shell/frame_menus.h"
#include "shell/frame_tray.h"
#include "shell/frame_views.h"
#include "shell/html_content_view.h"
#include "shell/option_commands.h"
#include "shell/post_export_prompt.h"
#include "shell/quicknav_commands.h"
#include "shell/quicknav_filters.h"
#include "shell/record_command_rules.h"
#include "shell/record_commands.h"
#include "shell/record_marking.h"
#include "shell/record_preview_pane.h"
#include "shell/report_command_frame.h"
#include "shell/report_mode.h"
#include "shell/search_commands.h"
#include "shell/splitter_window.h"
#include "shell/switch_user.h"
#include "shell/template_commands.h"
#include "shell/tool_commands.h"
#include "shell/toolbar_customizer.h"
#include "shell/toolbar_dropdown.h"
#include "shell/tray_menu.h"
#include "shell/wrap_fixed_toolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

using namespace frame_ids;

namespace {

// Profile sections and entries of the window layout.
const QString kVisible = QStringLiteral("Visible");
// Visible is an entry name shared by these sections. In the bar sections it holds 0 or 1.
const QString kStatusBarSection = QStringLiteral("StatusBar");
const QString kAppStatusSection = QStringLiteral("AppStatusPane");
const QString kQuickNavSection = QStringLiteral("QuickNav");
const QString kMainToolBarSection = QStringLiteral("MainToolBar");
const QString kSplitterSection = QStringLiteral("MainSplitter");
const QString kSplitVertically = QStringLiteral("IsSplitVertically");
const QString kVisibleViewIndex = QStringLiteral("VisibleViewIndex");
// Here the Visible entry holds a period name such as ASD_Week instead of a flag.
const QString kQuickNavPeriodSection = QStringLiteral("ActiveQuickNav");
// Serves twice: as the entry that keeps the day's text, and as the period name that
// RestoreQuickNavPeriod compares with the saved one.
const QString kFindDay = QStringLiteral("ASD_FindDay");
// The saved bar state: the names of the bars it was saved with, and Qt's state.
const QString kDockBars = QStringLiteral("Bars");
const QString kDockState = QStringLiteral("State");

// Pure green, written without an alpha byte because a QColor made from a QRgb ignores it.
constexpr QRgb kToolbarMaskColor = 0x00FF00;
constexpr int kToolbarImageSize = 16;

/// The QuickNav periods in the order the layout tests them, with their saved names.
struct QuickNavPeriodName {
    int kind;
    const char* name;
};
// SaveLayout writes the name of the first kind that matches, and RestoreQuickNavPeriod reads it
// back. The two lists must agree on the names: ASD_All has no entry in the reading table, so it
// ends in that method's last branch, SetByDate(0).
constexpr QuickNavPeriodName kQuickNavPeriods[] = {
    {RecordQuery::kToday, "ASD_Today"},         {RecordQuery::kWeek, "ASD_Week"},
    {RecordQuery::kTwoWeeks, "ASD_TwoWeeks"},   {RecordQuery::kAll, "ASD_All"},
    {RecordQuery::kOneDay, "ASD_FindDay"},      {RecordQuery::kMonth, "ASD_Month"},
    {RecordQuery::kCalendarRange, "ASD_Range"},
};

// The global record kind decides which filter is meant; a kind other than time reads the expense
// filter. The returned base type is enough for the period kind and the day text.
const RecordQuery& CurrentFilter(const CHourloomDoc& document)
{
    if (g_nRecordKind == kRecordKindTime)
        return document.GetTimeFilter();
    return document.GetExpenseFilter();
}

constexpr QRgb kToolTipColor = 0xFFFFB4;
// About 32.8 seconds, given to Qt as the display time of a tip.
constexpr int kToolTipDurationMs = 32767;
/// Tip texts wrap at this width, inside margins of this size on every side.
constexpr int kToolTipWidth = 128;
constexpr int kToolTipMargin = 4;
// Four refreshes a second, so a state that changes without a command still reaches the buttons and
// menus within a quarter of a second.
constexpr int kStateRefreshMs = 250;

/// The menu bar, toolbars and information bar above the panes. The window's layout asks for
/// their height at the window's narrowest width when it works out its minimum size, where the
/// toolbars would wrap to many rows; the height is given for the width the window really has,
/// so the window can be made as small as its bars allow at that width.
class BarsArea : public QWidget {
public:
    using QWidget::QWidget;

    // Asked for 200 pixels in a window 1000 wide, it answers with the height for 1000; asked for
    // 1200, it uses 1200. The window's width is thus a lower bound for the width and never narrows
    // a request.
    int heightForWidth(int width) const override
    {
        return QWidget::heightForWidth(std::max(width, window()->width()));
    }
};

/// Toolbar 104's owner during customisation: offers the saved buttons, lets the bar take each
/// change, and keeps the arrangement in the user's registry.
class MainToolBarCustomizeHost : public ToolbarCustomizeHost {
public:
    explicit MainToolBarCustomizeHost(CMainFrame& frame)
        : m_frame(frame)
    {
    }

    // The dialog is offered the buttons the bar was loaded with, not those it shows now, so a
    // removed button can be put back.
    bool GetButtonInfo(int index, ToolbarButtonInfo& info) const override
    {
        return m_frame.GetToolbarButtonInfo(index, info);
    }
    // Buttons may come and go while the bar is docked; the window's bars never float.
    bool QueryInsert(int) const override { return !m_frame.MainToolBar()->IsFloating(); }
    // Answers for the bar as a whole: the index is not looked at.
    bool QueryDelete(int) const override { return !m_frame.MainToolBar()->IsFloating(); }
    void ToolbarChange(const ToolbarButtons& buttons) override
    {
        // The bar takes each change while the dialog is still open; nothing is stored until
        // EndCustomize.
        m_frame.MainToolBar()->SetButtons(buttons);
    }
    // Goes back to the last stored arrangement rather than the loaded one, since changes made in
    // this dialog are not yet stored. The value is returned only; the bar is not touched here.
    ToolbarButtons Reset() override
    {
        // Without a usable stored arrangement the bar goes back to the one it was loaded with.
        return ReadToolbarArrangement(RegistryStore(RegistryStore::DefaultUserFile()),
                                      MainToolBarKey(), ButtonOptionsValueName(),
                                      m_frame.SavedToolbarButtons())
            .value_or(m_frame.SavedToolbarButtons());
    }
    // The list passed in is not needed, because ToolbarChange has already put it into the bar, and
    // the bar is what gets saved. A refused write is not reported.
    void EndCustomize(const ToolbarButtons&) override { m_frame.SaveMainToolBarState(); }

private:
    CMainFrame& m_frame;
};

} // namespace

// Prepares commands, menus, tray and report mode; no bar, view or pane exists until Create(). The
// lambdas handed out here read the window's members when they are called, which lets them refer to
// widgets made later.
CMainFrame::CMainFrame(CHourloomApp& app, CHourloomDoc& document)
    : m_app(app)
    , m_document(document)
    , m_route([this] { return CommandTables(); })
{
    setWindowTitle(GetResString(ids::IDS_HOURLOOM_25662));
    setObjectName(QStringLiteral("MainFrame"));
    // The actions are a child of the window, so Qt deletes them. They must exist before the menus,
    // which take them by reference.
    m_actions = new CommandActions(m_route, this);
    connect(m_actions, &CommandActions::executed, this, &CMainFrame::commandExecuted);
    // The terminology map is fetched through a callback, so the menus ask for the current one each
    // time instead of keeping a pointer from construction.
    m_menus = std::make_unique<FrameMenus>(
        *this, *m_actions, m_keyboard, m_app.GetCommandInfoMap(),
        [this] { return m_app.GetTerminologyMap(); }, [this] { UpdateCommandStates(); });
    // The tray menu runs its commands along the window's route, with their update handlers.
    m_tray = std::make_unique<FrameTray>(
        *this, [this](int commandId) { return m_route.State(commandId); },
        [this](int commandId) { ExecuteCommand(commandId); });
    // The bars are passed as a callback because they are not made yet at this point.
    m_reportMode = std::make_unique<ReportMode>(*this, [this] { return ReportModeBars(); });
    BuildCommandTable();
}

// Takes the window out of everything that could still call it before its members go.
CMainFrame::~CMainFrame()
{
    // The filter sees the events of the whole application, so it is removed before the splitter
    // and keyboard members it uses are destroyed.
    qApp->removeEventFilter(this);
    // The document can outlive the window, being held here by reference, and must not keep this
    // address.
    m_document.SetUpdateBroadcast(nullptr);
    // Cleared only while it still names this window, so a broadcast registered by another object
    // stays in place.
    if (GetMainFrameBroadcast() == this)
        SetMainFrameBroadcast(nullptr);
}

// Makes the widgets in an order the steps depend on: the toolbars before the area that lays them
// out, the splitter before RestoreLayout picks its view, and the panes before the dock state that
// places them. False when a toolbar or the day view cannot be made; m_created then stays unset
// here, so the route keeps offering no commands.
bool CMainFrame::Create()
{
    m_tray->Create();
    statusBar()->setObjectName(QString::number(ID_STATUS_BAR));
    SetCtlId(statusBar(), ID_STATUS_BAR);
    if (!CreateToolBars())
        return false;
    CreateBarsArea();
    StyleToolTips();
    CreateClient();
    RestoreLayout();
    // Needs m_savedButtons, taken in CreateToolBars, as the catalogue. Without a usable stored
    // arrangement the bar keeps its loaded buttons, so the result is not checked.
    RestoreMainToolBarState();
    if (!CreatePanes())
        return false;
    // The validity test also guarantees the profile that LoadDockState uses without a check of its
    // own. When it fails, the panes keep the places CreatePanes gave them.
    if (IsDockStateValid(GetResString(ids::IDS_DOCKBARSTATE)))
        LoadDockState(GetResString(ids::IDS_DOCKBARSTATE));
    // Applying the placement shows the window, so it comes once every bar exists.
    const CHLMAppCfg* config = GetAppCfg();
    // Without a known placement the window takes three quarters of the free screen: 1920 by 1040
    // gives 1440 by 780. This is a starting size that a known placement replaces.
    if (!config || !config->m_wndPlacement.IsKnown()) {
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
    }
    if (config)
        RestoreWindowPlacement(this, config->m_wndPlacement);
    // Floating panes restored with the bar state were shown before this window: they come
    // back above it.
    ShowFloatingPanes(FloatingPanes());
    // The toggles keep the bare pointer of their bar, so they are registered after the bars and
    // panes exist instead of in BuildCommandTable.
    AddBarToggle(ids::ID_VIEW_TOOLBAR, m_mainToolBar);
    AddBarToggle(ids::ID_TOGGLE_QUICKNAV_BAR, m_quickNavToolBar);
    AddBarToggle(ids::ID_TOGGLE_INFO_BAR, m_appStatusPanel);
    AddBarToggle(ids::ID_VIEW_STATUS_BAR, statusBar());
    AddBarToggle(ids::ID_TOGGLE_RECORD_PREVIEW, m_previewDock);
    AddBarToggle(ids::ID_TOGGLE_CALENDAR, m_calendarDock);
    AddBarToggle(ids::ID_TOGGLE_DAY_VIEW, m_dayViewDock);
    SetMainFrameBroadcast(this);
    // Installed on the application because keys and tip requests go to the focused or hovered
    // child, including those in floating panes.
    qApp->installEventFilter(this);
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    refresh->start(kStateRefreshMs);
    // From here GetActiveDocument returns the document and CommandTables is no longer empty. It
    // has to be set before UpdateCommandStates below, which would otherwise find no command table.
    m_created = true;
    m_appStatusPanel->RefreshAll();
    UpdateCommandStates();
    return true;
}

// ---- tray ------------------------------------------------------------------------------------

void CMainFrame::HideToTray()
{
    // Hands over the panes that float at this moment, as they are windows of their own beside this
    // one.
    m_tray->Hide(FloatingPanes());
}

void CMainFrame::RestoreFromTray()
{
    // Shows the panes that the tray hands back, which also renews their link to this window and
    // raises them.
    ShowFloatingPanes(m_tray->Restore());
    if (m_listView)
        m_listView->UpdateListTimer();
}

bool CMainFrame::IsHiddenInTray() const
{
    return m_tray->IsHidden();
}

QSystemTrayIcon* CMainFrame::TrayIcon() const
{
    return m_tray->Icon();
}

int CMainFrame::TrayIconId() const
{
    return m_tray->IconId();
}

TrayMenu* CMainFrame::GetTrayMenu() const
{
    return m_tray->Menu();
}

// Lists the panes that are separate windows and were not closed. isHidden reports an explicit
// hide, so a pane the user closed is left out. Null entries are skipped, which allows a call
// before CreatePanes has run.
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
        // Comes first because a window that has not been shown may have no native handle yet, and
        // the owner below could then not be set.
        pane->show();
        // With this window as its owner the pane stays above it, whichever was shown first.
        if (QWindow* handle = pane->windowHandle())
            handle->setTransientParent(windowHandle());
        pane->raise();
    }
}

void CMainFrame::BringToFront()
{
    // Runs the restore as a command, so it follows the command's enabled state and is announced by
    // commandRequested like one chosen from a menu.
    if (IsHiddenInTray()) {
        ExecuteCommand(ids::ID_TRAY_RESTORE);
        return;
    }
    // Removes just the minimized bit, so a window that was maximized before comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const CHLMAppCfg* config = GetAppCfg();
    // Hiding waits for the next turn of the event loop, so the window is not hidden from inside
    // the handler of its own state change.
    if (tray_rules::HidesOnMinimize(isMinimized(), TrayIcon() != nullptr,
                                    config && config->m_bMinimizeToTray))
        QTimer::singleShot(0, this, &CMainFrame::HideToTray);
}

// ---- bars and panes --------------------------------------------------------------------------

CWrapFixedToolBar* CMainFrame::CreateToolBar(int barId, int resourceId,
                                             const std::array<int, 3>& bitmaps, int imageCount)
{
    // Null when the toolbar resource cannot be loaded. Until CreateBarsArea places it, the bar is
    // a direct child of the window, which also owns it if creation stops early.
    auto* bar = new CWrapFixedToolBar(this);
    bar->setObjectName(QString::number(barId));
    SetCtlId(bar, barId);
    bar->SetFixedSizeStyle(true);
    // The buttons take their actions from CommandAction, so a button and the menu item of the same
    // command share one QAction and one state.
    if (!bar->LoadToolBar(resourceId, [this](int id) { return CommandAction(id); })) {
        delete bar;
        return nullptr;
    }
    // The bitmaps come in the order normal, hot, disabled; swapping them would give the buttons
    // the wrong image for their state.
    bar->SetImages(CreateToolbarIcons(bitmaps[0], bitmaps[1], bitmaps[2],
                                      QSize(kToolbarImageSize, kToolbarImageSize), imageCount,
                                      QColor(kToolbarMaskColor)));
    return bar;
}

// Makes the three bars and fails if one of them is missing. The bars already made are left to the
// window as their parent.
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
    // These commands have an arrow whose press arrives as the DropDown signal connected below,
    // while a press on the rest of the button still runs the command.
    for (const int command : {kNewRecordCommand, kMarkBilledCommand, kCopyToClipboardCommand})
        m_mainToolBar->SetButtonDropDown(command);
    // Taken before RestoreMainToolBarState changes the bar, so it holds the full loaded set.
    // Restoring, resetting and customising all use it as their catalogue.
    m_savedButtons = m_mainToolBar->GetButtons();
    connect(m_mainToolBar, &CWrapFixedToolBar::DropDown, this, [this](int command) {
        OnToolbarDropDown(
            *m_mainToolBar, command, [this](int id) { return CommandAction(id); }, this);
    });
    // The QuickNav bar never offers switching the user, nor the separator before it.
    const int switchUser = m_quickNavToolBar->CommandToIndex(ids::ID_SWITCH_USER);
    // The higher index is deleted first, so the one before it stays valid: with the command at 9,
    // button 9 goes and then button 8. At index 0 there is no button before it, and at -1 the bar
    // is left alone.
    if (switchUser >= 0) {
        m_quickNavToolBar->DeleteButton(switchUser);
        if (switchUser > 0)
            m_quickNavToolBar->DeleteButton(switchUser - 1);
    }
    return true;
}

// Sets the palette of QToolTip itself, which applies to the whole application and not just to this
// window's tips.
void CMainFrame::StyleToolTips()
{
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(kToolTipColor));
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
}

// Shows the tip itself instead of leaving it to the widget, then reshapes Qt's label. False for a
// widget without a tip text, and the filter then lets the event go on to the widget.
bool CMainFrame::ShowToolTip(QWidget* widget, QHelpEvent* event)
{
    const QString text = widget->toolTip();
    if (text.isEmpty())
        return false;
    // The empty rectangle sets no smaller area inside the widget that would end the tip when the
    // pointer leaves it.
    QToolTip::showText(event->globalPos(), text, widget, QRect(), kToolTipDurationMs);
    // Qt's tip is one line as wide as its text; the window's tips wrap to a narrow box, which
    // stays until the pointer leaves the control.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Qt offers no public access to its tip label, so it is looked for among the top-level
        // windows by class name. If none matches, the tip stays as Qt showed it.
        auto* tip = qobject_cast<QLabel*>(window);
        if (!tip || !tip->inherits("QTipLabel") || !tip->isVisible())
            continue;
        tip->setWordWrap(true);
        tip->setIndent(0);
        tip->setMargin(kToolTipMargin);
        // Measures the text wrapped at 128 pixels with no practical limit on height. A result 110
        // wide gives a label of 110 + 2 * 4 = 118, and the height is then asked for that width,
        // margins included.
        const QRect wrapped = tip->fontMetrics().boundingRect(
            QRect(0, 0, kToolTipWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, text);
        const int width = wrapped.width() + 2 * kToolTipMargin;
        tip->resize(width, tip->heightForWidth(width));
    }
    // Reports the event as handled, so the widget does not show its own one-line tip over this
    // one.
    return true;
}

// Describes the saved button at `index` with a text for the customise dialog. False outside the
// saved list. For a command named by its menu text the ampersand is removed, so \"&Refresh\" would
// read \"Refresh\".
bool CMainFrame::GetToolbarButtonInfo(int index, ToolbarButtonInfo& info) const
{
    if (index < 0 || index >= m_savedButtons.size())
        return false;
    info = m_savedButtons[index];
    // A separator has no command to look up; its text is emptied and the call still succeeds.
    if (info.IsSeparator()) {
        info.text.clear();
        return true;
    }
    // The map is keyed by 16-bit command ids, hence the narrowing.
    info.text = m_app.GetCommandInfoMap().GetName(static_cast<unsigned short>(info.commandId));
    // A command the information map does not name goes by its menu text.
    if (info.text.isEmpty())
        info.text = m_menus->ResourceText(info.commandId).remove(u'&');
    return true;
}

// Runs the dialog modally, so the host and the customizer on the stack outlive it. The changes
// reach the bar through the host's ToolbarChange, and the result of exec() is not needed.
void CMainFrame::CustomizeMainToolBar()
{
    MainToolBarCustomizeHost host(*this);
    ToolbarCustomizer customizer(host, m_mainToolBar->GetButtons());
    CCustomizeToolbarDlg dialog(
        customizer, [this](int image) { return m_mainToolBar->GetImage(image); }, this);
    dialog.exec();
}

// Writes under the same store, key and value name that RestoreMainToolBarState and the host's
// Reset read; a change to one of them has to be made in all three. False when the write was
// refused.
bool CMainFrame::SaveMainToolBarState() const
{
    RegistryStore store(RegistryStore::DefaultUserFile());
    return m_mainToolBar->SaveState(store, MainToolBarKey(), ButtonOptionsValueName());
}

// False when nothing usable is stored, with the bar's buttons unchanged.
bool CMainFrame::RestoreMainToolBarState()
{
    return m_mainToolBar->RestoreState(RegistryStore(RegistryStore::DefaultUserFile()),
                                       MainToolBarKey(), ButtonOptionsValueName(), m_savedButtons);
}

void CMainFrame::CreateBarsArea()
{
    // The menu bar, the three toolbars and the information bar span the window above the
    // panes; the toolbars wrap their buttons to the window's width.
    auto* area = new BarsArea(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(area);
    layout->addWidget(m_menuBar);
    // Adding a bar to the layout moves it from the window into the area. The order of the list is
    // the order from top to bottom.
    for (CWrapFixedToolBar* bar : {m_mainToolBar, m_quickNavToolBar, m_reportToolBar})
        layout->addWidget(bar);
    m_appStatusPanel = new CAppStatusBar(MakeFrameStatusContext(*this), area);
    m_appStatusPanel->setObjectName(QString::number(ID_APP_STATUS_BAR));
    SetCtlId(m_appStatusPanel, ID_APP_STATUS_BAR);
    layout->addWidget(m_appStatusPanel);
    // Puts the area where the window's menu bar would be, above the dock areas, so no pane can be
    // docked over or between the bars. The window takes ownership of it.
    setMenuWidget(area);
}

QDockWidget* CMainFrame::CreatePane(int paneId, int titleId, QWidget* content,
                                    Qt::DockWidgetAreas areas)
{
    auto* dock = new QDockWidget(GetResString(titleId), this);
    // saveState and restoreState recognise a pane by its object name, and SaveDockState writes
    // these names too. A changed pane id therefore makes bar states saved earlier unusable.
    dock->setObjectName(QString::number(paneId));
    SetCtlId(dock, paneId);
    dock->setAllowedAreas(areas);
    dock->setWidget(content);
    return dock;
}

// Makes the panes and gives them their first places: preview and calendar side by side at the
// bottom, the day view on the right. A valid saved bar state overrides these later. False when the
// day view cannot be created.
bool CMainFrame::CreatePanes()
{
    // Asks for the document at each use, because GetActiveDocument gives null until Create() is
    // done.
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
    // Splits the preview's place, leaving the preview on the left and the calendar on its right.
    // The preview must already be docked for this.
    splitDockWidget(m_previewDock, m_calendarDock, Qt::Horizontal);
    addDockWidget(Qt::RightDockWidgetArea, m_dayViewDock);
    return true;
}

// Pane 0 holds the context tree. Pane 1 holds three views, added in the order record list, report
// page, chart; the view constants used with GetView and ShowView have to follow that order.
void CMainFrame::CreateClient()
{
    m_splitter = new ST_SplitterWnd(0, this);
    // Side by side unless the profile says otherwise.
    const bool sideBySide = ProfileInt(kSplitterSection, kSplitVertically, 1) != 0;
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
        m_htmlView = new CHTMLContentView([this] { return GetActiveDocument(); }, parent);
        return m_htmlView;
    });
    m_splitter->AddView(1, [this](QWidget* parent) {
        m_chartView = new ChartViewReceiver(parent);
        // A chart closed by the user or one that could not be made brings the record list back.
        connect(
            m_chartView, &CChartView::closeRequested, this,
            [this] {
                // The signal is delivered through the event queue, so the chart is not replaced
                // while it is still emitting. By then the report may have been closed another way,
                // and the test keeps OnCloseReportView from running a second time.
                if (m_splitter->GetShownView(1) == ChartView)
                    OnCloseReportView();
            },
            Qt::QueuedConnection);
        return m_chartView;
    });
    m_splitter->LoadState();
    setCentralWidget(m_splitter);
    // Connected last, so the setup above does not trigger refreshes; later a change of the active
    // view changes which command table comes first.
    connect(m_splitter, &ST_SplitterWnd::activeViewChanged, this, &CMainFrame::UpdateCommandStates);
}

// Applies the saved visibility of the bars. A missing entry counts as 1, and this step can only
// hide a bar, so a first start shows them. It needs the splitter, hence its place after
// CreateClient.
void CMainFrame::RestoreLayout()
{
    const auto hideWhenSaved = [](QWidget* bar, const QString& section) {
        if (bar && ProfileInt(section, kVisible, 1) == 0)
            bar->hide();
    };
    hideWhenSaved(statusBar(), kStatusBarSection);
    hideWhenSaved(m_appStatusPanel, kAppStatusSection);
    hideWhenSaved(m_quickNavToolBar, kQuickNavSection);
    hideWhenSaved(m_mainToolBar, kMainToolBarSection);
    const int view = ProfileInt(kSplitterSection, kVisibleViewIndex, 0);
    // A stored number outside the range of the views is ignored, and the splitter keeps the view
    // it has.
    if (view >= RecordListView && view <= ChartView)
        m_splitter->ShowView(1, view);
    // The report toolbar's visibility is not a saved setting; the bar appears when a report page
    // is shown.
    if (m_reportToolBar)
        m_reportToolBar->hide();
}

// isVisibleTo tells whether a bar would show if the window did. Closing from the tray, with the
// window hidden, therefore still saves the bars as the user left them, where isVisible would give
// 0 for them.
void CMainFrame::SaveLayout()
{
    WriteProfileInt(kStatusBarSection, kVisible, statusBar()->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kAppStatusSection, kVisible, m_appStatusPanel->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kQuickNavSection, kVisible, m_quickNavToolBar->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kSplitterSection, kSplitVertically, m_splitter->IsSideBySide() ? 1 : 0);
    // Only the record list is stored as the view to start with; with another view shown the stored
    // entry stays as it was.
    if (m_splitter->GetShownView(1) == RecordListView)
        WriteProfileInt(kSplitterSection, kVisibleViewIndex, RecordListView);
    if (m_listView)
        m_listView->SaveViewType();
    WriteProfileInt(kMainToolBarSection, kVisible, m_mainToolBar->isVisibleTo(this) ? 1 : 0);
    for (const QuickNavPeriodName& period : kQuickNavPeriods) {
        // The first matching period is written and the loop ends. When none matches, the name
        // saved earlier remains.
        if (!IsQuickNavPeriod(period.kind))
            continue;
        WriteProfileString(kQuickNavPeriodSection, kVisible, QString::fromLatin1(period.name));
        // A single day also needs its text, which RestoreQuickNavPeriod hands back to SetDay.
        if (period.kind == RecordQuery::kOneDay)
            WriteProfileString(kQuickNavPeriodSection, kFindDay,
                               CurrentFilter(m_document).GetFromText());
        break;
    }
}

// True when a state is stored and each pane named with it still exists. For example,
// \"108,109,110\" needs three direct children with those object names; if one is missing, the
// whole state is refused. An empty list of names is refused as well.
bool CMainFrame::IsDockStateValid(const QString& name) const
{
    const AppProfile* profile = GetAppProfile();
    if (!profile || !profile->GetProfileBinary(name, kDockState))
        return false;
    const QStringList bars =
        profile->GetProfileString(name, kDockBars, QString()).split(u',', Qt::SkipEmptyParts);
    for (const QString& bar : bars) {
        // Floating panes pass this test too, since a floating dock widget keeps the window as its
        // parent.
        if (!findChild<QWidget*>(bar, Qt::FindDirectChildrenOnly))
            return false;
    }
    return !bars.isEmpty();
}

// Stores the names and Qt's state under one section, the pair IsDockStateValid checks at the next
// start. Without a profile nothing is stored.
void CMainFrame::SaveDockState(const QString& name) const
{
    AppProfile* profile = GetAppProfile();
    if (!profile)
        return;
    QStringList bars;
    for (const QWidget* pane : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        bars << pane->objectName();
    profile->WriteProfileString(name, kDockBars, bars.join(u','));
    profile->WriteProfileBinary(name, kDockState, saveState());
}

// Call it after IsDockStateValid returned true for the same name, as Create does: the profile
// pointer is used here without a check.
void CMainFrame::LoadDockState(const QString& name)
{
    if (const std::optional<QByteArray> state = GetAppProfile()->GetProfileBinary(name, kDockState))
        restoreState(*state);
}

// ---- broadcast and refresh -------------------------------------------------------------------

QWidget* CMainFrame::AppStatusBar() const
{
    return m_appStatusPanel;
}

// Null until Create() has finished. BroadcastUpdate and RefreshAll rely on this to do nothing
// while views and panes are still being made.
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

// Passes the update to the views except the one that sent it. Receivers are compared as QObjects,
// which needs the cast because UpdateReceiver is a different base. With a null sender all existing
// views are told.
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
    // Panes are not compared with the sender, so a pane that sends an update also receives it,
    // unlike a view.
    for (UpdateReceiver* pane : Panes()) {
        if (pane)
            pane->OnUpdate(sender, hint, ids);
    }
}

// Reloads from the inside out: the records, the list built from them, the pulldown lists, the
// column names and command texts, and last the views. Broadcasting earlier would have the views
// draw from data not yet renewed.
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
    // When the column sets cannot be renamed, the refresh stops before the broadcast, though the
    // records are already reloaded. Without a configuration the renaming is skipped and the
    // refresh goes on.
    if (GetAppCfg() && !RenameColumnSets(m_app.GetTerminologyMap()))
        return;
    // The command information map was rebuilt with the terms: prompts and tips follow it.
    m_menus->ApplyCommandTexts();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

// Loads the records for the chosen kind and set, then moves the globals and tells the views.
// Choosing the mode already active skips the middle part but still reloads and broadcasts.
void CMainFrame::SwitchRecordMode(int kind, int set)
{
    // The arguments are flags, not the mode constants: the time archive becomes LoadRecords(0, 1),
    // active expenses LoadRecords(1, 0).
    m_document.LoadRecords(kind == kRecordKindExpense ? 1 : 0, set == kRecordSetArchive ? 1 : 0);
    if (g_nRecordKind != kind || g_nRecordSet != set) {
        g_nRecordSet = set;
        // The archive choice is kept in the configuration as the mode to start in.
        if (CHLMAppCfg* config = GetAppCfg())
            config->m_bStartInArchive = set == kRecordSetArchive;
        g_nRecordKind = kind;
    }
    // The globals are set by now, so code that reads them during the rebuild or the broadcast sees
    // the new mode.
    m_document.RebuildVisibleList();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

bool CMainFrame::IsQuickNavPeriod(int kind) const
{
    const CHourloomDoc* document = GetActiveDocument();
    return document && CurrentFilter(*document).m_nPeriodKind == kind;
}

// The filter has to be in the document before the visible list is rebuilt, and the list before the
// views are told. ApplyExpenseFilter keeps the same order.
void CMainFrame::ApplyTimeFilter(const TimeRecordFilter& filter)
{
    m_document.SetTimeFilter(filter);
    m_document.RebuildVisibleList();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

void CMainFrame::ApplyExpenseFilter(const ExpenseRecordFilter& filter)
{
    m_document.SetExpenseFilter(filter);
    m_document.RebuildVisibleList();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

// Lets `edit` work on a copy of the active kind's filter, which then replaces the document's as a
// whole. Through the base type one function serves both kinds. It runs before this method returns,
// so callers may capture locals by reference.
void CMainFrame::EditCurrentFilter(const std::function<void(RecordQuery&)>& edit)
{
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = m_document.GetTimeFilter();
        edit(filter);
        ApplyTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = m_document.GetExpenseFilter();
        edit(filter);
        ApplyExpenseFilter(filter);
    }
}

void CMainFrame::SelectQuickNavRange(const QDateTime& first, const QDateTime& last)
{
    EditCurrentFilter([&first, &last](RecordQuery& filter) { filter.SetDateRange(first, last); });
}

// Filters by the day given, or by one picked in a popup under the Find Day button when `day` is
// empty. Both texts are cut to the same length before they reach SetDay.
void CMainFrame::SelectQuickNavDay(const std::optional<QString>& day)
{
    // Date texts of the filters are kept to 63 characters.
    constexpr int kMaxDayText = 63;
    QString text;
    if (day) {
        text = day->left(kMaxDayText);
    } else {
        DatePopupDlg popup(this);
        // The menu position comes in screen coordinates and is converted to this window's before
        // it goes to the popup.
        const QPoint below =
            mapFromGlobal(DropDownMenuPosition(*m_quickNavToolBar, ids::ID_QUICKNAV_FIND_DAY));
        popup.SetPosition(below.x(), below.y());
        // Closing the popup without a choice leaves the filter as it was.
        if (popup.DoModal() != DatePopupDlg::Picked)
            return;
        static LocaleFormatCache format;
        text = format.Get().FormatDate(popup.Month(), popup.Day(), popup.Year()).left(kMaxDayText);
    }
    EditCurrentFilter([&text](RecordQuery& filter) { filter.SetDay(text); });
}

// Filters by a value picked from the field's pulldown list. A field without a picker term gets 0
// and nothing is shown; a cancelled or empty choice changes nothing.
void CMainFrame::ApplyFieldFilter(int fieldId)
{
    const int term = QuickNavPickerTerm(fieldId);
    if (term == 0)
        return;
    PulldownPickerDlg picker(this, PulldownPickerDlg::PulldownMode);
    picker.SetListId(fieldId);
    picker.SetFieldId(term);
    if (picker.DoModal() != PulldownPickerDlg::Ok || picker.m_strResult.isEmpty())
        return;
    // Unlike EditCurrentFilter, the copy is applied only when the criterion could be set, so a
    // refused field causes no rebuild or broadcast.
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = m_document.GetTimeFilter();
        if (SetQuickNavCriterion(filter, fieldId, picker.m_strResult))
            ApplyTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = m_document.GetExpenseFilter();
        if (SetQuickNavCriterion(filter, fieldId, picker.m_strResult))
            ApplyExpenseFilter(filter);
    }
}

// ---- records ---------------------------------------------------------------------------------

bool CMainFrame::GetCheckedRecordGuids(UnivDataRefCol& ids) const
{
    // Cleared before the test, so a false result leaves no ids from an earlier call in the
    // caller's list.
    ids.clear();
    // The count itself does not matter here. Having one means that the record list is the active
    // pane, so ids are not taken from a list the user is not working in.
    return CheckedRecordCount().has_value() && m_listView->GetCheckedRecordGuids(ids);
}

bool CMainFrame::GetViewRecordGuids(UnivDataRefCol& ids) const
{
    ids.clear();
    return CheckedRecordCount().has_value() && m_listView->GetViewRecordGuids(ids);
}

int CMainFrame::MarkRecords(int kind, const UnivDataRefCol& ids, bool confirm)
{
    // The leading colons select the free function; without them the name would find this method.
    return ::MarkRecords(m_document, this, *this, static_cast<MarkKind>(kind), ids, confirm);
}

int CMainFrame::MoveRecords(const UnivDataRefCol& ids, bool confirm)
{
    return ::MoveRecords(m_document, this, *this, ids, confirm);
}

// Asks what to do with the exported records and does it without asking again for marking or
// moving. Returns how many records were passed in, whatever the choice; an empty list gives 0
// without a question.
int CMainFrame::ProcessAfterExport(const UnivDataRefCol& ids)
{
    if (ids.isEmpty())
        return 0;
    constexpr int kExported = static_cast<int>(MarkKind::Exported);
    // 2 deletes the records, 3 marks them exported, 4 moves them, and 5 marks and then moves them.
    // Other answers leave them alone.
    switch (AskPostExportAction()) {
    case 2:
        DoMainWndDeleteRecords(m_document, this, *this, ids, false);
        break;
    case 3:
        MarkRecords(kExported, ids, false);
        break;
    case 4:
        MoveRecords(ids, false);
        break;
    case 5:
        MarkRecords(kExported, ids, false);
        MoveRecords(ids, false);
        break;
    default:
        break;
    }
    return static_cast<int>(ids.size());
}

// Wraps a command so that its body runs only with the record list active and at least one record
// checked. The ids are collected when the command runs, not when it is registered.
CommandTable::Handler
CMainFrame::OnCheckedRecords(std::function<void(int, const UnivDataRefCol&)> body)
{
    return [this, body = std::move(body)](int commandId) {
        UnivDataRefCol ids;
        if (GetCheckedRecordGuids(ids) && !ids.isEmpty())
            body(commandId, ids);
    };
}

void CMainFrame::AddRecordCommands()
{
    using namespace ids;
    m_commands.On(ID_RECORD_DELETE, OnCheckedRecords([this](int, const UnivDataRefCol& ids) {
                      DoMainWndDeleteRecords(m_document, this, *this, ids, true);
                  }));
    m_commands.On(ID_RECORD_DUPLICATE, OnCheckedRecords([this](int, const UnivDataRefCol& ids) {
                      DoMainWndDuplicateRecords(m_document, this, ids);
                  }));
    for (const int command :
         {ID_MARK_BILLABLE, ID_MARK_BILLED, ID_MARK_REIMBURSABLE, ID_MARK_REIMBURSED,
          ID_MARK_RECEIPT, ID_MARK_EXPORTED, ID_MARK_NOT_EXPORTED}) {
        // One handler serves the seven mark commands; the id it is called with selects the kind.
        m_commands.On(command, OnCheckedRecords([this](int id, const UnivDataRefCol& ids) {
                          MarkRecords(MarkKindOfCommand(id), ids, true);
                      }));
    }
    m_commands.On(ID_MOVE_RECORDS, OnCheckedRecords([this](int, const UnivDataRefCol& ids) {
                      MoveRecords(ids, true);
                  }));
    m_commands.On(ID_RECORD_PROPERTIES, OnCheckedRecords([this](int, const UnivDataRefCol& ids) {
                      DoMainWndRecordProperties(m_document, this, ids);
                  }));
    for (const int command : {ID_NEW_SUBSEQUENT_RECORD, ID_NEW_SUBSEQUENT_RECORD_WITH_TIME}) {
        m_commands.On(command, OnCheckedRecords([this](int id, const UnivDataRefCol& ids) {
                          // A subsequent record needs exactly one time record to follow. With two
                          // checked records or in expense mode the command does nothing.
                          if (g_nRecordKind == kRecordKindTime && ids.size() == 1)
                              DoMainWndNewSubsequentRecord(m_document, this, *this, ids,
                                                           id ==
                                                               ID_NEW_SUBSEQUENT_RECORD_WITH_TIME);
                      }));
    }
    m_commands.On(
        ID_NEW_TREE_CONTEXT_RECORD, [this](int) { OnNewTreeContextRecord(); },
        [this](int, CommandUpdate& update) { update.enabled = TreeContextTree() != nullptr; });
}

// Gives the context tree when it is visible and has a record path selected, otherwise null. The
// command's enabled state and its handler both ask here, so they follow the same rule.
const CDataTreeView* CMainFrame::TreeContextTree() const
{
    if (!m_splitter || m_splitter->IsPaneHidden(0))
        return nullptr;
    const auto* tree = dynamic_cast<const CDataTreeView*>(m_splitter->GetPaneWnd(0));
    return tree && tree->HasRecordPathSelected() ? tree : nullptr;
}

void CMainFrame::OnNewTreeContextRecord()
{
    if (const CDataTreeView* tree = TreeContextTree())
        DoMainWndNewTreeContextRecord(m_document, this, *tree);
}

// ---- commands --------------------------------------------------------------------------------

void CMainFrame::AddBarToggle(int commandId, QWidget* bar)
{
    // `bar` must not be null and must live as long as the table, since both lambdas keep the
    // pointer. The check mark uses isVisibleTo, which stays right while the window itself is
    // hidden.
    m_commands.On(
        commandId, [bar](int) { bar->setVisible(!bar->isVisible()); },
        [this, bar](int, CommandUpdate& update) { update.checked = bar->isVisibleTo(this); });
}

// Runs in the constructor, when the splitter and bars do not exist. The handlers use them without
// a check, which holds because CommandTables returns nothing until Create() has finished.
void CMainFrame::BuildCommandTable()
{
    using namespace ids;
    m_commands.On(ID_REFRESH, [this](int) { RefreshAll(); });
    m_commands.On(ID_CUSTOMIZE_TOOLBAR, [this](int) { CustomizeMainToolBar(); });
    m_commands.On(ID_SYNC_REFRESH, [this](int) {
        // Read when the command runs, so a changed setting takes effect without registering again.
        const CHLMAppCfg* config = GetAppCfg();
        if (config && config->m_bRefreshAfterSync)
            RefreshAll();
    });
    m_commands.On(
        ID_TRAY_RESTORE, [this](int) { RestoreFromTray(); },
        [this](int, CommandUpdate& update) {
            update.enabled = tray_rules::RestoreEnabled(isMinimized(), isVisible());
        });
    // Exit closes the window as its close button does: the same questions and the same saving.
    m_commands.On(ID_APP_EXIT, [this](int) { close(); });
    m_commands.On(
        ID_TRAY_HIDE, [this](int) { HideToTray(); },
        [this](int, CommandUpdate& update) {
            update.enabled =
                tray_rules::HideEnabled(TrayIcon() != nullptr, isVisible(), isMinimized());
        });
    m_commands.On(
        ID_TOGGLE_CONTEXT_TREE, [this](int) { m_splitter->TogglePane(0); },
        [this](int, CommandUpdate& update) { update.checked = !m_splitter->IsPaneHidden(0); });
    // Makes the state of one orientation item: available while the tree pane is shown, and marked
    // as a radio item for the current orientation.
    const auto split = [this](bool sideBySide) {
        return [this, sideBySide](int, CommandUpdate& update) {
            update.enabled = !m_splitter->IsPaneHidden(0);
            update.checked = m_splitter->IsSideBySide() == sideBySide;
            update.radio = true;
        };
    };
    // Choosing the orientation already in use does nothing; without the test a second click would
    // switch to the other one.
    const auto switchTo = [this](bool sideBySide) {
        return [this, sideBySide](int) {
            if (m_splitter->IsSideBySide() != sideBySide)
                m_splitter->SwitchOrientation();
        };
    };
    m_commands.On(ID_SPLIT_HORIZONTAL, switchTo(false), split(false));
    m_commands.On(ID_SPLIT_VERTICAL, switchTo(true), split(true));
    // Builds the handler and the state of a yes/no setting from a pointer to its member. The
    // configuration is fetched at each call; when there is none, the item is disabled and running
    // it has no effect.
    const auto toggleSetting = [this](bool CHLMAppCfg::*item) {
        return std::pair{[item](int) {
                             if (CHLMAppCfg* config = GetAppCfg())
                                 config->*item = !(config->*item);
                         },
                         [item](int, CommandUpdate& update) {
                             const CHLMAppCfg* config = GetAppCfg();
                             update.enabled = config != nullptr;
                             update.checked = config && config->*item;
                         }};
    };
    const auto [dependencies, dependenciesState] = toggleSetting(&CHLMAppCfg::m_bUseDependencies);
    m_commands.On(ID_TOGGLE_USE_DEPENDENCIES, dependencies, dependenciesState);
    const auto [templates, templatesState] = toggleSetting(&CHLMAppCfg::m_bAlwaysShowTemplates);
    m_commands.On(ID_TOGGLE_ALWAYS_SHOW_TEMPLATES, templates, templatesState);
    const auto modeState = [](int kind, int set) {
        return [kind, set](int, CommandUpdate& update) {
            update.checked = g_nRecordKind == kind && g_nRecordSet == set;
        };
    };
    const struct {
        int command;
        int kind;
        int set;
    } modes[] = {
        {ID_MODE_TIME, kRecordKindTime, kRecordSetActive},
        {ID_MODE_EXPENSE, kRecordKindExpense, kRecordSetActive},
        {ID_MODE_TIME_ARCHIVE, kRecordKindTime, kRecordSetArchive},
        {ID_MODE_EXPENSE_ARCHIVE, kRecordKindExpense, kRecordSetArchive},
    };
    for (const auto& mode : modes) {
        // `mode` is captured by value, as the array and the loop variable are gone when the
        // command runs.
        m_commands.On(
            mode.command, [this, mode](int) { SwitchRecordMode(mode.kind, mode.set); },
            modeState(mode.kind, mode.set));
    }
    for (const int command : RecordCommandIds()) {
        m_commands.OnUpdate(command, [this](int id, CommandUpdate& update) {
            // value() counts on RecordCommandEnabled having a rule for each id RecordCommandIds
            // lists, so an id added to one needs its rule in the other. The count is empty when
            // the record list is not the active pane.
            update.enabled = RecordCommandEnabled(id, CheckedRecordCount(), g_nRecordKind).value();
        });
    }
    m_commands.On(ID_NEW_RECORD, [this](int) {
        if (g_nRecordKind == kRecordKindTime)
            DoMainWndNewTimeRecord(m_document, this);
        else
            DoMainWndNewExpenseRecord(m_document, this);
    });
    m_commands.On(ID_FIND, [this](int) { DoMainWndFind(*this); });
    AddRecordCommands();
    AddQuickNavCommands(m_commands, *this);
    AddOptionCommands(m_commands, *this);
    AddToolCommands(m_commands, *this);
    m_commands.On(
        ID_NEW_RECORD_FROM_TEMPLATE,
        [this](int) {
            if (g_nRecordKind == kRecordKindTime)
                DoMainWndNewTimeRecord(m_document, this, false, false, true);
            else
                DoMainWndNewExpenseRecord(m_document, this, true);
        },
        [](int, CommandUpdate& update) {
            const CHLMAppCfg* config = GetAppCfg();
            // Offered just while templates are not always shown, as the plain new-record command
            // and this one would otherwise overlap.
            update.enabled = config && !config->m_bAlwaysShowTemplates;
        });
    m_commands.On(ID_RECORD_TEMPLATES, [this](int) { DoMainWndRecordTemplates(this); });
    m_commands.On(ID_SWITCH_USER, [this](int) { OnSwitchUser(); });
    m_commands.On(ID_PULLDOWN_CONTENT, [this](int) { OnPulldownContent(); });
    m_commands.On(ID_PULLDOWN_DEPENDENCIES, [this](int) { RunPulldownDependencies(this); });
    m_commands.On(ID_EDIT_DATA_SOURCE, [this](int) { OnEditDataSource(); });
    m_commands.On(
        ID_REPORT_CLOSE, [this](int) { OnCloseReportView(); },
        [this](int, CommandUpdate& update) { update.enabled = IsReportViewActive(); });
    AddBackupCommands(m_commands, *this);
    AddAccountingCommands(m_commands, *this);
    AddReportCommands(m_commands, *this, m_document);
}

void CMainFrame::OnPulldownContent()
{
    // The sheet writes every change at once; the views and panes catch up when it closes.
    if (CreatePulldownContentSheet(this))
        BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

void CMainFrame::OnSwitchUser()
{
    // A switch that did not take place leaves the shown data as it is.
    if (DoMainWndSwitchUser(m_app, this))
        RefreshAll();
}

void CMainFrame::OnEditDataSource()
{
    m_app.GetDataSrcMgr().SetOwnerWindow(this);
    int changed = 0;
    // Refreshes when the edit succeeded and also reported a change; `changed` starts at 0, so an
    // edit that does not set it counts as no change.
    if (m_app.EditDataSource(changed) && changed)
        RefreshAll();
}

QList<const CommandTable*> CMainFrame::CommandTables() const
{
    // Until every bar and pane exists, no command is offered.
    if (!m_created)
        return {};
    // The active view's table comes first when it has one, then the window's, then the
    // application's. The list holds pointers to the live tables and is built anew for each
    // question, so it follows the active pane.
    QList<const CommandTable*> tables;
    if (const auto* view = dynamic_cast<const CommandTarget*>(m_splitter->GetActivePane()))
        tables << &view->Commands();
    tables << &m_commands << &m_app.Commands();
    return tables;
}

QAction* CMainFrame::CommandAction(int commandId)
{
    return m_actions->Action(commandId);
}

// Called by the timer, after a command and when the active view changes, so the update handlers
// run often and should stay quick.
void CMainFrame::UpdateCommandStates()
{
    m_actions->RefreshAll();
}

// Runs the command from the event loop after the current handler has returned. With the window as
// context, a pending command is dropped if the window is destroyed first.
void CMainFrame::PostCommand(int commandId)
{
    QTimer::singleShot(0, this, [this, commandId] { ExecuteCommand(commandId); });
}

// Announces the command before running it, so commandRequested is also emitted for one that then
// is not carried out. The states are refreshed either way.
bool CMainFrame::ExecuteCommand(int commandId)
{
    emit commandRequested(commandId);
    const bool done = m_actions->Execute(commandId);
    UpdateCommandStates();
    return done;
}

// Adds the two keyboard contexts before the menu is installed, since InstallMainMenu and
// InstallReportsMenu name them by the same texts. The result is 1 in each case.
int CMainFrame::RestoreFrameState()
{
    const ResourceModule* module = GetResourceModule();
    // Without a resource module the context gets a null menu beside its default accelerators.
    const auto menu = [module](int id) { return module ? module->LoadMenu(id) : nullptr; };
    m_keyboard.AddContext(menu(ids::IDR_MAINFRAME), QStringLiteral("Main"),
                          DefaultMainAccelerators());
    m_keyboard.AddContext(menu(ids::IDR_REPORTS), QStringLiteral("Reports"),
                          DefaultReportsAccelerators());
    InstallMainMenu();
    RestoreQuickNavPeriod();
    return 1;
}

// Puts the saved period into the active kind's filter. ASD_Week gives the week; ASD_FindDay gives
// the stored day, or today when no text is stored; a name found nowhere, such as ASD_All, gives
// SetByDate(0). With no entry at all the default is today. The filter is set without rebuilding
// the list or telling the views.
void CMainFrame::RestoreQuickNavPeriod()
{
    const QString period =
        ProfileString(kQuickNavPeriodSection, kVisible, QStringLiteral("ASD_Today"));
    const QString day = ProfileString(kQuickNavPeriodSection, kFindDay, QString());
    const auto restore = [&period, &day](RecordQuery& query) {
        const QHash<QString, int> periods = {
            {QStringLiteral("ASD_Week"), RecordQuery::kWeek},
            {QStringLiteral("ASD_TwoWeeks"), RecordQuery::kTwoWeeks},
            {QStringLiteral("ASD_Month"), RecordQuery::kMonth},
            {QStringLiteral("ASD_Today"), RecordQuery::kToday},
            // A range is not restored: today instead.
            {QStringLiteral("ASD_Range"), RecordQuery::kToday}};
        if (periods.contains(period))
            query.SetPeriod(periods.value(period));
        else if (period == kFindDay && !day.isEmpty())
            query.SetDay(day);
        else if (period == kFindDay)
            query.SetPeriod(RecordQuery::kToday);
        else
            query.SetByDate(0);
    };
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = m_document.GetTimeFilter();
        restore(filter);
        m_document.SetTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = m_document.GetExpenseFilter();
        restore(filter);
        m_document.SetExpenseFilter(filter);
    }
}

void CMainFrame::InstallMainMenu()
{
    m_menus->Install(*m_menuBar, ids::IDR_MAINFRAME, QStringLiteral("Main"));
}

void CMainFrame::InstallReportsMenu()
{
    m_menus->Install(*m_menuBar, ids::IDR_REPORTS, QStringLiteral("Reports"));
}

// Sees the events of the whole application and acts on two kinds: tip requests and key presses in
// the window's own widgets. Returning true ends an event here; the rest goes on as usual.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The casts rely on the tests before them: the event type gives the event class, and
    // isWidgetType gives the widget.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() &&
        IsOwnWidget(static_cast<QWidget*>(watched)))
        return ShowToolTip(static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(event));
    // Keys typed anywhere in this window or its floating panes are translated by the active
    // keyboard context only.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        !IsOwnWidget(static_cast<QWidget*>(watched)))
        return QMainWindow::eventFilter(watched, event);
    // Without a menu, a chart is closed by Escape too.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_splitter &&
        m_splitter->GetActivePane() == m_splitter->GetView(1, ChartView)) {
        // Runs the close command instead of closing directly, so it keeps the command's enabled
        // rule and its signal.
        ExecuteCommand(ids::ID_REPORT_CLOSE);
        return true;
    }
    // 0 means the key is no accelerator, and it goes on to the widget as typed text.
    const int command = m_keyboard.TranslateAccelerator(*static_cast<QKeyEvent*>(event));
    if (command == 0)
        return QMainWindow::eventFilter(watched, event);
    // The key is used up even when the command does not run, so a disabled shortcut is not typed
    // into a field.
    ExecuteCommand(command);
    return true;
}

// A docked pane's widgets have this window as their top level. A floating pane is its own top
// level and is recognised by its parent. Dialogs fail both tests, so their keys are not turned
// into commands.
bool CMainFrame::IsOwnWidget(const QWidget* widget) const
{
    const QWidget* window = widget->window();
    if (window == this)
        return true;
    const auto* pane = qobject_cast<const QDockWidget*>(window);
    return pane && pane->parentWidget() == this;
}

// Despite its name it returns an answer, not a number: IDYES when no timer is active, otherwise
// the button the user pressed. With two of three timers not idle, the question is formatted with
// 2.
int CMainFrame::CountActiveTimers()
{
    const GlobalTimerManager& timers = GetGlobalTimerManager();
    // Counts each state other than idle, so a timer need not be running to raise the question.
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

// ---- report mode ---------------------------------------------------------------------------

void CMainFrame::EditRecord(const QString& guid)
{
    DoMainWndEditRecord(m_document, this, guid);
}

void CMainFrame::ShowTrayIcon(int iconId)
{
    m_tray->ShowIcon(iconId);
}

bool CMainFrame::IsActiveView(const QWidget* view) const
{
    // A null view gives false even when no pane is active.
    return m_splitter && view && m_splitter->GetActivePane() == view;
}

// False with an empty path when the tree is hidden, is not a ContextTreeAccess, or has no
// selection it can give.
bool CMainFrame::GetTreeSelectionPath(QStringList& path) const
{
    path.clear();
    if (!m_splitter || m_splitter->IsPaneHidden(0))
        return false;
    const auto* tree = dynamic_cast<const ContextTreeAccess*>(m_splitter->GetPaneWnd(0));
    return tree && tree->GetSelectionPath(path);
}

// Tells two cases apart: no value when the record list is not the active pane, and 0 when it is
// active with nothing checked. Callers use the first to refuse a command.
std::optional<int> CMainFrame::CheckedRecordCount() const
{
    if (!m_splitter || m_splitter->GetActivePane() != m_splitter->GetView(1, RecordListView))
        return std::nullopt;
    const auto* list = dynamic_cast<const RecordListAccess*>(m_splitter->GetActivePane());
    return list ? list->CheckedRecordCount() : 0;
}

bool CMainFrame::IsReportViewActive() const
{
    if (!m_splitter)
        return false;
    const QWidget* active = m_splitter->GetActivePane();
    return active && (active == m_splitter->GetView(1, HtmlView) ||
                      active == m_splitter->GetView(1, ChartView));
}

// Built at each call from the current pointers, since ReportMode receives it before the bars
// exist. The report toolbar is not in the list; the methods below show and hide it.
QList<QWidget*> CMainFrame::ReportModeBars() const
{
    return {m_mainToolBar, m_quickNavToolBar, m_appStatusPanel,
            m_previewDock, m_calendarDock,    m_dayViewDock};
}

void CMainFrame::EnterReportMode(bool chart)
{
    m_reportMode->Enter(*m_splitter);
    m_reportToolBar->setVisible(!chart);
}

void CMainFrame::LeaveReportMode()
{
    m_reportMode->Leave(*m_splitter);
    m_reportToolBar->hide();
}

// Switches pane 1 to the report page or the chart. Report mode is entered once: going from one
// report view to the other skips that step and changes toolbar, menu and view.
void CMainFrame::ShowReportView(int view)
{
    if (!IsReportViewActive())
        EnterReportMode(view == ChartView);
    // Repeats the choice for the case where report mode was already on. The page has the toolbar,
    // the chart does not.
    m_reportToolBar->setVisible(view == HtmlView);
    if (view == HtmlView) {
        InstallReportsMenu();
    } else {
        // A chart leaves the window without a menu; closing it brings the main menu back.
        m_menuBar->clear();
        m_menuBar->hide();
    }
    // The view is shown before the broadcast that makes it build its content.
    m_splitter->ShowView(1, view);
    // The report text or the definition is ready: the view builds its page or chart.
    BroadcastUpdate(nullptr, view == HtmlView ? HINT_SHOW_REPORT : HINT_SHOW_CHART, nullptr);
}

void CMainFrame::ShowChartView()
{
    ShowReportView(ChartView);
}

// Undoes what ShowReportView did. The menu bar is shown again because a chart hides it, and after
// a page this changes nothing. The record list comes back last, once the normal bars are restored.
void CMainFrame::OnCloseReportView()
{
    LeaveReportMode();
    m_menuBar->show();
    InstallMainMenu();
    m_splitter->ShowView(1, RecordListView);
}

// ---- closing ---------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A report shown in pane 1 is closed first, active or not, so the layout saved is the
    // user's own and not report mode's.
    const int shown = m_splitter->GetShownView(1);
    // Goes by the view shown, not by IsReportViewActive, which would be false while the tree pane
    // is active.
    if (shown == HtmlView || shown == ChartView)
        OnCloseReportView();
    // Everything the window keeps for the next start goes to the profile in one store, also
    // the bar state alone when the closing is called off.
    AppProfileBatch batch;
    SaveDockState(GetResString(ids::IDS_DOCKBARSTATE));
    // Only a yes lets the close go on. Another answer leaves the window open with its tray icon,
    // as the icon is removed after this point.
    if (CountActiveTimers() != IDYES) {
        event->ignore();
        return;
    }
    m_tray->HideIcon();
    SaveLayout();
    m_splitter->SaveState();
    m_app.SaveStateOnExit(this);
    // Stored along with the layout, after the report has been closed and the main menu is back.
    m_keyboard.SaveAccelerators();
    // The window goes away now: its toolbar arrangement is kept for the next start.
    SaveMainToolBarState();
    batch.Commit();
    event->accept();
    // Emitted last and only for a close that goes through, so a receiver can count on the layout
    // having been saved.
    emit closed();
}
