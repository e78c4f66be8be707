#pragma once

#include "core/document/update_hints.h"
#include "shell/base/command_table.h"
#include "shell/frame/keyboard_manager.h"
#include "shell/frame/toolbar_arrangement.h"
#include "shell/frame/toolbar_button_set.h"
#include "shell/panes/pane_host.h"
#include "shell/record_list/record_list_view.h"

#include <QMainWindow>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CAppStatusBar;
class ChartViewReceiver;
class CHourloomDoc;
class CDataTreeView;
class CHTMLContentView;
class CommandActions;
class CDatePickerPane;
class CPaintRecordPane;
class CSlatecalPane;
class CWrapFixedToolBar;
class ExpenseRecordFilter;
class FrameApplication;
class RecordQuery;
class TimeRecordFilter;
class FrameMenus;
class FrameTray;
class KeyboardLockIndicators;
class ReportMode;
class ST_SplitterWnd;
class TrayMenu;
class UpdateReceiver;
class QAction;
class QDateTime;
class QDockWidget;
class QHelpEvent;
class QMenuBar;
class QSystemTrayIcon;

/// How a toolbar draws its buttons: the side of the images in its bitmaps, the room around
/// an image and a separator's width (the bar's own measures when the padding is empty),
/// and whether a disabled button's image is greyed from the normal one, for bitmaps with a
/// single strip.
struct FrameToolbarLook {
    int imageSize = 16;
    QSize buttonPadding;
    int separatorWidth = 0;
    bool greyDisabledImages = false;
};

/// The desktop program's main window: the toolbars, the status bars, the three docking panes
/// and the splitter with the context tree and the switchable record views. It is the hub of
/// the change broadcast, reloads everything on refresh, hides to and comes back from the
/// system tray, and keeps its layout in the profile between runs.
///
/// The handheld program's window is a subclass that lays the same bars and views out as the
/// device's screen (see handheld/handheld_frame.h) through the protected steps below; what only
/// the desktop's window builds (the tray, the status bar, the docking panes, the keyboard
/// contexts and the Reports menu) lies in main_frame_desktop.cpp.
class CMainFrame : public QMainWindow,
                   public UpdateBroadcast,
                   public RecordListHost,
                   public PaneHost {
    Q_OBJECT

public:
    /// Pane 1's views, in the order they are registered.
    enum PaneView { RecordListView = 0, HtmlView = 1, ChartView = 2 };

    CMainFrame(FrameApplication& app, CHourloomDoc& document);
    ~CMainFrame() override;

    /// Builds the bars, panes and client area; false when a step failed (after its message).
    bool Create();

    void BroadcastUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    void UpdateAllViews(QObject* sender, int hint, const VORecPtrCol* ids) override;
    /// Reloads the current records, the pulldown lists and the column captions, then tells
    /// every view and pane.
    void RefreshAll();
    /// Shows the records of a kind (time or expense) and set (active or archive): the document
    /// reloads that table and every view follows. Choosing what is shown reloads it.
    void SwitchRecordMode(int kind, int set);

    /// The document of the active view; null until the frame is built.
    CHourloomDoc* GetActiveDocument() const override;
    /// The document the window shows, also while it is being built.
    CHourloomDoc& Document() const { return m_document; }
    /// The window's own commands, second on the route after the active view's; the program's
    /// commands join them at start.
    CommandTable& Commands() { return m_commands; }
    /// Installs what opens a record for editing (a double click in the record list or the day
    /// view); until then nothing opens.
    void SetRecordEditor(std::function<void(const QString& guid)> editor);
    /// True when the current record kind's filter has the period `kind`.
    bool IsQuickNavPeriod(int kind) const;
    /// The document takes the filter, rebuilds its visible list, and every view and pane
    /// refreshes.
    void ApplyTimeFilter(const TimeRecordFilter& filter);
    void ApplyExpenseFilter(const ExpenseRecordFilter& filter);
    /// Copies the current record kind's filter, lets `edit` change it, and applies it.
    void EditCurrentFilter(const std::function<void(RecordQuery&)>& edit);
    /// The current record kind's filter shows the days from `first` to `last` (one day when
    /// they are the same, the later day alone when they are reversed).
    void SelectQuickNavRange(const QDateTime& first, const QDateTime& last) override;

    /// Empties `ids`, then takes the identifiers of the record list's checked rows / all rows
    /// in display order; false when the record list is not the active view.
    bool GetCheckedRecordGuids(UnivDataRefCol& ids) const;
    bool GetViewRecordGuids(UnivDataRefCol& ids) const;

    /// Builds the keyboard contexts from the two window menus and installs the main menu.
    int RestoreFrameState();
    /// Installs menu 128 with the keyboard context "Main", or menu 134 with "Reports".
    virtual void InstallMainMenu();
    virtual void InstallReportsMenu();

    /// Carries out a command after the current event, as a posted command message would.
    void PostCommand(int commandId);
    /// Carries out a command now, when it is enabled; false when it is not.
    bool ExecuteCommand(int commandId);
    /// Whether something on the command route carries the command out now.
    bool IsCommandEnabled(int commandId) const { return m_route.State(commandId).enabled; }
    /// The action of a command, shared by the menus, toolbars and keys.
    QAction* CommandAction(int commandId) override;
    /// Brings every action's enabled, checked and text state up to date.
    void UpdateCommandStates() override;
    /// Asks about running or paused stopwatches before closing: IDYES when there are none.
    int CountActiveTimers();
    CKeyboardMgr& KeyboardManager() { return m_keyboard; }

    /// A second start asked for this window: back from the tray, or restored, then raised.
    void BringToFront();
    void HideToTray();
    void RestoreFromTray();
    bool IsHiddenInTray() const;

    /// Report mode: the HTML report or a chart takes over pane 1; the context tree and the
    /// visible bars and panes are hidden and remembered, and the HTML report brings its own
    /// toolbar and the "Reports" menu. Closing the report view shows them again.
    void ShowReportView(int view);
    /// The chart view in pane 1, without a menu; it builds its chart from the document's report
    /// definition.
    void ShowChartView();
    void OnCloseReportView();
    bool IsReportViewActive() const;
    // What the record list asks of the window.
    UpdateBroadcast& ListBroadcast() override { return *this; }
    UpdateBroadcast& PaneBroadcast() override { return *this; }
    /// Opens a record with the installed editor; nothing without one.
    void EditRecord(const QString& guid) override;
    void ShowTrayIcon(int iconId) override;
    bool IsActiveView(const QWidget* view) const override;
    CHourloomView* RecordList() const { return m_listView; }

    /// Empties `path`, then takes the context tree's selection path; false when the tree pane
    /// is hidden, its view is no context tree, or the tree has no path.
    bool GetTreeSelectionPath(QStringList& path) const;
    /// The context tree when a new record can be built from its selection: its pane shown and
    /// a node below the root selected; null otherwise.
    const CDataTreeView* TreeContextTree() const;

    /// Checked rows of the record list while it is the active view; nothing otherwise.
    std::optional<int> CheckedRecordCount() const;
    /// The context tree while its pane is shown and its selected node has children; null
    /// otherwise. Expand/Collapse works on that node.
    CDataTreeView* ExpandableTree() const;

    /// Whether the saved bar state under `name` names only bars this window has.
    bool IsDockStateValid(const QString& name) const;
    void RestoreLayout();
    void SaveLayout();

    /// Every button of toolbar 104 as loaded, which the customise dialog offers even after the
    /// user removed it from the bar.
    const ToolbarButtons& SavedToolbarButtons() const { return m_savedButtons; }
    /// The saved button at `index` with the command's display name as its text; false past
    /// the last saved button.
    bool GetToolbarButtonInfo(int index, ToolbarButtonInfo& info) const;
    /// The name a toolbar button of `commandId` goes by in the customisation.
    QString ToolbarButtonText(int commandId) const;
    /// The handheld's choice of buttons of the main toolbar and of the Quick Nav bar.
    ToolbarButtonSet& MainToolbarButtons() { return m_mainButtons; }
    ToolbarButtonSet& QuickNavToolbarButtons() { return m_quickNavButtons; }
    /// Stores / takes back the button arrangement of toolbar 104 in the user's registry.
    bool SaveMainToolBarState() const;
    bool RestoreMainToolBarState();

    ST_SplitterWnd* Splitter() const { return m_splitter; }
    CWrapFixedToolBar* MainToolBar() const { return m_mainToolBar; }
    CWrapFixedToolBar* QuickNavToolBar() const { return m_quickNavToolBar; }
    CWrapFixedToolBar* ReportToolBar() const { return m_reportToolBar; }
    QWidget* AppStatusBar() const;
    /// The Caps, Num and Scroll Lock panes of the status bar.
    KeyboardLockIndicators& LockIndicators() const { return *m_lockIndicators; }
    QMenuBar* WindowMenuBar() const { return m_menuBar; }
    QDockWidget* RecordPreviewPane() const { return m_previewDock; }
    QDockWidget* CalendarPane() const { return m_calendarDock; }
    QDockWidget* DayViewPane() const { return m_dayViewDock; }
    QSystemTrayIcon* TrayIcon() const;
    /// The resource id of the icon the tray shows (or would show with a notification area).
    int TrayIconId() const;
    /// The tray icon's menu; it exists also where the desktop has no notification area.
    TrayMenu* GetTrayMenu() const;

signals:
    /// A command was asked for (posted, or by a key), whether or not it is enabled.
    void commandRequested(int commandId);
    /// A command ran.
    void commandExecuted(int commandId);
    /// The window closed with everything saved; the program may end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// Builds the window's bars, views and panes and lays them out; false when a step failed
    /// (after its message). Create() then adds what every window has.
    virtual bool CreateScreen();
    /// The keyboard contexts RestoreFrameState() builds before it installs the main menu.
    virtual void AddKeyboardContexts();
    /// Keeps the bars' arrangement for the next start, as the window closes.
    virtual void SaveBars() const;
    /// The splitter's orientation until one is saved: the panes side by side.
    virtual bool FirstStartSideBySide() const { return true; }

    /// A toolbar loaded from toolbar resource `resourceId` with the images of the normal, hot
    /// and disabled bitmaps (0 where a strip is missing); null when the resource is missing.
    CWrapFixedToolBar* CreateToolBar(int barId, int resourceId, const std::array<int, 3>& bitmaps,
                                     int imageCount, const FrameToolbarLook& look = {});
    /// The menu bar, the toolbars and the information bar above the panes.
    void CreateBarsArea();
    /// The splitter with the context tree, the record list, the HTML report view and, with
    /// `charts`, the chart view.
    void CreateClient(bool charts);

    CWrapFixedToolBar* m_mainToolBar = nullptr;
    CWrapFixedToolBar* m_quickNavToolBar = nullptr;
    CWrapFixedToolBar* m_reportToolBar = nullptr;
    /// Toolbar 104's buttons as loaded.
    ToolbarButtons m_savedButtons;
    ToolbarButtonSet m_mainButtons;
    ToolbarButtonSet m_quickNavButtons;

private:
    bool CreateToolBars();
    /// Runs the tray's Restore command, as a second start does for a window in the tray.
    void RestoreFromTrayCommand();
    /// The bars and panes report mode hides, in a fixed order.
    QList<QWidget*> ReportModeBars() const;
    /// Hides the context tree and the bars and panes that are shown, remembering which, and
    /// shows the report toolbar unless for a chart; leaving shows again what was hidden.
    void EnterReportMode(bool chart);
    void LeaveReportMode();
    /// The window's own commands: refreshing, the tray, the bars, the splitter, the record
    /// modes and closing a report.
    void AddWindowCommands();
    void AddExpandCollapseCommand();
    /// The route of commands: the active view's own commands, the window's, then the
    /// application's.
    QList<const CommandTable*> CommandTables() const;
    void AddBarToggle(int commandId, QWidget* bar);
    /// Applies the QuickNav period saved at closing to the current record kind's filter.
    void RestoreQuickNavPeriod();
    /// Whether the splitter was side by side when the window last closed.
    bool IsSavedSideBySide() const;
    /// The current record kind's filter.
    const RecordQuery& CurrentFilter() const;
    bool CreatePanes();
    QDockWidget* CreatePane(int paneId, int titleId, QWidget* content, Qt::DockWidgetAreas areas);
    void SaveDockState(const QString& name) const;
    void LoadDockState(const QString& name);
    /// The docking panes that float as windows of their own and are not hidden.
    QList<QDockWidget*> FloatingPanes() const;
    /// Shows floating panes above this window.
    void ShowFloatingPanes(const QList<QDockWidget*>& panes);
    /// True for a widget of this window or of one of its floating panes.
    bool IsOwnWidget(const QWidget* widget) const;
    QList<UpdateReceiver*> DocumentViews() const;
    QList<UpdateReceiver*> Panes() const;

    FrameApplication& m_app;
    CHourloomDoc& m_document;
    CommandTable m_commands;
    std::function<void(const QString&)> m_editRecord;
    CommandRoute m_route;
    CommandActions* m_actions = nullptr;
    CKeyboardMgr m_keyboard;
    QMenuBar* m_menuBar = nullptr;
    std::unique_ptr<FrameMenus> m_menus;
    std::unique_ptr<FrameTray> m_tray;
    KeyboardLockIndicators* m_lockIndicators = nullptr;
    std::unique_ptr<ReportMode> m_reportMode;
    CAppStatusBar* m_appStatusPanel = nullptr;
    QDockWidget* m_previewDock = nullptr;
    QDockWidget* m_calendarDock = nullptr;
    QDockWidget* m_dayViewDock = nullptr;
    CPaintRecordPane* m_previewPanel = nullptr;
    CDatePickerPane* m_calendarPanel = nullptr;
    CSlatecalPane* m_dayViewPanel = nullptr;
    ST_SplitterWnd* m_splitter = nullptr;
    CDataTreeView* m_treeView = nullptr;
    CHourloomView* m_listView = nullptr;
    CHTMLContentView* m_htmlView = nullptr;
    ChartViewReceiver* m_chartView = nullptr;
    bool m_created = false;
};
