#pragma once

// The rules of the pulldown dependency editor: the dependency tree of one record mode beside
// the values of the next level's list that the selected tree item does not hold yet. The editor
// works on its own copy of the tree, whose nodes name their pulldown items by identifier; only
// Accept gives the cache's tree the edited shape. New, renamed and deleted pulldown values go to
// the cache at once. The dialog binds its tree, list and buttons to these rules through
// `PulldownDepView`, so they run in tests without a window.

#include "core/pulldowns/dependency_tree_stream.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class PulldownInfoCache;
class QWidget;

namespace pulldown_deps {

inline constexpr int kDialogTemplate = 280;
inline constexpr int kTree = 1040;
inline constexpr int kValues = 1042;
inline constexpr int kAddSelected = 3;
inline constexpr int kAddAll = 11;
inline constexpr int kRemoveNode = 4;
inline constexpr int kEditTreeValue = 7;
inline constexpr int kDeleteTreeValue = 9;
inline constexpr int kExpandAll = 10;
inline constexpr int kNewValue = 5;
inline constexpr int kEditListValue = 6;
inline constexpr int kDeleteListValue = 8;

enum Mode { kTimeMode = 1, kExpenseMode = 2 };

/// The list id of the level below an item whose value belongs to `listId` (0 for the root);
/// -1 below the last level.
int GetNextListId(int mode, int listId);

/// Sibling order: case-insensitive in the user's locale, equal texts ordered case-sensitively.
bool SiblingLess(const QString& left, const QString& right);

} // namespace pulldown_deps

/// One item of the editor's tree. The root has no item.
struct DepNode {
    QString itemId;
    QString text;
    int listId = 0;
    bool expanded = false;
    DepNode* parent = nullptr;
    std::vector<std::unique_ptr<DepNode>> children; ///< in sibling order
};

/// One entry of the value list.
struct DepValue {
    QString itemId;
    QString text;
};

/// What the rules need of the dialog window.
class PulldownDepView {
public:
    virtual ~PulldownDepView() = default;
    virtual QWidget* Window() = 0;
    /// Asks for a text with a caption, starting from `initial`; true after OK with `text` set.
    virtual bool AskText(const QString& title, const QString& initial, QString& text) = 0;
};

class PulldownDepEditor {
public:
    PulldownDepEditor(PulldownDepView& view, PulldownInfoCache& cache, int mode);
    ~PulldownDepEditor();

    int Mode() const { return m_mode; }
    int Series() const;
    /// Structural changes (add, remove, delete) were made since the start.
    bool IsModified() const { return m_modified; }

    // What the window shows.
    const DepNode& Root() const { return *m_root; }
    const DepNode* Selected() const { return m_selected; }
    const QVector<DepValue>& Values() const { return m_values; }
    int SelectedValue() const { return m_selectedValue; }
    /// The list id the value list shows; -1 when it shows nothing.
    int ShownLevel() const { return m_shownLevel; }
    /// The value list's heading: the shown level's title, or empty.
    QString ValuesHeading() const;

    // What the window tells.
    void Select(const DepNode* node);
    void SelectValue(int row) { m_selectedValue = row; }
    void SetExpanded(const DepNode* node, bool expanded);

    /// Whether a command (one of the button ids) can run now.
    bool IsEnabled(int command) const;

    void OnAddSelected();
    void OnAddAll();
    void OnRemoveNode();
    void OnEditTreeValue();
    void OnDeleteTreeValue();
    void OnExpandAll();
    void OnNewValue();
    void OnEditListValue();
    void OnDeleteListValue();
    /// Gives the cache's tree of the mode the edited shape when anything structural changed;
    /// items that no longer exist are left out.
    void Accept();

private:
    void FillTreeLevel(DepNode& node, const CCTreeNode* cacheNode);
    void FillValueList();
    DepNode* Insert(DepNode& parent, const DepValue& value, int listId);
    void EditValue(const QString& itemId, int listId);
    void DeleteValue(QString text, int listId);
    /// Gives every node the current display text of its item and sorts siblings again.
    void RefreshTexts(DepNode& node);
    void RebuildCacheTree(const DepNode& node, CCTreeNode* cacheNode);
    DepNode* Mutable(const DepNode* node) { return const_cast<DepNode*>(node); }

    PulldownDepView& m_view;
    PulldownInfoCache& m_cache;
    int m_mode;
    bool m_modified = false;
    std::unique_ptr<DepNode> m_root;
    DepNode* m_selected = nullptr;
    QVector<DepValue> m_values;
    int m_selectedValue = -1;
    int m_shownLevel = -1;
};
