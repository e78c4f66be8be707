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

} // namespace slatecal
