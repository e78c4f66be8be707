/*
 * Groups records into a tree of counted nodes and offers it to Qt views as an item model with one
 * column. Rebuild and AddRecord both go through AddPath, which follows a record's grouping texts
 * level by level, while RemoveRecord undoes one such path. An index carries a bare node pointer,
 * and rows are worked out from the sort order on demand, so siblings must stay sorted by textLess.
 * The levels must be set before records are added, and unchanged until they are removed.
 */
#include "shell/context_tree_model.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <algorithm>

// A parent owns its children; `parent` and `byText` only point. `text` must not change once the
// node is placed, because both its position and its hash key come from it.
struct ContextTreeModel::Node {
    QString text;
    int count = 0;
    Node* parent = nullptr;
    /// In alphabetical order of their texts.
    std::vector<std::unique_ptr<Node>> children;
    /// The same children by exact text, so a record finds its branch without a scan.
    QHash<QString, Node*> byText;
};

namespace {

/// Alphabetical order: letters compare without regard to case first, so "acme" and "Acme"
/// stand together; texts equal but for case then order case-sensitively, which keeps the
/// order total and the same on every rebuild.
bool textLess(const QString& a, const QString& b)
{
    // Example: "Acme" and "acme" are equal in the first comparison, and the second puts "Acme"
    // first, as capitals have lower codes. No two different texts tie, which RowOf relies on.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

ContextTreeModel::ContextTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

// Defined here because destroying the owned nodes needs the complete Node type.
ContextTreeModel::~ContextTreeModel() = default;

void ContextTreeModel::SetIcons(const QIcon& root, const QIcon& node)
{
    m_rootIcon = root;
    m_nodeIcon = node;
}

// The reset invalidates every index and covers all the insertions, so AddPath is told not to
// announce rows. The root is made even for an empty list, and null records are skipped.
void ContextTreeModel::Rebuild(const QList<const CVORec*>& records)
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_root->text = GetResString(ids::IDS_MY_DATA);
    for (const CVORec* record : records) {
        if (record)
            AddPath(*record, false);
    }
    endResetModel();
}

// Leaves no root at all, so the model has no rows and AddRecord and RemoveRecord do nothing until
// the next Rebuild.
void ContextTreeModel::Clear()
{
    beginResetModel();
    m_root.reset();
    endResetModel();
}

void ContextTreeModel::AddRecord(const CVORec& record)
{
    if (m_root)
        AddPath(record, true);
}

void ContextTreeModel::AddPath(const CVORec& record, bool announce)
{
    // The root must exist. Its count rises without a signal because data() gives no count for the
    // root.
    Node* node = m_root.get();
    ++node->count;
    for (const int column : m_levels.For(record)) {
        const QString text = context_tree::GroupingText(record, column);
        if (Node* child = node->byText.value(text)) {
            ++child->count;
            if (announce) {
                const QModelIndex changed = IndexOf(child);
                emit dataChanged(changed, changed, {CountRole});
            }
            node = child;
            continue;
        }
        // The first sibling not less than the text marks the place that keeps the order, and its
        // offset is the row to announce. Qt wants beginInsertRows before the children change.
        const auto place =
            std::lower_bound(node->children.begin(), node->children.end(), text,
                             [](const std::unique_ptr<Node>& sibling, const QString& t) {
                                 return textLess(sibling->text, t);
                             });
        const int row = static_cast<int>(place - node->children.begin());
        if (announce)
            beginInsertRows(IndexOf(node), row, row);
        auto made = std::make_unique<Node>();
        made->text = text;
        made->count = 1;
        made->parent = node;
        // Taken before the move, which leaves `made` empty. The new node starts at one for this
        // record; with Acme, Design present, adding Acme, Survey raises Acme to 2 and creates
        // Survey at 1.
        Node* child = made.get();
        node->children.insert(place, std::move(made));
        node->byText.insert(text, child);
        if (announce)
            endInsertRows();
        node = child;
    }
}

// The record must still give the texts it was added under, so this has to run before its fields
// change.
void ContextTreeModel::RemoveRecord(const CVORec& record)
{
    if (!m_root)
        return;
    // The whole path is found before anything changes: a missing level means the record is
    // not counted where it groups now, and lowering the counts above it would miscount.
    std::vector<Node*> path;
    const Node* node = m_root.get();
    for (const int column : m_levels.For(record)) {
        Node* child = node->byText.value(context_tree::GroupingText(record, column));
        if (!child)
            return;
        path.push_back(child);
        // A count of one means that only this record is below, so removing this node takes the
        // rest of the path with it.
        if (child->count == 1)
            break;
        node = child;
    }
    --m_root->count;
    for (Node* step : path) {
        if (step->count > 1) {
            --step->count;
            const QModelIndex changed = IndexOf(step);
            emit dataChanged(changed, changed, {CountRole});
            continue;
        }
        // Reached only for the last step of the path. The row and the hash entry are dealt with
        // before the erase, which destroys the node and its text. Example: with Acme at 3 and
        // Design at 1, Acme drops to 2 and Design goes.
        Node* parent = step->parent;
        const int row = RowOf(step);
        beginRemoveRows(IndexOf(parent), row, row);
        parent->byText.remove(step->text);
        parent->children.erase(parent->children.begin() + row);
        endRemoveRows();
    }
}

// The root is a visible row of its own, row 0 under the invalid index, not the hidden root Qt
// implies.
QModelIndex ContextTreeModel::RootIndex() const
{
    return m_root ? createIndex(0, 0, m_root.get()) : QModelIndex();
}

// Climbs from the node and prepends each text, stopping before the root, whose caption is not part
// of a path. The result is appended to `path`, which is left alone on failure.
bool ContextTreeModel::BuildItemPath(const QModelIndex& item, QStringList& path) const
{
    const Node* node = NodeOf(item);
    if (!node || !node->parent)
        return false;
    QStringList texts;
    for (; node->parent; node = node->parent)
        texts.prepend(node->text);
    path.append(texts);
    return true;
}

// The text must match exactly, case included. An unknown text gives a null node and so an invalid
// index.
QModelIndex ContextTreeModel::FindChild(const QModelIndex& parent, const QString& text) const
{
    const Node* node = NodeOf(parent);
    return node ? IndexOf(node->byText.value(text)) : QModelIndex();
}

// The pointer is valid only while its node lives, so an index must not be kept across a removal or
// a reset.
ContextTreeModel::Node* ContextTreeModel::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node*>(index.internalPointer());
}

QModelIndex ContextTreeModel::IndexOf(const Node* node) const
{
    return node ? createIndex(RowOf(node), 0, const_cast<Node*>(node)) : QModelIndex();
}

// A binary search instead of a stored row, which would need renumbering after each insertion or
// removal. It must use the same order as AddPath.
int ContextTreeModel::RowOf(const Node* node)
{
    if (!node->parent)
        return 0;
    const auto& siblings = node->parent->children;
    const auto place = std::lower_bound(siblings.begin(), siblings.end(), node->text,
                                        [](const std::unique_ptr<Node>& sibling, const QString& t) {
                                            return textLess(sibling->text, t);
                                        });
    return static_cast<int>(place - siblings.begin());
}

QModelIndex ContextTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // Only the root lies under the invalid parent, so any other row there is refused.
    if (!parent.isValid())
        return row == 0 ? RootIndex() : QModelIndex();
    const Node* node = NodeOf(parent);
    if (!node || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex ContextTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = NodeOf(child);
    // The root's parent is null, which IndexOf turns into the invalid index Qt expects for a
    // top-level row.
    return node ? IndexOf(node->parent) : QModelIndex();
}

int ContextTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root ? 1 : 0;
    const Node* node = NodeOf(parent);
    return node ? static_cast<int>(node->children.size()) : 0;
}

int ContextTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

QVariant ContextTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->text;
    case Qt::DecorationRole:
        return node->parent ? m_nodeIcon : m_rootIcon;
    case CountRole:
        return node->parent ? QVariant(node->count) : QVariant();
    default:
        return {};
    }
}
