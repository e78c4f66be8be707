/*
 * Supplies the current clock: the one set, or the system clock after null.
 */
#include "core/clock.h"

namespace {

const Clock* g_clock = nullptr;

} // namespace

void SetClock(const Clock* clock)
{
    g_clock = clock;
}

const Clock& CurrentClock()
{
    static const SystemClock systemClock;
    return g_clock != nullptr ? *g_clock : systemClock;
}
