#pragma once

#include <QTime>

/// A date and time split into its parts, as the date and time pickers and the time arithmetic
/// exchange them. The parts are plain numbers: a parsed date keeps what it read, unchecked, so
/// callers validate before they use it.
struct SystemTime {
    int wYear = 0;
    int wMonth = 0;
    int wDayOfWeek = 0;
    int wDay = 0;
    int wHour = 0;
    int wMinute = 0;
    int wSecond = 0;
    int wMilliseconds = 0;

    bool operator==(const SystemTime&) const = default;

    /// The time of day; invalid when a part is out of range.
    QTime ToQTime() const { return QTime(wHour, wMinute, wSecond, wMilliseconds); }
};
