#include "shell/panes/day_view_appointments.h"

#include "core/document/record_query.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "resources/string_ids.h"

namespace {

constexpr double kMinutesPerDay = 24 * 60;

/// A record time on the 12-hour clock as a fraction of the day; nothing when it does not read.
std::optional<double> DayFraction(int hour, int minute, bool pm)
{
    if (hour < 1 || hour > 12 || minute < 0 || minute > 59)
        return std::nullopt;
    const int hour24 = hour % 12 + (pm ? 12 : 0);
    return (hour24 * 60 + minute) / kMinutesPerDay;
}

/// One of the record's times as a fraction of the day; nothing when it is unset or unreadable.
std::optional<double> TimeOfDay(const CTRecord& record,
                                bool (CTRecord::*get)(int&, int&, bool&) const)
{
    int hour = 0;
    int minute = 0;
    bool pm = false;
    if (!(record.*get)(hour, minute, pm))
        return std::nullopt;
    return DayFraction(hour, minute, pm);
}

} // namespace

QString AppointmentSubject(const CTRecord& record)
{
    // The control lays the subject out in lines at every paint: each name is cut for the view.
    QString subject;
    for (const QString* part :
         {&record.m_strClient, &record.m_strProject, &record.m_strSubproject}) {
        if (!part->isEmpty())
            subject += ShownText(*part) + GetResString(ids::IDS_LINE_BREAK);
    }
    subject += ShownText(record.m_strTask);
    return subject.isEmpty() ? GetResString(ids::IDS_EMPTY_26033) : subject;
}

DayAppointments DayViewAppointments(const QList<DocItem>& visible, int recordKind, int periodKind)
{
    DayAppointments result;
    if (recordKind != kRecordKindTime ||
        (periodKind != RecordQuery::kOneDay && periodKind != RecordQuery::kToday))
        return result;
    for (const DocItem item : visible) {
        const auto* record = dynamic_cast<const CTRecord*>(item);
        if (!record)
            continue;
        DayAppointment appointment{AppointmentSubject(*record), record->GetId()};
        const std::optional<double> start = TimeOfDay(*record, &CTRecord::GetStartTime);
        const std::optional<double> end =
            start ? TimeOfDay(*record, &CTRecord::GetEndTime) : std::nullopt;
        if (start && end) {
            if (!result.earliestStart || *start < *result.earliestStart)
                result.earliestStart = start;
            if (*end > *start) {
                appointment.fullDay = false;
                appointment.from = *start;
                appointment.to = *end;
            }
        }
        result.items.append(appointment);
    }
    return result;
}
