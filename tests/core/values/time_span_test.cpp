/*
 * Tests the values a record shows: time spans, dates and clock times, with the texts made for
 * them. Spans and dates are set from numbers, and bad numbers put them into an unset state that
 * has its own texts. Most texts depend on the current locale, so the tests set one up before a
 * value is set or formatted. The clock form can also come from a global display setting, which a
 * test must clear again. Helpers at the top compare all parts of a span at once, so that numbers
 * and texts are checked together.
 */
#include "core/values/display_settings.h"
#include "core/values/record_date.h"
#include "core/values/time_span.h"
#include "core/values/value_texts.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using testlocale::ScopedLocale;

void expectSpan(const CTSpan& span, int hours, int minutes, const char* clock, const char* decimal)
{
    EXPECT_EQ(span.Hours(), hours);
    EXPECT_EQ(span.Minutes(), minutes);
    EXPECT_EQ(span.ClockText(), QString::fromUtf8(clock));
    EXPECT_EQ(span.DecimalText(), QString::fromUtf8(decimal));
}

// An unset span answers -1 for both parts and dashes for both texts, but 0 for its decimal hours.
// A sum of decimal hours therefore can't tell it from a span of zero; IsSet can.
void expectUnset(const CTSpan& span)
{
    EXPECT_FALSE(span.IsSet());
    expectSpan(span, -1, -1, "--:--", "--:--");
    EXPECT_EQ(span.DecimalHours(), 0.0f);
}

CTSpan span(int hours, int minutes)
{
    CTSpan value;
    value.Set(hours, minutes);
    return value;
}

// Fixes the locale before each test body runs, because the decimal text takes its separator from
// it.
class TimeSpan : public testing::Test {
protected:
    ScopedLocale m_locale{testlocale::UnitedStates()};
};

TEST_F(TimeSpan, SetNormalisesMinutesAndFillsTheTexts)
{
    CTSpan value;
    expectUnset(value);
    value.Set(1, 75);
    // 75 minutes carry one hour: 1:75 becomes 2:15, which is 2 + 15/60 = 2.25 hours.
    expectSpan(value, 2, 15, "02:15", "2.25");
    EXPECT_EQ(value.DecimalHours(), 2.25f);
    expectSpan(span(0, 0), 0, 0, "00:00", "0.00");
    // Zero is a real duration and differs from an unset span.
    EXPECT_TRUE(span(0, 0).IsSet());
    // Hours are not limited to a day, and the decimal text is rounded to two places: 5/60 = 0.0833
    // gives 123.08.
    expectSpan(span(123, 5), 123, 5, "123:05", "123.08");
    EXPECT_EQ(span(0, 1).DecimalHours(), 0.016666668f);
}

TEST_F(TimeSpan, NegativePartsUnsetTheSpan)
{
    // In the last pair, carrying 60 minutes into the largest int would overflow the hours, so the
    // span becomes unset instead.
    for (const auto& [hours, minutes] :
         std::initializer_list<std::pair<int, int>>{{-1, 30}, {2, -5}, {-3, 0}, {2147483647, 60}}) {
        // Starting from a set span shows that a refused Set clears the old value and texts rather
        // than keeping them.
        CTSpan value = span(4, 4);
        value.Set(hours, minutes);
        expectUnset(value);
    }
}

TEST_F(TimeSpan, DecimalTextFollowsTheLocale)
{
    // This locale takes the place of the fixture's for the rest of the test.
    ScopedLocale german(testlocale::Germany());
    expectSpan(span(7, 15), 7, 15, "07:15", "7,25");
}

TEST_F(TimeSpan, Subtract)
{
    expectSpan(span(1, 10).Subtract(span(0, 20)), 0, 50, "00:50", "0.83");
    // A result below zero is not kept as a negative span but becomes unset, as does any difference
    // taken from an unset span.
    expectUnset(span(0, 10).Subtract(span(0, 20)));
    expectSpan(span(8, 0).Subtract(span(8, 0)), 0, 0, "00:00", "0.00");
    expectUnset(CTSpan().Subtract(span(0, 20)));
}

TEST_F(TimeSpan, SortComparisons)
{
    EXPECT_TRUE(span(1, 0).IsEqualForSort(span(1, 0)));
    // An unset span compares equal to any other. Equality is therefore not transitive: 1:00 and
    // 5:00 both equal an unset span but not each other.
    EXPECT_TRUE(span(1, 0).IsEqualForSort(CTSpan()));
    EXPECT_TRUE(CTSpan().IsEqualForSort(span(5, 0)));
    // 0:61 is stored as 1:01, so it differs from 1:00 by one minute.
    EXPECT_FALSE(span(1, 0).IsEqualForSort(span(0, 60 + 1)));
    EXPECT_TRUE(span(0, 59).IsShorter(span(1, 0)));
    EXPECT_FALSE(span(1, 0).IsShorter(span(0, 59)));
    EXPECT_FALSE(span(1, 0).IsShorter(span(1, 0)));
}

TEST_F(TimeSpan, RecordSpansKeepTheEffectiveDuration)
{
    CTRecordSpans spans;
    expectUnset(spans.Effective());
    spans.SetDuration(8, 0);
    expectSpan(spans.Effective(), 8, 0, "08:00", "8.00");
    spans.SetBreak(0, 45);
    // The effective span is the duration less the break: 8:00 - 0:45 = 7:15.
    expectSpan(spans.Effective(), 7, 15, "07:15", "7.25");
    // A break longer than the duration leaves no effective span.
    spans.SetBreak(9, 0);
    expectUnset(spans.Effective());
    spans.SetBreak(-1, -1);
    // Taking the break away brings back the full 8:00, so the duration must be stored apart from
    // the effective span.
    expectSpan(spans.Effective(), 8, 0, "08:00", "8.00");
    spans.SetDuration(-1, 0);
    expectUnset(spans.Effective());
}

TEST(RecordDate, SetKeepsAnyPositiveDate)
{
    ScopedLocale locale(testlocale::UnitedStates());
    CRecordDate date;
    EXPECT_FALSE(date.IsSet());
    // The day is not checked against the month: 30 February is stored and shown as given. A zero
    // part, as below, resets month, day and year together to -1 and empties the text.
    date.Set(2, 30, 2004);
    EXPECT_TRUE(date.IsSet());
    EXPECT_EQ(date.Text(), QStringLiteral("02/30/2004"));
    date.Set(0, 1, 2004);
    EXPECT_EQ(date.Month(), -1);
    EXPECT_EQ(date.Day(), -1);
    EXPECT_EQ(date.Year(), -1);
    EXPECT_TRUE(date.Text().isEmpty());
}

TEST(RecordDate, DatesElevenYearsApartKeepTheirOwnTexts)
{
    // Dates are remembered by day number in a table of 4,096 texts: 5 Jan 2011 and 1 Jan 2000
    // land on the same entry, and each must still show itself, in either order and again.
    ScopedLocale locale(testlocale::UnitedStates());
    CRecordDate date;
    const struct {
        int month, day, year;
        // Counted with 31 days to each month, the two dates lie 11 * 372 + 4 = 4,096 apart, just
        // the size of the table. The fifth row repeats the fourth, so the same date is also asked
        // for twice running.
        const char* text;
    } cases[] = {{1, 1, 2000, "01/01/2000"}, {1, 5, 2011, "01/05/2011"},
                 {1, 1, 2000, "01/01/2000"}, {1, 5, 2011, "01/05/2011"},
                 {1, 5, 2011, "01/05/2011"}, {12, 31, 9999, "12/31/9999"}};
    for (const auto& c : cases) {
        date.Set(c.month, c.day, c.year);
        EXPECT_EQ(date.Text(), QString::fromLatin1(c.text)) << c.text;
    }
    // A change of locale makes every text anew.
    ScopedLocale german(testlocale::Germany());
    // The same date was last shown in the United States form, which must not come back here.
    date.Set(1, 5, 2011);
    EXPECT_EQ(date.Text(), QStringLiteral("05.01.2011"));
}

TEST(RecordDate, FormatTextForExports)
{
    // Declared outside the block so that the date, with the text made under the German locale, is
    // still there when the locale changes.
    CRecordDate date;
    {
        ScopedLocale locale(testlocale::Germany());
        date.Set(5, 4, 2003);
        EXPECT_EQ(date.Text(), QStringLiteral("04.05.2003"));
        // MonthDayYear forces the month/day/year order with slashes whatever the locale; ShortYear
        // alone keeps the locale's order and cuts the year to two digits.
        EXPECT_EQ(date.FormatText(CRecordDate::ShortYear | CRecordDate::MonthDayYear),
                  QStringLiteral("05/04/03"));
        EXPECT_EQ(date.FormatText(CRecordDate::MonthDayYear), QStringLiteral("05/04/2003"));
        EXPECT_EQ(date.FormatText(CRecordDate::ShortYear), QStringLiteral("04.05.03"));
        EXPECT_EQ(date.FormatText(0), QStringLiteral("04.05.2003"));
    }
    ScopedLocale locale(testlocale::UnitedStates());
    // With a flag given, the text is built anew from the current locale, while 0 returns the
    // stored one.
    EXPECT_EQ(date.FormatText(CRecordDate::ShortYear), QStringLiteral("05/04/03"));
    EXPECT_EQ(date.FormatText(0), QStringLiteral("04.05.2003")); // the text made when set
}

/// A record's two times, as the time record keeps them.
class FakeTimes : public RecordTimes {
public:
    bool GetStartTime(int& hour, int& minute, bool& pm) const override
    {
        return get(m_start, hour, minute, pm);
    }
    bool GetEndTime(int& hour, int& minute, bool& pm) const override
    {
        return get(m_end, hour, minute, pm);
    }
    void SetStartTime(int hour, int minute, bool pm) override { m_start = {hour, minute, pm}; }
    void SetEndTime(int hour, int minute, bool pm) override { m_end = {hour, minute, pm}; }

private:
    struct Time {
        int hour = kUnsetHour;
        int minute = 0;
        bool pm = false;
    };
    // The outputs are filled even for an unset time; the return value alone says whether they
    // count.
    static bool get(const Time& time, int& hour, int& minute, bool& pm)
    {
        hour = time.hour;
        minute = time.minute;
        pm = time.pm;
        return hour != kUnsetHour;
    }
    Time m_start;
    Time m_end;
};

TEST(RecordTimeText, TwelveAndTwentyFourHourClocks)
{
    struct Case {
        int hour, minute;
        bool pm;
        const char* twelve;
        const char* twentyFour;
    };
    // Hours are kept on a twelve-hour clock with a pm flag, so 1 to 12 are valid, and 0 or 13
    // shows dashes just like 50 or a minute of 60. 12:05 am is 00:05 on the other clock.
    const Case cases[] = {
        {12, 5, true, "12:05 PM", "12:05"}, {12, 5, false, "12:05 AM", "00:05"},
        {5, 30, true, "05:30 PM", "17:30"}, {9, 0, false, "09:00 AM", "09:00"},
        {50, 0, false, "--:--", "--:--"},   {13, 0, false, "--:--", "--:--"},
        {0, 0, false, "--:--", "--:--"},    {5, 60, true, "--:--", "--:--"},
    };
    for (const Case& c : cases) {
        FakeTimes record;
        record.SetEndTime(c.hour, c.minute, c.pm);
        {
            ScopedLocale locale(testlocale::UnitedStates());
            EXPECT_EQ(FormatRecordTimeText(record, RecordTimes::EndTime), QString(c.twelve));
        }
        ScopedLocale locale(testlocale::Germany());
        EXPECT_EQ(FormatRecordTimeText(record, RecordTimes::EndTime), QString(c.twentyFour));
    }
    FakeTimes record;
    record.SetStartTime(3, 0, true);
    ScopedLocale locale(testlocale::UnitedStates());
    EXPECT_EQ(FormatRecordTimeText(record, RecordTimes::StartTime), QStringLiteral("03:00 PM"));
    EXPECT_EQ(FormatRecordTimeText(record, RecordTimes::EndTime), QStringLiteral("--:--"));
    // 5 names neither time. It must give dashes even though the start time is set, rather than
    // fall back to that.
    EXPECT_EQ(FormatRecordTimeText(record, 5), QStringLiteral("--:--"));
}

TEST(RecordTimeText, ConfiguredClockOverridesTheLocale)
{
    class TwentyFour : public DisplaySettings {
    public:
        bool Is24Hour() const override { return true; }
        bool IsMetric() const override { return false; }
    } settings;
    ScopedLocale locale(testlocale::UnitedStates());
    SetDisplaySettings(&settings);
    FakeTimes record;
    record.SetStartTime(5, 30, true);
    EXPECT_EQ(FormatRecordTimeText(record, RecordTimes::StartTime), QStringLiteral("17:30"));
    // The setting is held as a pointer to a local object, so it must be cleared before the test
    // returns. Without it the locale decides the clock again.
    SetDisplaySettings(nullptr);
    EXPECT_EQ(FormatRecordTimeText(record, RecordTimes::StartTime), QStringLiteral("05:30 PM"));
}

TEST(LocaleTexts, NumbersAndDatesInBothLocales)
{
    {
        ScopedLocale locale(testlocale::UnitedStates());
        // No thousands separator is written in either locale.
        EXPECT_EQ(FormatLocaleNumber(1234.5f), QStringLiteral("1234.50"));
        EXPECT_EQ(FormatLocaleDate(5, 4, 2003), QStringLiteral("05/04/2003"));
    }
    ScopedLocale locale(testlocale::Germany());
    EXPECT_EQ(FormatLocaleNumber(1234.5f), QStringLiteral("1234,50"));
    EXPECT_EQ(FormatLocaleHours(0.5f), QStringLiteral("0,50"));
    EXPECT_EQ(FormatLocaleDate(5, 4, 2003), QStringLiteral("04.05.2003"));
}

} // namespace
