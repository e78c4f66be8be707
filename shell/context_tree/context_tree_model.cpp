#include "shell/context_tree/context_tree_model.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "resources/string_ids.h"

#include <algorithm>

struct ContextTreeModel::Node {
    QString text;
    int count = 0;
    Node* parent = nullptr;
    /// In alphabetical order of their texts.
    std::vector<Node*> children;
    /// Where each child's text keeps its characters, in the children's order: a scan for a
    /// text shared with a record reads only this.
    std::vector<const QChar*> childCharacters;
    /// The same children by exact text once there are too many to scan.
    QHash<QString, Node*> byText;
};

namespace {

/// Up to this many children a node finds a child by a scan, which for the few children of the
/// deeper levels is quicker than a hash and needs no memory of its own.
constexpr size_t kScannedChildren = 64;

/// Records lie apart in memory, and each step of a rebuild waits on the one before: the
/// records are fetched this many ahead, so the grouping does not stall on each one.
constexpr qsizetype kPrefetchDistance = 8;

/// The nodes of one block of the node store.
constexpr size_t kNodesPerBlock = 4096;

/// The memory a rebuild reads of a record: its class, and the texts the levels read, which the
/// record classes keep within their first three cache lines.
void prefetchGroupedParts(const CVORec* record)
{
    const char* start = reinterpret_cast<const char*>(record);
    for (int line = 0; line < 3; ++line)
        __builtin_prefetch(start + line * 64);
}

/// Alphabetical order: letters compare without regard to case first, so "acme" and "Acme"
/// stand together; texts equal but for case then order case-sensitively, which keeps the
/// order total and the same on every rebuild.
bool textLess(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

bool ContextTreeModel::SiblingLess(const Node* sibling, const QString& text)
{
    return textLess(sibling->text, text);
}

/// The children a rebuild has found, by their parent and by where the looked-up text keeps its
/// characters. Records share the storage of equal texts, so nearly every step of a rebuild is
/// one probe here instead of a scan of the siblings or a hash of the characters. The same
/// storage and length mean the same text, and every text looked up lives as long as the
/// rebuild, so a hit is the child a comparison of texts finds; on a miss the texts are
/// compared, which also finds equal texts kept apart.
class ContextTreeModel::ChildMemo {
public:
    /// Empties the memo for a new rebuild, whose nodes and texts lie elsewhere; its memory is
    /// kept, sized for a tree like the last one, which spares the next rebuild the growing.
    void Reset()
    {
        if (m_entries.empty())
            Grow();
        else
            std::fill(m_entries.begin(), m_entries.end(), Entry());
        m_used = 0;
    }

    Node* Find(const Node* parent, const QString& text) const
    {
        const QChar* characters = text.constData();
        for (size_t slot = SlotOf(parent, characters);; slot = (slot + 1) & m_mask) {
            const Entry& entry = m_entries[slot];
            if (!entry.child)
                return nullptr;
            if (entry.parent == parent && entry.characters == characters &&
                entry.size == text.size())
                return entry.child;
        }
    }

    void Add(const Node* parent, const QString& text, Node* child)
    {
        // Kept at most half full, so a probe stops at an empty slot within a few steps.
        if ((m_used + 1) * 2 > m_entries.size())
            Grow();
        Place({parent, text.constData(), text.size(), child});
        ++m_used;
    }

private:
    struct Entry {
        const Node* parent = nullptr;
        const QChar* characters = nullptr;
        qsizetype size = 0;
        Node* child = nullptr;
    };

    size_t SlotOf(const Node* parent, const QChar* characters) const
    {
        quint64 key = quint64(quintptr(parent)) * 0x9E3779B97F4A7C15ull ^
                      quint64(quintptr(characters)) * 0xC2B2AE3D27D4EB4Full;
        key ^= key >> 29;
        key *= 0xBF58476D1CE4E5B9ull;
        key ^= key >> 32;
        return static_cast<size_t>(key) & m_mask;
    }

    void Place(const Entry& entry)
    {
        size_t slot = SlotOf(entry.parent, entry.characters);
        while (m_entries[slot].child)
            slot = (slot + 1) & m_mask;
        m_entries[slot] = entry;
    }

    void Grow()
    {
        std::vector<Entry> old(std::max<size_t>(m_entries.size() * 2, 1024));
        old.swap(m_entries);
        m_mask = m_entries.size() - 1;
        for (const Entry& entry : old) {
            if (entry.child)
                Place(entry);
        }
    }

    std::vector<Entry> m_entries;
    size_t m_mask = 0;
    size_t m_used = 0;
};

ContextTreeModel::Node* ContextTreeModel::NewNode()
{
    if (m_nodeCount == m_nodeBlocks.size() * kNodesPerBlock)
        m_nodeBlocks.push_back(std::make_unique<Node[]>(kNodesPerBlock));
    const size_t index = m_nodeCount++;
    return &m_nodeBlocks[index / kNodesPerBlock][index % kNodesPerBlock];
}

ContextTreeModel::ContextTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

ContextTreeModel::~ContextTreeModel() = default;

void ContextTreeModel::SetIcons(const QIcon& root, const QIcon& node)
{
    m_rootIcon = root;
    m_nodeIcon = node;
}

void ContextTreeModel::SetLevels(context_tree::TreeLevels levels)
{
    m_levels = std::move(levels);
    m_timeFields.clear();
    for (const int column : m_levels.time)
        m_timeFields.push_back(context_tree::TimeGroupingField(column));
    m_expenseFields.clear();
    for (const int column : m_levels.expense)
        m_expenseFields.push_back(context_tree::ExpenseGroupingField(column));
}

void ContextTreeModel::Rebuild(const QList<const CVORec*>& records)
{
    beginResetModel();
    m_nodeBlocks.clear();
    m_nodeCount = 0;
    m_root = NewNode();
    m_root->text = GetResString(ids::IDS_MY_DATA);
    if (!m_memo)
        m_memo = std::make_unique<ChildMemo>();
    ChildMemo& memo = *m_memo;
    memo.Reset();
    const qsizetype count = records.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i + kPrefetchDistance < count && records[i + kPrefetchDistance])
            prefetchGroupedParts(records[i + kPrefetchDistance]);
        const CVORec* record = records[i];
        if (!record)
            continue;
        const VORuntimeClass* kind = record->GetRuntimeClass();
        if (kind == &CTRecord::classCTRecord)
            RebuildPathOf(static_cast<const CTRecord&>(*record), m_timeFields, memo);
        else if (kind == &CERecord::classCERecord)
            RebuildPathOf(static_cast<const CERecord&>(*record), m_expenseFields, memo);
    }
    endResetModel();
}

void ContextTreeModel::Clear()
{
    beginResetModel();
    m_root = nullptr;
    m_nodeBlocks.clear();
    m_nodeCount = 0;
    endResetModel();
}

void ContextTreeModel::AddRecord(const CVORec& record)
{
    if (m_root)
        AddPath(record, true);
}

void ContextTreeModel::AddPath(const CVORec& record, bool announce)
{
    // The class is told by its runtime class, which costs far less than a cast that searches
    // the hierarchy, once per record of a rebuild.
    const VORuntimeClass* kind = record.GetRuntimeClass();
    if (kind == &CTRecord::classCTRecord)
        AddPathOf(static_cast<const CTRecord&>(record), m_timeFields, announce);
    else if (kind == &CERecord::classCERecord)
        AddPathOf(static_cast<const CERecord&>(record), m_expenseFields, announce);
}

template <class Record>
void ContextTreeModel::AddPathOf(const Record& record,
                                 const std::vector<context_tree::GroupingField<Record>>& fields,
                                 bool announce)
{
    Node* node = m_root;
    ++node->count;
    for (const auto& field : fields) {
        const QString& text = field.Of(record);
        Node* child = FindChildNode(*node, text);
        if (!child)
            child = MakeChild(node, text, announce);
        ++child->count;
        if (announce) {
            const QModelIndex changed = IndexOf(child);
            emit dataChanged(changed, changed, {CountRole});
        }
        node = child;
    }
}

template <class Record>
void ContextTreeModel::RebuildPathOf(const Record& record,
                                     const std::vector<context_tree::GroupingField<Record>>& fields,
                                     ChildMemo& memo)
{
    Node* node = m_root;
    ++node->count;
    for (const auto& field : fields) {
        const QString& text = field.Of(record);
        Node* child = memo.Find(node, text);
        if (!child) {
            child = FindOrMakeChild(node, text);
            memo.Add(node, text, child);
        }
        ++child->count;
        node = child;
    }
}

ContextTreeModel::Node* ContextTreeModel::FindChildNode(const Node& parent, const QString& text)
{
    if (parent.children.size() > kScannedChildren)
        return parent.byText.value(text);
    // Records share the storage of equal texts, so the same characters are found first.
    const QChar* characters = text.constData();
    for (size_t i = 0; i < parent.childCharacters.size(); ++i) {
        if (parent.childCharacters[i] == characters &&
            parent.children[i]->text.size() == text.size())
            return parent.children[i];
    }
    for (Node* child : parent.children) {
        if (child->text == text)
            return child;
    }
    return nullptr;
}

ContextTreeModel::Node* ContextTreeModel::FindOrMakeChild(Node* parent, const QString& text)
{
    // Siblings are distinct and in an order where only equal texts tie, so the place a text
    // would go holds the child with that text when there is one. The search reads a few
    // siblings where a scan for the text reads each.
    const auto place =
        std::lower_bound(parent->children.begin(), parent->children.end(), text, SiblingLess);
    if (place != parent->children.end() && (*place)->text == text)
        return *place;
    return MakeChildAt(parent, static_cast<int>(place - parent->children.begin()), text, false);
}

ContextTreeModel::Node* ContextTreeModel::MakeChild(Node* parent, const QString& text,
                                                    bool announce)
{
    const auto place =
        std::lower_bound(parent->children.begin(), parent->children.end(), text, SiblingLess);
    return MakeChildAt(parent, static_cast<int>(place - parent->children.begin()), text, announce);
}

ContextTreeModel::Node* ContextTreeModel::MakeChildAt(Node* parent, int row, const QString& text,
                                                      bool announce)
{
    if (announce)
        beginInsertRows(IndexOf(parent), row, row);
    Node* child = NewNode();
    child->text = text;
    child->parent = parent;
    parent->children.insert(parent->children.begin() + row, child);
    parent->childCharacters.insert(parent->childCharacters.begin() + row, child->text.constData());
    if (parent->children.size() > kScannedChildren) {
        if (parent->byText.isEmpty()) {
            for (Node* sibling : parent->children)
                parent->byText.insert(sibling->text, sibling);
        } else {
            parent->byText.insert(text, child);
        }
    }
    if (announce)
        endInsertRows();
    return child;
}

void ContextTreeModel::RemoveRecord(const CVORec& record)
{
    if (!m_root)
        return;
    const VORuntimeClass* kind = record.GetRuntimeClass();
    if (kind == &CTRecord::classCTRecord)
        RemovePathOf(static_cast<const CTRecord&>(record), m_timeFields);
    else if (kind == &CERecord::classCERecord)
        RemovePathOf(static_cast<const CERecord&>(record), m_expenseFields);
}

template <class Record>
void ContextTreeModel::RemovePathOf(const Record& record,
                                    const std::vector<context_tree::GroupingField<Record>>& fields)
{
    // The whole path is found before anything changes: a missing level means the record is
    // not counted where it groups now, and lowering the counts above it would miscount.
    std::vector<Node*> path;
    const Node* node = m_root;
    for (const auto& field : fields) {
        Node* child = FindChildNode(*node, field.Of(record));
        if (!child)
            return;
        path.push_back(child);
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
        // The node leaves the tree with its subtree; their memory goes with the next rebuild.
        Node* parent = step->parent;
        const int row = RowOf(step);
        beginRemoveRows(IndexOf(parent), row, row);
        parent->byText.remove(step->text);
        parent->children.erase(parent->children.begin() + row);
        parent->childCharacters.erase(parent->childCharacters.begin() + row);
        if (parent->children.size() <= kScannedChildren)
            parent->byText.clear();
        endRemoveRows();
    }
}

QModelIndex ContextTreeModel::RootIndex() const
{
    return m_root ? createIndex(0, 0, m_root) : QModelIndex();
}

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

QModelIndex ContextTreeModel::FindChild(const QModelIndex& parent, const QString& text) const
{
    const Node* node = NodeOf(parent);
    return node ? IndexOf(FindChildNode(*node, text)) : QModelIndex();
}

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

int ContextTreeModel::RowOf(const Node* node)
{
    if (!node->parent)
        return 0;
    const auto& siblings = node->parent->children;
    const auto place = std::lower_bound(siblings.begin(), siblings.end(), node->text, SiblingLess);
    return static_cast<int>(place - siblings.begin());
}

QModelIndex ContextTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? RootIndex() : QModelIndex();
    const Node* node = NodeOf(parent);
    if (!node || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<size_t>(row)]);
}

QModelIndex ContextTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = NodeOf(child);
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
        // The node keeps the whole value, which its filter matches; the tree draws a part.
        return ShownText(node->text);
    case Qt::DecorationRole:
        return node->parent ? m_nodeIcon : m_rootIcon;
    case CountRole:
        return node->parent ? QVariant(node->count) : QVariant();
    default:
        return {};
    }
}

#include "moc_context_tree_model.cpp"
