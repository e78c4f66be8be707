#include "day_control/slatecal_strings.h"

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
