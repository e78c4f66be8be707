#pragma once

// Setting a time record's start or end from a time of day, as the record dialog's time
// buttons and stopwatches do.

class CTRecord;

/// Which end of a time record `SetRecordTimeToNow` sets.
inline constexpr int kRecordTimeStart = 3;
inline constexpr int kRecordTimeEnd = 4;

/// Sets the record's start (which 3) or end (which 4) to the time of day hour24:minute rounded
/// by `step` and `mode`; with a duration set the other end follows. Any other `which` changes
/// nothing. Always true.
bool SetRecordTimeOfDay(CTRecord& record, int which, int hour24, int minute, int step, int mode);

/// The current local time, rounded by the configuration's start or end rounding (no rounding
/// without a configuration), becomes the record's start (which 3) or end (which 4).
bool SetRecordTimeToNow(CTRecord& record, int which);
