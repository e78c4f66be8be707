#pragma once

// Fixed locales and a pinned clock for the value and formatting tests.

#include "core/values/clock.h"
#include "core/values/locale_source.h"
#include "tests/support/scoped_slot.h"

#include <memory>

namespace testlocale {

/// U.S. English: '.' decimals, 12-hour clock, month/day/year with '/', U.S. units.
inline std::shared_ptr<const LocaleInfoSource> UnitedStates()
{
    return std::make_shared<QLocaleInfoSource>(QLocale(QLocale::English, QLocale::UnitedStates));
}

/// German: ',' decimals, 24-hour clock, day.month.year, metric.
inline std::shared_ptr<const LocaleInfoSource> Germany()
{
    return std::make_shared<QLocaleInfoSource>(QLocale(QLocale::German, QLocale::Germany));
}

/// Makes a locale source current for one scope; the one before comes back after it.
class ScopedLocale {
public:
    explicit ScopedLocale(std::shared_ptr<const LocaleInfoSource> source)
        : m_slot(std::move(source))
    {
    }
    explicit ScopedLocale(const LocaleInfoValues& values)
        : ScopedLocale(std::make_shared<FixedLocaleInfoSource>(values))
    {
    }

private:
    testsupport::ScopedSlot<&SetLocaleInfoSource> m_slot;
};

/// Pins "now" for one scope; the clock before comes back after it.
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& now)
        : m_clock(now)
    {
    }

    void Set(const QDateTime& now) { m_clock.Set(now); }

private:
    SettableClock m_clock;
    testsupport::ScopedSlot<&SetClock> m_slot{&m_clock};
};

} // namespace testlocale
