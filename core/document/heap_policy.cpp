#include "core/document/heap_policy.h"

#include <malloc.h>

namespace {

// The C library's own ceiling for blocks kept on the heap on 64-bit systems.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
constexpr int kFreedHeapKept = 2 * kLargestHeapBlock;

} // namespace

bool KeepLargeBlocksForReuse()
{
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, kFreedHeapKept) == 1;
    return mapped && trimmed;
}
