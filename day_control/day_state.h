#pragma once

// What the day view shows, kept by the control object: the appointments and the settings of
// the ICalendar2 members. The windows only show it, so members work before the control's
// window exists and after it is gone.

#include "day_control/appointment.h"
#include "day_control/day_layout.h"

#include <QColor>
#include <QFont>

namespace slatecal {

struct DayState {
    int hourHeight = kDefaultHourHeight;
    AppointmentList appointments;
    QColor background = Qt::white;
    QColor appointmentBackground = Qt::white;
    QString faceName = QStringLiteral("Tahoma");
    QFont textFont;
    bool military = true;
    double workDayStart = 0.0;
    double workDayEnd = 0.0;
};

/// The control as its windows call back into it.
class DayViewHost {
public:
    virtual ~DayViewHost() = default;
    enum class Event { Click, DoubleClick, ContextMenu };
    /// Fires the event for an appointment; the appointment may be gone when this returns.
    virtual void FireAppointmentEvent(Event event, const CAppointment& appointment) = 0;
};

} // namespace slatecal
