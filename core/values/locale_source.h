#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

/// The user's regional values that number, date and time formatting read, each as the text
/// the system gives for it, or nothing when it cannot be read.
struct LocaleInfoValues {
    std::optional<QString> decimalSeparator; ///< e.g. "." or ","
    std::optional<QString> timeFormat;       ///< "1" for the 24-hour clock, "0" for 12 hours
    std::optional<QString> measure;          ///< "0" metric, "1" U.S. units
    std::optional<QString> dateOrder;        ///< "0" month-day-year, "1" day-month-year, "2" y-m-d
    std::optional<QString> dateSeparator;    ///< e.g. "/" or "."
    std::optional<QString> digits;           ///< decimals of formatted numbers
};

/// The locale the program formats by: `locale`, except that the C (or POSIX) locale, which a
/// session without a chosen language has, stands for U.S. English (month/day/year with slashes,
/// the 12-hour clock, "." before decimals).
QLocale ProgramLocale(const QLocale& locale = QLocale::system());

/// Reads the regional values.
class LocaleInfoSource {
public:
    virtual ~LocaleInfoSource() = default;
    virtual LocaleInfoValues Read() const = 0;
};

/// The values of a Qt locale (by default the system's), taken as ProgramLocale gives it. Only
/// Qt's metric system counts as
/// metric (British and U.S. units both measure distances in miles). Qt has no setting for the
/// number of decimals, so that value is left unread and formatting uses its default.
class QLocaleInfoSource : public LocaleInfoSource {
public:
    explicit QLocaleInfoSource(const QLocale& locale = QLocale::system())
        : m_locale(ProgramLocale(locale))
    {
    }
    LocaleInfoValues Read() const override;

private:
    QLocale m_locale;
};

/// Fixed values, for tests and for callers that know them.
class FixedLocaleInfoSource : public LocaleInfoSource {
public:
    explicit FixedLocaleInfoSource(const LocaleInfoValues& values)
        : m_values(values)
    {
    }
    LocaleInfoValues Read() const override { return m_values; }

private:
    LocaleInfoValues m_values;
};

/// Makes `source` the process's locale source (null restores the system locale). The program
/// never changes it while it runs; each change makes the formatters read the locale again at
/// their next use. Returns the source set before (null for the system locale).
std::shared_ptr<const LocaleInfoSource>
SetLocaleInfoSource(std::shared_ptr<const LocaleInfoSource> source);
const LocaleInfoSource& CurrentLocaleInfoSource();
/// Counts the changes of the locale source.
quint64 LocaleInfoGeneration();
