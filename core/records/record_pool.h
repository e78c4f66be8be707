#pragma once

#include <cstddef>
#include <vector>

/// Storage for the objects of one record class, carved from blocks of many objects at a time.
///
/// A loaded table holds a hundred thousand records or more, made one after another and freed
/// together; one allocator call per record costs more than reading its row, and a header per
/// record more than some of its values. Freed objects are reused by the next allocation, and
/// the blocks go back to the system once no object of the class is alive. Objects of another
/// size (a derived class) use the global heap. Not thread-safe: records live on the program's
/// one thread.
///
/// The first blocks are small, so a few records cost little. Past them, blocks are 2 MiB
/// mappings offered to the kernel for huge pages: a loaded table then takes one page fault
/// per block instead of one per 4 KiB, where a first touch of a page is expensive.
class RecordPool {
public:
    RecordPool(std::size_t objectSize, std::size_t alignment);
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool();

    void* Allocate(std::size_t size);
    void Release(void* object, std::size_t size);

    /// Objects handed out and not yet released.
    std::size_t LiveCount() const { return m_live; }
    /// Blocks held now.
    std::size_t BlockCount() const { return m_blocks.size(); }
    /// Bytes of all pools' mapped blocks: memory the heap's own statistics do not show.
    static std::size_t MappedBytes();

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    /// A block's memory: a heap array, or a mapping of kLargeBlockBytes.
    struct Block {
        std::byte* memory = nullptr;
        bool mapped = false;
    };
    static constexpr std::size_t kSmallBlockObjects = 256;
    static constexpr std::size_t kSmallBlocks = 16;
    static constexpr std::size_t kLargeBlockBytes = std::size_t(2) << 20;

    void Grow();
    /// A 2 MiB mapping aligned to 2 MiB, or null.
    static std::byte* MapLargeBlock();
    static void FreeBlock(const Block& block);
    void FreeBlocks();

    std::size_t m_objectSize;
    std::size_t m_slotSize;
    std::vector<Block> m_blocks;
    FreeSlot* m_free = nullptr;
    std::size_t m_live = 0;
};
