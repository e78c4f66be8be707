#include "core/document/working_memory.h"

#include "core/records/huge_page_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace workingmemory {
namespace {

constexpr std::size_t kAlignment = 64;
/// Blocks from this size on are mapped apart from the heap, in whole huge pages. The arrays of
/// a document of a hundred thousand records stay below it: the heap serves them from pages it
/// already has, and a kept block's handing back and over would cost them more than it saves.
constexpr std::size_t kLargeBytes = std::size_t(4) << 20;
/// Freed large blocks kept: enough for the arrays of one sort and one report at two document
/// sizes, the bytes bounded so that a large operation now and then does not hold its memory for
/// good.
constexpr std::size_t kKeptBlocks = 16;
constexpr std::size_t kKeptBytesLimit = std::size_t(256) << 20;
/// A kept block serves a request of at least this share of its size (its rest is given back),
/// so a small request does not take the block a large one will want.
constexpr std::size_t kLargestWaste = 2;

struct Block {
    void* memory = nullptr;
    std::size_t bytes = 0;
};

struct Kept {
    std::mutex mutex;
    std::array<Block, kKeptBlocks> blocks{};
    std::size_t count = 0;
    std::size_t bytes = 0;
};

Kept& kept()
{
    // Never destroyed: arrays of static objects may be given back at the program's very end.
    static Kept* const blocks = new Kept;
    return *blocks;
}

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

/// The smallest kept block that serves `bytes` (whole huge pages), taken out of the kept ones
/// and cut to that size; null if none.
void* takeKept(std::size_t bytes)
{
    Kept& blocks = kept();
    const std::lock_guard lock(blocks.mutex);
    std::size_t best = blocks.count;
    for (std::size_t i = 0; i < blocks.count; ++i) {
        const std::size_t size = blocks.blocks[i].bytes;
        if (size >= bytes && size <= kLargestWaste * bytes &&
            (best == blocks.count || size < blocks.blocks[best].bytes)) {
            best = i;
        }
    }
    if (best == blocks.count) {
        return nullptr;
    }
    const Block block = blocks.blocks[best];
    blocks.bytes -= block.bytes;
    blocks.blocks[best] = blocks.blocks[--blocks.count];
    if (block.bytes > bytes) {
        munmap(static_cast<char*>(block.memory) + bytes, block.bytes - bytes);
    }
    return block.memory;
}

/// Keeps a freed block of `bytes`; false when there is no room for it.
bool keep(void* memory, std::size_t bytes)
{
    Kept& blocks = kept();
    const std::lock_guard lock(blocks.mutex);
    if (blocks.count == kKeptBlocks || blocks.bytes + bytes > kKeptBytesLimit ||
        madvise(memory, bytes, MADV_FREE) != 0) {
        return false;
    }
    blocks.blocks[blocks.count++] = {memory, bytes};
    blocks.bytes += bytes;
    return true;
}

} // namespace

void* Take(std::size_t bytes) noexcept
{
    if (bytes < kLargeBytes) {
        return ::operator new(std::max<std::size_t>(bytes, 1), std::align_val_t(kAlignment),
                              std::nothrow);
    }
    const std::size_t size = mappedSize(bytes);
    if (void* memory = takeKept(size)) {
        return memory;
    }
    return MapHugePageBlock(size);
}

void Give(void* memory, std::size_t bytes) noexcept
{
    if (!memory) {
        return;
    }
    if (bytes < kLargeBytes) {
        ::operator delete(memory, std::align_val_t(kAlignment));
        return;
    }
    const std::size_t size = mappedSize(bytes);
    if (!keep(memory, size)) {
        munmap(memory, size);
    }
}

std::size_t KeptBytes() noexcept
{
    Kept& blocks = kept();
    const std::lock_guard lock(blocks.mutex);
    return blocks.bytes;
}

void ReleaseKept() noexcept
{
    Kept& blocks = kept();
    const std::lock_guard lock(blocks.mutex);
    for (std::size_t i = 0; i < blocks.count; ++i) {
        munmap(blocks.blocks[i].memory, blocks.blocks[i].bytes);
    }
    blocks.count = 0;
    blocks.bytes = 0;
}

} // namespace workingmemory
