/*
 * Turns a Qt locale into the short code texts that number and date formatting reads, and holds the
 * process-wide source of those texts. Date order and separator come from Qt's short date pattern,
 * the clock from its short time pattern. Replacing the source raises a counter, which a cache such
 * as that of the record dates compares with its own to notice the change.
 */
#include "core/values/locale_source.h"

#include <utility>

namespace {

std::shared_ptr<const LocaleInfoSource> g_source;
quint64 g_generation = 0;

/// The position of the first `letter` field in a Qt date format, skipping
/// quoted literals; -1 when there is none.
qsizetype fieldPosition(const QString& format, QChar letter)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'\'') {
            quoted = !quoted;
        } else if (!quoted && format[i] == letter) {
            return i;
        }
    }
    return -1;
}

// Compares where the first month, day and year fields stand: "M/d/yy" has them at 0, 2 and 4 and
// gives "0", while "dd.MM.yyyy" has the day at 0 before the month at 3 and gives "1". A pattern
// lacking one of them gives nothing.
std::optional<QString> dateOrderOf(const QString& format)
{
    const qsizetype month = fieldPosition(format, u'M');
    const qsizetype day = fieldPosition(format, u'd');
    const qsizetype year = fieldPosition(format, u'y');
    if (month < 0 || day < 0 || year < 0) {
        return std::nullopt;
    }
    if (year < month && month < day) {
        return QStringLiteral("2");
    }
    return day < month ? QStringLiteral("1") : QStringLiteral("0");
}

/// The first character between two date fields.
std::optional<QString> dateSeparatorOf(const QString& format)
{
    bool seenField = false;
    for (const QChar c : format) {
        if (c == u'd' || c == u'M' || c == u'y') {
            seenField = true;
        } else if (seenField && c != u'\'') {
            return QString(c);
        }
    }
    return std::nullopt;
}

bool usesAmPm(const QString& timeFormat)
{
    // Qt marks the 12-hour clock with "AP" or "a" in the pattern, so "h:mm AP" matches and "HH:mm"
    // does not.
    return timeFormat.contains(u'a', Qt::CaseInsensitive);
}

} // namespace

QLocale ProgramLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

LocaleInfoValues QLocaleInfoSource::Read() const
{
    LocaleInfoValues values;
    values.decimalSeparator = m_locale.decimalPoint();
    values.timeFormat = usesAmPm(m_locale.timeFormat(QLocale::ShortFormat)) ? QStringLiteral("0")
                                                                            : QStringLiteral("1");
    values.measure = m_locale.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0")
                                                                           : QStringLiteral("1");
    const QString dateFormat = m_locale.dateFormat(QLocale::ShortFormat);
    values.dateOrder = dateOrderOf(dateFormat);
    values.dateSeparator = dateSeparatorOf(dateFormat);
    return values;
}

std::shared_ptr<const LocaleInfoSource>
SetLocaleInfoSource(std::shared_ptr<const LocaleInfoSource> source)
{
    // Raised even when the same source is set again, so texts cached under the former number are
    // not taken for current ones.
    ++g_generation;
    return std::exchange(g_source, std::move(source));
}

const LocaleInfoSource& CurrentLocaleInfoSource()
{
    // Built at the first call and then kept, so its locale is the one the system had at that
    // moment.
    static const QLocaleInfoSource systemSource;
    return g_source ? *g_source : systemSource;
}

quint64 LocaleInfoGeneration()
{
    return g_generation;
}
