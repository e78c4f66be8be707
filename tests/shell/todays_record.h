#pragma once

#include "core/records/time_record.h"
#include "core/values/clock.h"

/// A new time record dated today, which the default filter shows.
inline CTRecord TodaysTimeRecord()
{
    CTRecord record;
    record.GenUnique();
    const QDate today = Today();
    record.m_Date.Set(today.month(), today.day(), today.year());
    return record;
}
