#pragma once

#include "core/values/system_time.h"

#include <QString>
#include <QStringView>

/// True when the text reads as "h:m word".
bool IsTwelveHourTimeText(QStringView text);
/// True when the text reads as "h:m"; every text of the twelve-hour kind passes too.
bool IsTwentyFourHourTimeText(QStringView text);
/// The "hh:mm AM" text of an "h:m" text on the 24-hour clock (hours are not range-checked);
/// an unreadable text gives "12:00 AM" and false.
bool ConvertToTwelveHourText(QStringView text, QString& out);
/// An imported time text in the form the program writes: a text with its AM/PM word is kept
/// as it is, in every locale; any other readable text is taken as a 24-hour time and
/// converted. False, with `out` unchanged, for an unreadable text.
bool NormalizeImportTimeText(QString& out, QStringView text);
/// A record's 12-hour time on 1 January 2003 (second 5, millisecond 5); an hour outside 1..12
/// or a minute outside 0..59 gives 12:00 AM.
SystemTime TimeToSystemTime(int hour, int minute, bool pm);
/// The time of day from start to end; see `CDateTimeValue::GetElapsed`.
bool GetElapsedTime(const SystemTime& start, const SystemTime& end, int& hours, int& minutes,
                    int& seconds);
/// A duration from start to end; see `CDateTimeValue::GetDuration`.
bool GetTimeDifference(const SystemTime& start, const SystemTime& end, int& hours, int& minutes,
                       float& decimalHours);
