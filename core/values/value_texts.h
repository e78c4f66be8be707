#pragma once

#include "core/values/record_times.h"

#include <QString>

/// The start (`RecordTimes::StartTime`) or end time of a time record as "hh:mm" on the 24-hour
/// clock or "hh:mm AM" on the 12-hour clock, as the display settings choose; "--:--" when the
/// time is unset or out of range, or `which` names neither time.
QString FormatRecordTimeText(const RecordTimes& record, int which);

/// A number in the user's locale (its decimals and separator).
QString FormatLocaleNumber(float value);
/// Decimal hours in the user's locale.
QString FormatLocaleHours(float hours);
/// A date in the user's locale order and separator.
QString FormatLocaleDate(int month, int day, int year);
