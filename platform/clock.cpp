#include "platform/clock.h"

#include <utility>

namespace {

const Clock* g_clock = nullptr;

} // namespace

const Clock* SetClock(const Clock* clock)
{
    return std::exchange(g_clock, clock);
}

const Clock& CurrentClock()
{
    static const SystemClock systemClock;
    return g_clock != nullptr ? *g_clock : systemClock;
}
