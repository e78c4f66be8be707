#pragma once

#include "core/document/document.h"

#include <QList>
#include <QString>

#include <optional>

class CTRecord;

/// A time record as the day view shows it. The body is the record's identifier, which the
/// view's events hand back, so the pane never holds a record itself.
struct DayAppointment {
    QString subject;
    QString body;
    bool fullDay = true;
    /// Start and end as times of day on day 0 of the automation calendar (fractions of a day);
    /// only for an appointment that is not full-day.
    double from = 0;
    double to = 0;

    bool operator==(const DayAppointment&) const = default;
};

/// The appointments of the shown day, in list order, and the earliest start among the records
/// whose start and end both read, which the view scrolls to.
struct DayAppointments {
    QList<DayAppointment> items;
    std::optional<double> earliestStart;
};

/// The client, project and subproject, each followed by a line break when not empty, then the
/// task; "<<empty>>" when all four are empty.
QString AppointmentSubject(const CTRecord& record);

/// The time records of `visible` as appointments, when the record kind is time and the filter
/// shows a single day (today or one chosen day); none otherwise. A record without both times,
/// with a time that does not read, or whose end is not after its start is a full-day
/// appointment.
DayAppointments DayViewAppointments(const QList<DocItem>& visible, int recordKind, int periodKind);
