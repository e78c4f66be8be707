#pragma once

#include "core/values/locale_source.h"
#include "core/values/system_time.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <memory>

/// Numbers and dates as text and back by the user's regional settings. An instance reads the
/// locale once, when it is built; functions that format keep their own instance (see
/// `LocaleFormatCache`), so the program reads the locale once.
class CLocaleFormat {
public:
    /// Reads the process's locale source.
    CLocaleFormat();
    explicit CLocaleFormat(const LocaleInfoValues& values);

    /// Reads a decimal number: 1 for a number, 0 for a rejected or non-numeric text, -1 for an
    /// empty or blank text. '.' always works as the decimal point; the locale's own separator
    /// works too, and a text mixing the two, or holding either twice, is rejected. The number
    /// ends at the first character that cannot continue it.
    int ParseFloat(QStringView text, float& value) const;
    /// The number with the locale's decimals and separator.
    QString FormatFloat(float value) const;
    /// The same for a double, for totals that must keep every cent of a large sum.
    QString FormatDouble(double value) const;
    /// The number with as many decimals as it needs to read back as the same float: at least
    /// the locale's, at most `maxDigits` (or the locale's, when it has more), the last rounded.
    QString FormatFloatKeepingDecimals(float value, int maxDigits) const;
    /// The number rounded to at most `maxDigits` decimals (or the locale's, when it has more).
    float RoundToDecimals(float value, int maxDigits) const;
    /// The date in the locale's order and separator, each number at least two digits.
    QString FormatDate(int month, int day, int year) const;
    /// Reads three numbers in the locale's order into month, day and year, unchecked; 1 on
    /// success, 0 (with `out` untouched) otherwise.
    int ParseDate(QStringView text, SystemTime& out) const;

    bool IsDotDecimal() const { return m_bDotDecimal; }
    QChar DecimalSeparator() const { return m_cDecimal; }
    bool Is24Hour() const { return m_b24Hour; }
    /// 0 month-day-year, 1 day-month-year, 2 year-month-day.
    int DateOrder() const { return m_nDateOrder; }
    QChar DateSeparator() const { return m_cDateSeparator; }
    int Digits() const { return m_nDigits; }
    const QString& FloatFormat() const { return m_strFloatFormat; }
    bool IsMetric() const { return m_bMetric; }

private:
    int ScanFloat(QStringView text, float& value) const;
    /// The number with `digits` decimals and the locale's separator.
    QString FormatFixed(double value, int digits) const;

    bool m_bDotDecimal = true;
    QChar m_cDecimal = u'.';
    bool m_b24Hour = false;
    int m_nDateOrder = 0;
    QChar m_cDateSeparator = u'/';
    int m_nDigits = 2;
    QString m_strFloatFormat;
    bool m_bPlainFixed = false;  ///< m_strFloatFormat is "%.Nf" with N m_nDigits
    QString m_strDateScanFormat; ///< three numbers with the date separator between them
    bool m_bMetric = false;
};

/// A function's own formatter, built from the locale source at its first use and rebuilt only
/// when the locale source is replaced.
class LocaleFormatCache {
public:
    const CLocaleFormat& Get();

private:
    std::unique_ptr<CLocaleFormat> m_format;
    quint64 m_generation = 0;
};

/// `CLocaleFormat::ParseDate` through its own formatter.
int ParseLocaleDate(QStringView text, SystemTime& out);
