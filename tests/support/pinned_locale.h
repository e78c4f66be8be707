#pragma once

// Regional values pinned for one scope, so numbers and dates format the same on every machine.

#include "core/values/locale_source.h"
#include "tests/support/scoped_slot.h"

#include <memory>

namespace testsupport {

/// U.S. conventions (two decimals, month/day/year with '/', 12-hour clock, miles) with the
/// given decimal separator.
inline LocaleInfoValues PinnedLocaleValues(const QString& decimalSeparator = QStringLiteral("."))
{
    LocaleInfoValues values;
    values.decimalSeparator = decimalSeparator;
    values.digits = QStringLiteral("2");
    values.dateOrder = QStringLiteral("0");
    values.dateSeparator = QStringLiteral("/");
    values.timeFormat = QStringLiteral("0");
    values.measure = QStringLiteral("1");
    return values;
}

/// Makes the pinned values the locale source while it lives; the one before comes back after.
class PinnedLocale {
public:
    explicit PinnedLocale(const QString& decimalSeparator = QStringLiteral("."))
        : m_slot(std::make_shared<FixedLocaleInfoSource>(PinnedLocaleValues(decimalSeparator)))
    {
    }

private:
    ScopedSlot<&SetLocaleInfoSource> m_slot;
};

} // namespace testsupport
