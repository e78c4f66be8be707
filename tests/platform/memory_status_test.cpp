/*
 * Checks how memory figures are worked out from meminfo text, from an address-space limit and
 * usage, and from the running machine. The parsing and limit tests supply their own input, so
 * their results are exact; the last test reads live values and can only compare them with each
 * other.
 */
#include "platform/memory_status.h"

#include <gtest/gtest.h>

namespace memory_status_test {

constexpr quint64 kKiB = 1024;

TEST(ParseMemInfo, TakesTotalsAndAvailableMemoryInBytes)
{
    const MemoryStatus status = ParseMemInfo("MemTotal:       16000000 kB\n"
                                             "MemFree:         1000000 kB\n"
                                             "MemAvailable:    4000000 kB\n"
                                             "Buffers:          200000 kB\n"
                                             "SwapTotal:       2000000 kB\n"
                                             "SwapFree:        1500000 kB\n");
    EXPECT_EQ(status.totalPhys, 16000000 * kKiB);
    // The memory the kernel can hand out, not only the untouched pages.
    EXPECT_EQ(status.availPhys, 4000000 * kKiB);
    EXPECT_EQ(status.totalPageFile, 2000000 * kKiB);
    EXPECT_EQ(status.availPageFile, 1500000 * kKiB);
    // (16000000 - 4000000) / 16000000 is 75 percent in use; counting from MemFree would give over
    // 93.
    EXPECT_EQ(status.memoryLoad, 75);
}

TEST(ParseMemInfo, OlderKernelsWithoutMemAvailableUseMemFree)
{
    const MemoryStatus status = ParseMemInfo("MemTotal: 1000 kB\nMemFree: 250 kB\n");
    EXPECT_EQ(status.availPhys, 250 * kKiB);
    EXPECT_EQ(status.memoryLoad, 75);
}

TEST(ParseMemInfo, MissingOrUnreadableFiguresAreZeroWithoutDividingByZero)
{
    // One text has no lines; the other has a word for a number and a label with nothing after it.
    for (const QByteArray& text : {QByteArray(), QByteArray("MemTotal: lots kB\nSwapTotal:\n")}) {
        const MemoryStatus status = ParseMemInfo(text);
        EXPECT_EQ(status.totalPhys, 0u) << text.constData();
        EXPECT_EQ(status.totalPageFile, 0u) << text.constData();
        EXPECT_EQ(status.memoryLoad, 0) << text.constData();
    }
}

TEST(ParseMemInfo, TerabyteMachinesKeepTheirFigures)
{
    // 4 TiB: beyond 32 bits in kilobytes times 100.
    const MemoryStatus status =
        ParseMemInfo("MemTotal: 4294967296 kB\nMemAvailable: 1073741824 kB\n");
    EXPECT_EQ(status.totalPhys, 4294967296 * kKiB);
    EXPECT_EQ(status.memoryLoad, 75);
}

TEST(SetVirtualMemory, NoLimitMeansTheWholeUserAddressSpace)
{
    MemoryStatus status;
    // A limit of 0 stands for no limit, so usage is taken off 2^47 bytes (128 TiB).
    SetVirtualMemory(status, 0, 1000 * kKiB);
    EXPECT_EQ(status.totalVirtual, quint64(1) << 47);
    EXPECT_EQ(status.availVirtual, (quint64(1) << 47) - 1000 * kKiB);
}

TEST(SetVirtualMemory, ALimitBelowWhatIsUsedLeavesNothingFree)
{
    MemoryStatus status;
    SetVirtualMemory(status, 512 * kKiB, 1000 * kKiB);
    EXPECT_EQ(status.totalVirtual, 512 * kKiB);
    // 512 KiB minus 1000 KiB would wrap to a huge unsigned number, so the result must stop at 0.
    EXPECT_EQ(status.availVirtual, 0u);
}

TEST(ReadMemoryStatus, ThisMachineReportsPhysicalMemoryAndAnAddressSpace)
{
    const MemoryStatus status = ReadMemoryStatus();
    EXPECT_GT(status.totalPhys, 0u);
    EXPECT_LE(status.availPhys, status.totalPhys);
    // Strictly greater, because a running process already occupies some address space.
    EXPECT_GT(status.totalVirtual, status.availVirtual);
}

} // namespace memory_status_test
