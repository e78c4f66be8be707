#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/// Storage for the objects of one record class, carved from blocks of many objects at a time.
///
/// A loaded table holds a hundred thousand records or more, made one after another and freed
/// together; one allocator call per record costs more than reading its row, and a header per
/// record more than some of its values. Freed objects are reused by the next allocation, and
/// the blocks go back to the heap once no object of the class is alive. Objects of another
/// size (a derived class) use the global heap. Not thread-safe: records live on the program's
/// one thread.
class RecordPool {
public:
    RecordPool(std::size_t objectSize, std::size_t alignment);
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    void* Allocate(std::size_t size);
    void Release(void* object, std::size_t size);

    /// Objects handed out and not yet released.
    std::size_t LiveCount() const { return m_live; }
    /// Blocks held now.
    std::size_t BlockCount() const { return m_blocks.size(); }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static constexpr std::size_t kObjectsPerBlock = 256;

    void Grow();

    std::size_t m_objectSize;
    std::size_t m_slotSize;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    FreeSlot* m_free = nullptr;
    std::size_t m_live = 0;
};
