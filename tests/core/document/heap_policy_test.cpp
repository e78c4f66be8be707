#include "core/document/heap_policy.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstddef>
#include <memory>

namespace heappolicytest {

constexpr size_t kBlockBytes = 8 * 1024 * 1024;
constexpr size_t kPageBytes = 4096;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// Page faults taken while a fresh block of kBlockBytes is allocated and every page written.
long faultsForOneBlock()
{
    const long before = minorFaults();
    {
        const std::unique_ptr<char[]> block(new char[kBlockBytes]);
        volatile char* const pages = block.get();
        for (size_t offset = 0; offset < kBlockBytes; offset += kPageBytes) {
            pages[offset] = 1;
        }
    }
    return minorFaults() - before;
}

// A large block freed and asked for again comes back with its pages mapped: the second use
// faults on almost none of them, where a block mapped fresh faults on every page.
TEST(HeapPolicyTest, ALargeBlockFreedIsReusedWithoutPageFaults)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps its own heap, which takes no malloc tuning";
#endif
    ASSERT_TRUE(KeepLargeBlocksForReuse());
    faultsForOneBlock();
    const long pages = long(kBlockBytes / kPageBytes);
    EXPECT_LT(faultsForOneBlock(), pages / 8);
}

} // namespace heappolicytest
