/*
 * Shows the records as a details tree or an icon list over one shared model and selection, and
 * ties that list to update hints, menu commands, the configuration and the stopwatches. Hints
 * enter through OnUpdate, which changes the model's rows and then starts or stops the list timer;
 * user actions leave as broadcasts through the host or as changes to the configuration. A rebuild
 * clears the rows, lays out the columns, loads the rows and sorts last. Two flags keep width
 * changes made by code, and selections that came from a hint, from being passed on as the user's.
 */
#include "shell/record_list/record_list_view.h"

#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/window_helpers.h"
#include "reporting/printing/app_printer.h"
#include "reporting/printing/list_print_job.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/base/program_menu.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_rules.h"
#include "shell/record_list/record_list_sort.h"
#include "shell/record_list/record_list_timers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The view constructed last, or null; SaveListLayout reaches the view through it because it is a
// free function.
CHourloomView* g_pHourloomView = nullptr;

constexpr QRgb kMaskGreen = qRgb(0, 255, 0);

// Section and entry names come from the resources. The constructor reads the view type and
// SaveViewType writes it under the same pair, so both must keep using these two functions.
QString ViewSection()
{
    return GetResString(ids::IDS_RECORDLISTVIEW);
}

QString ViewTypeEntry()
{
    return GetResString(ids::IDS_TYPE);
}

// The kind is a program-wide value read afresh on each call. It decides which saved sort column
// and direction apply, which column ids have their widths stored, and whether stopwatch commands
// run.
bool IsTimeKind()
{
    return g_nRecordKind == kRecordKindTime;
}

} // namespace

CHourloomView::CHourloomView(CHourloomDoc& document, RecordListHost& host, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_host(host)
{
    g_pHourloomView = this;
    m_model = new RecordListModel(document, this);
    m_delegate = new RecordListDelegate(m_look, this);

    m_stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_tree = new RecordTreeView(m_look, m_stack);
    m_tree->setObjectName(QStringLiteral("RecordListDetails"));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(m_delegate);
    // Lets a drag take a section down to width 0; OnHeaderEndTrack then widens it to
    // kNarrowestColumn.
    m_tree->header()->setMinimumSectionSize(0);
    m_icons = new QListView(m_stack);
    m_icons->setObjectName(QStringLiteral("RecordListIcons"));
    m_icons->setModel(m_model);
    // Sharing the tree's selection model keeps the selection when the view type changes and lets
    // the handlers ask m_tree alone. Both views must have the model by now, because Qt refuses a
    // selection model that belongs to another model, and a later setModel on either view would
    // give it a new selection model and end the sharing.
    m_icons->setSelectionModel(m_tree->selectionModel());
    m_icons->setItemDelegate(m_delegate);
    m_icons->setUniformItemSizes(true);
    // Batched layout places 2000 items at a time and lets events run in between, so a long list
    // does not freeze the window.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(2000);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWrapping(true);
    m_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stack->addWidget(m_tree);
    m_stack->addWidget(m_icons);
    setFocusProxy(m_tree);

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_tree), static_cast<QAbstractItemView*>(m_icons)}) {
        // Mouse and context menu events of an item view arrive at its viewport, so a filter on the
        // view itself would miss them.
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::activated, this, &CHourloomView::OnItemActivate);
    }
    m_tree->header()->viewport()->installEventFilter(this);
    connect(m_tree->header(), &QHeaderView::sectionClicked, this,
            &CHourloomView::OnHeaderItemClick);
    connect(m_tree->header(), &QHeaderView::sectionResized, this,
            [this](int section) { OnSectionResized(section); });
    // Both signals are needed: a row may become current before it is selected, and then only the
    // selection change finds it in its final state.
    QItemSelectionModel* selection = m_tree->selectionModel();
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this] { OnCurrentChanged(m_tree->selectionModel()->currentIndex()); });

    m_listTimer.setInterval(1000);
    connect(&m_listTimer, &QTimer::timeout, this, &CHourloomView::OnListTimer);

    BuildCommands();
    // The initial update: the saved view type, fonts and images; the rows come with the first
    // load's refresh notice.
    UpdateListTimer();
    SetViewType(record_list_rules::ViewTypeFromProfile(
        ProfileInt(ViewSection(), ViewTypeEntry(), kDetailsView)));
    ApplyFontsAndImages();
}

CHourloomView::~CHourloomView()
{
    // A newer view may have taken the pointer over already, and then it must stay.
    if (g_pHourloomView == this)
        g_pHourloomView = nullptr;
}

CHourloomView* CHourloomView::Instance()
{
    return g_pHourloomView;
}

// The view to paint, focus and hit-test. Selection, header and column widths are read from m_tree
// even while m_icons is shown.
QAbstractItemView* CHourloomView::ShownView() const
{
    return m_look.IsDetails() ? static_cast<QAbstractItemView*>(m_tree) : m_icons;
}

// ---- commands --------------------------------------------------------------------------------

void CHourloomView::BuildCommands()
{
    // The three view type commands differ only in the type bound here. Each works out its check
    // mark from m_look whenever its state is asked for, so no two of them are marked together.
    const auto viewType = [this](int commandId, int type) {
        m_commands.On(
            commandId,
            [this, type](int) {
                SetViewType(type);
                ApplyFontsAndImages();
            },
            [this, type](int, CommandUpdate& update) { update.checked = m_look.viewType == type; });
    };
    viewType(ids::ID_VIEW_LARGE_ICONS, kIconView);
    viewType(ids::ID_VIEW_SMALL_ICONS, kListView);
    viewType(ids::ID_VIEW_DETAILS, kDetailsView);
    m_commands.On(ids::ID_CHECK_ALL, [this](int) { CheckAll(true); });
    m_commands.On(ids::ID_UNCHECK_ALL, [this](int) { CheckAll(false); });
#ifndef HOURLOOM_HANDHELD
    // The handheld list checks rows one at a time, draws one way and prints nothing.
    const auto anySelected = [this](int, CommandUpdate& update) {
        update.enabled = m_tree->selectionModel()->hasSelection();
    };
    m_commands.On(
        ids::ID_CHECK_SELECTED, [this](int) { CheckSelected(true); }, anySelected);
    m_commands.On(
        ids::ID_UNCHECK_SELECTED, [this](int) { CheckSelected(false); }, anySelected);
    m_commands.On(
        ids::ID_TOGGLE_ALT_DRAWING, [this](int) { OnToggleAltDrawing(); },
        [this](int, CommandUpdate& update) {
            update.enabled = m_look.IsDetails();
            update.checked = m_look.IsAltDetails();
        });
    // The print job is made from m_tree, so both print commands need the details view as well as a
    // registered job factory.
    const auto printUpdate = [this](int, CommandUpdate& update) {
        update.enabled = m_look.IsDetails() && CanPrint();
    };
    m_commands.On(
        ids::ID_PRINT, [this](int) { OnPrintList(); }, printUpdate);
    m_commands.On(
        ids::ID_PAGE_SETUP, [this](int) { ShowApplicationPageSetup(this); }, printUpdate);
#endif
    // Stopwatch commands act on checked rows, not selected ones. OnTimerCommand tests the same two
    // conditions again, so a call that bypasses the menu state does nothing.
    const auto timerUpdate = [this](int, CommandUpdate& update) {
        update.enabled = IsTimeKind() && CheckedRecordCount() > 0;
    };
    m_commands.On(
        ids::ID_TIMER_STOP, [this](int) { OnTimerCommand(list_timers::kStop); }, timerUpdate);
    m_commands.On(
        ids::ID_TIMER_START, [this](int) { OnTimerCommand(list_timers::kStart); }, timerUpdate);
    m_commands.On(
        ids::ID_TIMER_PAUSE, [this](int) { OnTimerCommand(list_timers::kPause); }, timerUpdate);
#ifndef HOURLOOM_HANDHELD
    m_commands.On(ids::ID_REBUILD_VIEW, [this](int) { RebuildList(); });
#endif
}

void CHourloomView::CheckAll(bool checked)
{
    m_model->SetAllChecked(checked);
    NotifyCheckChange();
    ShownView()->viewport()->update();
}

// All selected rows change first and one notice follows, so listeners see the final count and not
// one broadcast per row.
void CHourloomView::CheckSelected(bool checked)
{
    for (const QModelIndex& row : m_tree->selectionModel()->selectedRows())
        m_model->SetChecked(row.row(), checked);
    NotifyCheckChange();
    ShownView()->viewport()->update();
}

// The notice carries no identifiers; a listener has to ask for the new state, for example through
// CheckedRecordCount or GetCheckedRecordGuids. OnUpdate does not act on this hint, so a notice
// that comes back to this view cannot set off another one.
void CHourloomView::NotifyCheckChange()
{
    m_host.ListBroadcast().BroadcastUpdate(this, HINT_CHECKS_CHANGED, nullptr);
}

int CHourloomView::CheckedRecordCount() const
{
    return m_model->Rows().GetCheckedCount();
}

bool CHourloomView::GetViewRecordGuids(UnivDataRefCol& out) const
{
    out = m_model->Rows().GetGuids();
    return true;
}

bool CHourloomView::GetCheckedRecordGuids(UnivDataRefCol& out) const
{
    out = m_model->Rows().GetCheckedGuids();
    return true;
}

bool CHourloomView::GetRowGuid(QString& out, int row) const
{
    // For a row outside the list, out keeps the value the caller gave it.
    if (!m_model->Rows().IsValidRow(row))
        return false;
    out = m_model->Rows().GuidAt(row);
    return true;
}

// ---- view type, fonts and columns -----------------------------------------------------------

void CHourloomView::SetViewType(int type)
{
    // Changes the look in memory and the widget shown; the profile is written only by
    // SaveViewType.
    m_look.viewType = type;
    m_model->SetIconLabels(type != kDetailsView);
    if (type == kDetailsView) {
        m_stack->setCurrentWidget(m_tree);
        // The focus proxy follows the shown widget, so focus given to this view does not land on
        // the hidden one.
        setFocusProxy(m_tree);
        return;
    }
    const bool icons = type == kIconView;
    // Qt ties default flow, wrapping and movement to the view mode, with free dragging in icon
    // mode, so these are stated after the mode is set. The kListView type fills columns from top
    // to bottom, the other one rows from left to right.
    m_icons->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    m_icons->setFlow(type == kListView ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->setWrapping(true);
    m_icons->setMovement(QListView::Static);
    m_stack->setCurrentWidget(m_icons);
    setFocusProxy(m_icons);
}

void CHourloomView::SaveViewType() const
{
    // StoredViewType can give no value for a type; the profile then keeps the type it already
    // holds.
    if (const auto type = record_list_rules::StoredViewType(m_look.viewType))
        WriteProfileInt(ViewSection(), ViewTypeEntry(), *type);
}

void CHourloomView::ApplyListFont()
{
    const CHLMAppCfg* config = GetAppCfg();
    const QFont font = config ? config->m_font : QFont();
    m_tree->setFont(font);
    m_tree->header()->setFont(font);
    m_icons->setFont(font);
}

void CHourloomView::ApplyFontsAndImages()
{
    ApplyListFont();
    const CHLMAppCfg* config = GetAppCfg();
    m_look.altDrawing = config && config->m_bAltListDrawing;
#ifndef HOURLOOM_HANDHELD
    // The handheld's resource library has no record images: its rows show none.
    m_look.smallImages =
        CreateImageListFromBitmap(ids::IDB_RECORD_LIST_IMAGES, 16, 16, 2, QColor(kMaskGreen));
    m_look.largeImages =
        CreateImageListFromBitmap(ids::IDB_RECORD_ICONS, 32, 32, 2, QColor(kMaskGreen));
#endif
    // The font or the images may change the row height. The hidden view is laid out too, since
    // SetViewType by itself would bring it up with its old layout.
    m_tree->doItemsLayout();
    m_icons->doItemsLayout();
    ShownView()->viewport()->update();
}

void CHourloomView::BuildColumns()
{
    // resizeSection sends sectionResized at once. Without the flag OnSectionResized would take the
    // widths just read from the configuration for a user's drag and have them saved back.
    m_buildingColumns = true;
    m_model->ApplyColumns();
    CHLMAppCfg* config = GetAppCfg();
    QHeaderView* header = m_tree->header();
    // Section 0 holds the check boxes and has no column id, so its width is kept apart from the
    // column set, with 40 when there is no configuration.
    header->resizeSection(0, config ? config->m_nCheckColumnWidth : 40);
    if (const CColSet* columns = config ? config->GetColSet() : nullptr) {
        for (int section = 1; section < m_model->columnCount(); ++section)
            header->resizeSection(section, columns->GetColumn(m_model->ColumnIdAt(section)).width);
    }
    m_buildingColumns = false;
}

// The order matters: old rows go before the columns change, and the sort comes last because it
// orders the rows Rebuild loads and marks a header section that BuildColumns set up.
void CHourloomView::RebuildList()
{
    ApplyListFont();
    m_model->ClearRows();
    BuildColumns();
    m_model->Rebuild();
    ApplySavedSort();
}

// ---- sorting ---------------------------------------------------------------------------------

int CHourloomView::SavedSortColumn() const
{
    CHLMAppCfg* config = GetAppCfg();
    const CColSet* columns = config ? config->GetColSet() : nullptr;
    if (!columns)
        return listsort::kNoColumn;
    // Each kind has its own saved column. A time list with a saved column of 20, outside 0 to 16,
    // falls back to the first id of the time order.
    const bool expense = !IsTimeKind();
    return listsort::SavedSortColumn(
        *columns, expense, expense ? config->m_nExpSortColumn : config->m_nTimeSortColumn);
}

int CHourloomView::SavedSortDirection() const
{
    const CHLMAppCfg* config = GetAppCfg();
    if (!config)
        return 0;
    return (IsTimeKind() ? config->m_bTimeSortDirection : config->m_bExpSortDirection) ? 1 : 0;
}

// SortByColumn records the column it is given, so when the saved one is out of range or hidden,
// the fallback replaces it in the configuration object.
void CHourloomView::ApplySavedSort()
{
    const int column = SavedSortColumn();
    if (column != listsort::kNoColumn)
        SortByColumn(column, SavedSortDirection());
}

int CHourloomView::SortByColumn(int columnId, int ascending)
{
    if (columnId == listsort::kNoColumn)
        return 1;
    m_model->SetSortState(columnId, ascending);
    // The choice goes into the configuration object at once, under the current kind; StoreSelf is
    // not called here, so writing it out waits for SaveListLayout.
    if (CHLMAppCfg* config = GetAppCfg()) {
        if (IsTimeKind()) {
            config->m_nTimeSortColumn = columnId;
            config->m_bTimeSortDirection = ascending != 0;
        } else {
            config->m_nExpSortColumn = columnId;
            config->m_bExpSortDirection = ascending != 0;
        }
    }
    // Records are collected in row order, so the indexes SortOrder returns are present row numbers
    // that Reorder can use. The sort is stable and starts from the order on screen: sorting by one
    // column and then by another leaves rows equal in the second in the order of the first.
    std::vector<const CVORec*> records;
    const int rows = m_model->rowCount();
    records.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        records.push_back(m_model->RecordAt(row));
    m_model->Reorder(listsort::SortOrder(records, columnId, ascending != 0));
    SetHeaderSortMark(columnId, ascending);
    ShownView()->viewport()->update();
    return 1;
}

void CHourloomView::SetHeaderSortMark(int columnId, int ascending)
{
    // The unchecked cast relies on the header of RecordTreeView being a RecordHeaderView; giving
    // the tree another header would break it.
    auto* header = static_cast<RecordHeaderView*>(m_tree->header());
    header->SetSortMark(m_model->ColumnOf(columnId), ascending != 0);
}

// A click on section 0 does not sort, since that section holds the check boxes.
void CHourloomView::OnHeaderItemClick(int section)
{
    const int columnId = m_model->ColumnIdAt(section);
    if (section == 0 || columnId < 0 || columnId == listsort::kNoColumn)
        return;
    const CHLMAppCfg* config = GetAppCfg();
    const int saved = !config        ? listsort::kNoColumn
                      : IsTimeKind() ? config->m_nTimeSortColumn
                                     : config->m_nExpSortColumn;
    // With column 3 saved and direction 1, a click on 3 gives 0 and the next click gives 1 again;
    // a click on column 5 gives 1 whatever the saved direction is.
    SortByColumn(columnId, listsort::HeaderClickDirection(columnId, saved, SavedSortDirection()));
}

// ---- change notices ---------------------------------------------------------------------------

void CHourloomView::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    // A null list marks a notice about the whole list. The two groups do not mix: HINT_REFRESH_ALL
    // with identifiers and HINT_RECORDS_ADDED without them both leave the rows alone.
    if (!ids) {
        if (hint == HINT_REFRESH_ALL)
            RebuildList();
        else if (hint == HINT_RECORDS_UNLOADED)
            m_model->ClearRows();
    } else {
        switch (hint) {
        case HINT_RECORDS_ADDED:
            OnRecordsAdded(*ids);
            break;
        case HINT_RECORDS_CHANGED:
            OnRecordsChanged(*ids);
            break;
        case HINT_TIMER_STARTED:
        case HINT_TIMER_PAUSED:
        case HINT_TIMER_STOPPED:
            OnTimerChanged(*ids);
            break;
        case HINT_RECORD_SELECTED:
            OnRecordSelected(sender, *ids);
            break;
        case HINT_RECORDS_REMOVING:
            OnRecordsRemoving(*ids);
            break;
        default:
            break;
        }
    }
    // Runs for every hint, even one the switch passes over, so the timer follows the stopwatch
    // states. The signal comes last, when the rows are already up to date for its receivers.
    UpdateListTimer();
    emit updateReceived(sender, hint);
}

// Selection signals arrive while this function runs, so the flag needs to be up only until it
// returns. With announce false, OnCurrentChanged notes the row but broadcasts nothing. A row that
// does not exist together with clearOthers leaves nothing selected.
void CHourloomView::SelectRow(int row, bool clearOthers, bool announce)
{
    QItemSelectionModel* selection = m_tree->selectionModel();
    const QModelIndex index = m_model->index(row, 0);
    m_selectingFromHint = !announce;
    if (clearOthers)
        selection->clearSelection();
    if (index.isValid()) {
        // The row is selected before it becomes current, so OnCurrentChanged finds it selected
        // when the current row changes; NoUpdate keeps the second call from altering that
        // selection.
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    m_selectingFromHint = false;
}

void CHourloomView::OnRecordsAdded(const VORecPtrCol& ids)
{
    // Of several added records only the last one found in the document is selected. When none is
    // found, focus and selection stay as they were.
    int last = -1;
    for (const QString& id : ids) {
        if (m_document.FindRecord(id))
            last = m_model->AppendRow(id);
    }
    if (last < 0)
        return;
    ShownView()->setFocus();
    SelectRow(last, false, true);
}

void CHourloomView::OnRecordsChanged(const VORecPtrCol& ids)
{
    int found = -1;
    // The result runs parallel to ids, with a negative number for a record that has no row. Rows
    // 4, -1 and 7 make found 7, provided the document still has the third record.
    const std::vector<int> rows = m_model->Rows().FindRows(ids);
    for (qsizetype n = 0; n < ids.size(); ++n) {
        if (rows[static_cast<size_t>(n)] >= 0 && m_document.FindRecord(ids[n]))
            found = rows[static_cast<size_t>(n)];
    }
    // Every row is refreshed, even when none of the changed records is in the list.
    m_model->RefreshAll();
    if (found < 0)
        return;
    ShownView()->setFocus();
    SelectRow(found, false, true);
}

void CHourloomView::OnTimerChanged(const VORecPtrCol& ids)
{
    // Time ids start at 0, so this is id 1, the column OnListTimer refreshes as well.
    const int duration = m_model->ColumnOf(CColSet::FirstTimeCol + 1);
    const std::vector<int> rows = m_model->Rows().FindRows(ids);
    for (qsizetype n = 0; n < ids.size(); ++n) {
        const int row = rows[static_cast<size_t>(n)];
        if (row < 0 || !m_document.FindRecord(ids[n]))
            continue;
        m_model->RefreshCells(row, row, 0);
        m_model->RefreshCells(row, row, duration);
    }
    // Outside the loop because the icon stands for all stopwatches, including those of records
    // without a row here.
    UpdateTrayTimerIcon();
}

void CHourloomView::OnRecordSelected(QObject* sender, const VORecPtrCol& ids)
{
    // The view's own announcement is ignored if it comes back; acting on it would clear a
    // selection of several rows.
    if (sender == this || ids.isEmpty())
        return;
    ShownView()->setFocus();
    // Only the first identifier counts. The selection is made without an announcement, which would
    // otherwise answer the sender with the same hint.
    SelectRow(m_model->Rows().FindRow(ids.first()), true, false);
}

void CHourloomView::OnRecordsRemoving(const VORecPtrCol& ids)
{
    // Removed rows may have been checked, so a removal also sends the check notice; when no row
    // went, nothing is redrawn or sent.
    if (!m_model->RemoveRows(ids))
        return;
    ShownView()->viewport()->update();
    NotifyCheckChange();
}

// ---- selection, activation and clicks ---------------------------------------------------------

void CHourloomView::OnCurrentChanged(const QModelIndex& current)
{
    // A row is announced when it becomes the selected current row, once: a row that already
    // is (clicked again, or its selection and focus arriving one after the other) says nothing.
    QItemSelectionModel* selection = m_tree->selectionModel();
    if (!current.isValid() || !selection->isRowSelected(current.row(), {})) {
        // Forgetting the identifier lets the same row be announced again once it is deselected and
        // then selected anew.
        m_announcedGuid.clear();
        return;
    }
    const QString& guid = m_model->Rows().GuidAt(current.row());
    if (guid == m_announcedGuid)
        return;
    // Noted before the flag is tested, so a row selected by a hint counts as announced and a later
    // click on it stays silent.
    m_announcedGuid = guid;
    if (m_selectingFromHint)
        return;
    const VORecPtrCol one{guid};
    m_host.ListBroadcast().BroadcastUpdate(this, HINT_RECORD_SELECTED, &one);
}

void CHourloomView::OnItemActivate()
{
    const QModelIndexList selected = m_tree->selectionModel()->selectedRows();
    // With several rows selected, activation opens none of them.
    if (selected.size() != 1)
        return;
    m_host.EditRecord(m_model->Rows().GuidAt(selected.first().row()));
}

bool CHourloomView::OnClick(const QPoint& point)
{
    QAbstractItemView* view = ShownView();
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid())
        return false;
    // The check zone is measured from the first cell of the row, whichever column was hit. In the
    // tree the left edge comes from the header's scroll offset: scrolled by 30, the row starts at
    // -30, so the zone moves out of sight with its boxes.
    QRect bounds = view->visualRect(index.siblingAtColumn(0));
    if (view == m_tree)
        bounds.setLeft(-m_tree->header()->offset());
    if (!record_list_paint::InCheckZone(bounds, point))
        return false;
    const int row = index.row();
    m_model->SetChecked(row, !m_model->Rows().IsChecked(row));
    NotifyCheckChange();
    return true;
}

bool CHourloomView::eventFilter(QObject* watched, QEvent* event)
{
    const bool listViewport = watched == m_tree->viewport() || watched == m_icons->viewport();
    if (listViewport && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The result is not used: a press that toggles a check still goes on to the view, which
        // handles it as an ordinary click.
        if (mouse->button() == Qt::LeftButton)
            OnClick(mouse->position().toPoint());
    } else if (listViewport && event->type() == QEvent::ContextMenu) {
        DoContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Returning true ends the event here, so the view does not handle the same request again
        // after the popup.
        return true;
    } else if (watched == m_tree->header()->viewport() &&
               event->type() == QEvent::MouseButtonRelease) {
        // Any release over the header ends a track; after a click that resized nothing, the list
        // of sections is empty and nothing is saved.
        OnHeaderEndTrack();
    }
    return QWidget::eventFilter(watched, event);
}

void CHourloomView::DoContextMenu(const QPoint& globalPoint)
{
    window()->activateWindow();
    TrackViewPopup(
        this, ids::IDR_RECORD_LIST_POPUP, [this](int id) { return m_host.CommandAction(id); },
        [this] { m_host.UpdateCommandStates(); }, globalPoint);
}

// ---- column widths -----------------------------------------------------------------------------

void CHourloomView::OnSectionResized(int section)
{
    if (m_buildingColumns)
        return;
    // A drag sends this signal for each step of the mouse. The section is noted once, and saving
    // waits for the end of the track.
    if (!m_resizedSections.contains(section))
        m_resizedSections.append(section);
    // A width set without the mouse (a double click on a divider ends with the release
    // already seen) ends its track at once.
    if (QApplication::mouseButtons() == Qt::NoButton)
        QTimer::singleShot(0, this, &CHourloomView::OnHeaderEndTrack);
}

void CHourloomView::OnHeaderEndTrack()
{
    if (m_resizedSections.isEmpty())
        return;
    // The list is emptied up front. If several widths set without the mouse each queued a call,
    // the first takes all the sections and the rest return without saving.
    const QList<int> sections = std::exchange(m_resizedSections, {});
    QHeaderView* header = m_tree->header();
    // Widening a collapsed section sends sectionResized too; the flag keeps that from starting a
    // new track.
    m_buildingColumns = true;
    for (const int section : sections) {
        if (header->sectionSize(section) <= 0)
            header->resizeSection(section, record_list_rules::kNarrowestColumn);
    }
    m_buildingColumns = false;
    // Saving follows the correction, so a section dragged to 0 is stored with the narrowest width.
    SaveListLayout(true);
    if (m_look.IsAltDetails())
        m_tree->viewport()->update();
}

bool CHourloomView::StoreListColumnWidths(CHLMAppCfg& config) const
{
    CColSet* columns = config.GetColSet();
    if (!columns)
        return true;
    const QHeaderView* header = m_tree->header();
    const bool expense = !IsTimeKind();
    const int first = expense ? CColSet::FirstExpCol : CColSet::FirstTimeCol;
    const int last = expense ? CColSet::LastExpCol : CColSet::LastTimeCol;
    // The walk covers the ids of the current kind only, so the other kind's widths stay as stored.
    // A hidden column is skipped as well and keeps its last width for when it is shown again.
    for (int id = first; id <= last; ++id) {
        const int section = m_model->ColumnOf(id);
        if (section < 0 || !columns->GetColumn(id).visible)
            continue;
        const int width = header->sectionSize(section);
        if (width != columns->GetColumn(id).width)
            columns->SetColumnWidth(id, width);
    }
    // A check column of width 0 is not stored; the earlier width remains.
    if (const int check = header->sectionSize(0); check > 0)
        config.m_nCheckColumnWidth = check;
    return true;
}

// ---- stopwatches -------------------------------------------------------------------------------

void CHourloomView::OnTimerCommand(int mode)
{
    if (!IsTimeKind())
        return;
    UnivDataRefCol ids;
    GetCheckedRecordGuids(ids);
    if (ids.isEmpty())
        return;
    // ids is a local copy of the checked identifiers, so rows that change during the broadcasts do
    // not disturb the loop over it.
    list_timers::ApplyTimerCommand(m_document, ids, mode, &m_host.ListBroadcast());
    UpdateListTimer();
    m_model->RefreshAll();
}

void CHourloomView::UpdateListTimer()
{
    if (list_timers::IsAnyTimerRunning()) {
        // Starting an active QTimer begins its interval again. Without this test, hints arriving
        // more often than once a second would keep putting the tick off.
        if (!m_listTimer.isActive())
            m_listTimer.start();
    } else {
        m_listTimer.stop();
    }
}

void CHourloomView::UpdateTrayTimerIcon()
{
    m_host.ShowTrayIcon(list_timers::TrayTimerIconId());
}

void CHourloomView::OnListTimer()
{
    // The stopwatches of the rows on screen advance; the others keep their last tick and get
    // the whole time at their next advance. The keyboard focus stays where it is.
    if (!m_look.IsDetails())
        return;
    // A negative first row means no row is on screen.
    const auto [first, last] = m_tree->VisibleRows();
    if (first < 0)
        return;
    GlobalTimerManager& timers = GetGlobalTimerManager();
    const int duration = m_model->ColumnOf(1);
    for (int row = first; row <= last; ++row) {
        const qsizetype entry = timers.Find(m_model->Rows().GuidAt(row));
        if (entry < 0)
            continue;
        list_timers::AdvanceShownTimer(timers[entry]);
        // The stopwatch advances even when the column is not shown; only the repaint depends on
        // it. Section 0 is the check column, so a usable section is above 0.
        if (duration > 0)
            m_model->RefreshCells(row, row, duration);
    }
}

// ---- drawing and printing ---------------------------------------------------------------------

void CHourloomView::OnToggleAltDrawing()
{
    // The switch is flipped in the configuration, and ApplyFontsAndImages copies it into m_look.
    // Without a configuration the alternative drawing stays off.
    if (CHLMAppCfg* config = GetAppCfg())
        config->m_bAltListDrawing = !config->m_bAltListDrawing;
    m_tree->scrollToTop();
    ApplyFontsAndImages();
}

bool CHourloomView::CanPrint() const
{
    return HasListPrintJobFactory();
}

void CHourloomView::OnPrintList()
{
    // Override cursors stack, so each one set must be restored. The restore stands outside the if
    // because the factory may return no job; an early return here would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (const std::unique_ptr<GPrintJob> job = MakeListPrintJob(m_tree, 1))
        job->Print();
    QApplication::restoreOverrideCursor();
}

bool SaveListLayout(bool takeWidths)
{
    CHLMAppCfg* config = GetAppCfg();
    if (!config)
        return true;
    // Widths are read only from an active list view, while the configuration is stored in either
    // case. The result is true even without a configuration, so it does not tell whether something
    // was written.
    if (CHourloomView* view = CHourloomView::Instance();
        takeWidths && view && view->IsActiveListView())
        view->StoreListColumnWidths(*config);
    config->StoreSelf();
    return true;
}

#include "moc_record_list_view.cpp"
