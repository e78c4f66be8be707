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
#include "shell/frame/frame_application.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/frame_menus.h"
#include "shell/frame/frame_status_context.h"
#include "shell/frame/frame_tray.h"
#include "shell/frame/report_mode.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/tool_tips.h"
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
#include <QMenuBar>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

using namespace frame_ids;

namespace {

constexpr QRgb kToolbarMaskColor = 0x00FF00;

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
    if (!CreateScreen())
        return false;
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
    if (IsHiddenInTray()) {
        RestoreFromTrayCommand();
        return;
    }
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
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only a window with a tray icon (the desktop's) hides there.
    const CHLMAppCfg* config = GetAppCfg();
    if (tray_rules::HidesOnMinimize(isMinimized(), TrayIcon() != nullptr,
                                    config && config->m_bMinimizeToTray))
        QTimer::singleShot(0, this, &CMainFrame::HideToTray);
}

// ---- bars and panes ----------------------------------------------------------------------------

CWrapFixedToolBar* CMainFrame::CreateToolBar(int barId, int resourceId,
                                             const std::array<int, 3>& bitmaps, int imageCount,
                                             const FrameToolbarLook& look)
{
    auto* bar = new CWrapFixedToolBar(this);
    bar->setObjectName(QString::number(barId));
    SetCtlId(bar, barId);
    bar->SetFixedSizeStyle(true);
    if (!look.buttonPadding.isEmpty())
        bar->SetMeasures(look.buttonPadding, look.separatorWidth);
    if (!bar->LoadToolBar(resourceId, [this](int id) { return CommandAction(id); })) {
        delete bar;
        return nullptr;
    }
    QList<QIcon> images = CreateToolbarIcons(bitmaps[0], bitmaps[1], bitmaps[2],
                                             QSize(look.imageSize, look.imageSize), imageCount,
                                             QColor(kToolbarMaskColor));
    if (look.greyDisabledImages)
        images = WithGreyedDisabledImages(std::move(images));
    bar->SetImages(images);
    return bar;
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
    for (CWrapFixedToolBar* bar : {m_mainToolBar, m_quickNavToolBar, m_reportToolBar})
        layout->addWidget(bar);
    m_appStatusPanel = new CAppStatusBar(MakeFrameStatusContext(*this), area);
    m_appStatusPanel->setObjectName(QString::number(ID_APP_STATUS_BAR));
    SetCtlId(m_appStatusPanel, ID_APP_STATUS_BAR);
    layout->addWidget(m_appStatusPanel);
    setMenuWidget(area);
}

void CMainFrame::CreateClient(bool charts)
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
    if (charts) {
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
    }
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
    AddKeyboardContexts();
    InstallMainMenu();
    RestoreQuickNavPeriod();
    return 1;
}

void CMainFrame::InstallMainMenu()
{
    m_menus->Install(*m_menuBar, ids::IDR_MAINFRAME, QStringLiteral("Main"));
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
    SaveBars();
    batch.Commit();
    event->accept();
    emit closed();
}

#include "moc_main_frame.cpp"
