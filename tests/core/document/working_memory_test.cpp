#include "core/document/working_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace workingmemorytest {

constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr std::size_t kPageBytes = 4096;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// Page faults taken while an array of `bytes` is taken and every page of it written.
long faultsForOneArray(std::size_t bytes)
{
    const long before = minorFaults();
    {
        const workingmemory::Array<char> array(bytes);
        EXPECT_TRUE(array);
        volatile char* const pages = array.get();
        for (std::size_t offset = 0; offset < bytes; offset += kPageBytes) {
            pages[offset] = 1;
        }
    }
    return minorFaults() - before;
}

// A large array given back is kept, and the next one of its size reuses its pages: the second
// use faults on almost none of them.
TEST(WorkingMemoryTest, ALargeArrayGivenBackIsTakenAgainWithoutPageFaults)
{
    workingmemory::ReleaseKept();
    const std::size_t bytes = 24 * kMiB;
    faultsForOneArray(bytes);
    EXPECT_EQ(workingmemory::KeptBytes(), bytes);
    EXPECT_LT(faultsForOneArray(bytes), long(bytes / kPageBytes / 8));
    workingmemory::ReleaseKept();
    EXPECT_EQ(workingmemory::KeptBytes(), 0u);
}

// Which kept block serves which request: one at most twice the request's size, cut to it; small
// arrays come from the heap and are never kept; what is kept stays bounded however much is given
// back at once. Every array is aligned for a cache line and holds what was written to it.
TEST(WorkingMemoryTest, KeptBlocksServeRequestsOfTheirSizeAndStayBounded)
{
    workingmemory::ReleaseKept();
    {
        const workingmemory::Array<std::byte> large(16 * kMiB);
    }
    ASSERT_EQ(workingmemory::KeptBytes(), 16 * kMiB);
    {
        // Too small for the kept block: mapped apart, which leaves the kept one there.
        const workingmemory::Array<std::byte> small(6 * kMiB);
        EXPECT_EQ(workingmemory::KeptBytes(), 16 * kMiB);
    }
    EXPECT_EQ(workingmemory::KeptBytes(), 22 * kMiB);
    {
        // The 16 MiB block, the smallest that serves 9 MiB (rounded up to 10 MiB), cut to it.
        const workingmemory::Array<std::byte> middle(9 * kMiB);
        EXPECT_EQ(workingmemory::KeptBytes(), 6 * kMiB);
        std::memset(middle.get(), 0x5A, middle.size());
        EXPECT_EQ(middle[middle.size() - 1], std::byte{0x5A});
    }
    EXPECT_EQ(workingmemory::KeptBytes(), 16 * kMiB);
    {
        const workingmemory::Array<qint64> tiny(100);
        ASSERT_TRUE(tiny);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tiny.get()) % 64, 0u);
        tiny[99] = 42;
        EXPECT_EQ(tiny[99], 42);
    }
    EXPECT_EQ(workingmemory::KeptBytes(), 16 * kMiB);

    std::vector<std::unique_ptr<workingmemory::Array<std::byte>>> many;
    for (int i = 0; i < 24; ++i) {
        many.push_back(std::make_unique<workingmemory::Array<std::byte>>(32 * kMiB));
        ASSERT_TRUE(*many.back());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(many.back()->get()) % 64, 0u);
    }
    many.clear();
    EXPECT_GT(workingmemory::KeptBytes(), 0u);
    EXPECT_LE(workingmemory::KeptBytes(), 256 * kMiB);

    std::vector<qint64, workingmemory::Allocator<qint64>> values;
    for (qint64 i = 0; i < qint64(kMiB); ++i) {
        values.push_back(i * 3);
    }
    EXPECT_EQ(values[12345], 12345 * 3);
    EXPECT_EQ(values.back(), (qint64(kMiB) - 1) * 3);
    workingmemory::ReleaseKept();
}

} // namespace workingmemorytest
