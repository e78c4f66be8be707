/*
 * Recognises clock-time texts, rewrites them in the twelve-hour form and hands work on system
 * times to `CDateTimeValue`. `NormalizeImportTimeText` drives the text half: it classifies the
 * text with the two tests, then keeps it or passes it to `ConvertToTwelveHourText`. Nothing is
 * stored between calls, but the scan formats and words come from the string resources, and
 * importing also depends on the display settings.
 */
#include "core/values/time_of_day.h"

#include "core/values/date_time_value.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/values/text_scan.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

namespace {

bool isAmPmWord(const QString& word)
{
    // The match is exact, so a word in another case does not count.
    for (int id : {ids::IDS_AM_21176, ids::IDS_PM_21175, ids::IDS_AM_25905, ids::IDS_PM_25906}) {
        if (word == GetResString(id)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsTwelveHourTimeText(QStringView text)
{
    std::vector<ScannedValue> values;
    return ScanText(text, GetResString(ids::IDS_FMT_21161), values) == 3;
}

bool IsTwentyFourHourTimeText(QStringView text)
{
    std::vector<ScannedValue> values;
    // The scan ends with its format, so text after the minutes is ignored; that is why "9:30 PM"
    // passes too.
    return ScanText(text, GetResString(ids::IDS_FMT_21163), values) == 2;
}

bool ConvertToTwelveHourText(QStringView text, QString& out)
{
    std::vector<ScannedValue> values;
    // Also catches the -1 of an empty text, so both values exist below.
    if (ScanText(text, GetResString(ids::IDS_FMT_21163), values) < 2) {
        out = GetResString(ids::IDS_12_00_AM);
        return false;
    }
    int hour = std::get<qint32>(values[0]);
    const int minute = std::get<qint32>(values[1]);
    int word = ids::IDS_AM_21176;
    // 0:15 becomes 12:15 AM, 12:15 stays 12:15 PM and 13:05 becomes 01:05 PM.
    if (hour == 0) {
        hour = 12;
    } else if (hour == 12) {
        word = ids::IDS_PM_21175;
    } else if (hour > 12) {
        hour -= 12;
        word = ids::IDS_PM_21175;
    }
    out = FormatText(GetResString(ids::IDS_02D_02D_21174), {hour, minute, GetResString(word)});
    return true;
}

bool NormalizeImportTimeText(QString& out, QStringView text)
{
    const bool twelveHour = IsTwelveHourTimeText(text);
    if (!twelveHour && !IsTwentyFourHourTimeText(text)) {
        return false;
    }
    bool keep = twelveHour;
    if (twelveHour && CurrentDisplaySettings().Is24Hour()) {
        // On the 24-hour clock only a real AM/PM word makes a twelve-hour time.
        std::vector<ScannedValue> values;
        ScanText(text, GetResString(ids::IDS_FMT_21161), values);
        // The third value exists because `twelveHour` means this same scan read three. A text such
        // as "14:30 h" is not kept and becomes "02:30 PM".
        keep = isAmPmWord(std::get<QString>(values[2]));
    }
    if (keep) {
        out = text.toString();
    } else {
        ConvertToTwelveHourText(text, out);
    }
    return true;
}

SystemTime TimeToSystemTime(int hour, int minute, bool pm)
{
    CDateTimeValue value;
    value.SetTwelveHourTime(hour, minute, pm);
    SystemTime time;
    value.GetTimeAsSystemTime(time);
    return time;
}

bool GetElapsedTime(const SystemTime& start, const SystemTime& end, int& hours, int& minutes,
                    int& seconds)
{
    return CDateTimeValue::GetElapsed(start, end, hours, minutes, seconds);
}

bool GetTimeDifference(const SystemTime& start, const SystemTime& end, int& hours, int& minutes,
                       float& decimalHours)
{
    return CDateTimeValue::GetDuration(start, end, hours, minutes, decimalHours);
}
