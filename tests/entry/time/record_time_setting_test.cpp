/*
 * Checks the two functions that put a time of day on a record's start or end: one rounds a given
 * 24-hour time and stores it in 12-hour form, the other takes the current clock.
 */
#include "entry/time/record_time_setting.h"

#include "core/records/time_record.h"
#include "core/values/time_rounder.h"
#include "tests/core/test_locales.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Rounding can cross noon or midnight: 11:58 up to 15 minutes is 12:00 PM, and 23:55 up to 10 is
// 12:00 AM. With kNone the step has no effect, so 0:07 stays 12:07 AM.
TEST(SetRecordTimeOfDay, RoundsAndTakesTheTwelveHourForm)
{
    struct Case {
        int which, hour, minute, step, mode, wantHour, wantMinute;
        bool wantPm;
    };
    const Case cases[] = {
        {kRecordTimeStart, 11, 58, 15, TimeRounder::kUp, 12, 0, true},
        {kRecordTimeStart, 23, 55, 10, TimeRounder::kUp, 12, 0, false},
        {kRecordTimeEnd, 12, 52, 15, TimeRounder::kUp, 1, 0, true},
        {kRecordTimeEnd, 0, 7, 15, TimeRounder::kNone, 12, 7, false},
        {kRecordTimeStart, 13, 22, 15, TimeRounder::kNone, 1, 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        CTRecord record;
        EXPECT_TRUE(SetRecordTimeOfDay(record, c.which, c.hour, c.minute, c.step, c.mode));
        int hour = 0, minute = 0;
        bool pm = false;
        if (c.which == kRecordTimeStart) {
            record.GetStartTime(hour, minute, pm);
        } else {
            record.GetEndTime(hour, minute, pm);
        }
        EXPECT_EQ(hour, c.wantHour);
        EXPECT_EQ(minute, c.wantMinute);
        EXPECT_EQ(pm, c.wantPm);
    }
}

TEST(SetRecordTimeToNow, TakesTheClocksTimeAndIgnoresOtherTargets)
{
    CTRecord record;
    {
        const testlocale::ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 8)));
        EXPECT_TRUE(SetRecordTimeToNow(record, kRecordTimeEnd));
        // Target 5 is neither start nor end; the call still returns true, but the start must
        // remain unset.
        EXPECT_TRUE(SetRecordTimeToNow(record, 5));
    }
    int hour = 0, minute = 0;
    bool pm = false;
    record.GetEndTime(hour, minute, pm);
    EXPECT_EQ(hour, 2);
    EXPECT_EQ(minute, 8);
    EXPECT_TRUE(pm);
    EXPECT_EQ(record.StartHour(), RecordTimes::kUnsetHour);
}

} // namespace
