#pragma once

// The control's own string table, kept in the plugin apart from the program's table.

#include <QString>

namespace slatecal {

enum SlatecalStringId {
    IDS_PROJNAME = 100,
    IDS_APPOINTMENT_FROM_TO = 23754, ///< "From %s to %s"
    IDS_FULLDAY_APPOINTMENT = 23755,
};

/// The text of an id of the control's table; empty for an unknown id.
QString SlatecalString(int id);

/// The time line of the appointment details: "Fullday appointment", or the start and end
/// times of day as 24-hour hours and minutes in "From %s to %s".
QString AppointmentTimeText(double from, double to, bool fullDay);

} // namespace slatecal
