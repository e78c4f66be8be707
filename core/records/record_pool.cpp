#include "core/records/record_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

std::size_t g_mappedBytes = 0;

} // namespace

std::size_t RecordPool::MappedBytes()
{
    return g_mappedBytes;
}

RecordPool::RecordPool(std::size_t objectSize, std::size_t alignment)
    : m_objectSize(objectSize)
    , m_slotSize((std::max(objectSize, sizeof(FreeSlot)) + alignment - 1) / alignment * alignment)
{
}

RecordPool::~RecordPool()
{
    FreeBlocks();
}

std::byte* RecordPool::MapLargeBlock()
{
    // Twice the size, then the unaligned ends given back, so the block is one huge page.
    const std::size_t span = 2 * kLargeBlockBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + span;
    if (end > aligned + kLargeBlockBytes) {
        munmap(reinterpret_cast<void*>(aligned + kLargeBlockBytes),
               end - (aligned + kLargeBlockBytes));
    }
    auto* block = reinterpret_cast<std::byte*>(aligned);
    madvise(block, kLargeBlockBytes, MADV_HUGEPAGE);
    g_mappedBytes += kLargeBlockBytes;
    return block;
}

void RecordPool::FreeBlock(const Block& block)
{
    if (block.mapped) {
        munmap(block.memory, kLargeBlockBytes);
        g_mappedBytes -= kLargeBlockBytes;
    } else {
        delete[] block.memory;
    }
}

void RecordPool::FreeBlocks()
{
    for (const Block& block : m_blocks) {
        FreeBlock(block);
    }
    m_blocks.clear();
    m_free = nullptr;
}

void RecordPool::Grow()
{
    Block block;
    std::size_t objects = kSmallBlockObjects;
    if (m_blocks.size() >= kSmallBlocks && kLargeBlockBytes / m_slotSize > kSmallBlockObjects) {
        block.memory = MapLargeBlock();
        block.mapped = block.memory != nullptr;
        objects = block.mapped ? kLargeBlockBytes / m_slotSize : objects;
    }
    if (!block.memory) {
        // Heap arrays are aligned for any object; slots keep the class's alignment.
        block.memory = new std::byte[m_slotSize * objects];
    }
    m_blocks.push_back(block);
    for (std::size_t i = objects; i-- > 0;) {
        m_free = ::new (block.memory + i * m_slotSize) FreeSlot{m_free};
    }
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
        FreeBlocks();
    }
}
