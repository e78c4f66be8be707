#pragma once

#include "shell/context_tree/context_tree_rules.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <memory>
#include <vector>

class CERecord;
class CTRecord;
class CVORec;

/// The nodes of the context tree: a root ("My Data") whose subtree groups records by the text
/// of each level column in turn. Every node counts the records in its subtree; siblings have
/// distinct texts (compared exactly) and stay in alphabetical order. The model holds no record,
/// only texts and counts, so it never outlives what it shows.
class ContextTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    /// The number of records in a node's subtree.
    static constexpr int CountRole = Qt::UserRole + 1;

    explicit ContextTreeModel(QObject* parent = nullptr);
    ~ContextTreeModel() override;

    /// The levels walked for each record class by the next rebuild, addition or removal.
    void SetLevels(context_tree::TreeLevels levels);
    const context_tree::TreeLevels& Levels() const { return m_levels; }
    /// Images of the root and of the level nodes; the selected form is the icon's Selected mode.
    void SetIcons(const QIcon& root, const QIcon& node);

    /// A new tree: the root and every record of `records`, in order.
    void Rebuild(const QList<const CVORec*>& records);
    /// No node at all, the root neither.
    void Clear();
    /// Counts `record` along its path, adding the nodes it lacks.
    void AddRecord(const CVORec& record);
    /// Uncounts `record` along its path; a node left with no record goes with its subtree. When
    /// a level of the path is missing, the record is not in the tree as grouped now, and no
    /// node changes.
    void RemoveRecord(const CVORec& record);

    /// The root's index; invalid after Clear.
    QModelIndex RootIndex() const;
    /// The texts from the level below the root down to `item`; false for the root or an
    /// invalid index.
    bool BuildItemPath(const QModelIndex& item, QStringList& path) const;
    /// The child of `parent` with exactly `text`, or an invalid index.
    QModelIndex FindChild(const QModelIndex& parent, const QString& text) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Node;
    class ChildMemo;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    static int RowOf(const Node* node);
    /// Counts the record along its path; `announce` tells attached views of the changes.
    void AddPath(const CVORec& record, bool announce);
    template <class Record>
    void AddPathOf(const Record& record,
                   const std::vector<context_tree::GroupingField<Record>>& fields, bool announce);
    /// A rebuild's step for one record: as AddPathOf with nothing announced, finding children
    /// through `memo` first.
    template <class Record>
    void RebuildPathOf(const Record& record,
                       const std::vector<context_tree::GroupingField<Record>>& fields,
                       ChildMemo& memo);
    /// Alphabetical order of a sibling before a text.
    static bool SiblingLess(const Node* sibling, const QString& text);
    /// The child of `parent` with exactly `text`, or null.
    static Node* FindChildNode(const Node& parent, const QString& text);
    /// A new child with no record yet, in its alphabetical place.
    Node* MakeChild(Node* parent, const QString& text, bool announce);
    /// The same at `row`, which must be that place.
    Node* MakeChildAt(Node* parent, int row, const QString& text, bool announce);
    /// The child of `parent` with exactly `text`, made if it lacks one, found by its
    /// alphabetical place; nothing is announced.
    Node* FindOrMakeChild(Node* parent, const QString& text);
    template <class Record>
    void RemovePathOf(const Record& record,
                      const std::vector<context_tree::GroupingField<Record>>& fields);

    /// A node of the store, default.
    Node* NewNode();
    /// Every node made since the last rebuild, in blocks of many that a rebuild frees at once;
    /// a node removed on a notice stays here, unreachable, until then. Blocks this large spare
    /// a rebuild most of the allocations of one node at a time.
    std::vector<std::unique_ptr<Node[]>> m_nodeBlocks;
    /// How many nodes of the blocks are in use.
    size_t m_nodeCount = 0;
    /// The children found while rebuilding, kept between rebuilds only for its memory.
    std::unique_ptr<ChildMemo> m_memo;
    Node* m_root = nullptr;
    context_tree::TreeLevels m_levels;
    std::vector<context_tree::GroupingField<CTRecord>> m_timeFields;
    std::vector<context_tree::GroupingField<CERecord>> m_expenseFields;
    QIcon m_rootIcon;
    QIcon m_nodeIcon;
};
