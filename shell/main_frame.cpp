#include "shell/main_frame.h"

#include "core/app_config.h"
#include "core/app_profile.h"
#include "core/column_set.h"
#include "core/control_id.h"
#include "core/general_helpers.h"
#include "core/hourloom_doc.h"
#include "core/pulldown_cache.h"
#include "core/record_mode.h"
#include "core/record_query.h"
#include "core/res_string.h"
#include "core/window_helpers.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/day_view_pane.h"
#include "shell/frame_ids.h"
#include "shell/frame_views.h"
#include "shell/hourloom_app.h"
#include "shell/splitter_wnd.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

using namespace frame_ids;

namespace {

// Profile sections and entries of the window layout.
const QString kVisible = QStringLiteral("Visible");
const QString kStatusBarSection = QStringLiteral("StatusBar");
const QString kAppStatusSection = QStringLiteral("AppStatusPane");
const QString kQuickNavSection = QStringLiteral("QuickNav");
const QString kMainToolBarSection = QStringLiteral("MainToolBar");
const QString kSplitterSection = QStringLiteral("MainSplitter");
const QString kSplitVertically = QStringLiteral("IsSplitVertically");
const QString kVisibleViewIndex = QStringLiteral("VisibleViewIndex");
const QString kQuickNavPeriodSection = QStringLiteral("ActiveQuickNav");
const QString kFindDay = QStringLiteral("ASD_FindDay");
// The saved bar state: the names of the bars it was saved with, and Qt's state.
const QString kDockBars = QStringLiteral("Bars");
const QString kDockState = QStringLiteral("State");

constexpr QRgb kToolbarMaskColor = 0x00FF00;
constexpr int kToolbarImageSize = 16;

int ProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const AppProfile* profile = GetAppProfile();
    return profile ? profile->GetProfileInt(section, entry, defaultValue) : defaultValue;
}

void WriteProfileInt(const QString& section, const QString& entry, int value)
{
    if (AppProfile* profile = GetAppProfile())
        profile->WriteProfileInt(section, entry, value);
}

void WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    if (AppProfile* profile = GetAppProfile())
        profile->WriteProfileString(section, entry, value);
}

/// The QuickNav periods in the order the layout tests them, with their saved names.
struct QuickNavPeriodName {
    int kind;
    const char* name;
};
constexpr QuickNavPeriodName kQuickNavPeriods[] = {
    {RecordQuery::kToday, "ASD_Today"},         {RecordQuery::kWeek, "ASD_Week"},
    {RecordQuery::kTwoWeeks, "ASD_TwoWeeks"},   {RecordQuery::kAll, "ASD_All"},
    {RecordQuery::kOneDay, "ASD_FindDay"},      {RecordQuery::kMonth, "ASD_Month"},
    {RecordQuery::kCalendarRange, "ASD_Range"},
};

const RecordQuery& CurrentFilter(const CHourloomDoc& document)
{
    if (g_nRecordKind == kRecordKindTime)
        return document.GetTimeFilter();
    return document.GetExpenseFilter();
}

/// The icon of one toolbar cell: the normal, hot and disabled strips give its three modes.
QIcon ButtonIcon(const std::array<QList<QPixmap>, 3>& strips, int index)
{
    QIcon icon;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Disabled};
    for (int strip = 0; strip < 3; ++strip) {
        if (index < strips[strip].size())
            icon.addPixmap(strips[strip].at(index), modes[strip]);
    }
    return icon;
}

} // namespace

CMainFrame::CMainFrame(CHourloomApp& app, CHourloomDoc& document)
    : m_app(app)
    , m_document(document)
{
    setWindowTitle(GetResString(ids::IDS_HOURLOOM_25662));
    setObjectName(QStringLiteral("MainFrame"));
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::Create()
{
    if (!CreateTrayIcon())
        return false;
    statusBar()->setObjectName(QString::number(ID_STATUS_BAR));
    SetCtlId(statusBar(), ID_STATUS_BAR);
    if (!CreateToolBars())
        return false;
    m_appStatusBar = new QToolBar(GetResString(ids::IDS_HOURLOOM_25662), this);
    m_appStatusBar->setObjectName(QString::number(ID_APP_STATUS_BAR));
    m_appStatusBar->setMovable(false);
    m_appStatusPanel = new PlaceholderPanel(QString(), m_document, m_appStatusBar);
    m_appStatusPanel->setMinimumHeight(20);
    m_appStatusBar->addWidget(m_appStatusPanel);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_appStatusBar);
    CreateClient();
    RestoreLayout();
    if (!CreatePanes())
        return false;
    if (IsDockStateValid(GetResString(ids::IDS_DOCKBARSTATE)))
        LoadDockState(GetResString(ids::IDS_DOCKBARSTATE));
    // Applying the placement shows the window, so it comes once every bar exists.
    if (CHLMAppCfg* config = GetAppCfg())
        RestoreWindowPlacement(this, config->m_wndPlacement);
    m_created = true;
    return true;
}

// ---- tray ------------------------------------------------------------------------------------

bool CMainFrame::CreateTrayIcon()
{
    // A desktop without a notification area keeps the program running without hide-to-tray.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    const ResourceModule* module = GetResourceModule();
    m_tray = new QSystemTrayIcon(this);
    if (module) {
        const QImage image = module->LoadIcon(ids::IDI_TRAY, 16);
        if (!image.isNull())
            m_tray->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    m_tray->setToolTip(GetResString(ids::IDS_HOURLOOM_25662));
    m_trayMenu = std::make_unique<QMenu>();
    if (const MenuResource* menu = module ? module->LoadMenu(ids::IDR_TRAY_MENU) : nullptr) {
        const QList<MenuItemResource>& items =
            menu->items.size() == 1 && menu->items.first().kind == MenuItemResource::Kind::Popup
                ? menu->items.first().items
                : menu->items;
        for (const MenuItemResource& item : items) {
            if (item.kind == MenuItemResource::Kind::Separator) {
                m_trayMenu->addSeparator();
                continue;
            }
            QAction* action = m_trayMenu->addAction(item.text);
            const int id = item.commandId;
            m_trayActions.insert(id, action);
            connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        }
    }
    connect(m_trayMenu.get(), &QMenu::aboutToShow, this, [this] {
        if (QAction* restore = m_trayActions.value(ids::ID_TRAY_RESTORE))
            restore->setEnabled(m_hiddenInTray);
        if (QAction* hide = m_trayActions.value(ids::ID_TRAY_HIDE))
            hide->setEnabled(isVisible() && !isMinimized());
    });
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                    ExecuteCommand(m_hiddenInTray ? ids::ID_TRAY_RESTORE : ids::ID_TRAY_HIDE);
            });
    SetTrayDefault(ids::ID_TRAY_HIDE);
    m_tray->show();
    return true;
}

void CMainFrame::SetTrayDefault(int commandId)
{
    for (auto it = m_trayActions.cbegin(); it != m_trayActions.cend(); ++it) {
        QFont font = it.value()->font();
        font.setBold(it.key() == commandId);
        it.value()->setFont(font);
    }
}

void CMainFrame::HideToTray()
{
    if (!m_tray)
        return;
    m_hiddenInTray = true;
    hide();
    SetTrayDefault(ids::ID_TRAY_RESTORE);
}

void CMainFrame::RestoreFromTray()
{
    m_hiddenInTray = false;
    showNormal();
    raise();
    activateWindow();
    SetTrayDefault(ids::ID_TRAY_HIDE);
}

void CMainFrame::BringToFront()
{
    if (m_hiddenInTray) {
        ExecuteCommand(ids::ID_TRAY_RESTORE);
        return;
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !m_tray)
        return;
    const CHLMAppCfg* config = GetAppCfg();
    if (config && config->m_bMinimizeToTray)
        QTimer::singleShot(0, this, &CMainFrame::HideToTray);
}

// ---- bars and panes --------------------------------------------------------------------------

QToolBar* CMainFrame::CreateToolBar(int barId, int resourceId, const std::array<int, 3>& bitmaps,
                                    const QString& title)
{
    const ResourceModule* module = GetResourceModule();
    const ToolbarResource* resource = module ? module->LoadToolbar(resourceId) : nullptr;
    if (!resource)
        return nullptr;
    std::array<QList<QPixmap>, 3> strips;
    for (int strip = 0; strip < 3; ++strip)
        strips[strip] = CreateImageListFromBitmap(bitmaps[strip], kToolbarImageSize,
                                                  kToolbarImageSize, 0, QColor(kToolbarMaskColor));
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(QString::number(barId));
    bar->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
    int image = 0;
    for (const int command : resource->commands) {
        if (command == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(ButtonIcon(strips, image++), QString());
        action->setData(command);
        action->setEnabled(false);
    }
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

bool CMainFrame::CreateToolBars()
{
    m_mainToolBar = CreateToolBar(
        ID_MAIN_TOOLBAR, ids::IDR_MAIN_TOOLBAR,
        {ids::IDB_MAIN_TOOLBAR, ids::IDB_MAIN_TOOLBAR_HOT, ids::IDB_MAIN_TOOLBAR_DISABLED},
        QStringLiteral("Main"));
    m_quickNavToolBar = CreateToolBar(ID_QUICKNAV_TOOLBAR, ids::IDR_QUICKNAV_TOOLBAR,
                                      {ids::IDB_QUICKNAV_TOOLBAR, ids::IDB_QUICKNAV_TOOLBAR_HOT,
                                       ids::IDB_QUICKNAV_TOOLBAR_DISABLED},
                                      QStringLiteral("QuickNav"));
    m_reportToolBar = CreateToolBar(
        ID_REPORT_TOOLBAR, ids::IDR_REPORT_TOOLBAR,
        {ids::IDB_REPORT_TOOLBAR, ids::IDB_REPORT_TOOLBAR_HOT, ids::IDB_REPORT_TOOLBAR_DISABLED},
        QStringLiteral("Report"));
    if (!m_mainToolBar || !m_quickNavToolBar || !m_reportToolBar)
        return false;
    // The QuickNav bar never offers switching the user, nor the separator before it.
    const QList<QAction*> buttons = m_quickNavToolBar->actions();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->data().toInt() != ids::ID_SWITCH_USER)
            continue;
        m_quickNavToolBar->removeAction(buttons[i]);
        if (i > 0)
            m_quickNavToolBar->removeAction(buttons[i - 1]);
        break;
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
    m_previewPanel = new PlaceholderPanel(GetResString(ids::IDS_RECORD_PREVIEW), m_document);
    m_previewDock = CreatePane(ID_RECORD_PREVIEW_PANE, ids::IDS_RECORD_PREVIEW, m_previewPanel,
                               Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    m_calendarPanel = new PlaceholderPanel(GetResString(ids::IDS_CALENDAR), m_document);
    m_calendarDock =
        CreatePane(ID_CALENDAR_PANE, ids::IDS_CALENDAR, m_calendarPanel, Qt::AllDockWidgetAreas);
    m_dayViewPanel = new CSlatecalPane();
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
    const bool sideBySide = ProfileInt(kSplitterSection, kSplitVertically, 1) != 0;
    const auto view = [this](PlaceholderPanel*& member, const QString& title) {
        return [this, &member, title](QWidget* parent) {
            member = new PlaceholderPanel(title, m_document, parent);
            return member;
        };
    };
    m_splitter->CreateSplit(view(m_treeView, QStringLiteral("Context tree")), nullptr, sideBySide);
    m_splitter->AddView(1, view(m_listView, QStringLiteral("Record list")));
    m_splitter->AddView(1, view(m_htmlView, QStringLiteral("HTML report")));
    m_splitter->AddView(1, view(m_chartView, QStringLiteral("Chart")));
    m_splitter->LoadState();
    setCentralWidget(m_splitter);
}

void CMainFrame::RestoreLayout()
{
    const auto hideWhenSaved = [](QWidget* bar, const QString& section) {
        if (bar && ProfileInt(section, kVisible, 1) == 0)
            bar->hide();
    };
    hideWhenSaved(statusBar(), kStatusBarSection);
    hideWhenSaved(m_appStatusBar, kAppStatusSection);
    hideWhenSaved(m_quickNavToolBar, kQuickNavSection);
    hideWhenSaved(m_mainToolBar, kMainToolBarSection);
    const int view = ProfileInt(kSplitterSection, kVisibleViewIndex, 0);
    if (view >= RecordListView && view <= ChartView)
        m_splitter->ShowView(1, view);
    if (m_reportToolBar)
        m_reportToolBar->hide();
}

void CMainFrame::SaveLayout()
{
    WriteProfileInt(kStatusBarSection, kVisible, statusBar()->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kAppStatusSection, kVisible, m_appStatusBar->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kQuickNavSection, kVisible, m_quickNavToolBar->isVisibleTo(this) ? 1 : 0);
    WriteProfileInt(kSplitterSection, kSplitVertically, m_splitter->IsSideBySide() ? 1 : 0);
    if (m_splitter->GetShownView(1) == RecordListView)
        WriteProfileInt(kSplitterSection, kVisibleViewIndex, RecordListView);
    WriteProfileInt(kMainToolBarSection, kVisible, m_mainToolBar->isVisibleTo(this) ? 1 : 0);
    for (const QuickNavPeriodName& period : kQuickNavPeriods) {
        if (!IsQuickNavPeriod(period.kind))
            continue;
        WriteProfileString(kQuickNavPeriodSection, kVisible, QString::fromLatin1(period.name));
        if (period.kind == RecordQuery::kOneDay)
            WriteProfileString(kQuickNavPeriodSection, kFindDay,
                               CurrentFilter(m_document).GetFromText());
        break;
    }
}

bool CMainFrame::IsDockStateValid(const QString& name) const
{
    const AppProfile* profile = GetAppProfile();
    if (!profile || !profile->GetProfileBinary(name, kDockState))
        return false;
    const QStringList bars =
        profile->GetProfileString(name, kDockBars, QString()).split(u',', Qt::SkipEmptyParts);
    for (const QString& bar : bars) {
        if (!findChild<QWidget*>(bar, Qt::FindDirectChildrenOnly))
            return false;
    }
    return !bars.isEmpty();
}

void CMainFrame::SaveDockState(const QString& name) const
{
    AppProfile* profile = GetAppProfile();
    if (!profile)
        return;
    QStringList bars;
    for (const QWidget* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bars << bar->objectName();
    for (const QWidget* pane : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        bars << pane->objectName();
    profile->WriteProfileString(name, kDockBars, bars.join(u','));
    profile->WriteProfileBinary(name, kDockState, saveState());
}

void CMainFrame::LoadDockState(const QString& name)
{
    if (const std::optional<QByteArray> state = GetAppProfile()->GetProfileBinary(name, kDockState))
        restoreState(*state);
}

// ---- broadcast and refresh -------------------------------------------------------------------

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
    CHLMAppCfg* config = GetAppCfg();
    if (config) {
        const TerminologyMap* terms = m_app.GetTerminologyMap();
        for (CColSet* columns : {config->GetColSet(), config->GetTreeColSet()}) {
            if (!columns)
                return;
            columns->SetTerminologyMap(terms);
            if (!columns->ApplyTerminology(config->IsMetric()))
                return;
        }
    }
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

bool CMainFrame::IsQuickNavPeriod(int kind) const
{
    const CHourloomDoc* document = GetActiveDocument();
    return document && CurrentFilter(*document).m_nPeriodKind == kind;
}

// ---- commands --------------------------------------------------------------------------------

void CMainFrame::PostCommand(int commandId)
{
    QTimer::singleShot(0, this, [this, commandId] { ExecuteCommand(commandId); });
}

void CMainFrame::ExecuteCommand(int commandId)
{
    emit commandExecuted(commandId);
    switch (commandId) {
    case ids::ID_TRAY_RESTORE:
        if (!isVisible() && !isMinimized())
            RestoreFromTray();
        break;
    case ids::ID_TRAY_HIDE:
        if (isVisible() && !isMinimized())
            HideToTray();
        break;
    default:
        break;
    }
}

// ---- closing ---------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_splitter->GetShownView(1) != RecordListView)
        m_splitter->ShowView(1, RecordListView);
    SaveDockState(GetResString(ids::IDS_DOCKBARSTATE));
    if (m_tray)
        m_tray->hide();
    SaveLayout();
    m_splitter->SaveState();
    m_app.SaveStateOnExit(this);
    event->accept();
}
