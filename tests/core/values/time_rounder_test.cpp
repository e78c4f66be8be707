/*
 * Checks how RoundMinutes changes an hour and minute in place for a given step and mode.
 */
#include "core/values/time_rounder.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeRounder, RoundsByStepAndMode)
{
    struct Case {
        int hours, minutes, step, mode, wantHours, wantMinutes;
    };
    // Nearest takes 9:37 down to 9:30 (7 minutes against 8) and 9:38 up to 9:45; a tie such as
    // 9:35 with step 10 goes down. Steps 0 and 60 change nothing. Rounding up past 23:59 gives
    // hour 24, so the caller has to deal with the day change.
    const Case cases[] = {
        {9, 52, 15, TimeRounder::kUp, 10, 0},      {9, 52, 15, TimeRounder::kNearest, 9, 45},
        {9, 37, 15, TimeRounder::kNearest, 9, 30}, {9, 38, 15, TimeRounder::kNearest, 9, 45},
        {9, 35, 10, TimeRounder::kNearest, 9, 30}, {9, 31, 10, TimeRounder::kUp, 9, 40},
        {9, 52, 15, TimeRounder::kNone, 9, 52},    {9, 52, 0, TimeRounder::kUp, 9, 52},
        {9, 52, 60, TimeRounder::kUp, 9, 52},      {9, 45, 15, TimeRounder::kUp, 9, 45},
        {23, 55, 10, TimeRounder::kUp, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hours << ":" << c.minutes << " step " << c.step << " mode " << c.mode);
        int hours = c.hours;
        int minutes = c.minutes;
        TimeRounder().RoundMinutes(hours, minutes, c.step, c.mode);
        EXPECT_EQ(hours, c.wantHours);
        EXPECT_EQ(minutes, c.wantMinutes);
    }
}

} // namespace
