#include "core/records/record_pool.h"

#include <algorithm>
#include <new>

RecordPool::RecordPool(std::size_t objectSize, std::size_t alignment)
    : m_objectSize(objectSize)
    , m_slotSize((std::max(objectSize, sizeof(FreeSlot)) + alignment - 1) / alignment * alignment)
{
}

void RecordPool::Grow()
{
    // Blocks come from operator new[], aligned for any object; slots keep the class's alignment.
    auto block = std::make_unique_for_overwrite<std::byte[]>(m_slotSize * kObjectsPerBlock);
    std::byte* base = block.get();
    for (std::size_t i = kObjectsPerBlock; i-- > 0;) {
        auto* slot = ::new (base + i * m_slotSize) FreeSlot{m_free};
        m_free = slot;
    }
    m_blocks.push_back(std::move(block));
}

void* RecordPool::Allocate(std::size_t size)
{
    if (size != m_objectSize) {
        return ::operator new(size);
    }
    if (!m_free) {
        Grow();
    }
    FreeSlot* slot = m_free;
    m_free = slot->next;
    ++m_live;
    return slot;
}

void RecordPool::Release(void* object, std::size_t size)
{
    if (!object) {
        return;
    }
    if (size != m_objectSize) {
        ::operator delete(object);
        return;
    }
    m_free = ::new (object) FreeSlot{m_free};
    if (--m_live == 0) {
        m_free = nullptr;
        m_blocks.clear();
    }
}
