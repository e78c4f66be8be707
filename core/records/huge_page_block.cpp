/*
 * Gets a block aligned to a huge page by mapping too much and trimming both ends.
 */
#include "core/records/huge_page_block.h"

#include <sys/mman.h>

#include <cstdint>

std::byte* MapHugePageBlock(std::size_t bytes)
{
    // A huge page more than asked for, then the unaligned ends given back.
    const std::size_t span = bytes + kHugePageBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to 2 MiB: a start of 0x301000 gives 0x400000, and the 0xFF000 bytes before it are
    // unmapped.
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + span;
    if (end > aligned + bytes) {
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    }
    auto* block = reinterpret_cast<std::byte*>(aligned);
    // Only a hint: its result is ignored because ordinary pages serve as well.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}
