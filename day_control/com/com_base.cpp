/*
 * Formats an identifier as text, upper-casing the lower-case digits QUuid produces.
 */
#include "day_control/com/com_base.h"

QString GuidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}
