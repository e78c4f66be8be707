/*
 * Looks up the control's fixed English texts by id and builds the time line of an appointment from
 * them. The from-to pattern comes out of the table, and the two formatted times of day fill its %s
 * places in order.
 */
#include "day_control/slatecal_strings.h"

#include "day_control/day_layout.h"
#include "platform/text_format.h"

#include <cmath>

namespace slatecal {

QString SlatecalString(int id)
{
    switch (id) {
    case IDS_PROJNAME:
        return QStringLiteral("Slatecal");
    case IDS_APPOINTMENT_FROM_TO:
        return QStringLiteral("From %s to %s");
    case IDS_FULLDAY_APPOINTMENT:
        return QStringLiteral("Fullday appointment");
    default:
        return {};
    }
}

} // namespace slatecal

namespace slatecal {

namespace {

/// Hours and minutes of a DATE's time of day; seconds are dropped, not rounded.
QString hoursAndMinutes(double date)
{
    constexpr qint64 kSecondsPerDay = 86400;
    // Rounding to whole seconds first keeps 09:30, stored as a fraction a hair below 9.5/24, from
    // showing as 09:29. The modulo turns a time that rounds up to 86400 into 00:00 instead of
    // 24:00.
    const qint64 seconds =
        std::llround(std::abs(TimeOfDay(date)) * kSecondsPerDay) % kSecondsPerDay;
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString AppointmentTimeText(double from, double to, bool fullDay)
{
    if (fullDay) {
        return SlatecalString(IDS_FULLDAY_APPOINTMENT);
    }
    return FormatText(SlatecalString(IDS_APPOINTMENT_FROM_TO),
                      {hoursAndMinutes(from), hoursAndMinutes(to)});
}

} // namespace slatecal
