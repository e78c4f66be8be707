/*
 * Turns the locale's settings into rules for writing and reading numbers and dates. The
 * constructor takes the settings once, fills gaps with defaults and prepares the format texts that
 * later calls reuse. Numbers are handled with a dot internally, and the locale's decimal character
 * is swapped in or out at the edges. LocaleFormatCache replaces its object when the locale
 * generation changes, so a reference from Get should not be kept across later calls.
 */
#include "core/values/locale_format.h"

#include "core/values/resource_strings.h"
#include "core/values/text_scan.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultDigits = 2;
constexpr int kMaxDigits = 6;

QChar firstCharOr(const std::optional<QString>& value, QChar fallback)
{
    // Only the first character of a longer separator is used.
    return value && !value->isEmpty() ? value->front() : fallback;
}

bool startsWith(const std::optional<QString>& value, QChar c)
{
    return value && value->startsWith(c);
}

/// The number of decimals: a decimal integer, 2 when unreadable or negative, at most 6.
int digitsOf(const std::optional<QString>& value)
{
    if (!value) {
        return kDefaultDigits;
    }
    std::vector<ScannedValue> scanned;
    if (ScanText(*value, GetResString(ids::IDS_FMT_23477), scanned) < 1) {
        return kDefaultDigits;
    }
    const qint32 digits = std::get<qint32>(scanned.front());
    if (digits < 0) {
        return kDefaultDigits;
    }
    return std::min(digits, kMaxDigits);
}

} // namespace

CLocaleFormat::CLocaleFormat()
    : CLocaleFormat(CurrentLocaleInfoSource().Read())
{
}

CLocaleFormat::CLocaleFormat(const LocaleInfoValues& values)
{
    m_cDecimal = firstCharOr(values.decimalSeparator, u'.');
    m_bDotDecimal = m_cDecimal == u'.';
    m_b24Hour = startsWith(values.timeFormat, u'1');
    m_bMetric = startsWith(values.measure, u'0');
    // 1 puts the day first and 2 the year first; with other or missing values the order keeps its
    // initial setting.
    if (startsWith(values.dateOrder, u'1')) {
        m_nDateOrder = 1;
    } else if (startsWith(values.dateOrder, u'2')) {
        m_nDateOrder = 2;
    }
    m_cDateSeparator = firstCharOr(values.dateSeparator, u'/');
    m_nDigits = digitsOf(values.digits);
    m_strFloatFormat = FormatText(GetResString(ids::IDS_F_23370), {m_nDigits});
    // Notes whether the string table's format is the plain one, which lets FormatFixed skip
    // reading it. It needs m_nDigits and the format text set above.
    m_bPlainFixed = m_strFloatFormat == QStringLiteral("%.%1f").arg(m_nDigits);
    const QString& number = GetResString(ids::IDS_FMT_23477);
    m_strDateScanFormat = FormatText(GetResString(ids::IDS_C_C),
                                     {number, m_cDateSeparator, number, m_cDateSeparator, number});
}

int CLocaleFormat::ScanFloat(QStringView text, float& value) const
{
    std::vector<ScannedValue> scanned;
    const int count = ScanText(text, GetResString(ids::IDS_F_23518), scanned);
    // The caller's value is written only on success and otherwise keeps its old content.
    if (count == 1) {
        value = std::get<float>(scanned.front());
    }
    return count;
}

int CLocaleFormat::ParseFloat(QStringView text, float& value) const
{
    // A dot is accepted as the decimal sign in each locale, but not mixed with another one or
    // repeated. Where the comma is the decimal character, "1,5" is scanned as "1.5", while
    // "1.234,5" and "1,2,3" give 0.
    const qsizetype dots = text.count(u'.');
    if (m_bDotDecimal) {
        return dots >= 2 ? 0 : ScanFloat(text, value);
    }
    const qsizetype separators = text.count(m_cDecimal);
    if (dots > 0) {
        return (separators > 0 || dots >= 2) ? 0 : ScanFloat(text, value);
    }
    if (separators > 0) {
        if (separators >= 2) {
            return 0;
        }
        QString copy = text.toString();
        copy.replace(m_cDecimal, u'.');
        return ScanFloat(copy, value);
    }
    return ScanFloat(text, value);
}

QString CLocaleFormat::FormatFloat(float value) const
{
    return FormatDouble(value);
}

QString CLocaleFormat::FormatDouble(double value) const
{
    return FormatFixed(value, m_nDigits);
}

QString CLocaleFormat::FormatFixed(double value, int digits) const
{
    // The usual format, a plain "%.Nf", is filled as FormatText fills it without reading the
    // format again for every number: the digits of the magnitude, a minus before a negative.
    QString text;
    if (m_bPlainFixed) {
        text = QString::number(std::abs(value), 'f', digits);
        // A negative that rounds to zero gets no minus, as FormatText writes it.
        const bool nonZero = std::any_of(
            text.cbegin(), text.cend(), [](QChar digit) { return digit >= u'1' && digit <= u'9'; });
        if (std::signbit(value) && nonZero) {
            text.prepend(u'-');
        }
    } else {
        // The prepared format fits only the locale's own digit count; other counts need a new one.
        const QString format = digits == m_nDigits
                                   ? m_strFloatFormat
                                   : FormatText(GetResString(ids::IDS_F_23370), {digits});
        text = FormatText(format, {value});
    }
    if (!m_bDotDecimal) {
        text.replace(u'.', m_cDecimal);
    }
    return text;
}

QString CLocaleFormat::FormatFloatKeepingDecimals(float value, int maxDigits) const
{
    // Rounded first, so that the text read back gives this text again: 0.12999 reads "0.13",
    // not "0.1300".
    const float rounded = RoundToDecimals(value, maxDigits);
    // The locale's digits are the minimum, so a smaller maxDigits has no effect: 0 in a
    // two-decimal locale still writes two.
    const int most = std::max(m_nDigits, maxDigits);
    int digits = m_nDigits;
    // The fewest decimals whose rounded number is the same float: 0.655 is stored as
    // 0.65499997, which three decimals give back and two do not.
    while (digits < most && std::isfinite(rounded) &&
           QString::number(double(rounded), 'f', digits).toFloat() != rounded) {
        // Non-finite numbers never get here. A NaN is unequal even to itself and would otherwise
        // climb to the maximum.
        ++digits;
    }
    return FormatFixed(rounded, digits);
}

float CLocaleFormat::RoundToDecimals(float value, int maxDigits) const
{
    if (!std::isfinite(value)) {
        return value;
    }
    const int digits = std::max(m_nDigits, maxDigits);
    // Rounding through text gives the very float that reading the written number back would give,
    // which FormatFloatKeepingDecimals relies on for its comparison.
    return QString::number(double(value), 'f', digits).toFloat();
}

QString CLocaleFormat::FormatDate(int month, int day, int year) const
{
    int first = month;
    int second = day;
    int third = year;
    // The default order is month, day, year. ParseDate must use the same mapping, or written dates
    // would not read back.
    if (m_nDateOrder == 1) {
        first = day;
        second = month;
    } else if (m_nDateOrder == 2) {
        first = year;
        second = month;
        third = day;
    }
    return FormatText(GetResString(ids::IDS_02D_C_02D_C_02D),
                      {first, m_cDateSeparator, second, m_cDateSeparator, third});
}

int CLocaleFormat::ParseDate(QStringView text, SystemTime& out) const
{
    std::vector<ScannedValue> scanned;
    if (ScanText(text, m_strDateScanFormat, scanned) < 3) {
        // The output is left untouched when fewer than three numbers are read.
        return 0;
    }
    const int a = std::get<qint32>(scanned[0]);
    const int b = std::get<qint32>(scanned[1]);
    const int c = std::get<qint32>(scanned[2]);
    // Resets the other fields too, including the time. The numbers are stored without a range
    // check, so callers must test month and day.
    out = SystemTime();
    switch (m_nDateOrder) {
    case 1:
        out.wDay = a;
        out.wMonth = b;
        out.wYear = c;
        break;
    case 2:
        out.wYear = a;
        out.wMonth = b;
        out.wDay = c;
        break;
    default:
        out.wMonth = a;
        out.wDay = b;
        out.wYear = c;
        break;
    }
    return 1;
}

const CLocaleFormat& LocaleFormatCache::Get()
{
    // Read before building, so a locale change during the build leaves the older number stored and
    // the next call builds again.
    const quint64 generation = LocaleInfoGeneration();
    if (!m_format || m_generation != generation) {
        m_format = std::make_unique<CLocaleFormat>();
        m_generation = generation;
    }
    return *m_format;
}

int ParseLocaleDate(QStringView text, SystemTime& out)
{
    // One cache serves all callers, so the format is not rebuilt for each text.
    static LocaleFormatCache format;
    return format.Get().ParseDate(text, out);
}
