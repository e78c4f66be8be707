/*
 * Rounds minutes in place and carries full hours into the caller's `hours`.
 */
#include "core/values/time_rounder.h"

void TimeRounder::RoundMinutes(int& hours, int& minutes, int step, int mode) const
{
    if (step <= 0 || step >= 60) {
        return;
    }
    const int remainder = minutes % step;
    if (remainder == 0) {
        return;
    }
    if (mode & kUp) {
        minutes += step - remainder;
    } else if (mode & kNearest) {
        // With step 15 the half is 7, so 7 goes down to 0 and 8 up to 15.
        minutes = remainder > step / 2 ? minutes + step - remainder : minutes - remainder;
    }
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
}
