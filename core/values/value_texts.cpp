#include "core/values/value_texts.h"

#include "core/values/display_settings.h"
#include "core/values/locale_format.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/values/time_of_day.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <array>

namespace {

/// The texts of the clock times, each formatted once: a list or an export shows the same few
/// hundred times over and over, and formatting one costs far more than looking it up.
class ClockTextTable {
public:
    /// The text of a set time (hour 1-12), in the 24-hour or the 12-hour form.
    QString Get(bool hours24, int hour, int minute, bool pm)
    {
        if (m_generation != LocaleInfoGeneration()) {
            m_texts.fill(QString());
            m_generation = LocaleInfoGeneration();
        }
        QString& text = m_texts[static_cast<size_t>(
            ((((hours24 ? 2 : 0) + (pm ? 1 : 0)) * 12 + hour - 1) * 60) + minute)];
        if (!text.isNull()) {
            return text;
        }
        QString made;
        if (hours24) {
            const SystemTime time = TimeToSystemTime(hour, minute, pm);
            made = FormatText(GetResString(ids::IDS_02D_02D_21172), {time.wHour, time.wMinute});
        } else {
            made = FormatText(
                GetResString(ids::IDS_02D_02D_21174),
                {hour, minute, GetResString(pm ? ids::IDS_PM_21175 : ids::IDS_AM_21176)});
        }
        // Without the string table there is nothing worth keeping yet.
        if (!GetResString(ids::IDS_02D_02D_21172).isEmpty()) {
            text = made;
        }
        return made;
    }

private:
    std::array<QString, 2 * 2 * 12 * 60> m_texts;
    quint64 m_generation = 0;
};

ClockTextTable& clockTexts()
{
    static ClockTextTable table;
    return table;
}

} // namespace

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
    return clockTexts().Get(CurrentDisplaySettings().Is24Hour(), hour, minute, pm);
}

QString FormatLocaleNumber(float value)
{
    static LocaleFormatCache format;
    return format.Get().FormatFloat(value);
}

QString FormatLocaleRate(float rate)
{
    static LocaleFormatCache format;
    return format.Get().FormatFloatKeepingDecimals(rate, kRateDecimals);
}

float RoundLocaleRate(float rate)
{
    static LocaleFormatCache format;
    return format.Get().RoundToDecimals(rate, kRateDecimals);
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
