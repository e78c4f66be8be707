#pragma once

#include "shell/base/command_table.h"
#include "shell/base/frame_views.h"
#include "shell/context_tree/context_tree_rules.h"

#include <QStringList>
#include <QTreeView>

#include <optional>

class CERecord;
class CHourloomDoc;
class CTRecord;
class ContextTreeModel;
class RecordListHost;

/// The context tree: the document's visible records of the current kind grouped by the levels
/// of the tree column set, each node counting its records. Selecting a node narrows the current
/// kind's filter to its path (keeping the period) and tells every other view; the tree follows
/// the document's additions, changes and removals node by node and rebuilds on a refresh from
/// elsewhere. A rebuild or a record notice never counts as the user's selection, so it never
/// changes the filter; a rebuild selects again the node whose path the filter still holds, and
/// a selection that shows records a narrowed tree left out builds the tree again, so the tree,
/// the list and the information bar show the same records. A refresh that finds no record left
/// under the filter's path narrows to the nearest node above it that still has records.
class CDataTreeView : public QTreeView,
                      public UpdateReceiver,
                      public CommandTarget,
                      public ContextTreeAccess {
    Q_OBJECT

public:
    CDataTreeView(CHourloomDoc& document, RecordListHost& host, QWidget* parent = nullptr);
    ~CDataTreeView() override;

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    const CommandTable& Commands() const override { return m_commands; }
    bool GetSelectionPath(QStringList& path) const override;

    /// A reset record with the fields of the selected path, for a new record from the tree;
    /// false, the record untouched, when the root or nothing is selected.
    bool FillTimeRecordFromSelection(CTRecord& record) const;
    bool FillExpenseRecordFromSelection(CERecord& record) const;
    /// A node below the root is selected, so a new record can take its path.
    bool HasRecordPathSelected() const;

    /// A new tree from the document's visible records, with the node of the path the filter holds
    /// selected (none when it holds no path).
    void RebuildTree();
    ContextTreeModel& Model() const { return *m_model; }

signals:
    /// A change notice was handled.
    void updateReceived(QObject* sender, int hint);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    context_tree::TreeSelection Selection() const;
    /// The levels as the tree column set gives them now.
    void ReadLevels();
    void OnSelChanged();
    /// Narrows the current kind's filter to `selection` as the user's choice of it does.
    void ApplySelection(const context_tree::TreeSelection& selection);
    /// Whether any record of the current kind, of any date, lies under `path`.
    bool HasRecordsUnder(const QStringList& path);
    /// After a reload, no record may be left under the path the filter holds: the filter then
    /// narrows to the nearest node above it that still has records (the root at last), so the
    /// list does not stay empty for a node that is gone. True when the filter changed.
    bool WidenToExistingNode();
    /// The tree path the current kind's filter holds (see context_tree::CarriedTimePath).
    std::optional<QStringList> CarriedPath() const;
    /// The path last selected for the current kind.
    std::optional<QStringList>& SelectedPath();
    /// Selects the node of `path` (the root for an empty one) without filtering; false when the
    /// tree has no such node.
    bool SelectQuietly(const QStringList& path);
    void OnExpandCollapse();
    void DoContextMenu(const QPoint& globalPoint);

    CHourloomDoc& m_document;
    RecordListHost& m_host;
    CommandTable m_commands;
    ContextTreeModel* m_model = nullptr;
    /// The path last selected in the tree, for time and for expense records.
    std::optional<QStringList> m_timePath;
    std::optional<QStringList> m_expensePath;
    /// The path the filter held when the tree was built: its nodes are those records.
    std::optional<QStringList> m_builtPath;
};
