#include "platform/clock.h"

#include <atomic>
#include <utility>

namespace {

const Clock* g_clock = nullptr;
// Read on other threads too (the device link reads the clock on its own), so atomic. Only a
// change of the count is looked at, so a plain load and store serve (a count lost to two threads
// at once still changes it) and keep a locked instruction off the paths that ask for today's
// date once per record.
std::atomic<quint64> g_uses{0};

void countUse()
{
    g_uses.store(g_uses.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace

const Clock* SetClock(const Clock* clock)
{
    countUse();
    return std::exchange(g_clock, clock);
}

const Clock& CurrentClock()
{
    static const SystemClock systemClock;
    countUse();
    return g_clock != nullptr ? *g_clock : systemClock;
}

quint64 ClockUses()
{
    return g_uses.load(std::memory_order_relaxed);
}
