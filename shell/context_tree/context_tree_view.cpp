/*
 * Shows the records of the current kind as a tree and turns a selected node into that kind's
 * filter. The user's choice runs through OnSelChanged, which writes the filter, remembers the path
 * and broadcasts a refresh; notices from elsewhere arrive in OnUpdate, which edits the model or
 * rebuilds it. Selection changes that are not the user's are made with the selection model's
 * signals blocked, since an unblocked one filters. The levels, the filter and the remembered path
 * must agree, because CarriedPath compares them to find the node the tree stands for.
 */
#include "shell/context_tree/context_tree_view.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/base/program_menu.h"
#include "shell/context_tree/context_tree_model.h"
#include "shell/record_list/record_list_view.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QSignalBlocker>
#include <QStyle>

namespace {

constexpr QRgb kTreeBackground = qRgb(250, 250, 250);

/// A closed image that shows open while its item is selected.
QIcon selectableIcon(const QStyle& style, QStyle::StandardPixmap normal,
                     QStyle::StandardPixmap selected)
{
    // The icon holds one pixmap per mode and the item delegate asks for the Selected one on a
    // selected row, so no code here has to swap images.
    QIcon icon;
    icon.addPixmap(style.standardPixmap(normal), QIcon::Normal);
    icon.addPixmap(style.standardPixmap(selected), QIcon::Selected);
    return icon;
}

/// Expands or collapses `index` and each of its descendants, every one by its own state.
void toggleBranch(QTreeView& tree, const QModelIndex& index)
{
    // Each state is flipped, not copied from the top: an expanded node with a collapsed child ends
    // collapsed, with that child expanded inside it.
    tree.setExpanded(index, !tree.isExpanded(index));
    const QAbstractItemModel* model = tree.model();
    for (int row = 0; row < model->rowCount(index); ++row)
        toggleBranch(tree, model->index(row, 0, index));
}

} // namespace

CDataTreeView::CDataTreeView(CHourloomDoc& document, RecordListHost& host, QWidget* parent)
    : QTreeView(parent)
    , m_document(document)
    , m_host(host)
{
    setObjectName(QStringLiteral("ContextTree"));
    m_model = new ContextTreeModel(this);
    m_model->SetIcons(selectableIcon(*style(), QStyle::SP_DriveHDIcon, QStyle::SP_DriveHDIcon),
                      selectableIcon(*style(), QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon));
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(kTreeBackground));
    setPalette(colours);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would listen to an object the view no longer uses.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDataTreeView::OnSelChanged);

    m_commands.On(
        ids::ID_EXPAND_COLLAPSE, [this](int) { OnExpandCollapse(); },
        [this](int, CommandUpdate& update) {
            // A leaf has nothing to open, so the command is offered only for a selected node that
            // has children.
            const QModelIndexList selected = selectionModel()->selectedIndexes();
            update.enabled = !selected.isEmpty() && m_model->rowCount(selected.first()) > 0;
        });
#ifndef HOURLOOM_HANDHELD
    m_commands.On(ids::ID_REBUILD_VIEW, [this](int) { RebuildTree(); });
#endif

    RebuildTree();
}

CDataTreeView::~CDataTreeView() = default;

// With no configuration or no column set the levels are empty, and every record then counts at the
// root alone.
void CDataTreeView::ReadLevels()
{
    CHLMAppCfg* config = GetAppCfg();
    CColSet* columns = config ? config->GetTreeColSet() : nullptr;
    m_model->SetLevels(columns ? context_tree::ReadLevels(*columns) : context_tree::TreeLevels());
}

void CDataTreeView::RebuildTree()
{
    // A rebuild is no choice of the user's: the selection it drops must not reset the filter.
    const QSignalBlocker quiet(selectionModel());
    // The levels come before the model's Rebuild, which groups by them, and before CarriedPath,
    // which reads the filter's criteria through them.
    ReadLevels();
    const CHLMAppCfg* config = GetAppCfg();
    setFont(config ? config->m_font : QFont());
    m_model->Rebuild(m_document.GetVisibleRecords());
    const QModelIndex root = m_model->RootIndex();
    if (m_model->rowCount(root) > 0)
        expand(root);
    // No value and an empty path differ later: after an empty path the tree holds the whole period
    // and OnSelChanged keeps it, while after no value any selection builds the tree again. Neither
    // selects a node here.
    m_builtPath = CarriedPath();
    if (m_builtPath && !m_builtPath->isEmpty())
        SelectQuietly(*m_builtPath);
    viewport()->update();
}

std::optional<QStringList> CDataTreeView::CarriedPath() const
{
    const context_tree::TreeLevels& levels = m_model->Levels();
    if (g_nRecordKind == kRecordKindTime)
        return context_tree::CarriedTimePath(m_document.GetTimeFilter(), m_timePath, levels.time);
    if (g_nRecordKind == kRecordKindExpense)
        return context_tree::CarriedExpensePath(m_document.GetExpenseFilter(), m_expensePath,
                                                levels.expense);
    return std::nullopt;
}

// Returns a reference so that callers can store through it. Time and expense paths are kept apart,
// so switching the kind does not lose the other one's path.
std::optional<QStringList>& CDataTreeView::SelectedPath()
{
    return g_nRecordKind == kRecordKindExpense ? m_expensePath : m_timePath;
}

bool CDataTreeView::SelectQuietly(const QStringList& path)
{
    // The walk starts at the root and expands each parent on the way, so an empty path selects the
    // root. If a text is missing the selection stays as it was, though the parents already passed
    // remain expanded.
    QModelIndex node = m_model->RootIndex();
    for (const QString& text : path) {
        if (!node.isValid())
            return false;
        expand(node);
        node = m_model->FindChild(node, text);
    }
    if (!node.isValid())
        return false;
    // The blocker puts back the state it found, so inside RebuildTree or OnUpdate the signals stay
    // blocked after this one ends.
    const QSignalBlocker quiet(selectionModel());
    selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    scrollTo(node);
    return true;
}

void CDataTreeView::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    // OnSelChanged broadcasts with this view as the sender. Handling that notice would rebuild the
    // tree in answer to its own click.
    if (sender == this)
        return;
    {
        // Nodes come and go with the records; only the user's own click filters. When a notice
        // removes the selected node, the view would select a neighbour the filter does not
        // show, so the tree is left with no selection instead.
        const QSignalBlocker quiet(selectionModel());
        const QModelIndexList before = selectionModel()->selectedIndexes();
        // A persistent index follows its row through insertions and turns invalid when the row is
        // removed, which is how the check after the loop learns that the selected node is gone.
        const QPersistentModelIndex selected = before.isEmpty() ? QModelIndex() : before.first();
        if (!ids) {
            if (hint == HINT_REFRESH_ALL) {
                // Widening comes first so that the rebuild already groups the records of the wider
                // filter.
                const bool widened = WidenToExistingNode();
                RebuildTree();
                // The list may have read the narrower filter's (empty) records already.
                if (widened) {
                    // RebuildTree selects nothing for an empty path, so after widening as far as
                    // the root the root is selected here.
                    SelectQuietly(SelectedPath().value_or(QStringList()));
                    m_host.ListBroadcast().BroadcastUpdate(this, HINT_REFRESH_ALL, nullptr);
                }
            } else if (hint == HINT_RECORDS_UNLOADED)
                m_model->Clear();
        } else {
            for (const QString& id : *ids) {
                const CVORec* record = m_document.FindRecord(id);
                if (!record)
                    continue;
                // A change comes as two notices: the record is taken out under its old texts while
                // it still has them, then added under the new ones.
                if (hint == HINT_RECORDS_ADDED || hint == HINT_RECORDS_CHANGED)
                    m_model->AddRecord(*record);
                else if (hint == HINT_RECORDS_REMOVING || hint == HINT_RECORDS_CHANGING)
                    m_model->RemoveRecord(*record);
            }
        }
        // A rebuild chooses its own selection.
        if (ids && !before.isEmpty() && !selected.isValid())
            selectionModel()->clear();
    }
    // With the selection model's signals blocked the view is not told which rows to repaint, so
    // all of it is repainted.
    viewport()->update();
    emit updateReceived(sender, hint);
}

context_tree::TreeSelection CDataTreeView::Selection() const
{
    using context_tree::TreeSelection;
    TreeSelection selection;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return selection;
    if (selected.first() == m_model->RootIndex()) {
        selection.kind = TreeSelection::Kind::Root;
        return selection;
    }
    // BuildItemPath fills the path only for a node below the root; if it fails the kind stays
    // None.
    if (m_model->BuildItemPath(selected.first(), selection.path))
        selection.kind = TreeSelection::Kind::Node;
    return selection;
}

// With nothing selected `path` is left alone; with the root selected it is emptied, and the result
// is false in both cases.
bool CDataTreeView::GetSelectionPath(QStringList& path) const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return false;
    path.clear();
    return m_model->BuildItemPath(selected.first(), path);
}

bool CDataTreeView::FillTimeRecordFromSelection(CTRecord& record) const
{
    return context_tree::FillTimeRecordFromSelection(record, Selection(), m_model->Levels().time);
}

bool CDataTreeView::FillExpenseRecordFromSelection(CERecord& record) const
{
    return context_tree::FillExpenseRecordFromSelection(record, Selection(),
                                                        m_model->Levels().expense);
}

bool CDataTreeView::HasRecordPathSelected() const
{
    return Selection().kind == context_tree::TreeSelection::Kind::Node;
}

bool CDataTreeView::HasRecordsUnder(const QStringList& path)
{
    const context_tree::TreeSelection node{context_tree::TreeSelection::Kind::Node, path};
    const context_tree::TreeLevels& levels = m_model->Levels();
    UnivDataRefCol ids;
    if (g_nRecordKind == kRecordKindTime) {
        // Any date: a node is gone when no record has its path, not when the period shows none.
        TimeRecordFilter probe;
        context_tree::ApplySelectionToTimeFilter(probe, node, levels.time);
        // Nodes differ by exact text, so "Acme" and "acme" are two nodes. A looser match could
        // find the other node's records and keep a vanished one alive.
        probe.m_bMatchExact = 1;
        probe.m_bMatchCase = 1;
        m_document.CollectTimeFilterMatches(ids, probe);
    } else if (g_nRecordKind == kRecordKindExpense) {
        ExpenseRecordFilter probe;
        context_tree::ApplySelectionToExpenseFilter(probe, node, levels.expense);
        probe.m_bMatchExact = 1;
        probe.m_bMatchCase = 1;
        m_document.CollectExpenseFilterMatches(ids, probe);
    } else {
        // Other kinds have no filter to probe, so the path counts as present and nothing is
        // widened.
        return true;
    }
    return !ids.isEmpty();
}

bool CDataTreeView::WidenToExistingNode()
{
    // The levels may have changed along with the records, and both the carried path and the probes
    // are read through them.
    ReadLevels();
    const std::optional<QStringList> path = CarriedPath();
    if (!path || path->isEmpty() || HasRecordsUnder(*path))
        return false;
    QStringList nearest = *path;
    do {
        // Drops one level at a time from the bottom: for Acme, Site, Design it tries Acme, Site,
        // then Acme, and stops at the empty path, which stands for the root.
        nearest.removeLast();
    } while (!nearest.isEmpty() && !HasRecordsUnder(nearest));
    ApplySelection(
        nearest.isEmpty()
            ? context_tree::TreeSelection{context_tree::TreeSelection::Kind::Root, {}}
            : context_tree::TreeSelection{context_tree::TreeSelection::Kind::Node, nearest});
    // CarriedPath accepts the filter's criteria only if they match the remembered path, so the
    // rebuild that follows would find no path without this.
    SelectedPath() = nearest;
    return true;
}

// Works on a copy of the current filter, so its period survives, and hands it back to the document
// whole. Exact and case-sensitive matching is set each time because nodes are told apart that way.
// Kinds other than time and expense are left unfiltered.
void CDataTreeView::ApplySelection(const context_tree::TreeSelection& selection)
{
    const context_tree::TreeLevels& levels = m_model->Levels();
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = m_document.GetTimeFilter();
        context_tree::ApplySelectionToTimeFilter(filter, selection, levels.time);
        filter.m_bMatchExact = 1;
        filter.m_bMatchCase = 1;
        m_document.SetTimeFilter(filter);
    } else if (g_nRecordKind == kRecordKindExpense) {
        ExpenseRecordFilter filter = m_document.GetExpenseFilter();
        context_tree::ApplySelectionToExpenseFilter(filter, selection, levels.expense);
        filter.m_bMatchExact = 1;
        filter.m_bMatchCase = 1;
        m_document.SetExpenseFilter(filter);
    }
}

void CDataTreeView::OnSelChanged()
{
    const context_tree::TreeSelection selection = Selection();
    ApplySelection(selection);
    // The path is copied out as texts because a rebuild invalidates the indexes. The root and an
    // empty selection both give the empty path.
    const QStringList path =
        selection.kind == context_tree::TreeSelection::Kind::Node ? selection.path : QStringList();
    SelectedPath() = path;
    // A tree built under a path holds only that path's records: a selection outside it shows
    // records the tree lacks, so the tree is built again from what the list now shows.
    if (!m_builtPath || path.mid(0, m_builtPath->size()) != *m_builtPath) {
        // Under a tree built for Acme, choosing Acme, Site keeps the tree, since its first element
        // is Acme; choosing the root gives an empty path, which differs, and rebuilds. The filter
        // and the remembered path are set by now, as RebuildTree reads both.
        RebuildTree();
        SelectQuietly(path);
    }
    // Sent last, so that the other views read a filter and a tree that are already settled.
    m_host.ListBroadcast().BroadcastUpdate(this, HINT_REFRESH_ALL, nullptr);
}

void CDataTreeView::OnExpandCollapse()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        AppMessageBox(this, GetResString(ids::IDS_THERE_ARE_NO_TREE_NODES),
                      GetResString(ids::IDS_HLM_TREE_VIEW), MB_ICONINFORMATION);
        return;
    }
    toggleBranch(*this, selected.first());
    scrollTo(selected.first());
}

void CDataTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The keyboard's menu key opens the menu where the pointer is, as a mouse click would.
    DoContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                              : QCursor::pos());
    event->accept();
}

void CDataTreeView::DoContextMenu(const QPoint& globalPoint)
{
    window()->activateWindow();
    // indexAt expects viewport coordinates. A point on no row opens no menu.
    const QModelIndex hit = indexAt(viewport()->mapFromGlobal(globalPoint));
    if (!hit.isValid())
        return;
    // This selection is not blocked: a right click on another node filters to it through
    // OnSelChanged before the menu opens. That may rebuild the tree, so `hit` must not be used
    // afterwards.
    setCurrentIndex(hit);
    TrackViewPopup(
        this, ids::IDR_CONTEXT_TREE_POPUP, [this](int id) { return m_host.CommandAction(id); },
        [this] { m_host.UpdateCommandStates(); }, globalPoint);
}

#include "moc_context_tree_view.cpp"
