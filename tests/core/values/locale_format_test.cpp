/*
 * Checks how CLocaleFormat turns a set of locale values into rules for numbers and dates, and how
 * it writes and reads text by them. Most tests hand it a LocaleInfoValues directly, either filled
 * by hand or read from a source, so they need no current locale. The test of ParseLocaleDate does
 * depend on the current source and sets it with ScopedLocale. The last test starts one step
 * earlier and checks what QLocaleInfoSource reads out of real Qt locales.
 */
#include "core/values/locale_format.h"
#include "platform/text_format.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using testlocale::ScopedLocale;

// The other values stay unset and take their defaults, so this format still writes two decimals.
LocaleInfoValues commaValues()
{
    LocaleInfoValues values;
    values.decimalSeparator = QStringLiteral(",");
    return values;
}

TEST(LocaleFormat, ReadsTheTwoTestLocales)
{
    const CLocaleFormat us(testlocale::UnitedStates()->Read());
    EXPECT_TRUE(us.IsDotDecimal());
    EXPECT_FALSE(us.Is24Hour());
    // The order is a code: 0 is month, day, year; 1 is day, month, year; 2 is year, month, day.
    EXPECT_EQ(us.DateOrder(), 0);
    EXPECT_EQ(us.DateSeparator(), u'/');
    EXPECT_FALSE(us.IsMetric());
    EXPECT_EQ(us.Digits(), 2);
    EXPECT_EQ(us.FloatFormat(), QStringLiteral("%.2f"));

    const CLocaleFormat de(testlocale::Germany()->Read());
    EXPECT_FALSE(de.IsDotDecimal());
    EXPECT_EQ(de.DecimalSeparator(), u',');
    EXPECT_TRUE(de.Is24Hour());
    EXPECT_EQ(de.DateOrder(), 1);
    EXPECT_EQ(de.DateSeparator(), u'.');
    EXPECT_TRUE(de.IsMetric());
}

TEST(LocaleFormat, UnreadableValuesTakeTheirDefaults)
{
    // The braces matter: with round brackets this line would declare a function and not an object.
    const CLocaleFormat format{LocaleInfoValues()};
    EXPECT_EQ(format.DecimalSeparator(), u'.');
    EXPECT_FALSE(format.Is24Hour());
    EXPECT_EQ(format.DateOrder(), 0);
    EXPECT_EQ(format.DateSeparator(), u'/');
    EXPECT_EQ(format.Digits(), 2);
    EXPECT_FALSE(format.IsMetric());
}

TEST(LocaleFormat, DigitsAreClampedToZeroThroughSix)
{
    // Too many digits are cut to 6, but a negative count is not raised to 0; like missing or
    // unreadable text, it takes the default of 2.
    const std::pair<std::optional<QString>, int> cases[] = {
        {QStringLiteral("9"), 6}, {QStringLiteral("-1"), 2}, {std::nullopt, 2},
        {QStringLiteral("x"), 2}, {QStringLiteral("0"), 0},  {QStringLiteral("3"), 3},
    };
    for (const auto& [digits, expected] : cases) {
        LocaleInfoValues values;
        values.digits = digits;
        const CLocaleFormat format(values);
        EXPECT_EQ(format.Digits(), expected)
            << digits.value_or(QStringLiteral("none")).toStdString();
        // Only %1 is replaced by arg, so for 6 the expected pattern is "%.6f".
        EXPECT_EQ(format.FloatFormat(), QStringLiteral("%.%1f").arg(expected));
    }
    LocaleInfoValues six;
    six.digits = QStringLiteral("9");
    EXPECT_EQ(CLocaleFormat(six).FormatFloat(1.5f), QStringLiteral("1.500000"));
}

// The result is 1 for a number, 0 for text that is not one and -1 for empty or blank text. The
// value counts only when the result is 1.
struct ParseCase {
    const char16_t* text;
    int result;
    float value;
};

TEST(LocaleFormat, ParsesNumbersWithTheDecimalComma)
{
    const CLocaleFormat format(commaValues());
    // A point is accepted as the decimal sign next to the comma, but a number may hold just one of
    // them: "1.5" is read, while "1.5,0" and "1,5,0" are refused.
    const ParseCase cases[] = {
        {u"1,5", 1, 1.5f}, {u"1.5", 1, 1.5f}, {u"1,5,0", 0, 0}, {u"1.5,0", 0, 0},
        {u"12", 1, 12.0f}, {u"1..5", 0, 0},   {u"", -1, 0},     {u"abc", 0, 0},
    };
    for (const ParseCase& c : cases) {
        // No case yields -9, so finding it afterwards proves that a failed parse leaves the
        // caller's variable alone.
        float value = -9;
        EXPECT_EQ(format.ParseFloat(c.text, value), c.result)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.result == 1 ? c.value : -9.0f);
    }
}

TEST(LocaleFormat, ParsesNumbersWithTheDecimalPoint)
{
    const CLocaleFormat format{LocaleInfoValues()};
    // With the decimal point, reading ends at a comma: "1,234.50" counts as a number and gives 1.
    // Grouped numbers therefore do not come through whole.
    const ParseCase cases[] = {
        {u"1..5", 0, 0}, {u"1,234.50", 1, 1.0f}, {u"", -1, 0}, {u"  ", -1, 0}, {u"2.75", 1, 2.75f},
    };
    for (const ParseCase& c : cases) {
        float value = -9;
        EXPECT_EQ(format.ParseFloat(c.text, value), c.result)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.result == 1 ? c.value : -9.0f);
    }
}

TEST(LocaleFormat, FormatsNumbersInBothLocales)
{
    EXPECT_EQ(CLocaleFormat(commaValues()).FormatFloat(3.14159f), QStringLiteral("3,14"));
    // Thousands are not grouped, in line with a parser that does not read group separators.
    EXPECT_EQ(CLocaleFormat(testlocale::Germany()->Read()).FormatFloat(1234.5f),
              QStringLiteral("1234,50"));
    EXPECT_EQ(CLocaleFormat(testlocale::UnitedStates()->Read()).FormatFloat(-0.126f),
              QStringLiteral("-0.13"));
    EXPECT_EQ(CLocaleFormat(testlocale::UnitedStates()->Read()).FormatFloat(2.25f),
              QStringLiteral("2.25"));
}

TEST(LocaleFormat, NumbersReadAsTheirFormatFillsThem)
{
    // Signs of values that round to zero, halves, and magnitudes beyond the digits.
    const double values[] = {0.0, -0.0, -0.001, 0.125, 2.675, -1234.5, 1.0e10, 7.0};
    for (const char16_t* digits : {u"0", u"2", u"6"}) {
        LocaleInfoValues locale;
        locale.digits = QString::fromUtf16(digits);
        const CLocaleFormat format(locale);
        for (const double value : values) {
            // Both ways of writing a number must agree to the character, including the sign of a
            // rounded zero. At two digits 0.125 is an exact half, while 2.675 has no exact binary
            // form, so they test rounding from two sides.
            EXPECT_EQ(format.FormatDouble(value), FormatText(format.FloatFormat(), {value}))
                << value << " with " << format.Digits() << " digits";
        }
    }
}

TEST(LocaleFormat, ARateKeepsTheDecimalsItNeedsUpToFour)
{
    LocaleInfoValues noDigits;
    noDigits.digits = QStringLiteral("0");
    LocaleInfoValues sixDigits;
    sixDigits.digits = QStringLiteral("6");
    const CLocaleFormat us(testlocale::UnitedStates()->Read());
    const CLocaleFormat de(testlocale::Germany()->Read());
    const CLocaleFormat none(noDigits);
    const CLocaleFormat six(sixDigits);
    // The cases hold references to the formats above, so those must be declared first and outlive
    // the table.
    const struct {
        const CLocaleFormat& format;
        float rate;
        const char* text;
        float rounded; ///< the rate kept to four decimals
    } cases[] = {
        {us, 0.5f, "0.50", 0.5f},
        {us, 0.655f, "0.655", 0.655f},
        {us, 0.6555f, "0.6555", 0.6555f},
        {us, 0.65549f, "0.6555", 0.6555f},
        {us, 0.123456f, "0.1235", 0.1235f},
        {us, 2.0f, "2.00", 2.0f},
        {us, -0.655f, "-0.655", -0.655f},
        // Seven digits are all a float holds: three decimals read back as the same float.
        {us, 12345.678f, "12345.678", 12345.678f},
        // A rate rounded to four decimals shows the decimals the rounded rate needs.
        {us, 0.12999f, "0.13", 0.13f},
        {us, 0.00004f, "0.00", 0.0f},
        {de, 0.655f, "0,655", 0.655f},
        {de, 0.5f, "0,50", 0.5f},
        {none, 0.5f, "0.5", 0.5f},
        {none, 3.0f, "3", 3.0f},
        {none, 0.65549f, "0.6555", 0.6555f},
        // A locale with more decimals than four keeps its own.
        {six, 0.655f, "0.655000", 0.655f},
        {six, 0.123456f, "0.123456", 0.123456f},
    };
    for (const auto& c : cases) {
        // The text starts with the locale's own decimals and gets more, up to four, until it shows
        // the rounded rate: 0.655 needs three. 0.12999 is rounded to 0.1300 first and so needs
        // just two.
        EXPECT_EQ(c.format.FormatFloatKeepingDecimals(c.rate, 4), QString::fromLatin1(c.text))
            << c.rate << " with " << c.format.Digits() << " digits";
        // The limit of four gives way to a locale with more digits: with six, 0.123456 stays as it
        // is.
        EXPECT_EQ(c.format.RoundToDecimals(c.rate, 4), c.rounded) << c.rate;
    }
    // The text reads back as a rate with the same text.
    for (const float rate : {0.655f, 0.12999f, 0.123456f, 12345.678f, 1.0e6f + 0.3f}) {
        // The last rate is stored as 1000000.3125, since floats of that size are 0.0625 apart. The
        // first text may differ from the rate as written in the list, but reading and writing it
        // again must not change it.
        const QString text = de.FormatFloatKeepingDecimals(rate, 4);
        float read = 0;
        ASSERT_EQ(de.ParseFloat(text, read), 1) << text.toStdString();
        EXPECT_EQ(de.FormatFloatKeepingDecimals(read, 4), text) << rate;
    }
}

TEST(LocaleFormat, FormatsDatesInEachOrder)
{
    LocaleInfoValues dmy;
    dmy.dateOrder = QStringLiteral("1");
    dmy.dateSeparator = QStringLiteral(".");
    LocaleInfoValues ymd;
    ymd.dateOrder = QStringLiteral("2");
    ymd.dateSeparator = QStringLiteral("-");
    EXPECT_EQ(CLocaleFormat(dmy).FormatDate(5, 4, 2003), QStringLiteral("04.05.2003"));
    EXPECT_EQ(CLocaleFormat(ymd).FormatDate(5, 4, 2003), QStringLiteral("2003-05-04"));
    // FormatDate takes month, day and year in this order for each locale and does not expand the
    // year: 3 is just padded to "03". Expanding is the work of CDateTimeValue.
    EXPECT_EQ(CLocaleFormat(testlocale::UnitedStates()->Read()).FormatDate(5, 4, 3),
              QStringLiteral("05/04/03"));
    EXPECT_EQ(CLocaleFormat(testlocale::Germany()->Read()).FormatDate(12, 31, 2004),
              QStringLiteral("31.12.2004"));
}

TEST(LocaleFormat, ParsesDatesInTheLocaleOrderWithoutRangeCheck)
{
    const CLocaleFormat us(testlocale::UnitedStates()->Read());
    SystemTime out;
    // Set beforehand to show that a successful parse also resets the time fields.
    out.wHour = 9;
    // The numbers go by position alone, so 2003 lands in the month. Range checks are left to the
    // caller.
    ASSERT_EQ(us.ParseDate(u"2003/5/4", out), 1);
    EXPECT_EQ(out.wMonth, 2003);
    EXPECT_EQ(out.wDay, 5);
    EXPECT_EQ(out.wYear, 4);
    EXPECT_EQ(out.wHour, 0);

    const CLocaleFormat de(testlocale::Germany()->Read());
    ASSERT_EQ(de.ParseDate(u"14.5.2003", out), 1);
    EXPECT_EQ(out.wMonth, 5);
    EXPECT_EQ(out.wDay, 14);
    EXPECT_EQ(out.wYear, 2003);

    SystemTime untouched;
    // A marker that must survive both failed calls: the output is written only on success.
    untouched.wYear = 77;
    EXPECT_EQ(de.ParseDate(u"14/5/2003", untouched), 0);
    EXPECT_EQ(de.ParseDate(u"", untouched), 0);
    EXPECT_EQ(untouched.wYear, 77);
}

TEST(LocaleFormat, FunctionFormattersFollowTheLocaleSource)
{
    SystemTime out;
    {
        ScopedLocale locale(testlocale::Germany());
        ASSERT_EQ(ParseLocaleDate(u"4.5.2003", out), 1);
        EXPECT_EQ(out.wMonth, 5);
    }
    ScopedLocale locale(testlocale::UnitedStates());
    // The first number is now the month, where the German source above made it the day. The
    // function has to follow the source that is current at the time of the call.
    ASSERT_EQ(ParseLocaleDate(u"4/5/2003", out), 1);
    EXPECT_EQ(out.wMonth, 4);
}

} // namespace

namespace {

TEST(LocaleSource, QtLocalesGiveTheirOrderSeparatorAndClock)
{
    struct Case {
        QLocale locale;
        int dateOrder;
        QChar dateSeparator;
        QChar decimal;
        bool twentyFourHour;
        bool metric;
    };
    const Case cases[] = {
        // British distances are in miles.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 1, u'/', u'.', true, false},
        {QLocale(QLocale::Japanese, QLocale::Japan), 2, u'/', u'.', true, true},
        {QLocale(QLocale::French, QLocale::France), 1, u'/', u',', true, true},
        {QLocale(QLocale::Swedish, QLocale::Sweden), 2, u'-', u',', true, true},
        // A session without a chosen language formats as U.S. English.
        {QLocale::c(), 0, u'/', u'.', false, false},
    };
    for (const Case& c : cases) {
        // The source is read directly, without being made current, so the cases cannot affect each
        // other.
        const CLocaleFormat format(QLocaleInfoSource(c.locale).Read());
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(format.DateOrder(), c.dateOrder);
        EXPECT_EQ(format.DateSeparator(), c.dateSeparator);
        EXPECT_EQ(format.DecimalSeparator(), c.decimal);
        EXPECT_EQ(format.Is24Hour(), c.twentyFourHour);
        EXPECT_EQ(format.IsMetric(), c.metric);
    }
    EXPECT_EQ(CLocaleFormat(QLocaleInfoSource(QLocale::c()).Read()).FormatDate(12, 10, 2026),
              QStringLiteral("12/10/2026"));
}

} // namespace
