/*
 * Checks how CDateTimeValue stores, converts and compares dates and times, from calendar sums to
 * text read and written under a locale. Small helpers build the inputs and compare month, day and
 * year or hour, minute and PM in one call, so a test can also see what a refused call leaves
 * behind. Times come back on the 12-hour clock with a PM flag, while the SystemTime inputs count
 * hours from 0 to 23. Tests that read or write locale text, or need the current day, install a
 * ScopedLocale or ScopedClock first, and these stay in force until their scope ends.
 */
#include "core/values/date_time_value.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using testlocale::ScopedClock;
using testlocale::ScopedLocale;

// The result of SetDate is not checked here, so a refused date comes back as 0/0/0 and shows up in
// the test's own comparison. Short years expand on the way in: date(5, 4, 3) holds 2003.
CDateTimeValue date(int month, int day, int year)
{
    CDateTimeValue value;
    value.SetDate(month, day, year);
    return value;
}

// Builds the time through the 12-hour ParseTime, so the hour must be 1 to 12. For 7, 5, true the
// text is "7:05 PM"; the minute is padded to two digits. A failed parse is reported, but the test
// goes on with the value.
CDateTimeValue valueAt(int hour, int minute, bool pm)
{
    CDateTimeValue value;
    EXPECT_TRUE(value.ParseTime(QStringLiteral("%1:%2 %3")
                                    .arg(hour)
                                    .arg(minute, 2, 10, QChar(u'0'))
                                    .arg(pm ? u"PM" : u"AM"),
                                false));
    return value;
}

void expectDate(const CDateTimeValue& value, int month, int day, int year)
{
    EXPECT_EQ(value.Month(), month);
    EXPECT_EQ(value.Day(), day);
    EXPECT_EQ(value.Year(), year);
}

// The hour is the 12-hour one. A cleared time is expected as 0, 0, false, which no real time can
// match, since midnight is held as 12 AM.
void expectTime(const CDateTimeValue& value, int hour, int minute, bool pm)
{
    EXPECT_EQ(value.Hour(), hour);
    EXPECT_EQ(value.Minute(), minute);
    EXPECT_EQ(value.IsPM(), pm);
}

// Nothing is range-checked, so tests can also build bad times such as at(24, 0). The date fields
// keep whatever SystemTime starts with.
SystemTime at(int hour, int minute, int second = 0)
{
    SystemTime time;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

TEST(DateTimeValueDates, JulianDayNumbersAndWeekdays)
{
    EXPECT_EQ(CDateTimeValue::ToJulianDay(1, 1, 2000), 2451545);
    EXPECT_EQ(CDateTimeValue::ToJulianDay(5, 14, 2003), 2452774);
    // Starts outside the weekday range, so a call that wrote nothing would be noticed. Weekdays
    // count from Sunday as 0: Wednesday is 3 and Saturday 6.
    int dayOfWeek = -1;
    date(5, 14, 2003).GetDayOfWeek(dayOfWeek);
    EXPECT_EQ(dayOfWeek, 3);
    date(1, 1, 2000).GetDayOfWeek(dayOfWeek);
    EXPECT_EQ(dayOfWeek, 6);
    EXPECT_EQ(date(5, 14, 2003).GetDayName(), QStringLiteral("Wed"));
    EXPECT_EQ(date(1, 1, 2000).GetDayName(), QStringLiteral("Sat"));

    // The days run from 1 January 1900 to 1 January 2100 and include 29 February 2004. The round
    // trip alone would pass if both directions shared one error, so QDate serves as an independent
    // check.
    for (qint64 jdn : {2451545LL, 2452774LL, 2453065LL, 2415021LL, 2488070LL}) {
        int month = 0;
        int day = 0;
        int year = 0;
        CDateTimeValue::FromJulianDay(month, day, year, jdn);
        EXPECT_EQ(CDateTimeValue::ToJulianDay(month, day, year), jdn);
        const QDate qt = QDate::fromJulianDay(jdn);
        EXPECT_EQ(QDate(year, month, day), qt);
    }
}

TEST(DateTimeValueDates, SetDateExpandsYearsAndRejectsOutOfRange)
{
    // The pairs sit on both sides of each limit: below 50 adds 2000, 50 to 99 adds 1900, 100 to
    // 899 adds 2000, 900 to 999 adds 1000, and from 1000 on the year stays as given.
    const std::pair<int, int> years[] = {{3, 2003},   {49, 2049},  {50, 1950},   {75, 1975},
                                         {99, 1999},  {100, 2100}, {899, 2899},  {900, 1900},
                                         {950, 1950}, {999, 1999}, {1000, 1000}, {2004, 2004}};
    for (const auto& [year, expanded] : years) {
        CDateTimeValue value;
        EXPECT_TRUE(value.SetDate(5, 14, year));
        EXPECT_EQ(value.Year(), expanded) << year;
        EXPECT_TRUE(value.IsValid());
    }
    for (const auto& [month, day] :
         std::initializer_list<std::pair<int, int>>{{13, 1}, {0, 1}, {1, 0}, {1, 32}}) {
        // Starts with a valid 7:05 PM to show that a refused date clears the time as well, not
        // just the date fields.
        CDateTimeValue value = valueAt(7, 5, true);
        EXPECT_FALSE(value.SetDate(month, day, 2003));
        expectDate(value, 0, 0, 0);
        EXPECT_FALSE(value.IsValid());
        expectTime(value, 0, 0, false);
    }
    // February 30 is accepted because the day is not held against the length of its month. Code
    // that needs a real calendar day has to compare it with DaysInMonth.
    CDateTimeValue february = date(2, 30, 4);
    EXPECT_TRUE(february.IsValid());
    expectDate(february, 2, 30, 2004);
}

TEST(DateTimeValueDates, DayAndMonthArithmetic)
{
    CDateTimeValue value = date(2, 28, 2004);
    value.AddDays(1);
    expectDate(value, 2, 29, 2004);
    value = date(2, 28, 2003);
    value.AddDays(1);
    expectDate(value, 3, 1, 2003);
    // 2000 is a leap year because 400 divides it, so the day before March 1 is the 29th.
    value = date(3, 1, 2000);
    value.SubtractDays(1);
    expectDate(value, 2, 29, 2000);

    struct MonthCase {
        CDateTimeValue from;
        int months;
        int month, day, year;
    };
    // When the target month is shorter, the day drops to that month's last one: January 31 plus
    // one month is February 29 in 2004 but February 28 in 2003. The 27 months from November 2003
    // cross two full years and end in February 2006.
    const MonthCase adds[] = {{date(1, 31, 2004), 1, 2, 29, 2004},
                              {date(1, 31, 2003), 1, 2, 28, 2003},
                              {date(12, 15, 2003), 1, 1, 15, 2004},
                              {date(11, 30, 2003), 27, 2, 28, 2006}};
    for (const MonthCase& c : adds) {
        CDateTimeValue moved = c.from;
        moved.AddMonths(c.months);
        expectDate(moved, c.month, c.day, c.year);
    }
    // Covers a step across one year and more (13 months), a whole year that must keep its month
    // (12), the drop to a shorter month, and January going back to December.
    const MonthCase subtracts[] = {{date(3, 15, 2004), 13, 2, 15, 2003},
                                   {date(3, 15, 2004), 12, 3, 15, 2003},
                                   {date(3, 31, 2004), 1, 2, 29, 2004},
                                   {date(1, 10, 2004), 1, 12, 10, 2003}};
    for (const MonthCase& c : subtracts) {
        CDateTimeValue moved = c.from;
        moved.SubtractMonths(c.months);
        expectDate(moved, c.month, c.day, c.year);
    }
}

TEST(DateTimeValueDates, MonthLengthsAndLeapYears)
{
    EXPECT_EQ(CDateTimeValue::DaysInMonth(2, 2004), 29);
    EXPECT_EQ(CDateTimeValue::DaysInMonth(2, 2000), 29);
    // A century year that 400 does not divide has no leap day.
    EXPECT_EQ(CDateTimeValue::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(CDateTimeValue::DaysInMonth(4, 2003), 30);
    // A month outside 1 to 12 has the length 0, so callers can tell it from a real month.
    EXPECT_EQ(CDateTimeValue::DaysInMonth(13, 2003), 0);
    CDateTimeValue value = date(12, 1, 2003);
    EXPECT_EQ(value.GetMonthLength(), 31);
}

TEST(DateTimeValueDates, WeekRangeByFirstDay)
{
    // Each case gives the first weekday, then the first and last day in May. May 14 is a Wednesday
    // (3). With Thursday (4) as first day the start lies (3 - 4 + 7) % 7 = 6 days back, on May 8;
    // with Wednesday itself the week starts on the date.
    const std::tuple<int, int, int> cases[] = {{1, 12, 18}, {0, 11, 17}, {4, 8, 14}, {3, 14, 20}};
    for (const auto& [firstDay, startDay, endDay] : cases) {
        CDateTimeValue start;
        CDateTimeValue end;
        EXPECT_TRUE(CDateTimeValue::GetWeekRange(start, end, date(5, 14, 2003), firstDay));
        expectDate(start, 5, startDay, 2003);
        expectDate(end, 5, endDay, 2003);
    }
    CDateTimeValue start;
    CDateTimeValue end;
    // January 1, 2004 is a Thursday, so its Monday-based week starts in the year before. The range
    // has to carry both month and year.
    CDateTimeValue::GetWeekRange(start, end, date(1, 1, 2004), 1);
    expectDate(start, 12, 29, 2003);
    expectDate(end, 1, 4, 2004);
}

TEST(DateTimeValueDates, NormalizeDateExpandsOrClears)
{
    // The order and separator of the texts below depend on the locale, so it is fixed before they
    // are read.
    ScopedLocale locale(testlocale::UnitedStates());
    const std::pair<const char16_t*, int> cases[] = {
        {u"5/14/03", 2003}, {u"5/14/75", 1975}, {u"5/14/950", 1950}, {u"5/14/2003", 2003}};
    for (const auto& [text, year] : cases) {
        CDateTimeValue value;
        EXPECT_TRUE(value.SetDateFromText(text));
        expectDate(value, 5, 14, year);
    }
    // A year that already has four digits must come through unchanged, so normalizing twice does
    // no harm.
    CDateTimeValue value = date(5, 14, 2003);
    EXPECT_TRUE(value.NormalizeDate());
    EXPECT_EQ(value.Year(), 2003);
}

TEST(DateTimeValueDates, UnreadableDateTextGivesToday)
{
    ScopedLocale locale(testlocale::Germany());
    ScopedClock clock(QDateTime(QDate(2004, 2, 29), QTime(10, 0)));
    // The texts fail for different reasons: nothing to read, a month of 13, a separator that is
    // not the German one, and no numbers at all.
    for (const char16_t* text : {u"", u"13.13.2003", u"5/14/03", u"nonsense"}) {
        CDateTimeValue value;
        // The value is valid afterwards even though the call returns false. The return value is
        // what tells a typed date from the fallback to today.
        EXPECT_FALSE(value.SetDateFromText(text));
        expectDate(value, 2, 29, 2004);
        EXPECT_TRUE(value.IsValid());
    }
    CDateTimeValue value;
    EXPECT_TRUE(value.SetDateFromText(u"14.5.03"));
    expectDate(value, 5, 14, 2003);
}

TEST(DateTimeValueDates, TodayAndMonthTextsInBothLocales)
{
    // February of a leap year makes the month end 29, which a fixed table of month lengths would
    // miss. The time is one minute before midnight, where the day must not move on yet.
    ScopedClock clock(QDateTime(QDate(2004, 2, 10), QTime(23, 59)));
    {
        ScopedLocale locale(testlocale::UnitedStates());
        EXPECT_EQ(CDateTimeValue::GetTodayText(), QStringLiteral("02/10/2004"));
        EXPECT_EQ(CDateTimeValue::GetMonthStartText(), QStringLiteral("02/01/2004"));
        EXPECT_EQ(CDateTimeValue::GetMonthEndText(), QStringLiteral("02/29/2004"));
        // Day and month are padded to two digits. The year has four because SetDate had already
        // turned 3 into 2003.
        EXPECT_EQ(date(5, 4, 3).FormatDateBuf(), QStringLiteral("05/04/2003"));
    }
    ScopedLocale locale(testlocale::Germany());
    EXPECT_EQ(CDateTimeValue::GetTodayText(), QStringLiteral("10.02.2004"));
    EXPECT_EQ(CDateTimeValue::GetMonthEndText(), QStringLiteral("29.02.2004"));
}

TEST(DateTimeValueDates, CompareYearThenMonthThenDay)
{
    // The later month and day of the first date must not count, because the year decides first.
    EXPECT_TRUE(date(12, 31, 2003).IsEarlierDate(date(1, 1, 2004)));
    EXPECT_TRUE(date(1, 2, 2004).IsLaterDate(date(1, 1, 2004)));
    // Both sides hold 2004, since the short year was expanded when it was set and not during the
    // comparison.
    EXPECT_TRUE(date(1, 1, 2004).IsSameDate(date(1, 1, 4)));
    EXPECT_FALSE(date(1, 1, 2004).IsEarlierDate(date(1, 1, 2004)));
}

TEST(DateTimeValueTimes, SetTimeFromTwentyFourHours)
{
    // Hours 0 and 12 are the special ones: both become 12, and only the PM flag tells midnight
    // from noon. 23 becomes 11 PM.
    const std::tuple<int, int, int, int, bool> cases[] = {
        {0, 30, 12, 30, false}, {12, 5, 12, 5, true}, {23, 59, 11, 59, true}, {1, 0, 1, 0, false}};
    for (const auto& [hour24, minute, hour, expectedMinute, pm] : cases) {
        CDateTimeValue value;
        EXPECT_TRUE(value.SetTime(at(hour24, minute)));
        expectTime(value, hour, expectedMinute, pm);
        SystemTime back;
        value.GetTimeAsSystemTime(back);
        EXPECT_EQ(back.wHour, hour24);
        // The input had second 0 and was given no year, so 2003 and 5 do not come from it. Callers
        // must not take the date or the seconds of this result for stored data.
        EXPECT_EQ(back.wYear, 2003);
        EXPECT_EQ(back.wSecond, 5);
    }
    for (const SystemTime& bad : {at(24, 0), at(-1, 0), at(10, 60), at(50, 0)}) {
        // The earlier 7:05 PM must be gone after the refusal, so no stale time can be taken for
        // the new one.
        CDateTimeValue value = valueAt(7, 5, true);
        EXPECT_FALSE(value.SetTime(bad));
        expectTime(value, 0, 0, false);
        EXPECT_FALSE(value.IsValid());
    }
}

TEST(DateTimeValueTimes, ParseTimeByClock)
{
    // The second argument of ParseTime picks the clock: false needs an AM or PM word, true reads
    // hours 0 to 23.
    CDateTimeValue value;
    EXPECT_TRUE(value.ParseTime(u"7:05 pm", false));
    expectTime(value, 7, 5, true);
    EXPECT_TRUE(value.ParseTime(u"12:00 AM", false));
    expectTime(value, 12, 0, false);
    EXPECT_TRUE(value.ParseTime(u"7:05 pm", true)); // the word is ignored on the 24-hour clock
    expectTime(value, 7, 5, false);

    // Starting from 3:00 PM shows where the flag comes from: the mixed-case word is refused after
    // 7:05 was stored, so PM is left over from the old value.
    value = valueAt(3, 0, true);
    EXPECT_FALSE(value.ParseTime(u"7:05 Pm", false));
    expectTime(value, 7, 5, true); // numbers kept, PM unchanged
    EXPECT_FALSE(value.IsValid());

    for (const char16_t* bad : {u"13:00 PM", u"0:10 AM", u"7:60 AM", u"7:05", u"", u"x"}) {
        // Each text meets a value that holds a time, so the zeros below prove that the failure
        // cleared it.
        value = valueAt(3, 0, true);
        EXPECT_FALSE(value.ParseTime(bad, false)) << QString::fromUtf16(bad).toStdString();
        expectTime(value, 0, 0, false);
    }
    for (const char16_t* bad : {u"24:00", u"-1:00", u"12:60", u"noon", u""}) {
        value = valueAt(3, 0, true);
        EXPECT_FALSE(value.ParseTime(bad, true)) << QString::fromUtf16(bad).toStdString();
        expectTime(value, 0, 0, false);
    }
    // The 24-hour input is still stored in 12-hour form: 0:15 is 12:15 AM and 17:30 is 5:30 PM.
    EXPECT_TRUE(value.ParseTime(u"0:15", true));
    expectTime(value, 12, 15, false);
    EXPECT_TRUE(value.ParseTime(u"17:30", true));
    expectTime(value, 5, 30, true);
}

TEST(DateTimeValueTimes, HourAndMinuteArithmeticWrapsAtMidnight)
{
    CDateTimeValue value = valueAt(11, 0, true);
    value.AddHours(3);
    expectTime(value, 2, 0, false);
    value = valueAt(1, 15, false);
    // 1:15 AM is minute 75; 75 - 90 = -15, which wraps to 1425, or 11:45 PM.
    value.SubtractMinutes(90);
    expectTime(value, 11, 45, true);
    value = valueAt(11, 30, false);
    value.AddMinutes(45);
    expectTime(value, 12, 15, true);
    value = valueAt(2, 0, false);
    value.SubtractHours(3);
    expectTime(value, 11, 0, true);

    // Counts beyond one day wrap modulo 24 hours and never leave an invalid hour.
    value = valueAt(9, 0, false);
    // 9 + 50 = 59, and 59 modulo 24 is 11.
    value.AddHours(50);
    expectTime(value, 11, 0, false);
    value = valueAt(9, 0, false);
    // 9 - 50 = -41, and two days added give 7. Adding a single day would leave the hour negative.
    value.SubtractHours(50);
    expectTime(value, 7, 0, false);
    value = valueAt(9, 0, false);
    // A negative count moves backwards, from minute 540 to 450.
    value.AddMinutes(-90);
    expectTime(value, 7, 30, false);
    value = valueAt(9, 0, false);
    // The three whole days drop out and 61 minutes remain.
    value.AddMinutes(3 * 1440 + 61);
    expectTime(value, 10, 1, false);

    CDateTimeValue dated = date(5, 14, 2003);
    dated.SetTime(at(23, 0));
    // Passing midnight does not move the date: 11 PM plus two hours is 1 AM, still on May 14. A
    // caller that wants the next day must add it itself.
    dated.AddHours(2);
    expectDate(dated, 5, 14, 2003);
}

TEST(DateTimeValueTimes, EarlierAndLaterTimes)
{
    // Hour 12 ranks before 1 in its half of the day, so comparing the stored hours directly would
    // give the wrong order.
    EXPECT_TRUE(valueAt(12, 30, true).IsEarlierTime(valueAt(1, 0, true)));
    EXPECT_TRUE(valueAt(12, 30, false).IsEarlierTime(valueAt(1, 0, false)));
    EXPECT_TRUE(valueAt(11, 59, false).IsEarlierTime(valueAt(12, 0, true)));
    EXPECT_TRUE(valueAt(1, 0, true).IsLaterTime(valueAt(12, 30, true)));
    // Equal times are neither earlier nor later.
    EXPECT_FALSE(valueAt(5, 5, true).IsEarlierTime(valueAt(5, 5, true)));
    EXPECT_FALSE(valueAt(5, 5, true).IsLaterTime(valueAt(5, 5, true)));
    EXPECT_TRUE(valueAt(5, 4, true).IsEarlierTime(valueAt(5, 5, true)));
}

TEST(DateTimeValueTimes, ClampTime)
{
    CDateTimeValue value;
    // The refused hour leaves 0 behind, which the 12-hour clock does not have; NormalizeTime then
    // lifts it to 12.
    value.SetTime(at(50, 0));
    value.NormalizeTime();
    EXPECT_EQ(value.Hour(), 12);
    int hour = 13;
    int minute = 75;
    bool pm = true;
    // Works on the caller's variables, not on the stored time. Each number goes to its nearest
    // limit, so 13:75 becomes 12:59, and a minute of -4 becomes 0.
    value.ClampTime(hour, minute, pm);
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(minute, 59);
    hour = 5;
    minute = -4;
    value.ClampTime(hour, minute, pm);
    EXPECT_EQ(hour, 5);
    EXPECT_EQ(minute, 0);
}

TEST(DateTimeValueTimes, ElapsedTime)
{
    int h = -1;
    int m = -1;
    int s = -1;
    // An end that is earlier on the clock counts as the next day: 10 seconds to midnight and 5
    // after it make 15.
    EXPECT_TRUE(CDateTimeValue::GetElapsed(at(23, 59, 50), at(0, 0, 5), h, m, s));
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(0, 0, 15));
    EXPECT_TRUE(CDateTimeValue::GetElapsed(at(9, 15, 0), at(11, 20, 30), h, m, s));
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(2, 5, 30));
    // Here the end is earlier only by its seconds, within the same minute. That is refused with
    // zeros and not counted as almost a full day.
    EXPECT_FALSE(CDateTimeValue::GetElapsed(at(10, 0, 30), at(10, 0, 10), h, m, s));
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(0, 0, 0));
}

TEST(DateTimeValueTimes, Duration)
{
    int h = -1;
    int m = -1;
    float hours = -1;
    EXPECT_TRUE(CDateTimeValue::GetDuration(at(23, 0), at(1, 0), h, m, hours));
    EXPECT_EQ(std::tie(h, m), std::make_tuple(2, 0));
    // Both 2.0 and 1.25 are exact in binary, so comparing the floats for equality is sound.
    EXPECT_EQ(hours, 2.0f);
    EXPECT_TRUE(CDateTimeValue::GetDuration(at(9, 0), at(10, 15), h, m, hours));
    EXPECT_EQ(std::tie(h, m), std::make_tuple(1, 15));
    EXPECT_EQ(hours, 1.25f);
    // Equal times give false and a duration of zero, not 24 hours.
    EXPECT_FALSE(CDateTimeValue::GetDuration(at(10, 0), at(10, 0), h, m, hours));
    EXPECT_FALSE(CDateTimeValue::GetDuration(at(13, 0), at(13, 0), h, m, hours));
    EXPECT_EQ(std::tie(h, m), std::make_tuple(0, 0));
    EXPECT_EQ(hours, 0.0f);
}

} // namespace
