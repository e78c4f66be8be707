#pragma once

// The program's one clock. It sits below everything that reads the time of day (the values,
// the device link) so that all of them, and the tests that pin it, share a single state per
// program. Elapsed-time measurement (timeouts, waits) does not go through it.

#include <QDateTime>

/// Where "now" comes from, so that tests can pin it.
class Clock {
public:
    virtual ~Clock() = default;
    /// The current local date and time.
    virtual QDateTime Now() const = 0;
};

/// The system's local time.
class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

/// A clock that shows the time it was last set to.
class SettableClock : public Clock {
public:
    explicit SettableClock(const QDateTime& now = QDateTime())
        : m_now(now)
    {
    }
    QDateTime Now() const override { return m_now; }
    void Set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};

/// Makes `clock` the process's clock; null restores the system clock. The caller keeps the
/// clock alive while it is set. Returns the clock set before (null for the system clock).
const Clock* SetClock(const Clock* clock);
const Clock& CurrentClock();

/// How many times the clock has been looked up or set since the program started. Tests compare
/// it before and after a case to learn whether the case read the date or time, so that the runs
/// under other dates and hours repeat just those cases.
quint64 ClockUses();
