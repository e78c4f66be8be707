#pragma once

#include <memory>
#include <vector>

/// One entry of a dependency tree. Siblings form a doubly linked list under one parent; the
/// parent's `pFirstChild` points at one node of that list, normally its head. `data` is not
/// owned by the node.
template <typename T>
struct CCTreeNodeT {
    CCTreeNodeT* pNext;
    CCTreeNodeT* pPrev;
    CCTreeNodeT* pParent;
    CCTreeNodeT* pFirstChild;
    T data;
};

/// A tree of item pointers whose nodes come from the tree's own pool: blocks of ten nodes,
/// chained into a free list. A returned node goes back to the free list; blocks are released
/// only when the whole pool is freed.
template <typename T>
class CCTree {
public:
    using Node = CCTreeNodeT<T>;

    CCTree() = default;
    ~CCTree()
    {
        FreeSubtree(&m_root);
        ReleasePool();
    }
    CCTree(const CCTree&) = delete;
    CCTree& operator=(const CCTree&) = delete;

    /// A node from the pool with its links cleared (its data is left as it was).
    Node* NewNode()
    {
        if (!m_pFreeList) {
            auto block = std::make_unique<Node[]>(static_cast<size_t>(m_nBlockSize));
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                block[static_cast<size_t>(i)].pNext = m_pFreeList;
                m_pFreeList = &block[static_cast<size_t>(i)];
            }
            m_blocks.push_back(std::move(block));
        }
        Node* node = m_pFreeList;
        m_pFreeList = node->pNext;
        node->pNext = nullptr;
        node->pPrev = nullptr;
        node->pParent = nullptr;
        node->pFirstChild = nullptr;
        ++m_nCount;
        return node;
    }

    /// Returns one node to the free list.
    void FreeNode(Node* node)
    {
        node->pNext = m_pFreeList;
        m_pFreeList = node;
        --m_nCount;
    }

    /// Returns every descendant of `node` to the pool, depth first; the node itself stays, a
    /// leaf.
    void FreeSubtree(Node* node)
    {
        Node* child = node->pFirstChild;
        if (!child) {
            return;
        }
        node->pFirstChild = nullptr;
        child = GetHeadSibling(child);
        while (child) {
            Node* next = child->pNext;
            FreeSubtree(child);
            FreeNode(child);
            child = next;
        }
    }

    /// Frees every node and releases the pool: the tree is empty and holds no memory.
    void FreeAll()
    {
        FreeSubtree(&m_root);
        ReleasePool();
    }

    static Node* GetHeadSibling(Node* node)
    {
        if (!node) {
            return nullptr;
        }
        while (node->pPrev) {
            node = node->pPrev;
        }
        return node;
    }

    /// The data at `position`, moving the position to the next sibling.
    static T GetNextSibling(Node*& position)
    {
        T data = position->data;
        position = position->pNext;
        return data;
    }

    /// Removes every node below `subtreeRoot` whose data is `item`, with everything below it;
    /// the removed node's siblings keep their own children. True when any was removed.
    bool RemoveRecordNodes(Node* subtreeRoot, T item)
    {
        bool removed = false;
        Node* child = GetHeadSibling(subtreeRoot->pFirstChild);
        while (child) {
            Node* next = child->pNext;
            if (child->data == item) {
                FreeSubtree(child);
                if (child->pPrev) {
                    child->pPrev->pNext = child->pNext;
                }
                if (child->pNext) {
                    child->pNext->pPrev = child->pPrev;
                }
                if (subtreeRoot->pFirstChild == child) {
                    subtreeRoot->pFirstChild = child->pPrev ? child->pPrev : child->pNext;
                }
                FreeNode(child);
                removed = true;
            } else if (RemoveRecordNodes(child, item)) {
                removed = true;
            }
            child = next;
        }
        return removed;
    }

    Node* GetRoot() { return &m_root; }
    const Node* GetRoot() const { return &m_root; }
    bool IsEmpty() const { return m_root.pFirstChild == nullptr; }
    int GetCount() const { return m_nCount; }

    /// Only `pFirstChild` of the root is used: the top level of the tree.
    Node m_root{};
    int m_nCount = 0;
    Node* m_pFreeList = nullptr;
    int m_nBlockSize = 10;

private:
    void ReleasePool()
    {
        m_pFreeList = nullptr;
        m_blocks.clear();
        m_nCount = 0;
    }

    std::vector<std::unique_ptr<Node[]>> m_blocks;
};
