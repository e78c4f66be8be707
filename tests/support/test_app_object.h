#pragma once

// A running application object for tests of code that reaches the pulldown cache, the terms or
// the active document through GetAppObject: installed while it lives, and the one it replaced
// put back afterwards.

#include "core/document/app_object.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_map.h"

#include <QString>

#include <memory>

namespace testsupport {

class TestAppObject : public HourloomAppObject {
public:
    enum CacheState { WithCache, WithoutCache };

    explicit TestAppObject(CacheState state = WithCache)
        : m_cache(state == WithCache ? std::make_unique<PulldownInfoCache>() : nullptr)
        , m_previous(SetAppObject(this))
    {
    }
    ~TestAppObject() override { SetAppObject(m_previous); }
    TestAppObject(const TestAppObject&) = delete;
    TestAppObject& operator=(const TestAppObject&) = delete;

    PulldownInfoCache* GetPulldownCache() override { return m_cache.get(); }
    TerminologyMap* GetTerminologyMap() override { return m_cache ? &m_terms : nullptr; }
    CCommandInfoMap& GetCommandInfoMap() override { return m_commands; }
    CHourloomDoc* GetActiveDocument() override { return nullptr; }

    TerminologyMap& Terms() { return m_terms; }

    /// Appends a text item to the end of a cached list (number lists take the text as a
    /// number in the user's form); the item, or null without a cache or such a list.
    CPRecord* AddItem(int listId, const QString& text)
    {
        auto item = std::make_shared<CPRecord>();
        item->SetListId(listId);
        item->SetContentKind(IsNumberList(listId) ? CPRecord::ContentNumber
                                                  : CPRecord::ContentText);
        item->SetText(text);
        item->GenUnique();
        return m_cache && m_cache->CachePulldownEntry(item) ? item.get() : nullptr;
    }

    /// Appends a node for `item` as the last child of `parent` (the root when null) in the tree
    /// of a series (55 time, 66 expense); the new node.
    CCTreeNode* AddNode(int series, CCTreeNode* parent, CPRecord* item)
    {
        CPRecordTree& tree = m_cache->GetTree(series);
        if (!parent) {
            parent = tree.GetRoot();
        }
        CCTreeNode* node = tree.NewNode();
        node->data = item;
        node->pParent = parent;
        CCTreeNode* last = CPRecordTree::GetHeadSibling(parent->pFirstChild);
        while (last && last->pNext) {
            last = last->pNext;
        }
        if (last) {
            last->pNext = node;
            node->pPrev = last;
        } else {
            parent->pFirstChild = node;
        }
        return node;
    }

private:
    static bool IsNumberList(int listId)
    {
        return listId == 34 || listId == 69 || listId == 70 || listId == 73;
    }

    std::unique_ptr<PulldownInfoCache> m_cache;
    TerminologyMap m_terms;
    CCommandInfoMap m_commands;
    HourloomAppObject* m_previous;
};

} // namespace testsupport
