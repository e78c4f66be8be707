#pragma once

#include "core/values/record_times.h"

#include <QString>

/// The start (`RecordTimes::StartTime`) or end time of a time record as "hh:mm" on the 24-hour
/// clock or "hh:mm AM" on the 12-hour clock, as the display settings choose; "--:--" when the
/// time is unset or out of range, or `which` names neither time.
QString FormatRecordTimeText(const RecordTimes& record, int which);

/// A number in the user's locale (its decimals and separator).
QString FormatLocaleNumber(float value);
/// The most decimals a distance rate keeps, as typed (a rate per mile of 0.655 is common).
inline constexpr int kRateDecimals = 4;
/// A distance rate in the user's locale: the decimals the rate needs, at least the locale's
/// and at most four (0.655 reads "0.655", 0.5 "0.50" with two decimals).
QString FormatLocaleRate(float rate);
/// A typed distance rate kept to at most four decimals (more, when the locale has more).
float RoundLocaleRate(float rate);
/// Decimal hours in the user's locale.
QString FormatLocaleHours(float hours);
/// A date in the user's locale order and separator.
QString FormatLocaleDate(int month, int day, int year);
