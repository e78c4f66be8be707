#include "core/values/value_texts.h"

#include "core/values/display_settings.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/time_of_day.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

QString FormatRecordTimeText(const RecordTimes& record, int which)
{
    int hour = RecordTimes::kUnsetHour;
    int minute = 0;
    bool pm = false;
    if (which == RecordTimes::StartTime) {
        record.GetStartTime(hour, minute, pm);
    } else if (which == RecordTimes::EndTime) {
        record.GetEndTime(hour, minute, pm);
    }
    // Unset (hour 50) and damaged stored times show as no time.
    if (hour < 1 || hour > 12 || minute < 0 || minute > 59) {
        return QStringLiteral("--:--");
    }
    if (CurrentDisplaySettings().Is24Hour()) {
        const SystemTime time = TimeToSystemTime(hour, minute, pm);
        return FormatText(GetResString(ids::IDS_02D_02D_21172), {time.wHour, time.wMinute});
    }
    return FormatText(GetResString(ids::IDS_02D_02D_21174),
                      {hour, minute, GetResString(pm ? ids::IDS_PM_21175 : ids::IDS_AM_21176)});
}

QString FormatLocaleNumber(float value)
{
    static LocaleFormatCache format;
    return format.Get().FormatFloat(value);
}

QString FormatLocaleHours(float hours)
{
    static LocaleFormatCache format;
    return format.Get().FormatFloat(hours);
}

QString FormatLocaleDate(int month, int day, int year)
{
    static LocaleFormatCache format;
    return format.Get().FormatDate(month, day, year);
}
