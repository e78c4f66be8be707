#pragma once

#include "platform/clock.h"

#include <QDate>

/// Today's local date by the current clock.
inline QDate Today()
{
    return CurrentClock().Now().date();
}
