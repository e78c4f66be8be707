/*
 * Holds the state and the rules of the dependency editor: its own copy of the cache's tree, the
 * selected node and the next level's values that are not yet below that node. Tree changes touch
 * only the copy until Accept rebuilds the cache's tree from it, while adding, renaming and
 * deleting list values goes to the cache at once. The nodes refer to their items by id, and both
 * Accept and the refreshing of texts look the items up again. Commands check IsEnabled first, so
 * the view and the editor share one rule for what is allowed.
 */
#include "entry/pulldowns/pulldown_dep_editor.h"

#include "core/pulldowns/pulldown_cache.h"
#include "core/values/resource_strings.h"
#include "entry/pulldowns/pulldown_list_edit_page.h"
#include "entry/pulldowns/pulldown_list_titles.h"
#include "resources/string_ids.h"

#include <QCollator>

#include <algorithm>

// Each mode has a chain of list ids, and the result is the entry after `listId`. 17 leads to 32 in
// time mode and to 68 in expense mode. The last entry, 34 or 69, and an id outside the mode's
// chain give -1, meaning there is no further level.
int pulldown_deps::GetNextListId(int mode, int listId)
{
    static constexpr int kTimeLevels[] = {0, 16, 17, 32, 33, 34};
    static constexpr int kExpenseLevels[] = {0, 16, 17, 68, 70, 69};
    const int* levels = mode == kExpenseMode ? kExpenseLevels : kTimeLevels;
    // Stops at the fifth entry, so `levels[i + 1]` stays inside the six.
    for (int i = 0; i + 1 < 6; ++i) {
        if (levels[i] == listId) {
            return levels[i + 1];
        }
    }
    return -1;
}

bool pulldown_deps::SiblingLess(const QString& left, const QString& right)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int order = collator.compare(left, right);
    if (order != 0) {
        return order < 0;
    }
    // Breaks ties of the case-blind comparison, so the order of texts that differ only in case is
    // fixed: "AB" comes before "ab".
    return QString::compare(left, right, Qt::CaseSensitive) < 0;
}

namespace {

void SortSiblings(std::vector<std::unique_ptr<DepNode>>& children)
{
    std::stable_sort(children.begin(), children.end(), [](const auto& left, const auto& right) {
        return pulldown_deps::SiblingLess(left->text, right->text);
    });
}

/// Removes below `node` every node of list `listId` showing `text`, each with its subtree.
/// True when the selected node was among them.
bool RemoveNodesOf(DepNode& node, int listId, const QString& text, const DepNode* selected)
{
    bool selectedRemoved = false;
    auto& children = node.children;
    for (auto it = children.begin(); it != children.end();) {
        if ((*it)->listId == listId && (*it)->text == text) {
            const DepNode* gone = it->get();
            for (const DepNode* up = selected; up; up = up->parent) {
                selectedRemoved = selectedRemoved || up == gone;
            }
            it = children.erase(it);
        } else {
            // The recursive call stands first, since `||` would skip it once `selectedRemoved` is
            // true and leave matching nodes in the remaining branches.
            selectedRemoved = RemoveNodesOf(**it, listId, text, selected) || selectedRemoved;
            ++it;
        }
    }
    return selectedRemoved;
}

// Flips each node on its own and does not set one common state: an expanded parent with a
// collapsed child becomes a collapsed parent with an expanded child.
void ToggleAll(DepNode& node)
{
    node.expanded = !node.expanded;
    for (auto& child : node.children) {
        ToggleAll(*child);
    }
}

} // namespace

PulldownDepEditor::PulldownDepEditor(PulldownDepView& view, PulldownInfoCache& cache, int mode)
    : m_view(view)
    , m_cache(cache)
    , m_mode(mode)
    , m_root(std::make_unique<DepNode>())
{
    m_root->text = GetResString(ids::IDS_MY_DATA);
    // Copies the cache's tree into nodes of the editor's own, so it can be changed freely and
    // dropped when the dialog is cancelled.
    FillTreeLevel(*m_root, m_cache.GetTree(Series()).GetRoot());
    m_root->expanded = true;
    Select(m_root.get());
}

PulldownDepEditor::~PulldownDepEditor() = default;

int PulldownDepEditor::Series() const
{
    return m_mode == pulldown_deps::kExpenseMode ? PulldownInfoCache::kExpenseSeries
                                                 : PulldownInfoCache::kTimeSeries;
}

void PulldownDepEditor::FillTreeLevel(DepNode& node, const CCTreeNode* cacheNode)
{
    for (const CCTreeNode* child = CPRecordTree::GetHeadSibling(cacheNode->pFirstChild); child;
         child = child->pNext) {
        // A cache node without an item is left out together with everything below it.
        if (!child->data) {
            continue;
        }
        DepNode* inserted = Insert(node, {child->data->GetId(), child->data->GetDisplayText()},
                                   child->data->GetListId());
        FillTreeLevel(*inserted, child);
    }
}

// Adds a node at its sorted place among the siblings, which have to be sorted already: "Beta" goes
// between "Alpha" and "Gamma", and a text equal to an existing one goes after it. The returned
// pointer stays valid when more siblings are added, as the vector holds owning pointers and moves
// only those.
DepNode* PulldownDepEditor::Insert(DepNode& parent, const DepValue& value, int listId)
{
    auto node = std::make_unique<DepNode>();
    node->itemId = value.itemId;
    node->text = value.text;
    node->listId = listId;
    node->parent = &parent;
    const auto at = std::upper_bound(parent.children.begin(), parent.children.end(), node,
                                     [](const auto& left, const auto& right) {
                                         return pulldown_deps::SiblingLess(left->text, right->text);
                                     });
    return parent.children.insert(at, std::move(node))->get();
}

QString PulldownDepEditor::ValuesHeading() const
{
    return m_shownLevel < 0 ? QString() : PulldownListTitle(m_shownLevel);
}

// Refilling the list also drops the selected value, so a command that wants to keep a value
// selected must not go through here.
void PulldownDepEditor::Select(const DepNode* node)
{
    m_selected = Mutable(node);
    FillValueList();
}

void PulldownDepEditor::SetExpanded(const DepNode* node, bool expanded)
{
    if (node) {
        Mutable(node)->expanded = expanded;
    }
}

void PulldownDepEditor::FillValueList()
{
    m_values.clear();
    m_selectedValue = -1;
    // -1 when nothing is selected or the node is on the deepest level; the list then stays empty
    // and the commands that need a level are disabled.
    m_shownLevel = m_selected ? pulldown_deps::GetNextListId(m_mode, m_selected->listId) : -1;
    const PulldownItemList* list = m_shownLevel < 0 ? nullptr : m_cache.GetList(m_shownLevel);
    // `m_shownLevel` keeps its value when the cache has no list for it, so a new value can still
    // be entered.
    if (!list) {
        return;
    }
    for (const PulldownItemPtr& item : *list) {
        const QString text = item->GetDisplayText();
        // A value counts as used when a direct child of the selected node shows the same text. The
        // same value below another node does not matter, so it can be added in several branches.
        const bool inTree = std::any_of(m_selected->children.begin(), m_selected->children.end(),
                                        [&text](const auto& child) { return child->text == text; });
        if (!inTree) {
            m_values.append({item->GetId(), text});
        }
    }
}

bool PulldownDepEditor::IsEnabled(int command) const
{
    using namespace pulldown_deps;
    const bool level = m_shownLevel >= 0;
    const bool value = level && m_selectedValue >= 0 && m_selectedValue < m_values.size();
    // The root is no list value, so it can be neither removed, edited nor deleted.
    const bool treeValue = m_selected && m_selected != m_root.get();
    switch (command) {
    case kAddSelected:
        return value && m_selected;
    case kAddAll:
        return level && !m_values.isEmpty() && m_selected;
    case kRemoveNode:
    case kEditTreeValue:
    case kDeleteTreeValue:
        return treeValue;
    case kExpandAll:
        return m_selected && !m_selected->children.empty();
    case kNewValue:
        return level;
    case kEditListValue:
    case kDeleteListValue:
        return value;
    default:
        return false;
    }
}

void PulldownDepEditor::OnAddSelected()
{
    if (!IsEnabled(pulldown_deps::kAddSelected)) {
        return;
    }
    const int row = m_selectedValue;
    // The node has to be inserted before the value is removed from `m_values`, from which it is
    // copied.
    Insert(*m_selected, m_values[row], m_shownLevel);
    m_modified = true;
    m_selected->expanded = true;
    m_values.removeAt(row);
    // The selection stays on the same row, now the following value, so values can be added one
    // after another. After the last of three, row 2, is added, two remain and min(2, 1) selects
    // row 1.
    m_selectedValue = m_values.isEmpty() ? -1 : std::min(row, int(m_values.size()) - 1);
}

void PulldownDepEditor::OnAddAll()
{
    if (!IsEnabled(pulldown_deps::kAddAll)) {
        return;
    }
    for (const DepValue& value : std::as_const(m_values)) {
        Insert(*m_selected, value, m_shownLevel);
    }
    m_values.clear();
    m_selectedValue = -1;
    m_modified = true;
    m_selected->expanded = true;
}

void PulldownDepEditor::OnRemoveNode()
{
    if (!IsEnabled(pulldown_deps::kRemoveNode)) {
        return;
    }
    // Read before the erase, which frees the selected node and its subtree.
    DepNode* parent = m_selected->parent;
    auto& siblings = parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                [this](const auto& child) { return child.get() == m_selected; }));
    m_modified = true;
    // Replaces the pointer to the freed node and refills the list, where the removed value shows
    // up as free again; its item stays in the cache.
    Select(parent);
}

void PulldownDepEditor::OnExpandAll()
{
    if (IsEnabled(pulldown_deps::kExpandAll)) {
        // The expanded state is no change to the tree, so `m_modified` is left alone.
        ToggleAll(*m_selected);
    }
}

void PulldownDepEditor::OnNewValue()
{
    if (!IsEnabled(pulldown_deps::kNewValue)) {
        return;
    }
    const int listId = m_shownLevel;
    QString text;
    if (!m_view.AskText(GetResString(ids::IDS_NEW_LIST_VALUE) + PulldownListTitle(listId),
                        QString(), text) ||
        text.isEmpty()) {
        return;
    }
    // A text the list already has is not added a second time. `m_modified` stays as it is, because
    // a new list value alone does not alter the tree.
    if (m_cache.CheckValueInList(listId, text) != PulldownInfoCache::ValueNotNew) {
        m_cache.AddItem(text, listId, false);
    }
    FillValueList();
}

void PulldownDepEditor::OnEditListValue()
{
    if (IsEnabled(pulldown_deps::kEditListValue)) {
        EditValue(m_values[m_selectedValue].itemId, m_shownLevel);
    }
}

void PulldownDepEditor::OnEditTreeValue()
{
    if (IsEnabled(pulldown_deps::kEditTreeValue)) {
        EditValue(m_selected->itemId, m_selected->listId);
    }
}

// `itemId` can refer to an entry of `m_values` or to the selected node. FillValueList clears the
// former, so the id must not be used after that call.
void PulldownDepEditor::EditValue(const QString& itemId, int listId)
{
    const PulldownItemPtr item = m_cache.FindItem(itemId);
    // The item is gone from the cache, so there is nothing to rename and the user is not asked;
    // only the texts and the value list are brought up to date.
    if (!item) {
        RefreshTexts(*m_root);
        FillValueList();
        return;
    }
    const QString oldText = item->GetDisplayText();
    QString newText;
    if (!m_view.AskText(GetResString(ids::IDS_EDIT_LIST_VALUE) + PulldownListTitle(listId), oldText,
                        newText) ||
        newText.isEmpty()) {
        return;
    }
    if (m_cache.CheckValueInList(listId, newText) != PulldownInfoCache::ValueNotNew) {
        // When the cache refuses the rename, neither the records nor the nodes are touched.
        if (!m_cache.UpdateItem(oldText, newText, listId)) {
            return;
        }
        // The new text is read back from the item, so the records are offered the text the cache
        // holds.
        OfferRenameInRecords(m_view.Window(), listId, oldText, item->GetDisplayText());
    }
    // The nodes name their items, so a rename changes no structure: only texts and order.
    RefreshTexts(*m_root);
    FillValueList();
}

void PulldownDepEditor::RefreshTexts(DepNode& node)
{
    for (auto& child : node.children) {
        if (const PulldownItemPtr item = m_cache.FindItem(child->itemId)) {
            // A node whose item can no longer be found keeps its last text.
            child->text = item->GetDisplayText();
        }
        RefreshTexts(*child);
    }
    // Sorted only after the texts are updated, since a rename can move a node and Insert relies on
    // sorted siblings.
    SortSiblings(node.children);
}

void PulldownDepEditor::OnDeleteListValue()
{
    if (IsEnabled(pulldown_deps::kDeleteListValue)) {
        DeleteValue(m_values[m_selectedValue].text, m_shownLevel);
    }
}

void PulldownDepEditor::OnDeleteTreeValue()
{
    if (IsEnabled(pulldown_deps::kDeleteTreeValue)) {
        DeleteValue(m_selected->text, m_selected->listId);
    }
}

// `text` is taken by value: the callers pass a string stored in `m_values` or in a node, and both
// can be destroyed here while the text is still being compared.
void PulldownDepEditor::DeleteValue(QString text, int listId)
{
    if (m_cache.DeletePulldownItem(text, listId)) {
        // Set as soon as the cache has deleted the item, even when no node of the edited tree
        // showed it.
        m_modified = true;
        if (RemoveNodesOf(*m_root, listId, text, m_selected)) {
            // The selected node went with a removed subtree, so the root, which is never removed,
            // takes its place before the list is refilled.
            m_selected = m_root.get();
        }
    }
    FillValueList();
}

void PulldownDepEditor::Accept()
{
    if (!m_modified) {
        return;
    }
    CPRecordTree& tree = m_cache.GetTree(Series());
    // The old nodes are freed first, and the root is asked for only afterwards, as the starting
    // point of the rebuild.
    tree.FreeAll();
    RebuildCacheTree(*m_root, tree.GetRoot());
}

void PulldownDepEditor::RebuildCacheTree(const DepNode& node, CCTreeNode* cacheNode)
{
    CPRecordTree& tree = m_cache.GetTree(Series());
    CCTreeNode* last = nullptr;
    for (const auto& child : node.children) {
        const PulldownItemPtr item = m_cache.FindItem(child->itemId);
        // A node whose item no longer exists is dropped with its subtree. `last` is not moved, so
        // the chain closes over the gap: of A, B and C without B, A's pNext leads to C.
        if (!item) {
            continue;
        }
        CCTreeNode* built = tree.NewNode();
        // A plain pointer that does not keep the item alive.
        built->data = item.get();
        built->pParent = cacheNode;
        built->pPrev = last;
        // The first node built becomes the parent's pFirstChild; later ones are linked behind
        // their predecessor, which keeps the sorted order of the siblings.
        if (last) {
            last->pNext = built;
        } else {
            cacheNode->pFirstChild = built;
        }
        last = built;
        RebuildCacheTree(*child, built);
    }
}
