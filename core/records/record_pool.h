#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

/// Storage for the objects of one record class, carved from blocks of many objects at a time.
///
/// A loaded table holds a hundred thousand records or more, made one after another and freed
/// together; one allocator call per record costs more than reading its row, and a header per
/// record more than some of its values. Freed objects are reused by the next allocation, and
/// the blocks are freed once no object of the class is alive. Objects of another
/// size (a derived class) use the global heap. Not thread-safe: records live on the program's
/// one thread.
///
/// The first blocks are small, so a few records cost little. Past them, blocks are 2 MiB
/// mappings offered to the kernel for huge pages: a loaded table then takes one page fault
/// per block instead of one per 4 KiB, where a first touch of a page is expensive.
/// Freed 2 MiB blocks (of both pools) are kept, up to 512 MiB, for the next ones asked for:
/// reloading a large table then reuses memory the program already has.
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
    /// Bytes of all pools' mapped blocks in use: memory the heap's own statistics do not show.
    static std::size_t MappedBytes();
    /// Bytes of mapped blocks freed and kept for reuse, whose pages the kernel may take back.
    static std::size_t ReservedBytes();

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

    void Grow();
    static void FreeBlock(const Block& block);
    void FreeBlocks();

    std::size_t m_objectSize;
    std::size_t m_slotSize;
    std::vector<Block> m_blocks;
    FreeSlot* m_free = nullptr;
    std::size_t m_live = 0;
};

/// Storage for the texts that loaded records hold alone (notes, other long texts), carved one
/// after another from blocks instead of one heap allocation each.
///
/// Each text (or byte array) is laid out as Qt lays out one of its own (header, characters,
/// terminator), texts and byte arrays in blocks of their own, and
/// the pool keeps one reference to each: a record, or any copy taken from it, shares the text as
/// it would share any other, and a change to it copies it first, so the pool's bytes are never
/// written after the text is made and never handed to the heap. `Release` gives back the blocks
/// whose texts only the pool holds; a block of which some text is still held elsewhere (a copy
/// of a record kept past a reload) stays until a later `Release` finds it unused.
class RecordTextPool {
public:
    RecordTextPool() = default;
    RecordTextPool(const RecordTextPool&) = delete;
    RecordTextPool& operator=(const RecordTextPool&) = delete;
    /// Blocks whose texts are still held elsewhere outlive the pool: they are given back by a
    /// later Release of any pool, or at the program's end, once no text of them is held.
    ~RecordTextPool();

    /// A text equal to `text` kept in the pool's blocks; an empty or very long text is
    /// returned as it is.
    QString Copy(const QString& text);
    /// The same for bytes.
    QByteArray Copy(const QByteArray& bytes);
    /// Gives back every block that no text is held from any more; the pool then starts anew.
    void Release();

    /// Blocks in use, and blocks released while some of their texts were still held.
    std::size_t BlockCount() const { return m_blocks.size(); }
    std::size_t HeldBlockCount() const { return m_held.size(); }
    /// Blocks of pools that are gone, kept because some of their texts were still held.
    static std::size_t OrphanedBlockCount();

private:
    struct Block {
        std::byte* memory = nullptr;
        std::size_t size = 0;
        std::size_t used = 0;
        std::size_t charSize = 0; ///< 2 for a block of texts, 1 for one of byte arrays
        bool mapped = false;
    };
    static constexpr std::size_t kSmallBlockBytes = 64 * 1024;
    static constexpr std::size_t kSmallBlocks = 8;
    /// Longer texts are left to the heap: a block holds many texts.
    static constexpr qsizetype kLongestText = 2048;

    /// Room for `bytes` in the current block of arrays of `charSize`-byte elements.
    std::byte* Carve(std::size_t bytes, std::size_t charSize);
    /// Copies `count` elements into the pool laid out as Qt lays out an array of its own.
    template <class Char>
    QArrayDataPointer<Char> CopyArray(const Char* data, qsizetype count);
    /// True when the pool's own is the only reference left to every text of the block.
    static bool Unused(const Block& block);
    static void FreeBlock(const Block& block);
    /// Frees the blocks of `blocks` that no text is held from any more and keeps the others.
    static void FreeUnused(std::vector<Block>& blocks);
    /// The blocks pools left behind, checked again at every Release and at the program's end.
    static std::vector<Block>& Orphans();

    std::vector<Block> m_blocks;
    std::vector<Block> m_held;
    static constexpr std::size_t kNoBlock = ~std::size_t(0);
    /// Per element size (1, 2): the block of m_blocks carved from now, or none.
    std::size_t m_current[2] = {kNoBlock, kNoBlock};
};
