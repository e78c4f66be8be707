#include "entry/time/duration_entry_rules.h"

#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/text_scan.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <vector>

namespace {

/// The whole number at the start of a typed text, read as the C library's "%d" reads it.
std::optional<int> ReadWholeNumber(const QString& text)
{
    std::vector<ScannedValue> values;
    if (text.isEmpty() || ScanText(text, u"%d", values) != 1) {
        return std::nullopt;
    }
    return std::get<qint32>(values.front());
}

} // namespace

DurationEntryRules::DurationEntryRules(int minuteStep)
    : m_step(std::max(minuteStep, 1))
{
}

QStringList DurationEntryRules::HourItems() const
{
    QStringList items{GetResString(ids::IDS_0_HOURS), GetResString(ids::IDS_1_HOUR)};
    for (int hours = 2; hours < kHourCount; ++hours) {
        items << FormatText(GetResString(ids::IDS_HOURS), {hours});
    }
    return items;
}

QStringList DurationEntryRules::MinuteItems() const
{
    QStringList items{GetResString(ids::IDS_0_MINUTES)};
    for (int minutes = m_step; minutes < 60; minutes += m_step) {
        items << FormatText(GetResString(ids::IDS_MINUTES), {minutes});
    }
    return items;
}

std::optional<std::pair<QString, QString>> DurationEntryRules::EditTexts(int hourIndex,
                                                                         int minuteIndex) const
{
    if (hourIndex < 0 || minuteIndex < 0) {
        return std::nullopt;
    }
    return std::pair{NumberText(hourIndex), NumberText(minuteIndex * m_step)};
}

void DurationEntryRules::Accept(CTRecord& scratch, const QString& hoursText,
                                const QString& minutesText, int hourIndex, int minuteIndex) const
{
    const std::optional<int> hours = ReadWholeNumber(hoursText);
    const std::optional<int> minutes = ReadWholeNumber(minutesText);
    // The scratch record has no times, so the move flag only decides that nothing but the
    // span changes.
    if (hours && minutes && *hours >= 0 && *hours <= kMaxHours && *minutes >= 0 &&
        *minutes <= kMaxMinutes) {
        scratch.SetDuration(*hours, *minutes, true);
    } else {
        // A part below 0 (a combo without a selection) leaves the span unset.
        scratch.SetDuration(hourIndex, minuteIndex < 0 ? -1 : minuteIndex * m_step, true);
    }
}

void DurationEntryRules::Clear(CTRecord& scratch)
{
    scratch.SetDurationSpan(-1, -1);
}

QString DurationEntryRules::NumberText(int value)
{
    return QString::number(value);
}
