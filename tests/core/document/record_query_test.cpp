/*
 * Pins down how a query turns a period kind, a day text or two dates into the values a caller
 * sees, and how it matches texts under its two flags. The fixture fixes the locale, the clock and
 * the first day of the week, because the expected date texts depend on all three. A typical test
 * builds a query, drives it through a setter or a shift, and hands it to one shared check. Tests
 * that need another today move the clock before they set the period, since the dates are worked
 * out from today at that moment.
 */
#include "core/document/record_query.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using testlocale::ScopedClock;
using testlocale::ScopedLocale;

// A day in the middle of a Monday week and of its month, so both ends of the week and month
// periods differ from today and a wrong edge shows up.
const QDateTime kWednesday14May2003(QDate(2003, 5, 14), QTime(10, 30));

/// Pins U.S. dates, "today" and a week that starts on Monday.
class RecordQueryTest : public ::testing::Test {
protected:
    // The setting gets the address of the member, not its value. A test can therefore change the
    // first day by assigning to m_firstDay, with no further call.
    void SetUp() override { SetFirstDayOfWeekSetting(&m_firstDay); }
    // The pointer must be withdrawn before the fixture is destroyed, or the setting would go on
    // pointing at a dead member. A test that has already passed null loses nothing by this second
    // call.
    void TearDown() override { SetFirstDayOfWeekSetting(nullptr); }

    ScopedLocale m_locale{testlocale::UnitedStates()};
    ScopedClock m_clock{kWednesday14May2003};
    // Days count from Sunday as 0, so 1 is Monday, 3 Wednesday and 6 Saturday in the tables below.
    int m_firstDay = 1;
};

// The values expected of a query after a step. The tables write the kind as a number: 1 today, 2
// week, 3 two weeks, 4 month, 5 a single other day, 6 all, 7 a range and 0 by dates.
struct Head {
    QString from;
    QString to;
    int kind;
    int byDate;
    QString description;
};

// Uses EXPECT rather than ASSERT, so one run reports all differing values and not just the first.
// Callers in loops set a SCOPED_TRACE, because a failure reported from here would not tell which
// case it belongs to.
void expectHead(const RecordQuery& query, const Head& head)
{
    EXPECT_EQ(query.GetFromText(), head.from);
    EXPECT_EQ(query.GetToText(), head.to);
    EXPECT_EQ(query.m_nPeriodKind, head.kind);
    EXPECT_EQ(query.m_bByDate, head.byDate);
    EXPECT_EQ(query.m_strDescription, head.description);
}

TEST_F(RecordQueryTest, NewAndResetHeadsTakeEveryDate)
{
    RecordQuery query;
    expectHead(query, {"... any", "... any", RecordQuery::kAll, 0, "All"});
    EXPECT_EQ(query.m_bMatchExact, 0);
    EXPECT_EQ(query.m_bMatchCase, 0);

    // Moves the dates, kind, by-date flag, description and both match flags away from their
    // defaults first; otherwise a Reset that did nothing would pass.
    query.SetPeriod(RecordQuery::kMonth);
    query.m_bMatchExact = 1;
    query.m_bMatchCase = 1;
    query.Reset();
    expectHead(query, {"... any", "... any", RecordQuery::kAll, 0, "All"});
    EXPECT_EQ(query.m_bMatchExact, 0);
    EXPECT_EQ(query.m_bMatchCase, 0);
}

TEST_F(RecordQueryTest, ByDateNamesThePeriodAndKeepsTheDates)
{
    RecordQuery query;
    query.SetDay("05/01/2003");
    query.SetByDate(1);
    expectHead(query, {"05/01/2003", "05/01/2003", RecordQuery::kByDates, 1, "By Date(s)"});
    // Switching the flag off brings back kind and description of an unlimited query, yet the day
    // set earlier stays in the date texts. Filled date texts alone therefore do not mean that the
    // query is limited to them.
    query.SetByDate(0);
    expectHead(query, {"05/01/2003", "05/01/2003", RecordQuery::kAll, 0, "All"});
}

// Today is Wednesday the 14th, so the Monday week runs from the 12th to the 18th. Two weeks means
// the week before plus the current one, the 5th to the 18th, and not the current one plus the
// next.
TEST_F(RecordQueryTest, PeriodsAroundToday)
{
    const struct {
        int kind;
        Head head;
    } cases[] = {
        {RecordQuery::kToday, {"05/14/2003", "05/14/2003", 1, 1, "Today"}},
        {RecordQuery::kWeek, {"05/12/2003", "05/18/2003", 2, 1, "Week"}},
        {RecordQuery::kTwoWeeks, {"05/05/2003", "05/18/2003", 3, 1, "Two Weeks"}},
        {RecordQuery::kMonth, {"05/01/2003", "05/31/2003", 4, 1, "Month"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordQuery query;
        EXPECT_EQ(query.SetPeriod(c.kind), 1);
        expectHead(query, c.head);
    }
}

// 31 December 2027 is a Friday, so its week starts on Monday the 27th and ends on Sunday 2 January
// 2028; the first day of 2028 must give that same week. The time of 03:14:08 on 19 January 2038 is
// one second past what a signed 32-bit count of seconds since 1970 can hold in UTC.
TEST_F(RecordQueryTest, PeriodsOnTheDaysThatEndAWeekAMonthOrAYear)
{
    // Weeks start on Monday (the fixture). Each period must reach across the edge it meets.
    const struct {
        const char* what;
        QDateTime now;
        int kind;
        Head head;
    } cases[] = {
        {"year's last day, week into the new year",
         QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59)),
         RecordQuery::kWeek,
         {"12/27/2027", "01/02/2028", 2, 1, "Week"}},
        {"year's last day, two weeks",
         QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59)),
         RecordQuery::kTwoWeeks,
         {"12/20/2027", "01/02/2028", 3, 1, "Two Weeks"}},
        {"year's first day, week from the old year",
         QDateTime(QDate(2028, 1, 1), QTime(0, 0)),
         RecordQuery::kWeek,
         {"12/27/2027", "01/02/2028", 2, 1, "Week"}},
        {"29 February, month",
         QDateTime(QDate(2028, 2, 29), QTime(12, 0)),
         RecordQuery::kMonth,
         {"02/01/2028", "02/29/2028", 4, 1, "Month"}},
        {"29 February, today",
         QDateTime(QDate(2028, 2, 29), QTime(12, 0)),
         RecordQuery::kToday,
         {"02/29/2028", "02/29/2028", 1, 1, "Today"}},
        {"past 2038, week",
         QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8)),
         RecordQuery::kWeek,
         {"01/18/2038", "01/24/2038", 2, 1, "Week"}},
        {"a clock-change day, today",
         QDateTime(QDate(2027, 3, 28), QTime(3, 0)),
         RecordQuery::kToday,
         {"03/28/2027", "03/28/2027", 1, 1, "Today"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before SetPeriod, which reads the clock; the time pinned by the fixture would
        // otherwise decide the dates.
        m_clock.Set(c.now);
        RecordQuery query;
        EXPECT_EQ(query.SetPeriod(c.kind), 1);
        expectHead(query, c.head);
    }
}

// SetPeriod takes only the kinds it can work out from today, 1 to 4. The kinds for a single day, a
// range, all or by dates are refused like unknown numbers: it returns 0 and leaves the query
// alone.
TEST_F(RecordQueryTest, OtherPeriodKindsChangeNothing)
{
    for (const int kind : {0, 5, 6, 7, 8, -1}) {
        SCOPED_TRACE(kind);
        RecordQuery query;
        // Starts from a month, so that a refused kind that reset the query to its default head
        // would be noticed.
        query.SetPeriod(RecordQuery::kMonth);
        EXPECT_EQ(query.SetPeriod(kind), 0);
        expectHead(query, {"05/01/2003", "05/31/2003", 4, 1, "Month"});
    }
}

TEST_F(RecordQueryTest, WeekFollowsTheFirstDayOfTheWeekSetting)
{
    RecordQuery query;
    m_firstDay = 3; // Wednesday: today starts the week
    query.SetPeriod(RecordQuery::kWeek);
    expectHead(query, {"05/14/2003", "05/20/2003", 2, 1, "Week"});

    // With no pointer set, weeks start on Sunday, which gives the 11th to the 17th. The same query
    // is used again on purpose: setting the period starts afresh from today and not from the dates
    // it already holds.
    SetFirstDayOfWeekSetting(nullptr); // Sunday without a configuration
    query.SetPeriod(RecordQuery::kWeek);
    expectHead(query, {"05/11/2003", "05/17/2003", 2, 1, "Week"});
}

// The expected heads keep the distance in steps from the current week, not the nearest dates. Next
// week with a new start on Saturday: the week holding the 14th now begins on the 10th, and one
// step on gives the 17th to the 23rd. With no steps taken the plain name stays as description;
// after a step it is the range of dates.
TEST_F(RecordQueryTest, AWeekPeriodMovesOntoTheNewWeeksWhenTheFirstDayChanges)
{
    // Weeks started on Monday (the fixture); `shifts` steps of Back (negative) or Forward were
    // taken before the first day became `newFirstDay`. Today is Wednesday 14 May 2003.
    const struct {
        const char* name;
        int kind;
        int shifts;
        int newFirstDay;
        Head head;
    } cases[] = {
        {"this week, now from Sunday", 2, 0, 0, {"05/11/2003", "05/17/2003", 2, 1, "Week"}},
        {"this week, now from today", 2, 0, 3, {"05/14/2003", "05/20/2003", 2, 1, "Week"}},
        {"this week, now from Thursday", 2, 0, 4, {"05/08/2003", "05/14/2003", 2, 1, "Week"}},
        {"last week, now from Sunday",
         2,
         -1,
         0,
         {"05/04/2003", "05/10/2003", 2, 1, "05/04/2003 - 05/10/2003"}},
        {"next week, now from Saturday",
         2,
         1,
         6,
         {"05/17/2003", "05/23/2003", 2, 1, "05/17/2003 - 05/23/2003"}},
        {"these two weeks, now from Sunday",
         3,
         0,
         0,
         {"05/04/2003", "05/17/2003", 3, 1, "Two Weeks"}},
        {"the two weeks before, now from Sunday",
         3,
         -1,
         0,
         {"04/20/2003", "05/03/2003", 3, 1, "04/20/2003 - 05/03/2003"}},
        {"the same first day",
         2,
         -2,
         1,
         {"04/28/2003", "05/04/2003", 2, 1, "04/28/2003 - 05/04/2003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the change made by the case before. The period and its steps have to be built on
        // Monday weeks, and only then may the first day change.
        m_firstDay = 1;
        RecordQuery query;
        query.SetPeriod(c.kind);
        for (int i = 0; i < std::abs(c.shifts); ++i)
            query.ShiftPeriod(c.shifts > 0);
        m_firstDay = c.newFirstDay;
        // The argument equals the first day in force before the change. The result is 1 for week
        // periods even when the first day stays the same and the dates do not move.
        EXPECT_EQ(query.FollowFirstDayOfWeek(1), 1);
        expectHead(query, c.head);
    }

    // Periods that are not weeks stay as they are.
    const std::function<void(RecordQuery&)> others[] = {
        [](RecordQuery& q) { q.SetPeriod(RecordQuery::kToday); },
        [](RecordQuery& q) { q.SetDay("05/02/2003"); },
        [](RecordQuery& q) { q.SetPeriod(RecordQuery::kMonth); },
        [](RecordQuery& q) { q.SetByDate(0); },
    };
    for (const std::function<void(RecordQuery&)>& set : others) {
        m_firstDay = 1;
        RecordQuery query;
        set(query);
        // A copy keeps the state to compare with, so these cases need no written-out heads. The
        // result 0 tells that the period was not one made of weeks.
        const RecordQuery before = query;
        m_firstDay = 0;
        EXPECT_EQ(query.FollowFirstDayOfWeek(1), 0);
        expectHead(query, {before.m_strFrom, before.m_strTo, before.m_nPeriodKind, before.m_bByDate,
                           before.m_strDescription});
    }
}

TEST_F(RecordQueryTest, DatesFollowTheLocale)
{
    ScopedLocale german(testlocale::Germany());
    RecordQuery query;
    query.SetPeriod(RecordQuery::kWeek);
    expectHead(query, {"12.05.2003", "18.05.2003", 2, 1, "Week"});
    // After a step the week no longer holds today, so the description changes from the name to the
    // dates, written in the German form as well.
    query.ShiftForward();
    expectHead(query, {"19.05.2003", "25.05.2003", 2, 1, "19.05.2003 - 25.05.2003"});
}

// Today is recognised by its text, not by its date: "05/14/2003" is what the locale writes for
// today, while "5/14/2003" names the same day but counts as a single other day. The text is not
// checked for being a date, so "not a date" is stored as given and the result is still 1.
TEST_F(RecordQueryTest, SetDayTellsTodayFromOtherDays)
{
    RecordQuery query;
    EXPECT_EQ(query.SetDay("05/14/2003"), 1);
    expectHead(query, {"05/14/2003", "05/14/2003", RecordQuery::kToday, 1, "Today"});
    EXPECT_EQ(query.SetDay("5/14/2003"), 1); // today, but not today's text
    expectHead(query, {"5/14/2003", "5/14/2003", RecordQuery::kOneDay, 1, "5/14/2003"});
    EXPECT_EQ(query.SetDay("not a date"), 1);
    expectHead(query, {"not a date", "not a date", RecordQuery::kOneDay, 1, "not a date"});
}

// Only a second date later than the first makes a range. Otherwise the query takes the second date
// as a single day, so 9 May followed by 5 May gives 5 May alone and the two are not swapped. A
// single day that is today becomes the today period.
TEST_F(RecordQueryTest, DateRanges)
{
    const QDateTime may5(QDate(2003, 5, 5), QTime(9, 0));
    const QDateTime may9(QDate(2003, 5, 9), QTime(9, 0));
    const struct {
        const char* name;
        QDateTime first;
        QDateTime second;
        Head head;
    } cases[] = {
        {"ordered", may5, may9, {"05/05/2003", "05/09/2003", 7, 1, "05/05/2003 - 05/09/2003"}},
        {"same instant", may5, may5, {"05/05/2003", "05/05/2003", 5, 1, "05/05/2003"}},
        {"second earlier", may9, may5, {"05/05/2003", "05/05/2003", 5, 1, "05/05/2003"}},
        {"today alone",
         kWednesday14May2003,
         kWednesday14May2003,
         {"05/14/2003", "05/14/2003", 1, 1, "Today"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordQuery query;
        EXPECT_EQ(query.SetDateRange(c.first, c.second), 1);
        expectHead(query, c.head);
    }
}

// One step of a period. The set-up is a function rather than a ready query because it has to run
// after the clock shows the case's own day.
struct ShiftCase {
    const char* name;
    QDate today;
    std::function<void(RecordQuery&)> setUp;
    bool forward;
    int result;
    Head head;
};

void setPeriod(RecordQuery& query, int kind)
{
    query.SetPeriod(kind);
}

// Weeks move by 7 days, two weeks by 14, and a month to the whole neighbouring month: back from 31
// March 2004 gives 1 to 29 February. A range turns into the single day next to it, so 5 to 9 May
// gives the 4th or the 10th. A day text that cannot be read as a date counts from today. Kind 9
// returns 1 though nothing moves, so the result is no proof of a move.
TEST_F(RecordQueryTest, ShiftsMoveThePeriod)
{
    const QDate may14(2003, 5, 14);
    // These helpers return functions that hold their arguments by value, since they run in the
    // loop long after the helper has returned.
    const auto period = [](int kind) { return [kind](RecordQuery& q) { setPeriod(q, kind); }; };
    const auto day = [](const char* text) { return [text](RecordQuery& q) { q.SetDay(text); }; };
    const auto range = [](QDate a, QDate b) {
        // An empty time beside a valid date makes Qt take midnight, so the two ends compare by
        // their dates.
        return [a, b](RecordQuery& q) { q.SetDateRange(QDateTime(a, {}), QDateTime(b, {})); };
    };
    const ShiftCase cases[] = {
        {"week forward",
         may14,
         period(2),
         true,
         1,
         {"05/19/2003", "05/25/2003", 2, 1, "05/19/2003 - 05/25/2003"}},
        {"week back",
         may14,
         period(2),
         false,
         1,
         {"05/05/2003", "05/11/2003", 2, 1, "05/05/2003 - 05/11/2003"}},
        {"two weeks forward",
         may14,
         period(3),
         true,
         1,
         {"05/19/2003", "06/01/2003", 3, 1, "05/19/2003 - 06/01/2003"}},
        {"two weeks back",
         may14,
         period(3),
         false,
         1,
         {"04/21/2003", "05/04/2003", 3, 1, "04/21/2003 - 05/04/2003"}},
        {"month forward into a leap February",
         QDate(2004, 1, 20),
         period(4),
         true,
         1,
         {"02/01/2004", "02/29/2004", 4, 1, "02/01/2004 - 02/29/2004"}},
        {"month forward over the year's end",
         QDate(2003, 12, 31),
         period(4),
         true,
         1,
         {"01/01/2004", "01/31/2004", 4, 1, "01/01/2004 - 01/31/2004"}},
        {"month back from March",
         QDate(2004, 3, 31),
         period(4),
         false,
         1,
         {"02/01/2004", "02/29/2004", 4, 1, "02/01/2004 - 02/29/2004"}},
        {"today forward",
         may14,
         period(1),
         true,
         1,
         {"05/15/2003", "05/15/2003", 5, 1, "05/15/2003"}},
        {"today back",
         may14,
         period(1),
         false,
         1,
         {"05/13/2003", "05/13/2003", 5, 1, "05/13/2003"}},
        {"day back onto today",
         may14,
         day("05/15/2003"),
         false,
         1,
         {"05/14/2003", "05/14/2003", 1, 1, "Today"}},
        {"day forward over the year's end",
         may14,
         day("12/31/2003"),
         true,
         1,
         {"01/01/2004", "01/01/2004", 5, 1, "01/01/2004"}},
        {"two-digit year expanded",
         may14,
         day("02/28/04"),
         true,
         1,
         {"02/29/2004", "02/29/2004", 5, 1, "02/29/2004"}},
        {"unreadable day moves from today",
         may14,
         day("someday"),
         true,
         1,
         {"05/15/2003", "05/15/2003", 5, 1, "05/15/2003"}},
        {"impossible day moves from today",
         may14,
         day("02/30/2004"),
         false,
         1,
         {"05/13/2003", "05/13/2003", 5, 1, "05/13/2003"}},
        {"range back gives the day before",
         may14,
         range({2003, 5, 5}, {2003, 5, 9}),
         false,
         1,
         {"05/04/2003", "05/04/2003", 5, 1, "05/04/2003"}},
        {"range forward gives the day after",
         may14,
         range({2003, 5, 5}, {2003, 5, 9}),
         true,
         1,
         {"05/10/2003", "05/10/2003", 5, 1, "05/10/2003"}},
        {"all stays", may14, [](RecordQuery&) {}, true, 0, {"... any", "... any", 6, 0, "All"}},
        {"by dates stays",
         may14,
         [](RecordQuery& q) { q.SetByDate(1); },
         false,
         0,
         {"... any", "... any", 0, 1, "By Date(s)"}},
        {"unknown kind stays",
         may14,
         [](RecordQuery& q) { q.m_nPeriodKind = 9; },
         true,
         1,
         {"... any", "... any", 9, 0, "All"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock comes before the set-up, as the periods among the set-ups read today from it.
        m_clock.Set(QDateTime(c.today, QTime(12, 0)));
        RecordQuery query;
        c.setUp(query);
        EXPECT_EQ(c.forward ? query.ShiftForward() : query.ShiftBack(), c.result);
        expectHead(query, c.head);
    }
}

// A result of true means that the value does not fit. Without the exact flag the criterion may
// stand anywhere in the value, so an empty one fits everything; with it the whole texts must
// agree, so an empty one fits only an empty value.
TEST_F(RecordQueryTest, TextMatchingUnderTheTwoFlags)
{
    // Some pairs guard against shortcuts. "{" and "[" lie 32 apart, as do "`" and "@", just like
    // the two cases of a letter, yet they must differ. "aab" is found in "AAAB" only if the search
    // starts again at the second letter. The sharp s is not spelled out as SS.
    const struct {
        int exact;
        int matchCase;
        const char* criterion;
        const char* value;
        bool mismatch;
    } cases[] = {
        {0, 0, "ACME", "The Acme Co", false},
        {0, 0, "acme", "Acme Inc", false},
        {0, 0, "Acme", "Apex", true},
        {0, 1, "Acme", "The Acme Co", false},
        {0, 1, "ACME", "The Acme Co", true},
        {1, 0, "ACME", "acme", false},
        {1, 0, "ACME", "Acme Inc", true},
        {1, 1, "Acme", "Acme", false},
        {1, 1, "ACME", "Acme", true},
        {0, 0, "\u00c9TUDE", "une \u00e9tude", false},
        {1, 0, "\u00c9tude", "\u00e9TUDE", false},
        {0, 0, "", "anything", false},
        {1, 0, "", "anything", true},
        // Without regard to case, over texts of ASCII alone and texts with other characters.
        {0, 0, "client 17 ltd", "CLIENT 17 LTD", false},
        {0, 0, "17 l", "Client 17 Ltd", false},
        {0, 0, "ltd", "Client 17 Lt", true},
        {0, 0, "client 17 ltd and more", "Client 17 Ltd", true},
        {0, 0, "aab", "AAAB", false},
        {0, 0, "x", "", true},
        {0, 0, "", "", false},
        {0, 0, "{", "[", true},
        {0, 0, "`", "@", true},
        {0, 0, "caf\u00c9", "Le CAF\u00c9", false},
        {0, 0, "cafe", "Le CAF\u00c9", true},
        {0, 0, "\u00e9", "CAF\u00c9 17", false},
        {0, 0, "17", "CAF\u00c9 17", false},
        // Whole texts without regard to case: ASCII compared as read, others folded.
        {1, 0, "client 17 ltd", "CLIENT 17 LTD", false},
        {1, 0, "client 17 ltd", "Client 18 Ltd", true},
        {1, 0, "client 17 ltd", "Client 17 Lt", true},
        {1, 0, "{", "[", true},
        {1, 0, "`", "@", true},
        {1, 0, "", "", false},
        {1, 0, "caf\u00e9 17", "CAF\u00c9 17", false},
        {1, 0, "cafe 17", "CAF\u00c9 17", true},
        {1, 0, "CAF\u00c9 18", "caf\u00e9 17", true},
        {1, 0, "stra\u00dfe", "STRASSE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.exact << c.matchCase << " " << c.criterion << " / " << c.value);
        RecordQuery query;
        query.m_bMatchExact = c.exact;
        query.m_bMatchCase = c.matchCase;
        EXPECT_EQ(query.TextMismatch(QString::fromUtf8(c.criterion), QString::fromUtf8(c.value)),
                  c.mismatch);
    }
}

TEST_F(RecordQueryTest, CopiesAreIndependent)
{
    RecordQuery query;
    query.SetPeriod(RecordQuery::kWeek);
    query.m_bMatchCase = 1;
    RecordQuery copy;
    // Assigns to a query that already exists, so it is the assignment that gets exercised and not
    // the copy constructor. Shifting the source afterwards must leave the copy's dates alone.
    copy = query;
    query.ShiftForward();
    expectHead(copy, {"05/12/2003", "05/18/2003", 2, 1, "Week"});
    EXPECT_EQ(copy.m_bMatchCase, 1);
}

} // namespace
