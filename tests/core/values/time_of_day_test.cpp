/*
 * Covers the helpers that recognise, convert and normalise clock texts and those that turn a
 * record's hour, minute and pm flag into a SystemTime. The text helpers report success by their
 * return value and write through a reference. The SystemTime values built here feed the two
 * difference functions. Import texts are tried under both a twelve-hour and a twenty-four-hour
 * locale, since the result can depend on it.
 */
#include "core/values/time_of_day.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using testlocale::ScopedLocale;

TEST(TimeOfDay, RecognisesTimeTexts)
{
    EXPECT_TRUE(IsTwelveHourTimeText(u"1:30 PM"));
    // The twenty-four-hour check also accepts a text with PM, so it cannot be used alone to tell
    // the two forms apart.
    EXPECT_TRUE(IsTwentyFourHourTimeText(u"1:30 PM"));
    EXPECT_FALSE(IsTwelveHourTimeText(u"13:30"));
    EXPECT_TRUE(IsTwentyFourHourTimeText(u"13:30"));
    EXPECT_FALSE(IsTwentyFourHourTimeText(u"1330"));
    EXPECT_FALSE(IsTwentyFourHourTimeText(u""));
}

TEST(TimeOfDay, ConvertsToTwelveHourTexts)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"00:15", "12:15 AM"}, {u"12:00", "12:00 PM"}, {u"13:05", "01:05 PM"},
        {u"9:7", "09:07 AM"},   {u"23:59", "11:59 PM"},
    };
    for (const auto& [text, expected] : cases) {
        QString out;
        EXPECT_TRUE(ConvertToTwelveHourText(text, out));
        EXPECT_EQ(out, QString(expected));
    }
    QString out = QStringLiteral("x");
    // A text without a colon fails, yet the output is still overwritten with midnight. Callers
    // must look at the return value, because the text alone seems valid.
    EXPECT_FALSE(ConvertToTwelveHourText(u"1230", out));
    EXPECT_EQ(out, QStringLiteral("12:00 AM"));
}

TEST(TimeOfDay, ImportTextsKeepTheirAmPmInEveryLocale)
{
    struct Case {
        const char16_t* text;
        const char* twelveHourLocale;
        const char* twentyFourHourLocale;
    };
    // Just the last row depends on the locale: with trailing words, "13:30 Uhr" is left as it
    // stands under the twelve-hour locale and converted under the other.
    const Case cases[] = {
        {u"01:30 PM", "01:30 PM", "01:30 PM"},
        {u"1:30 am", "1:30 am", "1:30 am"},
        {u"13:30", "01:30 PM", "01:30 PM"},
        {u"13:30 Uhr", "13:30 Uhr", "01:30 PM"},
    };
    for (const Case& c : cases) {
        QString out;
        {
            // The inner block ends this locale before the German one is set up.
            ScopedLocale locale(testlocale::UnitedStates());
            EXPECT_TRUE(NormalizeImportTimeText(out, c.text));
            EXPECT_EQ(out, QString(c.twelveHourLocale));
        }
        ScopedLocale locale(testlocale::Germany());
        EXPECT_TRUE(NormalizeImportTimeText(out, c.text));
        EXPECT_EQ(out, QString(c.twentyFourHourLocale));
    }
    ScopedLocale locale(testlocale::Germany());
    QString out = QStringLiteral("unchanged");
    EXPECT_FALSE(NormalizeImportTimeText(out, u"half past one"));
    // Unlike ConvertToTwelveHourText, a failed call here leaves the output as it was.
    EXPECT_EQ(out, QStringLiteral("unchanged"));
}

TEST(TimeOfDay, RecordTimesBecomeTwentyFourHourTimes)
{
    // An hour or minute out of range turns the whole time into midnight: 7:60 pm gives 0:00, not
    // 19:00 or 20:00.
    const std::tuple<int, int, bool, int, int> cases[] = {
        {50, 0, false, 0, 0},  {12, 0, true, 12, 0}, {12, 0, false, 0, 0},
        {7, 30, true, 19, 30}, {7, 60, true, 0, 0},  {-2, 10, false, 0, 0},
    };
    for (const auto& [hour, minute, pm, hour24, minute24] : cases) {
        const SystemTime time = TimeToSystemTime(hour, minute, pm);
        EXPECT_EQ(time.wHour, hour24) << hour;
        EXPECT_EQ(time.wMinute, minute24) << hour;
        // The date, second and millisecond are the same in each result, so two such times differ
        // by hour and minute alone.
        EXPECT_EQ(time.wYear, 2003);
        EXPECT_EQ(time.wMonth, 1);
        EXPECT_EQ(time.wDay, 1);
        EXPECT_EQ(time.wSecond, 5);
        EXPECT_EQ(time.wMilliseconds, 5);
    }
}

TEST(TimeOfDay, DifferenceWrappersPassMidnight)
{
    int h = 0;
    int m = 0;
    int s = 0;
    float hours = 0;
    // 23:00 to 1:30 carry the same date, so the end lies before the start and is taken as the next
    // day: 2 hours 30 minutes, or 2.5.
    EXPECT_TRUE(GetTimeDifference(TimeToSystemTime(11, 0, true), TimeToSystemTime(1, 30, false), h,
                                  m, hours));
    EXPECT_EQ(std::tie(h, m), std::make_tuple(2, 30));
    EXPECT_EQ(hours, 2.5f);
    EXPECT_TRUE(
        GetElapsedTime(TimeToSystemTime(9, 0, false), TimeToSystemTime(9, 1, false), h, m, s));
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(0, 1, 0));
}

} // namespace
