#include "tests/support/scoped_slot.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Two slots in the shapes the program uses: a setter that returns what it replaced, and a
// setter that returns nothing beside a reader.
int* g_returning = nullptr;
int* SetReturning(int* value)
{
    return std::exchange(g_returning, value);
}

std::function<int()> g_silent;
void SetSilent(std::function<int()> value)
{
    g_silent = std::move(value);
}
std::function<int()> GetSilent()
{
    return g_silent;
}

TEST(ScopedSlot, NestedScopesPutBackWhatWasThereBefore)
{
    int outer = 1;
    int inner = 2;
    {
        const testsupport::ScopedSlot<&SetReturning> first(&outer);
        EXPECT_EQ(g_returning, &outer);
        EXPECT_EQ(first.Previous(), nullptr);
        {
            const testsupport::ScopedSlot<&SetReturning> second(&inner);
            EXPECT_EQ(g_returning, &inner);
            EXPECT_EQ(second.Previous(), &outer);
        }
        EXPECT_EQ(g_returning, &outer);
    }
    EXPECT_EQ(g_returning, nullptr);

    SetSilent([] { return 5; });
    {
        const testsupport::ScopedSlot<&SetSilent, &GetSilent> replaced([] { return 9; });
        EXPECT_EQ(g_silent(), 9);
    }
    ASSERT_TRUE(g_silent);
    EXPECT_EQ(g_silent(), 5);
    SetSilent({});
}

TEST(ScopedSlot, AFailingTestStillPutsTheSlotBack)
{
    EXPECT_FATAL_FAILURE(
        {
            // The fatal failure leaves the block early; the slot is restored on the way out.
            static int held = 0;
            const testsupport::ScopedSlot<&SetReturning> installed(&held);
            FAIL() << "half way";
        },
        "half way");
    EXPECT_EQ(g_returning, nullptr);
}

} // namespace
