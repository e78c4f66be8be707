/*
 * Pins down the order of the record list: which column and direction a header click or a saved
 * setting leads to, how single values compare, and how whole lists come out. SortOrder returns the
 * sorted positions using keys, while CompareRecords compares two records directly. For lists of
 * one kind of record both must agree exactly, ties included, so most tests run the two side by
 * side. Hand-made lists give the expected orders by name, and large random lists then hold the
 * keyed sort to the result of a stable sort with the comparison.
 */
#include "shell/record_list/record_list_sort.h"

#include "core/config/column_set.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/record_date.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <deque>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace listsort_test {

using listsort::ClockTime;
using listsort::CompareRecords;
using listsort::SortOrder;

/// Records of both kinds that stay put while their pointers are sorted, each with a name so
/// that an order reads as a list of names.
class NamedRecords {
public:
    // The reference returned stays valid while more records are added, so a caller can fill in the
    // fields afterwards.
    CTRecord& Time(const QString& name) { return Add(m_times, name); }
    CERecord& Expense(const QString& name) { return Add(m_expenses, name); }
    void Null(const QString& name)
    {
        // A null takes a position and a name like a record does, which keeps the two lists in
        // step.
        m_pointers.push_back(nullptr);
        m_names.append(name);
    }

    const std::vector<const CVORec*>& Pointers() const { return m_pointers; }

    // Turns sorted positions back into names; a position outside the list is an error here.
    QStringList Names(const std::vector<int>& order) const
    {
        QStringList names;
        for (const int index : order) {
            names.append(m_names.at(index));
        }
        return names;
    }

    /// The order std::stable_sort gives with `CompareRecords`.
    std::vector<int> StableOrder(int columnId, bool ascending) const
    {
        std::vector<int> order(m_pointers.size());
        // The positions start in the order of adding, which is what a stable sort falls back on
        // for equal records.
        std::iota(order.begin(), order.end(), 0);
        // The direction goes into the comparison instead of reversing the finished order.
        // Reversing would also turn round equal records, which must keep their order in both
        // directions.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return CompareRecords(m_pointers[size_t(a)], m_pointers[size_t(b)], columnId,
                                  ascending) < 0;
        });
        return order;
    }

private:
    template <class Record>
    Record& Add(std::deque<Record>& records, const QString& name)
    {
        // A deque does not move its elements when one is added at the end, so the pointers stored
        // below stay valid. A vector could reallocate and leave them dangling.
        Record& record = records.emplace_back();
        m_pointers.push_back(&record);
        m_names.append(name);
        return record;
    }

    std::deque<CTRecord> m_times;
    std::deque<CERecord> m_expenses;
    // Entry i here and entry i of m_names belong to the same record. The pointers lead into this
    // object's own deques, so a copy of the object would still point at the original's records.
    std::vector<const CVORec*> m_pointers;
    QStringList m_names;
};

/// Both ways of sorting give `expected`: the keyed sort and a stable sort with the comparison.
void expectOrder(const NamedRecords& records, int columnId, bool ascending,
                 const QStringList& expected)
{
    // Both sorts are compared as lists of names, so a failure shows the order itself.
    EXPECT_EQ(records.Names(SortOrder(records.Pointers(), columnId, ascending)), expected)
        << "keyed sort, column " << columnId << (ascending ? " ascending" : " descending");
    EXPECT_EQ(records.Names(records.StableOrder(columnId, ascending)), expected)
        << "comparison, column " << columnId << (ascending ? " ascending" : " descending");
}

QStringList words(const char* text)
{
    // Splits at spaces, so a record's name must not contain one if it is to appear in an expected
    // order.
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

class ListSortTest : public testing::Test {
protected:
    // Number texts are read by the locale's rules, so it is fixed for the tests that compare them.
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
};

TEST(ListSortHeader, ANewColumnStartsAscendingAndTheSameColumnFlips)
{
    struct Case {
        // A direction of 1 is ascending and 0 descending.
        int column, savedColumn, savedDirection, direction;
    };
    // The saved direction matters only when the clicked column is the saved one. Column 4 gives 1
    // after column 0 whether that was saved as 0 or 1, but after column 4 saved as 1 it gives 0.
    const Case cases[] = {
        {4, 0, 0, 1},                 // a new column
        {4, 0, 1, 1},   {4, 4, 1, 0}, // the same column, saved ascending
        {4, 4, 0, 1},                 // the same column, saved descending
        {17, 17, 1, 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(
            listsort::HeaderClickDirection(test.column, test.savedColumn, test.savedDirection),
            test.direction)
            << test.column << " saved " << test.savedColumn << "/" << test.savedDirection;
    }
}

TEST(ListSortSavedColumn, AHiddenOrForeignSavedColumnGivesTheFirstShownOne)
{
    CColSet columns;
    // With the defaults, columns 4, 23 and 33 are shown, so a saved sort by one of them is kept.
    columns.SetDefaults();
    EXPECT_EQ(listsort::SavedSortColumn(columns, false, 4), 4);
    EXPECT_EQ(listsort::SavedSortColumn(columns, true, 23), 23);
    EXPECT_EQ(listsort::SavedSortColumn(columns, false, 20), 0);  // an expense id
    EXPECT_EQ(listsort::SavedSortColumn(columns, true, 4), 17);   // a time id
    EXPECT_EQ(listsort::SavedSortColumn(columns, true, 600), 17); // no column
    EXPECT_EQ(listsort::SavedSortColumn(columns, false, -1), 0);

    // Date hidden: Duration is shown first.
    columns.UpdateTimeColumnAtPosition(columns.GetColumn(0).name, 80, 1, 0);
    // Makes sure the update really hid the column, as the next checks mean nothing otherwise.
    ASSERT_FALSE(columns.GetColumn(0).visible);
    EXPECT_EQ(listsort::SavedSortColumn(columns, false, 0), 1);
    // Hiding one column does not disturb a saved sort by another that is still shown.
    EXPECT_EQ(listsort::SavedSortColumn(columns, false, 5), 5);

    // Every time column hidden: no column at all; the expense list is untouched.
    while (!columns.TimeOrder().isEmpty()) {
        columns.UpdateTimeColumnAtPosition(columns.GetColumn(columns.TimeOrder().first()).name, 80,
                                           1, 0);
    }
    EXPECT_EQ(listsort::SavedSortColumn(columns, false, 5), listsort::kNoColumn);
    EXPECT_EQ(listsort::SavedSortColumn(columns, true, 33), 33);
}

// Two texts and the exact result expected for them: -1, 0 or 1, not just a sign.
struct TextPair {
    const char* a;
    const char* b;
    int result;
};

/// `compare` gives each pair's result, and its negation with the texts swapped.
void expectPairs(int (*compare)(const QString&, const QString&),
                 std::initializer_list<TextPair> pairs)
{
    for (const TextPair& pair : pairs) {
        const QString a = QString::fromUtf8(pair.a);
        const QString b = QString::fromUtf8(pair.b);
        EXPECT_EQ(compare(a, b), pair.result) << pair.a << " / " << pair.b;
        // Swapping the texts must flip the sign, and equal texts must give 0 both ways. A sort
        // needs this to be consistent.
        EXPECT_EQ(compare(b, a), -pair.result) << pair.b << " / " << pair.a;
    }
}

// Case is removed before code points are compared. "Zulu" against "alpha" shows it: as written, Z
// (U+005A) would come before a (U+0061), but as z it comes after, so the result is 1. Letters
// outside ASCII are folded too, and a text comes after its own beginning, as "abc" after "ab".
TEST_F(ListSortTest, TextsIgnoreCaseAndCompareByCodePoint)
{
    // "Zulu" before "Ébène": code point order, not dictionary order.
    expectPairs(listsort::CompareTextNoCase, {{"acme", "ACME", 0},
                                              {"alpha", "Beta", -1},
                                              {"Zulu", "alpha", 1},
                                              {"", "a", -1},
                                              {"abc", "ab", 1},
                                              {"éclair", "ÉCLAIR", 0},
                                              {"Zulu", "Ébène", -1}});
}

TEST_F(ListSortTest, NumberTextsCompareAsNumbersWithUnreadableTextsFirst)
{
    // A text that is not a number ranks below all numbers, even -1, and equals any other such
    // text, the empty one included. Readable texts compare by value, so "10" equals "10.00" and
    // "-0.00" equals "0".
    expectPairs(listsort::CompareNumberTexts, {{"9.50", "10.00", -1},
                                               {"10", "10.00", 0},
                                               {"", "0.00", -1},
                                               {"", "", 0},
                                               {"abc", "", 0},
                                               {"abc", "-1", -1},
                                               {"-0.00", "0", 0}});
    testlocale::ScopedLocale german(testlocale::Germany());
    // In the German locale the comma is the decimal sign. The second pair rules out taking the dot
    // in "9.50" as a grouping mark: that would read 950 and put it after 10.
    expectPairs(listsort::CompareNumberTexts, {{"9,50", "10,00", -1}, {"9.50", "10,00", -1}});
}

TEST_F(ListSortTest, TimesRunFromMidnightAndInvalidTimesComeFirst)
{
    // A ClockTime without values counts as no time.
    const ClockTime unset;
    struct Case {
        ClockTime a;
        ClockTime b;
        int result;
    };
    // Times compare as minutes since midnight, where hour 12 counts as 0 before PM is added: 12:30
    // AM is 30, 1:00 AM is 60, 12:00 PM is 720 and 1:00 PM is 780. Times outside the clock are
    // equal to each other and to an unset one, and come before all valid times.
    const Case cases[] = {
        {{12, 30, false}, {1, 0, false}, -1}, // 12:30 AM is just past midnight
        {{11, 59, false}, {12, 0, true}, -1}, // morning before noon
        {{12, 0, true}, {1, 0, true}, -1},    // noon before 1 PM
        {{1, 0, true}, {1, 0, true}, 0},      // the same time
        {unset, {1, 0, false}, -1},           // unset first
        {unset, {0, 10, false}, 0},           // hour 0 does not count
        {{13, 0, false}, {1, 0, false}, -1},  // nor does hour 13
        {{5, 60, false}, {1, 0, false}, -1},  // nor minute 60
        {{5, 60, false}, {12, -1, true}, 0},  // two times that do not count
    };
    for (const Case& test : cases) {
        EXPECT_EQ(listsort::CompareTimes(test.a, test.b), test.result)
            << test.a.hour << ":" << test.a.minute << " / " << test.b.hour << ":" << test.b.minute;
        EXPECT_EQ(listsort::CompareTimes(test.b, test.a), -test.result);
    }
}

TEST_F(ListSortTest, DatesThenTimesWithUntimedRecordsFirstOnTheirDay)
{
    // Takes month, day and year in the order CRecordDate::Set does.
    const auto date = [](int month, int day, int year) {
        CRecordDate value;
        value.Set(month, day, year);
        return value;
    };
    const CRecordDate may4 = date(5, 4, 2003);
    const CRecordDate may3 = date(5, 3, 2003);
    const CRecordDate unset;
    const ClockTime none;
    const ClockTime early{12, 30, false};
    const ClockTime late{11, 0, true};
    struct Case {
        const char* what;
        CRecordDate dateA;
        ClockTime timeA;
        CRecordDate dateB;
        ClockTime timeB;
        int result;
    };
    // The date decides first and the time only breaks ties within a day. Without a date the time
    // is ignored, so two undated records are equal at 12:30 AM and 11:00 PM. Dates compare field
    // by field with no calendar arithmetic: 30 February 2003 stays before 1 March, whereas rolled
    // over to 2 March it would come after.
    const Case cases[] = {
        {"12:30 AM before 1:00 AM", may4, early, may4, {1, 0, false}, -1},
        {"no time before a time, same day", may4, none, may4, early, -1},
        {"two untimed records of a day", may4, none, may4, none, 0},
        {"same date and time", may4, late, may4, late, 0},
        {"the date decides before the time", may3, late, may4, early, -1},
        {"an earlier timed day", may3, late, may4, none, -1},
        {"a later timed day", may4, early, may3, none, 1},
        {"no date first", unset, late, may3, none, -1},
        {"two undated records", unset, early, unset, late, 0},
        {"month 13 does not count", date(13, 1, 2003), none, may3, none, -1},
        {"two-digit years widen", date(1, 1, 99), none, date(1, 1, 2003), none, -1},
        {"two-digit years widen to this century", date(1, 1, 3), none, date(1, 1, 2003), none, 0},
        {"no calendar check", date(2, 30, 2003), none, date(3, 1, 2003), none, -1},
        {"year before month", date(12, 31, 2003), none, date(1, 1, 2004), none, -1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(listsort::CompareDateTime(test.dateA, test.dateB, test.timeA, test.timeB),
                  test.result)
            << test.what;
        // Dates and times are swapped together, so each date keeps its own time.
        EXPECT_EQ(listsort::CompareDateTime(test.dateB, test.dateA, test.timeB, test.timeA),
                  -test.result)
            << test.what << ", swapped";
    }
}

TEST_F(ListSortTest, ClientsSortWithoutRegardToCaseEqualOnesKeepTheirOrder)
{
    NamedRecords records;
    const char* clients[][2] = {{"b1", "beta"}, {"A1", "Alpha"}, {"a2", "alpha"},
                                {"G", "Gamma"}, {"none", ""},    {"A3", "ALPHA"}};
    for (const auto& [name, client] : clients) {
        records.Time(QString::fromUtf8(name)).m_strClient = QString::fromUtf8(client);
    }
    // A1, a2 and A3 have the same client apart from case, and they stay in the order of adding in
    // both directions. The record without a client is first ascending and last descending.
    expectOrder(records, 4, true, words("none A1 a2 A3 b1 G"));
    expectOrder(records, 4, false, words("G b1 A1 a2 A3 none"));
    // The comparison must report a real tie in each direction; any other value would let the sort
    // reorder equal clients.
    EXPECT_EQ(CompareRecords(records.Pointers()[1], records.Pointers()[2], 4, true), 0);
    EXPECT_EQ(CompareRecords(records.Pointers()[1], records.Pointers()[2], 4, false), 0);
}

TEST_F(ListSortTest, AmountsSortByNumberWithUnsetAmountsFirstAscendingLastDescending)
{
    NamedRecords records;
    records.Time("10.00").m_fAmount = 10.0f;
    // No amount is set, which is not the same as zero and sorts below the others.
    records.Time("unset");
    records.Time("9.50").m_fAmount = 9.5f;
    records.Time("9.499").m_fAmount = 9.499f; // shows 9.50: equal to it
    expectOrder(records, 12, true, words("unset 9.50 9.499 10.00"));
    expectOrder(records, 12, false, words("10.00 9.50 9.499 unset"));

    NamedRecords rates;
    // As texts "100" would come before "20", so this order shows that rates compare as numbers.
    rates.Time("100").m_fRate = 100.0f;
    rates.Time("20").m_fRate = 20.0f;
    rates.Time("unset");
    expectOrder(rates, 8, true, words("unset 20 100"));
}

// Unlike amounts, unset spans do not move to the end when the direction changes; only the spans
// that are set turn round.
TEST_F(ListSortTest, UnsetSpansComeFirstInBothDirections)
{
    NamedRecords records;
    records.Time("2:00").SetDurationSpan(2, 0);
    records.Time("unset");
    records.Time("0:30").SetDurationSpan(0, 30);
    records.Time("unset2");
    records.Time("1:59").SetDurationSpan(1, 59);
    records.Time("0:30b").SetDurationSpan(0, 30);
    expectOrder(records, 1, true, words("unset unset2 0:30 0:30b 1:59 2:00"));
    expectOrder(records, 1, false, words("unset unset2 2:00 1:59 0:30 0:30b"));

    NamedRecords breaks;
    CTRecord& longBreak = breaks.Time("long");
    longBreak.SetDurationSpan(8, 0);
    longBreak.SetBreak(1, 0);
    // No break is set, and for column 3 that counts as unset. The record is therefore first even
    // though the order is descending.
    CTRecord& noBreak = breaks.Time("none");
    noBreak.SetDurationSpan(8, 0);
    CTRecord& shortBreak = breaks.Time("short");
    shortBreak.SetDurationSpan(8, 0);
    shortBreak.SetBreak(0, 15);
    expectOrder(breaks, 3, false, words("none long short"));
    expectOrder(breaks, 2, true, words("long short none")); // effective 7:00, 7:45, 8:00
}

TEST_F(ListSortTest, DatesSortByDayThenStartTimeUntimedFirst)
{
    NamedRecords records;
    // Sets hour, minute and PM one by one so that a record can have a start minute but no hour,
    // which makes it untimed.
    const auto add = [&](const char* name, int day, int hour, int minute, bool pm) {
        CTRecord& record = records.Time(name);
        record.m_Date.Set(5, day, 2003);
        record.SetStartHour(hour);
        record.SetStartMinute(minute);
        record.SetStartPM(pm);
    };
    add("1:00am", 4, 1, 0, false);
    add("12:30am", 4, 12, 30, false);
    add("untimed", 4, RecordTimes::kUnsetHour, 0, false);
    add("may3-11pm", 3, 11, 0, true);
    // Has a start time but no date. By date it ranks as undated whatever its time, and goes last
    // when descending.
    records.Time("undated").SetStartTime(9, 0, false);
    expectOrder(records, 0, true, words("undated may3-11pm untimed 12:30am 1:00am"));
    expectOrder(records, 0, false, words("1:00am 12:30am untimed may3-11pm undated"));
    // Column 6 looks at the start time alone: 9:00 AM of the undated record falls between 1:00 AM
    // and 11:00 PM, and the record of 3 May is last although its day is the earliest.
    expectOrder(records, 6, true, words("untimed 12:30am 1:00am undated may3-11pm"));
}

TEST_F(ListSortTest, FlagsAndNotesGroupSetFirstAscendingClearFirstDescending)
{
    NamedRecords records;
    // The names tell the billable state; the notes are spread across both groups so that columns
    // 13 and 15 cannot give the same order by accident.
    const auto add = [&](const char* name, bool billable, const char* note) {
        CTRecord& record = records.Time(name);
        record.m_bBillable = billable;
        record.m_strNote = QString::fromUtf8(note);
    };
    add("clear1", false, "");
    add("set1", true, " ");
    add("clear2", false, "x");
    add("set2", true, "");
    expectOrder(records, 13, true, words("set1 set2 clear1 clear2"));
    expectOrder(records, 13, false, words("clear1 clear2 set1 set2"));
    expectOrder(records, 15, true, words("set1 clear2 clear1 set2"));
    // Notes group by whether there is one, not by their text. Both " " and "x" count as set, and
    // set1 stays before clear2 even when descending, where comparing the texts would swap them.
    expectOrder(records, 15, false, words("clear1 set2 set1 clear2"));

    NamedRecords expenses;
    expenses.Expense("plain");
    expenses.Expense("receipt").m_bReceipt = true;
    expenses.Expense("distance").m_bMileage = true;
    expectOrder(expenses, 31, true, words("receipt plain distance"));
    // Records without the flag tie, so plain and receipt stay in the order of adding.
    expectOrder(expenses, 22, true, words("distance plain receipt"));
    expectOrder(expenses, 22, false, words("plain receipt distance"));
}

TEST_F(ListSortTest, MilesSortAsNumbersWhenTheyReadAndAsTextsBeforeThemWhenNot)
{
    NamedRecords records;
    // The name is the distance text itself. "20" and "20.0" are equal in value and keep the order
    // of adding, while 9 comes before 20 as a number though not as a text.
    for (const char* miles : {"100", "20", "abc", "ABD", "20.0", "9"}) {
        records.Expense(miles).m_strMiles = QString::fromUtf8(miles);
    }
    records.Expense("empty");
    // Texts that are not numbers come first and, unlike in CompareNumberTexts, are ordered among
    // themselves as texts without regard to case: empty, abc, ABD.
    expectOrder(records, 23, true, words("empty abc ABD 9 20 20.0 100"));
    expectOrder(records, 23, false, words("100 20 20.0 9 ABD abc empty"));
}

TEST_F(ListSortTest, ExpenseDatesSortByDayAlone)
{
    NamedRecords records;
    records.Expense("jun").m_Date.Set(6, 1, 2003);
    records.Expense("may").m_Date.Set(5, 31, 2003);
    records.Expense("undated");
    // The same day as "may", so the two must stay in the order of adding in both directions.
    records.Expense("may-again").m_Date.Set(5, 31, 2003);
    expectOrder(records, 17, true, words("undated may may-again jun"));
    expectOrder(records, 17, false, words("jun may may-again undated"));
    records.Expense("amount").m_fAmount = 1.0f;
    // The first four have no amount and tie, so they keep the order of adding whatever their
    // dates. Only the new record has one, and it goes last.
    expectOrder(records, 18, true, words("jun may undated may-again amount"));
}

// For records that do not fit the column the two ways of sorting differ. CompareRecords calls a
// null or a record of the other kind equal to anything, while SortOrder puts such records first.
// Here t-zulu equals the null and t-acme equals the expense, yet t-zulu comes after t-acme. That
// is no consistent order for a stable sort, so expectOrder is not used.
TEST_F(ListSortTest, NullAndOtherKindRecordsComeFirstAndCompareEqual)
{
    NamedRecords records;
    records.Time("t-zulu").m_strClient = QStringLiteral("Zulu");
    records.Null("null");
    records.Expense("expense").m_strClient = QStringLiteral("Acme");
    records.Time("t-acme").m_strClient = QStringLiteral("Acme");
    const std::vector<const CVORec*>& pointers = records.Pointers();
    EXPECT_EQ(records.Names(SortOrder(pointers, 4, true)), words("null expense t-acme t-zulu"));
    // Column 19 belongs to expenses, so the time records now join the null in front, in the order
    // of adding and also when descending.
    EXPECT_EQ(records.Names(SortOrder(pointers, 19, false)), words("t-zulu null t-acme expense"));
    EXPECT_EQ(CompareRecords(pointers[0], pointers[1], 4, true), 0);
    EXPECT_EQ(CompareRecords(pointers[2], pointers[3], 4, true), 0);
    EXPECT_EQ(CompareRecords(pointers[2], pointers[3], 19, true), 0);
    EXPECT_EQ(CompareRecords(pointers[0], pointers[3], 4, true), 1);
    // Ids outside 0 to 33 name no column: everything compares equal and the list stays as it was
    // added.
    for (const int column : {-1, 34, 600}) {
        EXPECT_EQ(CompareRecords(pointers[0], pointers[3], column, true), 0) << column;
        EXPECT_EQ(records.Names(SortOrder(pointers, column, true)),
                  words("t-zulu null expense t-acme"))
            << column;
    }
    EXPECT_TRUE(SortOrder({}, 0, true).empty());
}

/// Random records drawn from small pools, so that equal values, unset and damaged values and
/// texts differing only in case are common.
class RandomRecords {
public:
    // The same seed gives the same engine sequence, so a failing run can be repeated with the same
    // build.
    explicit RandomRecords(unsigned seed)
        : m_random(seed)
    {
    }

    void AddTime(NamedRecords& records, int index)
    {
        CTRecord& record = records.Time(QString::number(index));
        // Includes months and days that do not exist, and years that meet after widening: 3 and
        // 2003 are the same year. The compiler may run the three draws in any order, which changes
        // the records but not the test, since both sorts get the same ones.
        record.m_Date.Set(Pick({-1, 1, 2, 13}), Pick({1, 2, 31, 32}), Pick({3, 99, 2003, 2004}));
        // One record in four on average gets no span, to mix unset spans with set ones.
        if (Pick({0, 1, 1, 1})) {
            record.SetDurationSpan(Pick({0, 1, 2}), Pick({0, 30, 59}));
        }
        if (Pick({0, 1})) {
            record.SetBreak(Pick({0, 1}), Pick({0, 15, 45}));
        }
        // Hours 0 and 13, like minute 60 below, make a time that does not count, so damaged and
        // unset times meet in the same list.
        record.SetStartHour(Pick({0, 1, 11, 12, 13, RecordTimes::kUnsetHour}));
        record.SetStartMinute(Pick({0, 30, 60}));
        record.SetStartPM(Pick({0, 1}));
        record.SetEndHour(Pick({1, 12, RecordTimes::kUnsetHour}));
        record.SetEndMinute(Pick({0, 59}));
        record.SetEndPM(Pick({0, 1}));
        // Has pairs that differ only in case, one of them outside ASCII, and "beta " whose
        // trailing space keeps it apart from "Beta".
        record.m_strClient = PickText({"", "acme", "ACME", "Beta", "beta ", "Ωmega", "ωMEGA"});
        record.m_strProject = PickText({"", "web", "Web", "app"});
        record.m_strSubproject = PickText({"", "x", "X", "y"});
        record.m_strTask = PickText({"", "a", "B"});
        record.m_strCurrency = PickText({"", "usd", "USD", "eur"});
        record.m_fRate = PickMoney();
        record.m_fAmount = PickMoney();
        record.m_bBillable = Pick({0, 1});
        record.m_bBilled = Pick({0, 1});
        record.m_bExported = Pick({0, 1});
        record.m_strNote = PickText({"", " ", "note"});
    }

    void AddExpense(NamedRecords& records, int index)
    {
        CERecord& record = records.Expense(QString::number(index));
        record.m_Date.Set(Pick({-1, 1, 2, 13}), Pick({1, 2, 31}), Pick({99, 2003}));
        record.m_fAmount = PickMoney();
        record.m_fMileageRate = PickMoney();
        record.m_strClient = PickText({"", "acme", "ACME", "Beta"});
        record.m_strProject = PickText({"", "web", "Web"});
        record.m_strDescription = PickText({"", "taxi", "Taxi", "hotel"});
        // Mixes numbers, equal numbers written differently and texts that are not numbers. How
        // "1,5" reads depends on the locale, which the expense test uses.
        record.m_strMiles =
            PickText({"", "20", "100", "20.0", "abc", "ABC", "1,5", "-3", " 7", "x9", "9"});
        record.m_strPayment = PickText({"", "cash", "Visa"});
        record.m_strCurrency = PickText({"", "usd", "EUR"});
        record.m_bMileage = Pick({0, 1});
        record.m_bBillable = Pick({0, 1});
        record.m_bBilled = Pick({0, 1});
        record.m_bReimbursable = Pick({0, 1});
        record.m_bReimbursed = Pick({0, 1});
        record.m_bReceipt = Pick({0, 1});
        record.m_bExported = Pick({0, 1});
        record.m_strNote = PickText({"", "n"});
    }

    int Pick(std::initializer_list<int> values)
    {
        // Both ends of the range are included, hence the minus one. The list must not be empty, as
        // the unsigned size would wrap round.
        std::uniform_int_distribution<size_t> which(0, values.size() - 1);
        return *(values.begin() + which(m_random));
    }

private:
    QString PickText(std::initializer_list<const char*> texts)
    {
        std::uniform_int_distribution<size_t> which(0, texts.size() - 1);
        return QString::fromUtf8(*(texts.begin() + which(m_random)));
    }

    float PickMoney()
    {
        // Holds values that are easy to order wrongly: no money beside a real zero, zero of both
        // signs, and 9.5 and 9.499, which both show as 9.50 and must tie.
        const float values[] = {CTRecord::kNoMoney, 0.0f, -0.0f, 9.5f, 9.499f, 10.0f, 1e6f, -2.0f};
        std::uniform_int_distribution<size_t> which(0, std::size(values) - 1);
        return values[which(m_random)];
    }

    // Every draw moves this on, so adding or moving a Pick changes all the values drawn after it.
    std::mt19937 m_random;
};

/// Every column of a kind in both directions: the keyed sort gives exactly the stable sort's
/// order, and the comparison is antisymmetric on every neighbouring pair.
void expectKeyedSortMatchesStableSort(const NamedRecords& records, int firstColumn)
{
    // The list must hold records of the column's own kind only, because CompareRecords gives no
    // consistent order across kinds.
    const std::vector<const CVORec*>& pointers = records.Pointers();
    for (int column = firstColumn; column <= firstColumn + 16; ++column) {
        for (const bool ascending : {true, false}) {
            // Compares positions, not values, so two equal records in the wrong order count as a
            // failure too.
            EXPECT_EQ(SortOrder(pointers, column, ascending),
                      records.StableOrder(column, ascending))
                << "column " << column << (ascending ? " ascending" : " descending");
            for (size_t i = 1; i < pointers.size(); ++i) {
                // The assertion leaves the helper at the first bad pair. With 700 records there
                // are 699 pairs in each of 17 columns and 2 directions, 23,766 in all.
                ASSERT_EQ(CompareRecords(pointers[i - 1], pointers[i], column, ascending),
                          -CompareRecords(pointers[i], pointers[i - 1], column, ascending))
                    << "column " << column << " records " << i - 1 << ", " << i;
            }
        }
    }
}

TEST_F(ListSortTest, KeyedSortOfRandomTimeRecordsEqualsTheStableSort)
{
    NamedRecords records;
    RandomRecords random(20030504);
    for (int i = 0; i < 700; ++i) {
        random.AddTime(records, i);
    }
    expectKeyedSortMatchesStableSort(records, 0);
}

TEST_F(ListSortTest, KeyedSortOfRandomExpenseRecordsEqualsTheStableSort)
{
    NamedRecords records;
    RandomRecords random(20041231);
    for (int i = 0; i < 700; ++i) {
        random.AddExpense(records, i);
    }
    expectKeyedSortMatchesStableSort(records, 17);
    testlocale::ScopedLocale german(testlocale::Germany()); // "1,5" now reads as 1.5
    // Sorts the same records again under the new locale, so both sorts must read the distance
    // texts afresh instead of reusing earlier results.
    EXPECT_EQ(SortOrder(records.Pointers(), 23, true), records.StableOrder(23, true));
}

TEST_F(ListSortTest, DatesOfFarApartYearsInALongListStillSortByDate)
{
    // Keys this wide leave too little room to pack a record's position beside its key.
    NamedRecords records;
    RandomRecords random(1);
    // Positions up to 8999 need 14 bits, as 13 reach only 8191.
    for (int i = 0; i < 9000; ++i) {
        CTRecord& record = records.Time(QString::number(i));
        // The last year is the largest 32-bit int, so the dates span nearly the whole positive
        // range. So few choices among 9000 records also make many ties, which must keep their
        // order.
        record.m_Date.Set(random.Pick({1, 12}), random.Pick({1, 31}),
                          random.Pick({1, 2003, 2147483647}));
        // The start time is part of the date order, so it has to fit into the key together with
        // the year, and some records are untimed.
        record.SetStartHour(random.Pick({1, 12, RecordTimes::kUnsetHour}));
    }
    for (const bool ascending : {true, false}) {
        EXPECT_EQ(SortOrder(records.Pointers(), 0, ascending), records.StableOrder(0, ascending));
    }
}

} // namespace listsort_test
