#pragma once

// Fixed locales and a pinned clock for the value and formatting tests.

#include "core/clock.h"
#include "core/locale_source.h"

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

/// Makes a locale source current for one scope.
class ScopedLocale {
public:
    explicit ScopedLocale(std::shared_ptr<const LocaleInfoSource> source)
    {
        SetLocaleInfoSource(std::move(source));
    }
    explicit ScopedLocale(const LocaleInfoValues& values)
        : ScopedLocale(std::make_shared<FixedLocaleInfoSource>(values))
    {
    }
    ~ScopedLocale() { SetLocaleInfoSource(nullptr); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
};

/// Pins "now" for one scope.
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& now)
        : m_clock(now)
    {
        SetClock(&m_clock);
    }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void Set(const QDateTime& now) { m_clock.Set(now); }

private:
    SettableClock m_clock;
};

} // namespace testlocale
