/*
 * Turns a 24-hour time of day into a rounded 12-hour start or end of a record. The current-time
 * function only gathers the clock reading and the configured rounding, then goes through the
 * general one, so both round and convert alike.
 */
#include "entry/time/record_time_setting.h"

#include "core/config/app_config.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/time_rounder.h"

#include <QTime>

bool SetRecordTimeOfDay(CTRecord& record, int which, int hour24, int minute, int step, int mode)
{
    if (which != kRecordTimeStart && which != kRecordTimeEnd) {
        return true;
    }
    int hour = hour24;
    TimeRounder().RoundMinutes(hour, minute, step, mode);
    // An hour rounded up to 24 wraps to 0, which is stored as 12 AM; 13 becomes 1 PM.
    hour %= 24;
    const bool pm = hour >= 12;
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    if (which == kRecordTimeStart) {
        record.SetStartTime(hour12, minute, pm);
    } else {
        record.SetEndTime(hour12, minute, pm);
    }
    return true;
}

bool SetRecordTimeToNow(CTRecord& record, int which)
{
    const QTime now = CurrentClock().Now().time();
    int step = 0;
    int mode = TimeRounder::kNone;
    if (const CHLMAppCfg* config = GetAppCfg()) {
        step =
            which == kRecordTimeStart ? config->m_nStartRoundMinutes : config->m_nEndRoundMinutes;
        mode = which == kRecordTimeStart ? config->m_nStartRoundMode : config->m_nEndRoundMode;
    }
    return SetRecordTimeOfDay(record, which, now.hour(), now.minute(), step, mode);
}
