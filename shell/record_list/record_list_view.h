#pragma once

#include "shell/base/command_table.h"
#include "shell/base/frame_views.h"
#include "shell/record_list/record_list_widgets.h"

#include <QTimer>
#include <QWidget>

class CHourloomDoc;
class CHLMAppCfg;
class QAction;
class QListView;
class QStackedWidget;
class RecordListModel;
class UpdateBroadcast;

/// What the record list needs of the main window.
class RecordListHost {
public:
    virtual ~RecordListHost() = default;
    /// The change broadcast to every view and pane.
    virtual UpdateBroadcast& ListBroadcast() = 0;
    /// Opens a record for editing.
    virtual void EditRecord(const QString& guid) = 0;
    /// Shows a tray icon (the stopwatch state).
    virtual void ShowTrayIcon(int iconId) = 0;
    /// The action of a command, for the context menu, and its state brought up to date.
    virtual QAction* CommandAction(int commandId) = 0;
    virtual void UpdateCommandStates() = 0;
    /// Whether `view` is the view commands go to.
    virtual bool IsActiveView(const QWidget* view) const = 0;
};

/// The record list: the document's visible records of the current kind, one row each, in the
/// columns the list column set shows. Check marks are the program's working selection; the
/// list selection only says which record the other panes show. It sorts by a header click,
/// shows icons, a list or details (kept in the profile), ticks the stopwatches of its rows, and
/// follows every change notice of the document.
class CHourloomView : public QWidget,
                      public UpdateReceiver,
                      public CommandTarget,
                      public RecordListAccess {
    Q_OBJECT

public:
    /// View types: icons, details and the list ("Small Icons"); 2 is never set by the program.
    enum ViewType : int { kIconView = 0, kDetailsView = 1, kSmallIconView = 2, kListView = 3 };

    CHourloomView(CHourloomDoc& document, RecordListHost& host, QWidget* parent = nullptr);
    ~CHourloomView() override;

    /// The one record list of the program, or null.
    static CHourloomView* Instance();

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    const CommandTable& Commands() const override { return m_commands; }
    int CheckedRecordCount() const override;

    /// Identifiers of every row / every checked row, in row order.
    bool GetViewRecordGuids(UnivDataRefCol& out) const;
    bool GetCheckedRecordGuids(UnivDataRefCol& out) const;
    bool GetRowGuid(QString& out, int row) const;

    /// The one-second timer runs exactly while a stopwatch runs.
    void UpdateListTimer();
    /// Copies the widths the user gave the list's columns into the configuration's column set
    /// (by column id), and the check column's width; true.
    bool StoreListColumnWidths(CHLMAppCfg& config) const;
    /// Writes the view type to the profile (not the small-icon type 2).
    void SaveViewType() const;
    /// Whether the main window routes commands here.
    bool IsActiveListView() const { return m_host.IsActiveView(this); }

    int GetViewType() const { return m_look.viewType; }
    void SetViewType(int type);
    /// Rebuilds the rows from the document's visible list: every check mark is cleared.
    void RebuildList();
    /// Sorts by a column id in a direction (1 ascending) and saves both for the record kind.
    int SortByColumn(int columnId, int ascending);
    /// A left click on header section `section`.
    void OnHeaderItemClick(int section);
    /// A click at `point` of the shown view's viewport: in a row's check zone it toggles the
    /// mark; true when it did.
    bool OnClick(const QPoint& point);

    RecordListModel& Model() const { return *m_model; }
    RecordTreeView* DetailsView() const { return m_tree; }
    QListView* IconView() const { return m_icons; }
    /// The view of the current type.
    QAbstractItemView* ShownView() const;

signals:
    /// A change notice was handled.
    void updateReceived(QObject* sender, int hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCommands();
    void ApplyFontsAndImages();
    void ApplyListFont();
    void BuildColumns();
    void ApplySavedSort();
    int SavedSortColumn() const;
    int SavedSortDirection() const;
    void SetHeaderSortMark(int columnId, int ascending);

    void OnRecordsAdded(const VORecPtrCol& ids);
    void OnRecordsChanged(const VORecPtrCol& ids);
    void OnTimerChanged(const VORecPtrCol& ids);
    void OnRecordSelected(QObject* sender, const VORecPtrCol& ids);
    void OnRecordsRemoving(const VORecPtrCol& ids);
    /// Selects and focuses a row; `announce` tells the panes of it as of a row the user selected,
    /// off where the selection came from a pane that announced it itself.
    void SelectRow(int row, bool clearOthers, bool announce);

    void CheckAll(bool checked);
    void CheckSelected(bool checked);
    void NotifyCheckChange();
    void OnTimerCommand(int mode);
    void UpdateTrayTimerIcon();
    void OnListTimer();
    void OnCurrentChanged(const QModelIndex& current);
    void OnItemActivate();
    void OnSectionResized(int section);
    void OnHeaderEndTrack();
    void DoContextMenu(const QPoint& globalPoint);
    void OnToggleAltDrawing();
    void OnPrintList();
    bool CanPrint() const;

    CHourloomDoc& m_document;
    RecordListHost& m_host;
    CommandTable m_commands;
    RecordListLook m_look;
    RecordListModel* m_model = nullptr;
    RecordListDelegate* m_delegate = nullptr;
    QStackedWidget* m_stack = nullptr;
    RecordTreeView* m_tree = nullptr;
    QListView* m_icons = nullptr;
    QTimer m_listTimer;
    QList<int> m_resizedSections;
    bool m_buildingColumns = false;
    bool m_selectingFromHint = false;
    /// The record last announced as the selected row.
    QString m_announcedGuid;
};

/// Stores the configuration's binary values, first taking the record list's column widths
/// when `takeWidths` is set and the list is the active view; true.
bool SaveListLayout(bool takeWidths);
