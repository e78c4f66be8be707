#pragma once

#include "shell/base/command_table.h"
#include "shell/base/frame_views.h"
#include "shell/context_tree/context_tree_rules.h"

#include <QTreeView>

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
/// changes the filter.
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

    /// A new tree from the document's visible records, with no node selected.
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
    void OnExpandCollapse();
    void DoContextMenu(const QPoint& globalPoint);

    CHourloomDoc& m_document;
    RecordListHost& m_host;
    CommandTable m_commands;
    ContextTreeModel* m_model = nullptr;
};
