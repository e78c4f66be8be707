// Gives each test one instant: the program's clock is pinned to the moment the test starts and
// stands still until the test moves it, so a test that reads "today" twice never sees midnight
// (or a clock change) pass between the two reads. Which instant that is follows the real clock,
// so a run under a faked clock tries the program at that date and hour.

#include "core/values/clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class FrozenClockListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_clock.Set(QDateTime::currentDateTime());
        m_previous = SetClock(&m_clock);
    }
    void OnTestEnd(const testing::TestInfo&) override { SetClock(m_previous); }

private:
    SettableClock m_clock;
    const Clock* m_previous = nullptr;
};

[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FrozenClockListener);
    return true;
}();

} // namespace
