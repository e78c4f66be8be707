#include "core/records/record_pool.h"

#include "core/records/huge_page_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <new>
#include <type_traits>

namespace {

std::size_t g_mappedBytes = 0;

/// Past the first small blocks, both pools take 2 MiB mappings offered for huge pages.
constexpr std::size_t kLargeBlockBytes = kHugePageBytes;

/// 512 MiB: the blocks of a table of about a million records.
constexpr std::size_t kReservedBlocks = 256;

/// Freed 2 MiB blocks kept for the next ones asked for, most recently freed last.
///
/// A large table's load takes hundreds of blocks. Memory the program gives back and maps
/// again comes back zeroed page by page, and where the system passes freed memory on (to other
/// programs, or a virtual machine to its host) getting it back costs far more than the load's
/// own work for the records it holds: at a million records that cost grew faster than the
/// rows. So a freed block is kept here, up to kReservedBlocks, and the kernel is told its
/// contents are no longer needed (MADV_FREE): it may still take the pages under memory
/// pressure, and a page it took reads as zeroes at the next use; nothing carved from a block
/// relies on its contents. A block in reserve is not counted in MappedBytes.
///
/// The reserve has no destructor and needs no construction: pools that outlive other static
/// objects (the orphaned texts' blocks are freed at the program's very end) still free their
/// blocks into it, where a container destroyed before them would be written after its end.
struct BlockReserve {
    std::array<std::byte*, kReservedBlocks> blocks;
    std::size_t count;
};
static_assert(std::is_trivially_destructible_v<BlockReserve>);
constinit BlockReserve g_reserve{};

/// A 2 MiB mapping aligned to 2 MiB, or null.
std::byte* mapLargeBlock()
{
    if (g_reserve.count > 0) {
        g_mappedBytes += kLargeBlockBytes;
        return g_reserve.blocks[--g_reserve.count];
    }
    std::byte* block = MapHugePageBlock(kLargeBlockBytes);
    if (!block) {
        return nullptr;
    }
    g_mappedBytes += kLargeBlockBytes;
    return block;
}

void unmapLargeBlock(std::byte* block)
{
    g_mappedBytes -= kLargeBlockBytes;
    if (g_reserve.count < kReservedBlocks && madvise(block, kLargeBlockBytes, MADV_FREE) == 0) {
        g_reserve.blocks[g_reserve.count++] = block;
        return;
    }
    munmap(block, kLargeBlockBytes);
}

} // namespace

std::size_t RecordPool::MappedBytes()
{
    return g_mappedBytes;
}

std::size_t RecordPool::ReservedBytes()
{
    return g_reserve.count * kLargeBlockBytes;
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

void RecordPool::FreeBlock(const Block& block)
{
    if (block.mapped) {
        unmapLargeBlock(block.memory);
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
        block.memory = mapLargeBlock();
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

namespace {

/// The bytes of an array of `length` elements of `charSize` bytes as Qt lays it out: header,
/// elements and terminator, rounded up to the header's alignment so the next array's header is
/// aligned.
std::size_t textBytes(qsizetype length, std::size_t charSize)
{
    constexpr std::size_t kAlign = alignof(QArrayData);
    const std::size_t bytes =
        sizeof(QArrayData) + (static_cast<std::size_t>(length) + 1) * charSize;
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

} // namespace

RecordTextPool::~RecordTextPool()
{
    // Texts still held elsewhere when the pool goes keep their blocks: freeing them would
    // leave those holders reading freed memory. They wait among the orphans until unused.
    Release();
    std::vector<Block>& orphans = Orphans();
    orphans.insert(orphans.end(), m_held.begin(), m_held.end());
}

std::vector<RecordTextPool::Block>& RecordTextPool::Orphans()
{
    // At the program's end the orphans no text is held from any more are freed; one still held
    // then belongs to an object that was never freed itself.
    struct OrphanList {
        std::vector<Block> blocks;
        ~OrphanList() { FreeUnused(blocks); }
    };
    static OrphanList orphans;
    return orphans.blocks;
}

std::size_t RecordTextPool::OrphanedBlockCount()
{
    return Orphans().size();
}

QString RecordTextPool::Copy(const QString& text)
{
    const qsizetype length = text.size();
    if (length == 0 || length > kLongestText) {
        return text;
    }
    return QString(CopyArray(reinterpret_cast<const char16_t*>(text.constData()), length));
}

QByteArray RecordTextPool::Copy(const QByteArray& bytes)
{
    const qsizetype length = bytes.size();
    if (length == 0 || length > kLongestText) {
        return bytes;
    }
    return QByteArray(CopyArray(bytes.constData(), length));
}

template <class Char>
QArrayDataPointer<Char> RecordTextPool::CopyArray(const Char* data, qsizetype count)
{
    std::byte* place = Carve(textBytes(count, sizeof(Char)), sizeof(Char));
    auto* header = ::new (place) QTypedArrayData<Char>;
    // One reference is the pool's, so the array is never freed to the heap nor written in
    // place; the other is the returned one's.
    header->ref_.storeRelaxed(2);
    header->flags = QArrayData::ArrayOptionDefault;
    header->alloc = count;
    auto* elements = reinterpret_cast<Char*>(place + sizeof(QArrayData));
    std::copy_n(data, count, elements);
    elements[count] = Char(0);
    return QArrayDataPointer<Char>(header, elements, count);
}

std::byte* RecordTextPool::Carve(std::size_t bytes, std::size_t charSize)
{
    std::size_t& current = m_current[charSize - 1];
    if (current == kNoBlock || m_blocks[current].size - m_blocks[current].used < bytes) {
        Block block;
        block.charSize = charSize;
        if (m_blocks.size() >= kSmallBlocks) {
            block.memory = mapLargeBlock();
            block.mapped = block.memory != nullptr;
            block.size = block.mapped ? kLargeBlockBytes : 0;
        }
        if (!block.memory) {
            block.size = kSmallBlockBytes;
            block.memory = static_cast<std::byte*>(
                ::operator new(block.size, std::align_val_t(alignof(QArrayData))));
        }
        current = m_blocks.size();
        m_blocks.push_back(block);
    }
    Block& block = m_blocks[current];
    std::byte* place = block.memory + block.used;
    block.used += bytes;
    return place;
}

bool RecordTextPool::Unused(const Block& block)
{
    for (std::size_t offset = 0; offset < block.used;) {
        const auto* header = reinterpret_cast<const QArrayData*>(block.memory + offset);
        if (header->ref_.loadRelaxed() != 1) {
            return false;
        }
        offset += textBytes(header->alloc, block.charSize);
    }
    return true;
}

void RecordTextPool::FreeBlock(const Block& block)
{
    if (block.mapped) {
        unmapLargeBlock(block.memory);
    } else {
        ::operator delete(block.memory, std::align_val_t(alignof(QArrayData)));
    }
}

void RecordTextPool::FreeUnused(std::vector<Block>& blocks)
{
    const auto stillHeld = std::stable_partition(blocks.begin(), blocks.end(),
                                                 [](const Block& block) { return !Unused(block); });
    std::for_each(stillHeld, blocks.end(), FreeBlock);
    blocks.erase(stillHeld, blocks.end());
}

void RecordTextPool::Release()
{
    m_held.insert(m_held.end(), m_blocks.begin(), m_blocks.end());
    m_blocks.clear();
    m_current[0] = kNoBlock;
    m_current[1] = kNoBlock;
    FreeUnused(m_held);
    FreeUnused(Orphans());
}
