/*
 * Checks the order in which time and expense records come out of the merge sort, down to the order
 * of ties. Records stay in a deque while a list of pointers to them is sorted, and their notes are
 * read back as names. The first tests spell out expected orders and single comparisons by hand.
 * The later ones take the merge that compares pairs as the standard and demand the same order from
 * the merge over packed keys, or a fall back to pairs where no keys can be packed. The last one
 * checks the reported old places.
 */
#include "core/document/record_comparators.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <map>
#include <vector>

namespace {

using testlocale::ScopedLocale;

/// Time records that stay put while pointers to them are sorted; each carries a name in its
/// note so that results read as lists of names.
class TimeRecords {
public:
    // The returned reference stays valid through later calls, because a deque does not move its
    // elements when it grows at the end.
    CTRecord& Add(const QString& name)
    {
        CTRecord& record = m_records.emplace_back();
        record.m_strNote = name;
        return record;
    }
    // The list does not own the records, so it may be used only while this object lives. Records
    // are added first: one added later is not in a list taken earlier.
    SortableRecCol Pointers() const
    {
        SortableRecCol pointers;
        for (const CTRecord& record : m_records) {
            pointers.append(&record);
        }
        return pointers;
    }

private:
    // A vector would move its elements when it grows and leave the references and pointers handed
    // out so far dangling.
    std::deque<CTRecord> m_records;
};

// A null pointer or a record of another type adds nothing, because dynamic_cast then gives null.
// The result can thus be shorter than the list, and a comparison by names does not notice a null
// record.
QStringList names(const SortableRecCol& records)
{
    QStringList result;
    for (const CVORec* record : records) {
        if (const auto* time = dynamic_cast<const CTRecord*>(record)) {
            result.append(time->m_strNote);
        } else if (const auto* expense = dynamic_cast<const CERecord*>(record)) {
            result.append(expense->m_strNote);
        }
    }
    return result;
}

template <class Comparator>
QStringList sorted(SortableRecCol records, const Comparator& comparator)
{
    // Both bounds are inclusive. The list is a copy, so the caller's own stays unsorted and can be
    // used again; an empty list gives the range 0 to -1.
    MergeSortRecords(records, comparator, 0, records.size() - 1);
    return names(records);
}

// The order of the keys is their weight: a later key matters only where the earlier ones find two
// records equal.
CTRecordComparator timeKeys(std::initializer_list<SortOrderSpec> keys)
{
    CTRecordComparator comparator;
    for (const SortOrderSpec& key : keys) {
        comparator.append(key);
    }
    return comparator;
}

constexpr int kAsc = SortOrderSpec::kAscending;
constexpr int kDesc = SortOrderSpec::kDescending;

// The bounds are inclusive, so with two records the range 0 to 2 is already past the end and is
// ignored as a whole, not cut to fit. The records go in as "b", "a", against their order, so that
// a sort that did run would show. The final call with the right range proves that it would.
TEST(RecordMergeSort, EmptyAndSingleRangesAndBadRangesChangeNothing)
{
    TimeRecords records;
    records.Add("b").m_strClient = "B";
    records.Add("a").m_strClient = "A";
    const CTRecordComparator byClient = timeKeys({{sortcol::kTimeClient, kAsc}});

    SortableRecCol empty;
    MergeSortRecords(empty, byClient, 0, -1);
    EXPECT_TRUE(empty.isEmpty());

    SortableRecCol list = records.Pointers();
    MergeSortRecords(list, byClient, 1, 1);
    EXPECT_EQ(names(list), QStringList({"b", "a"}));
    MergeSortRecords(list, byClient, 0, 2); // past the end
    EXPECT_EQ(names(list), QStringList({"b", "a"}));
    MergeSortRecords(list, byClient, -1, 1);
    EXPECT_EQ(names(list), QStringList({"b", "a"}));
    MergeSortRecords(list, byClient, 0, 1);
    EXPECT_EQ(names(list), QStringList({"a", "b"}));
}

// Only places 1 to 3 are sorted, which turns C, B, A into A, B, C. D would have moved behind them
// had the first place been included.
TEST(RecordMergeSort, SortsOnlyTheGivenRange)
{
    TimeRecords records;
    for (const char* client : {"D", "C", "B", "A", "E"}) {
        records.Add(client).m_strClient = client;
    }
    SortableRecCol list = records.Pointers();
    MergeSortRecords(list, timeKeys({{sortcol::kTimeClient, kAsc}}), 1, 3);
    EXPECT_EQ(names(list), QStringList({"D", "A", "B", "C", "E"}));
}

// The sort is not stable. With seven ties the left half of four first becomes r0, r1, r3, r2,
// since the pair r2, r3 is laid out reversed and the left pointer walks straight on into it. The
// right half r4, r5, r6 is then laid out as r6, r5, r4 and taken over in that order.
TEST(RecordMergeSort, EqualRecordsComeOutInTheMergesFixedOrder)
{
    TimeRecords records;
    for (const char* name : {"r0", "r1", "r2", "r3", "r4", "r5", "r6"}) {
        records.Add(name).m_strClient = "Same";
    }
    // Every merge takes the left-hand element when nothing separates the two, and the right
    // half lies reversed behind it.
    const QStringList expected = {"r0", "r1", "r3", "r2", "r6", "r5", "r4"};
    // Three ways to have nothing that separates the records: no keys at all, a key on equal
    // values, and a column number for which the comparator finds no difference.
    EXPECT_EQ(sorted(records.Pointers(), CTRecordComparator()), expected);
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kTimeClient, kAsc}})), expected);
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{9999, kAsc}})), expected);
}

// Here the ties do keep their order. In the last merge a1 is taken first, and then the left
// pointer rests on b while a2 and a3 come in from the right half in their own order. Ties reverse
// only when the left half is used up before them.
TEST(RecordMergeSort, EqualRecordsKeepTheirPlaceBesideOthers)
{
    TimeRecords records;
    records.Add("a1").m_strClient = "A";
    records.Add("b").m_strClient = "B";
    records.Add("a2").m_strClient = "A";
    records.Add("a3").m_strClient = "A";
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kTimeClient, kAsc}})),
              QStringList({"a1", "a2", "a3", "b"}));
}

// Clients compare without regard to letter case, so "acme", "ACME" and "Acme" tie and the date has
// to decide. Were case to count, the three would separate and the date would never be asked.
TEST(RecordMergeSort, LaterKeysDecideBetweenEqualEarlierOnes)
{
    TimeRecords records;
    const struct {
        const char* name;
        const char* client;
        int day;
    } rows[] = {{"acme-3", "acme", 3}, {"zeta-1", "Zeta", 1}, {"acme-9", "ACME", 9},
                {"bolt-5", "Bolt", 5}, {"acme-1", "Acme", 1}, {"zeta-7", "zeta", 7}};
    for (const auto& row : rows) {
        CTRecord& record = records.Add(row.name);
        record.m_strClient = row.client;
        // The arguments are month, day, year; the rows vary only the day within May 2003.
        record.m_Date.Set(5, row.day, 2003);
    }
    EXPECT_EQ(sorted(records.Pointers(),
                     timeKeys({{sortcol::kTimeClient, kAsc}, {sortcol::kDate, kDesc}})),
              QStringList({"acme-9", "acme-3", "acme-1", "bolt-5", "zeta-7", "zeta-1"}));
    EXPECT_EQ(sorted(records.Pointers(),
                     timeKeys({{sortcol::kTimeClient, kDesc}, {sortcol::kDate, kAsc}})),
              QStringList({"zeta-1", "zeta-7", "bolt-5", "acme-1", "acme-3", "acme-9"}));
}

// Times sort by their place in the day and not by the hour number: 12:15 AM is a quarter past zero
// and comes before 1:00 AM, while 12:30 PM falls between 11:00 AM and 1:00 PM. An unset time ranks
// above all set ones, so it comes last ascending and first descending.
TEST(RecordMergeSort, StartTimesInClockOrderWithUnsetLast)
{
    TimeRecords records;
    const struct {
        const char* name;
        int hour, minute;
        bool pm;
    } starts[] = {{"11:59 PM", 11, 59, true}, {"1:00 AM", 1, 0, false},
                  {"12:30 PM", 12, 30, true}, {"12:15 AM", 12, 15, false},
                  {"1:00 PM", 1, 0, true},    {"11:00 AM", 11, 0, false}};
    for (const auto& start : starts) {
        records.Add(start.name).SetStartTime(start.hour, start.minute, start.pm);
    }
    records.Add("unset");
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kStartTime, kAsc}})),
              QStringList(
                  {"12:15 AM", "1:00 AM", "11:00 AM", "12:30 PM", "1:00 PM", "11:59 PM", "unset"}));
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kStartTime, kDesc}})),
              QStringList(
                  {"unset", "11:59 PM", "1:00 PM", "12:30 PM", "11:00 AM", "1:00 AM", "12:15 AM"}));
}

TEST(RecordMergeSort, EndTimesSortLikeStartTimes)
{
    TimeRecords records;
    records.Add("evening").SetEndTime(6, 0, true);
    records.Add("unset");
    records.Add("midnight").SetEndTime(12, 0, false);
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kEndTime, kAsc}})),
              QStringList({"midnight", "evening", "unset"}));
}

// Unset dates go to the front, the opposite of unset clock times. February 30 of 2003 counts as
// March 2, which puts it after March 1.
TEST(RecordMergeSort, UnsetDatesSortBeforeEveryDate)
{
    TimeRecords records;
    records.Add("2004").m_Date.Set(1, 2, 2004);
    records.Add("unset");
    records.Add("1999").m_Date.Set(12, 31, 1999);
    records.Add("feb-30").m_Date.Set(2, 30, 2003); // counts on into March
    records.Add("mar-1").m_Date.Set(3, 1, 2003);
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kDate, kAsc}})),
              QStringList({"unset", "1999", "mar-1", "feb-30", "2004"}));
}

// An unset span compares equal to any set one. With the duration as the only key the two records
// therefore tie and keep the order they were added in; with the client as second key, A comes
// before B.
TEST(RecordMergeSort, AnUnsetSpanLeavesTheDecisionToTheNextKey)
{
    TimeRecords records;
    CTRecord& timed = records.Add("timed");
    timed.SetDurationSpan(0, 30);
    timed.m_strClient = "B";
    records.Add("unset").m_strClient = "A";
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kDuration, kAsc}})),
              QStringList({"timed", "unset"}));
    EXPECT_EQ(sorted(records.Pointers(),
                     timeKeys({{sortcol::kDuration, kAsc}, {sortcol::kTimeClient, kAsc}})),
              QStringList({"unset", "timed"}));
}

// 2:00 is 120 minutes and 1:59 is 119, so the hours and minutes must be taken together. The two
// spans of 30 minutes tie.
TEST(RecordMergeSort, SpansCompareByTheirMinutes)
{
    TimeRecords records;
    records.Add("2:00").SetDurationSpan(2, 0);
    records.Add("0:30").SetDurationSpan(0, 30);
    records.Add("1:59").SetDurationSpan(1, 59);
    records.Add("0:30 again").SetDurationSpan(0, 30);
    EXPECT_EQ(sorted(records.Pointers(), timeKeys({{sortcol::kDuration, kDesc}})),
              QStringList({"2:00", "1:59", "0:30", "0:30 again"}));
}

TEST(RecordMergeSort, NumbersFlagsAndSpansOfTimeRecords)
{
    TimeRecords records;
    CTRecord& a = records.Add("a");
    a.SetBreak(0, 15);
    a.m_fRate = 25;
    a.m_fAmount = 10;
    a.m_bBillable = true;
    CTRecord& b = records.Add("b");
    b.SetBreak(1, 0);
    // A missing amount ranks below a real one, which is why the rate column gives 1 for a rate of
    // 25 against it.
    b.m_fRate = CTRecord::kNoMoney;
    b.m_fAmount = 50;
    const SortableRecCol list = records.Pointers();
    const struct {
        // The expected sign for a against b in ascending order. A set flag sorts before an unset
        // one, so billable gives -1. Effective duration gives 0 as neither record has a span, and
        // the bare numbers 106 and 5004 give 0 as well.
        quint32 column;
        int aAgainstB;
    } cases[] = {
        {sortcol::kTimeRate, 1},
        {sortcol::kTimeAmount, -1},
        {sortcol::kTimeBillable, -1},
        {sortcol::kTimeBilled, 0},
        {sortcol::kBreak, -1},
        {sortcol::kEffectiveDuration, 0},
        {sortcol::kTimeCurrency, 0},
        {106, 0},
        {5004, 0},
    };
    CTRecordComparator comparator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(comparator.Compare(list[0], list[1], {c.column, kAsc}), c.aAgainstB);
        // Turning the direction or swapping the records must flip the sign, and a record must
        // equal itself. A merge over a comparison that breaks this would give an order that
        // depends on where the records started.
        EXPECT_EQ(comparator.Compare(list[0], list[1], {c.column, kDesc}), -c.aAgainstB);
        EXPECT_EQ(comparator.Compare(list[1], list[0], {c.column, kAsc}), -c.aAgainstB);
        EXPECT_EQ(comparator.Compare(list[0], list[0], {c.column, kAsc}), 0);
    }
}

// Texts are compared with case folded and then by code point, and a text that is the start of
// another comes first. The last pair shows the difference from comparing UTF-16 units: U+1F600
// begins with the unit D83D, which is below FF21, but as a code point it is the larger one, so the
// result must be 1.
TEST(RecordMergeSort, TextsIgnoreLetterCaseAndFollowCodePoints)
{
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"acme", "ACME", 0},  {"apple", "Banana", -1},
        {"Zulu", "alpha", 1}, {"Acme", "Acme Co", -1},
        {"", "a", -1},        {"\u00e9tude", "\u00c9TUDE", 0},
        {"Z", "\u00e9", -1},  {"\U0001F600", "\uFF21", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(CEvaluator::CompareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  c.result);
    }
}

// The clients "A" and "B" would differ, so a result of 0 can only come from the null or from the
// record being of the wrong kind for the comparator.
TEST(RecordMergeSort, NullRecordsAndRecordsOfTheOtherKindCompareEqual)
{
    TimeRecords records;
    records.Add("a").m_strClient = "A";
    CERecord expense;
    expense.m_strClient = "B";
    // The temporary list is gone after this line, but the pointer taken out of it still points
    // into records, which lives on.
    const CVORec* time = records.Pointers()[0];
    const CTRecordComparator timeComparator;
    const CERecordComparator expenseComparator;
    EXPECT_EQ(timeComparator.Compare(time, nullptr, {sortcol::kTimeClient, kAsc}), 0);
    EXPECT_EQ(timeComparator.Compare(nullptr, time, {sortcol::kTimeClient, kAsc}), 0);
    EXPECT_EQ(timeComparator.Compare(time, &expense, {sortcol::kTimeClient, kAsc}), 0);
    EXPECT_EQ(expenseComparator.Compare(&expense, time, {sortcol::kExpClient, kAsc}), 0);
}

// Keeps the expense records in a deque for the same reason as the time records: references
// returned by Add stay valid. Tests also reach into m_records by place to compare single pairs.
class ExpenseSortTest : public ::testing::Test {
protected:
    CERecord& Add(const QString& name)
    {
        CERecord& record = m_records.emplace_back();
        record.m_strNote = name;
        return record;
    }
    QStringList Sorted(std::initializer_list<SortOrderSpec> keys) const
    {
        CERecordComparator comparator;
        for (const SortOrderSpec& key : keys) {
            comparator.append(key);
        }
        SortableRecCol pointers;
        for (const CERecord& record : m_records) {
            pointers.append(&record);
        }
        return sorted(pointers, comparator);
    }

    std::deque<CERecord> m_records;
};

// Ascending puts a set flag first, so records with a receipt lead. Within both groups the order of
// adding is kept here.
TEST_F(ExpenseSortTest, ReceiptAscendingPutsReceiptsFirst)
{
    Add("none-1");
    Add("receipt-1").m_bReceipt = true;
    Add("none-2");
    Add("receipt-2").m_bReceipt = true;
    EXPECT_EQ(Sorted({{sortcol::kExpReceipt, kAsc}}),
              QStringList({"receipt-1", "receipt-2", "none-1", "none-2"}));
}

// In German the comma is the decimal sign. As texts the same four values would come out as "10,5",
// "100", "9", "9,75".
TEST_F(ExpenseSortTest, DistancesSortAsNumbersInTheUsersLocale)
{
    ScopedLocale german(testlocale::Germany());
    Add("10,5").m_strMiles = "10,5";
    Add("9").m_strMiles = "9";
    Add("100").m_strMiles = "100";
    Add("9,75").m_strMiles = "9,75";
    EXPECT_EQ(Sorted({{sortcol::kDistance, kAsc}}), QStringList({"9", "9,75", "10,5", "100"}));
}

// Two distances that both read as numbers compare as numbers, so 9,5 comes before 10 although its
// text comes after. As soon as one of the two is no number, the pair is compared as folded texts.
// The rule is per pair, so the same record can be a number in one comparison and a text in the
// next.
TEST_F(ExpenseSortTest, ADistanceThatIsNoNumberMakesThePairCompareAsTexts)
{
    ScopedLocale german(testlocale::Germany());
    Add("9,5").m_strMiles = "9,5";
    Add("10").m_strMiles = "10";
    Add("empty");
    Add("abc").m_strMiles = "abc";
    CERecordComparator comparator;
    const SortOrderSpec key{sortcol::kDistance, kAsc};
    EXPECT_EQ(comparator.Compare(&m_records[0], &m_records[1], key), -1); // numbers
    EXPECT_EQ(comparator.Compare(&m_records[2], &m_records[0], key), -1); // "" before "9,5"
    EXPECT_EQ(comparator.Compare(&m_records[3], &m_records[0], key), 1);  // "ABC" after "9,5"
    EXPECT_EQ(comparator.Compare(&m_records[3], &m_records[1], key), 1);
}

TEST_F(ExpenseSortTest, ColumnsOfExpenseRecords)
{
    CERecord& a = Add("a");
    a.m_strClient = "Acme";
    a.m_strProject = "Zeta";
    a.m_strDescription = "fare";
    a.m_strPayment = "Cash";
    a.m_strCurrency = "EUR";
    a.m_fAmount = CERecord::kNoMoney;
    a.m_bBillable = true;
    a.m_bReimbursed = true;
    // Only a gets a date. An unset date ranks below a set one, so the date column gives 1.
    a.m_Date.Set(5, 14, 2003);
    CERecord& b = Add("b");
    b.m_strClient = "acme";
    b.m_strProject = "alpha";
    b.m_strDescription = "Hotel";
    b.m_strPayment = "cash";
    b.m_strCurrency = "USD";
    b.m_fAmount = 12.5f;
    b.m_bBilled = true;
    b.m_bReimbursable = true;
    const struct {
        // Flags set on one side only give -1 if that side is a and 1 if it is b; the receipt flag
        // is unset on both and gives 0. The last two entries are columns of time records and give
        // 0 too.
        quint32 column;
        int aAgainstB;
    } cases[] = {
        {sortcol::kExpClient, 0},       {sortcol::kExpProject, 1},
        {sortcol::kExpDescription, -1}, {sortcol::kExpPayment, 0},
        {sortcol::kExpCurrency, -1},    {sortcol::kExpAmount, -1},
        {sortcol::kExpBillable, -1},    {sortcol::kExpBilled, 1},
        {sortcol::kExpReceipt, 0},      {sortcol::kExpReimbursable, 1},
        {sortcol::kExpReimbursed, -1},  {sortcol::kDate, 1},
        {sortcol::kTimeClient, 0},      {sortcol::kDuration, 0},
    };
    CERecordComparator comparator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(comparator.Compare(&a, &b, {c.column, kAsc}), c.aAgainstB);
        EXPECT_EQ(comparator.Compare(&a, &b, {c.column, kDesc}), -c.aAgainstB);
        EXPECT_EQ(comparator.Compare(&b, &a, {c.column, kAsc}), -c.aAgainstB);
    }
}

// The sort computes every record's keys once and merges numbers. Its order must be exactly the
// order of the merge that compares record pairs through `Compare`, ties included.

/// The records sorted by comparing pairs, as `MergeSortRange` does with the comparator alone.
template <class Comparator>
SortableRecCol pairwiseSorted(SortableRecCol records, const Comparator& comparator)
{
    // The merge uses the same positions in this buffer as in the list, so it needs the length of
    // the whole list.
    std::vector<const CVORec*> aux(static_cast<size_t>(records.size()));
    MergeSortRange(records.data(), aux.data(), comparator, 0, records.size() - 1);
    return records;
}

/// A fixed series of small numbers to pick record values from pools.
class Picker {
public:
    template <class T, size_t N>
    const T& From(const T (&pool)[N])
    {
        // Unsigned arithmetic wraps at 32 bits, which is well defined, so the series is the same
        // on all platforms. From the seed 7 the first step gives 3429651764; its upper 16 bits are
        // 52332, and modulo the 11 texts of the pool that is place 5, "bolt". The upper bits are
        // used because the low bits of such a series repeat after a few steps.
        m_seed = m_seed * 1103515245u + 12345u;
        return pool[(m_seed >> 16) % N];
    }

private:
    // A new Picker starts again from the same seed, so tables built by the same function hold the
    // same values.
    quint32 m_seed = 7;
};

// Holds texts that tie once case is folded, an empty one, and two at the end whose order differs
// between code points and UTF-16 units. A key built from a wrong text order would show on these.
const char* const kTextPool[] = {"Acme", "ACME",       "acme",       "",           "Bolt",  "bolt",
                                 "Zeta", "\u00e9mile", "\u00c9MILE", "\U0001F600", "\uFF21"};

struct DatePick {
    int month, day, year;
};
// Unset, a tie, February 30 (the same day as March 2), a month that does not exist.
const DatePick kDatePool[] = {{-1, -1, -1}, {5, 14, 2003}, {5, 14, 2003}, {2, 30, 2003},
                              {3, 2, 2003}, {1, 1, 1999},  {13, 1, 2003}};
// 0.0f and -0.0f compare equal but have different bits, so a key made straight from the bits would
// wrongly separate them. The value 25 stands twice to make ties more frequent.
const float kMoneyPool[] = {CTRecord::kNoMoney, 0.0f, -0.0f, 25.0f, 25.0f, 12.5f, 1e9f};
const bool kFlagPool[] = {true, false, false};
struct ClockPick {
    int hour, minute;
    bool pm;
};
// Twelve o'clock appears in both halves of the day, and the same clock reading 9:30 too, so a key
// that took the hour without the half of the day would go wrong.
const ClockPick kClockPool[] = {{50, 0, false}, {12, 0, false}, {12, 0, true}, {9, 30, false},
                                {9, 30, true},  {11, 59, true}, {9, 30, false}};
// No unset span is among these, because a single one would keep the duration column from being
// packed.
const int kSpanMinutesPool[] = {30, 45, 60, 90, 90, 135};

/// Time records with ties, texts equal but for case, empty and unset values; every span set.
std::deque<CTRecord> keyedTimeTable()
{
    std::deque<CTRecord> records;
    Picker pick;
    for (int i = 0; i < 60; ++i) {
        CTRecord& record = records.emplace_back();
        // The note is the record's number, so it differs for all 60 records and lists of names
        // also reveal the order of ties.
        record.m_strNote = QString::number(i);
        record.m_strClient = QString::fromUtf8(pick.From(kTextPool));
        record.m_strProject = QString::fromUtf8(pick.From(kTextPool));
        record.m_strSubproject = QString::fromUtf8(pick.From(kTextPool));
        record.m_strTask = QString::fromUtf8(pick.From(kTextPool));
        record.m_strCurrency = QString::fromUtf8(pick.From(kTextPool));
        // The order of the picks is part of the data: a pick added or taken out here changes the
        // values drawn after it.
        const DatePick& date = pick.From(kDatePool);
        record.m_Date.Set(date.month, date.day, date.year);
        record.m_fRate = pick.From(kMoneyPool);
        record.m_fAmount = pick.From(kMoneyPool);
        record.m_bBillable = pick.From(kFlagPool);
        record.m_bBilled = pick.From(kFlagPool);
        const ClockPick& start = pick.From(kClockPool);
        record.SetStartTime(start.hour, start.minute, start.pm);
        const ClockPick& end = pick.From(kClockPool);
        record.SetEndTime(end.hour, end.minute, end.pm);
        const int minutes = pick.From(kSpanMinutesPool);
        // Split into hours and minutes, so 135 becomes 2 and 15. Spans of 90 and 135 minutes also
        // get a break of 15 minutes, the shorter ones a break of zero.
        record.SetDurationSpan(minutes / 60, minutes % 60);
        record.SetBreak(0, minutes > 60 ? 15 : 0);
    }
    return records;
}

template <class Record>
SortableRecCol pointersTo(const std::deque<Record>& records)
{
    // The pointers lead into the deque passed by reference, so the caller has to keep that deque
    // alive; a temporary may be passed only if the list is not used after the statement.
    SortableRecCol pointers;
    for (const Record& record : records) {
        pointers.append(&record);
    }
    return pointers;
}

// Both comparators offer their keys, so `MergeSortRecords` takes the keyed merge for them.
static_assert(recordsort::PacksKeys<CTRecordComparator>);
static_assert(recordsort::PacksKeys<CERecordComparator>);

/// True when the comparator packs its keys for these records, so the keyed merge is the one
/// that runs.
template <class Comparator>
bool packs(const Comparator& comparator, const SortableRecCol& records)
{
    // One 64-bit number per record holds the values of all sort keys together. Only the returned
    // flag matters here; the numbers are thrown away.
    std::vector<quint64> keys(static_cast<size_t>(records.size()));
    return comparator.PackKeys(records.data(), keys.data(), records.size());
}

template <class Comparator>
Comparator comparatorOf(std::initializer_list<SortOrderSpec> keys)
{
    Comparator comparator;
    for (const SortOrderSpec& key : keys) {
        comparator.append(key);
    }
    return comparator;
}

/// Sorts the records by each key list and expects the keyed sort to run and to give the
/// pairwise order.
template <class Comparator>
void expectKeyedOrderIsPairwiseOrder(const SortableRecCol& records,
                                     const std::vector<std::vector<SortOrderSpec>>& keyLists)
{
    for (const std::vector<SortOrderSpec>& keys : keyLists) {
        Comparator comparator;
        for (const SortOrderSpec& key : keys) {
            comparator.append(key);
        }
        // The trace reads the first key, so a key list must not be empty.
        SCOPED_TRACE(testing::Message()
                     << "first column " << keys.front().m_nColumnId << " direction "
                     << keys.front().m_nDirection << " keys " << keys.size());
        // Without this check the test could pass for nothing: if packing were refused, both sides
        // would run the pairwise merge and agree.
        EXPECT_TRUE(packs(comparator, records));
        SortableRecCol keyed = records;
        // The list is sorted in a copy, as the pairwise sort below has to start from the same
        // order. Ties depend on the starting order.
        MergeSortRecords(keyed, comparator, 0, keyed.size() - 1);
        EXPECT_EQ(names(keyed), names(pairwiseSorted(records, comparator)));
    }
}

std::vector<std::vector<SortOrderSpec>> everyColumnBothWays(std::initializer_list<quint32> columns)
{
    std::vector<std::vector<SortOrderSpec>> keyLists;
    for (const quint32 column : columns) {
        keyLists.push_back({{column, kAsc}});
        keyLists.push_back({{column, kDesc}});
    }
    return keyLists;
}

// The 17 columns give 34 sorts of the same 60 records. The numbers 106 and 9999 are included
// because a column that separates nothing must still pack and must leave the records in the
// merge's fixed order of ties.
TEST(RecordKeyedSort, EveryTimeColumnBothWaysGivesThePairwiseOrder)
{
    const std::deque<CTRecord> records = keyedTimeTable();
    expectKeyedOrderIsPairwiseOrder<CTRecordComparator>(
        pointersTo(records),
        everyColumnBothWays({sortcol::kTimeClient, sortcol::kTimeProject, sortcol::kTimeSubproject,
                             sortcol::kTimeTask, sortcol::kTimeRate, sortcol::kTimeCurrency,
                             sortcol::kTimeAmount, sortcol::kTimeBillable, sortcol::kTimeBilled,
                             sortcol::kDate, sortcol::kDuration, sortcol::kEffectiveDuration,
                             sortcol::kBreak, sortcol::kStartTime, sortcol::kEndTime, 106, 9999}));
}

// Several keys have to share one number, with the earlier key in the more significant part. A key
// with direction 0 is still expected to pack, unlike direction 2 in the fallback test. In the last
// list the client stands twice in opposite directions; the second can never decide, since it is
// asked only when the clients are already equal.
TEST(RecordKeyedSort, SeveralTimeKeysGiveThePairwiseOrder)
{
    const std::deque<CTRecord> records = keyedTimeTable();
    expectKeyedOrderIsPairwiseOrder<CTRecordComparator>(
        pointersTo(records),
        {{{sortcol::kTimeClient, kAsc}, {sortcol::kDate, kDesc}},
         {{sortcol::kTimeBillable, kAsc},
          {sortcol::kTimeClient, kDesc},
          {sortcol::kStartTime, kAsc}},
         {{sortcol::kDate, kAsc}, {sortcol::kTimeAmount, kDesc}, {sortcol::kDuration, kAsc}},
         {{sortcol::kTimeProject, kDesc}, {sortcol::kTimeClient, 0}, {sortcol::kTimeTask, kAsc}},
         {{sortcol::kTimeRate, kAsc}, {sortcol::kTimeAmount, kAsc}},
         // Several text columns, one of them twice: their texts are read in one pass.
         {{sortcol::kTimeClient, kAsc},
          {sortcol::kTimeProject, kDesc},
          {sortcol::kTimeClient, kDesc},
          {sortcol::kTimeTask, kAsc}}});
}

// The range has 36 records, from place 7 to 42 inclusive. Names of the whole lists are compared,
// so a record moved outside the range would be found as well.
TEST(RecordKeyedSort, SortsOnlyTheGivenRangeLikeThePairwiseSort)
{
    const std::deque<CTRecord> records = keyedTimeTable();
    const SortableRecCol all = pointersTo(records);
    const CTRecordComparator byClient =
        comparatorOf<CTRecordComparator>({{sortcol::kTimeClient, kAsc}});
    SortableRecCol keyed = all;
    MergeSortRecords(keyed, byClient, 7, 42);
    SortableRecCol pairwise = all;
    std::vector<const CVORec*> aux(static_cast<size_t>(all.size()));
    MergeSortRange(pairwise.data(), aux.data(), byClient, 7, 42);
    EXPECT_EQ(names(keyed), names(pairwise));
}

TEST(RecordKeyedSort, TextsSharingStorageRankByTheirCharacters)
{
    // Loaded records share the storage of equal texts; a text must still rank by what it
    // says, whether it shares its storage, has its own, or starts where a longer one does.
    static const char16_t kChars[] = u"Betamax";
    const QString shared = "Alpha";
    // The raw texts of 7 and 4 characters start at the same address, "Betamax" and "Beta". Ranks
    // remembered by address alone would treat them as one text. fromRawData does not copy the
    // characters, so the array has to outlive the strings, which is why it is static.
    const QString clients[] = {shared,
                               QString::fromRawData(reinterpret_cast<const QChar*>(kChars), 7),
                               "alpha",
                               QString::fromRawData(reinterpret_cast<const QChar*>(kChars), 4),
                               shared,
                               "BETA",
                               QString::fromUtf8("Alpha"),
                               QString::fromRawData(reinterpret_cast<const QChar*>(kChars), 4),
                               shared,
                               ""};
    std::deque<CTRecord> records;
    for (const QString& client : clients) {
        CTRecord& record = records.emplace_back();
        // Counted after the record was added, so the notes run from 1 to 10. They must differ, as
        // the comparison works on names.
        record.m_strNote = QString::number(records.size());
        record.m_strClient = client;
    }
    expectKeyedOrderIsPairwiseOrder<CTRecordComparator>(
        pointersTo(records), everyColumnBothWays({sortcol::kTimeClient}));
}

/// Expense records with ties, texts equal but for case and empty values; `miles` gives the
/// distances.
template <size_t N>
std::deque<CERecord> keyedExpenseTable(const char* const (&miles)[N])
{
    std::deque<CERecord> records;
    Picker pick;
    for (int i = 0; i < 60; ++i) {
        CERecord& record = records.emplace_back();
        record.m_strNote = QString::number(i);
        record.m_strClient = QString::fromUtf8(pick.From(kTextPool));
        record.m_strProject = QString::fromUtf8(pick.From(kTextPool));
        record.m_strDescription = QString::fromUtf8(pick.From(kTextPool));
        record.m_strPayment = QString::fromUtf8(pick.From(kTextPool));
        record.m_strCurrency = QString::fromUtf8(pick.From(kTextPool));
        // One pick is made here whatever the pool holds, so the other columns get the same values
        // for any list of distances.
        record.m_strMiles = QString::fromUtf8(pick.From(miles));
        const DatePick& date = pick.From(kDatePool);
        record.m_Date.Set(date.month, date.day, date.year);
        record.m_fAmount = pick.From(kMoneyPool);
        record.m_bBillable = pick.From(kFlagPool);
        record.m_bBilled = pick.From(kFlagPool);
        record.m_bReceipt = pick.From(kFlagPool);
        record.m_bReimbursable = pick.From(kFlagPool);
        record.m_bReimbursed = pick.From(kFlagPool);
    }
    return records;
}

// "9.5" and "9.50" are different texts but the same number and must tie, while "100" has to come
// after "12.25". The second pool holds nothing that reads as a number, so there the column is
// ordered as texts.
const char* const kNumberMiles[] = {"10", "9.5", "9.50", "100", "0", "12.25"};
const char* const kTextMiles[] = {"", "abc", "ABC", "far", "Far", "x"};

TEST(RecordKeyedSort, EveryExpenseColumnBothWaysGivesThePairwiseOrder)
{
    // The distances use a point as decimal sign, so they are numbers only under a locale that
    // reads it that way.
    ScopedLocale us(testlocale::UnitedStates());
    const auto columns = everyColumnBothWays(
        {sortcol::kExpClient, sortcol::kExpProject, sortcol::kExpDescription, sortcol::kExpPayment,
         sortcol::kExpCurrency, sortcol::kExpAmount, sortcol::kExpBillable, sortcol::kExpBilled,
         sortcol::kExpReceipt, sortcol::kExpReimbursable, sortcol::kExpReimbursed, sortcol::kDate,
         sortcol::kDistance, sortcol::kTimeClient});
    // The two pools stay in separate tables because the column can be packed only if its distances
    // are all numbers or all texts; a mixture is refused.
    for (const auto& records : {keyedExpenseTable(kNumberMiles), keyedExpenseTable(kTextMiles)}) {
        expectKeyedOrderIsPairwiseOrder<CERecordComparator>(pointersTo(records), columns);
    }
}

/// Values no single number per record can order; the sort then compares record pairs, and its
/// order is still the pairwise one.
TEST(RecordKeyedSort, ValuesWithoutATotalOrderFallBackToPairwiseComparison)
{
    ScopedLocale us(testlocale::UnitedStates());
    std::deque<CTRecord> unsetSpan = keyedTimeTable();
    // An unset span equals both 30 and 90 minutes, though these two differ. No single number per
    // record can express that.
    unsetSpan[5].SetDurationSpan(-1, -1);
    std::deque<CTRecord> notANumber = keyedTimeTable();
    // NaN is neither below, above nor equal to any number, so it has no place in a row of keys.
    notANumber[9].m_fAmount = std::numeric_limits<float>::quiet_NaN();
    // Mixing numbers and texts can even go round in a circle: 9 is below 10 as a number, "10" is
    // below "1X" as a text, and "1X" is below "9" as a text.
    const char* const mixedMiles[] = {"10", "abc", "9.5", ""};
    const std::deque<CERecord> mixed = keyedExpenseTable(mixedMiles);
    const std::deque<CTRecord> plain = keyedTimeTable();
    SortableRecCol withNull = pointersTo(plain);
    // The null goes in at place 3, among real records, so packing has to notice it while passing
    // over the list.
    withNull.insert(3, nullptr);

    const struct {
        const char* what;
        SortableRecCol records;
        SortOrderSpec key;
        bool expense;
    } cases[] = {
        {"unset span", pointersTo(unsetSpan), {sortcol::kDuration, kAsc}, false},
        {"NaN amount", pointersTo(notANumber), {sortcol::kTimeAmount, kDesc}, false},
        {"mixed distances", pointersTo(mixed), {sortcol::kDistance, kAsc}, true},
        {"null record", withNull, {sortcol::kTimeClient, kAsc}, false},
        {"direction 2", pointersTo(plain), {sortcol::kTimeClient, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SortableRecCol sorted = c.records;
        if (c.expense) {
            const auto comparator = comparatorOf<CERecordComparator>({c.key});
            EXPECT_FALSE(packs(comparator, c.records));
            MergeSortRecords(sorted, comparator, 0, sorted.size() - 1);
            // Compares the pointers and not the names, because a null record leaves no trace in
            // the names. The values have no total order, so the outcome depends on which pairs are
            // compared; it agrees only if both sides run the same merge.
            EXPECT_EQ(sorted, pairwiseSorted(c.records, comparator));
        } else {
            const auto comparator = comparatorOf<CTRecordComparator>({c.key});
            EXPECT_FALSE(packs(comparator, c.records));
            MergeSortRecords(sorted, comparator, 0, sorted.size() - 1);
            EXPECT_EQ(sorted, pairwiseSorted(c.records, comparator));
        }
    }
}

/// Notes each record the sort's key pass hands it, by its place in the list as given.
class SeenRecords final : public recordsort::RecordVisitor {
public:
    // Records are appended to a list per place, so a second visit to the same place shows up as a
    // list of two instead of replacing the first.
    void Visit(qsizetype index, const CVORec& record) override { seen[index].push_back(&record); }
    std::map<qsizetype, std::vector<const CVORec*>> seen;
};

TEST(RecordKeyedSort, TheSortWithItsOrderTellsWhereEachRecordCameFrom)
{
    // The keyed merge moves records as numbers with their places below them, or as key/place
    // pairs when the keys leave no room; either must give each sorted record's old place.
    std::deque<CTRecord> wide = keyedTimeTable();
    for (size_t i = 0; i < wide.size(); ++i) {
        // Rates and amounts over the whole float range: the two keys fill 64 bits.
        wide[i].m_fRate = i % 2 ? -3e38f : 3e38f;
        // Every third amount is -3e38, which gives ties; the others are all different, such as
        // 1.5e38 for i = 1 and 1e38 for i = 2. The values stay below the largest float, about
        // 3.4e38, so none becomes infinite.
        wide[i].m_fAmount = i % 3 ? 3e38f / float(i + 1) : -3e38f;
    }
    std::deque<CTRecord> notANumber = keyedTimeTable();
    notANumber[9].m_fAmount = std::numeric_limits<float>::quiet_NaN();
    const std::deque<CTRecord> plain = keyedTimeTable();
    const struct {
        const char* what;
        SortableRecCol records;
        std::vector<SortOrderSpec> keys;
        // Whether the keyed merge is expected to run, which is also the expected return value. A
        // single record gives false as well, although its client could be packed.
        bool keyed;
    } cases[] = {
        {"client, date",
         pointersTo(plain),
         {{sortcol::kTimeClient, kAsc}, {sortcol::kDate, kDesc}},
         true},
        {"ties only", pointersTo(plain), {{sortcol::kTimeBillable, kAsc}}, true},
        {"keys of 64 bits",
         pointersTo(wide),
         {{sortcol::kTimeRate, kAsc}, {sortcol::kTimeAmount, kDesc}},
         true},
        {"NaN amount", pointersTo(notANumber), {{sortcol::kTimeAmount, kAsc}}, false},
        {"one record", pointersTo(plain).mid(0, 1), {{sortcol::kTimeClient, kAsc}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTRecordComparator comparator;
        for (const SortOrderSpec& key : c.keys) {
            comparator.append(key);
        }
        SortableRecCol expected = c.records;
        MergeSortRecords(expected, comparator, 0, expected.size() - 1);
        SortableRecCol sorted = c.records;
        SeenRecords visitor;
        // Starts with a leftover entry, so that a sort without keys must be seen to clear it and
        // not just to leave the order untouched.
        recordsort::SortOrder order = {42};
        EXPECT_EQ(MergeSortRecordsWithOrder(sorted, comparator, visitor, order), c.keyed);
        EXPECT_EQ(sorted, expected);
        // Without the keyed merge there are no old places to check, and the test then makes no
        // demand on what the visitor has seen.
        if (!c.keyed) {
            EXPECT_TRUE(order.empty());
            continue;
        }
        // ASSERT is needed here, as the loop below reads the order at every place of the sorted
        // list.
        ASSERT_EQ(order.size(), size_t(sorted.size()));
        // Marks the old places already used. As many entries as records, all in range and none
        // used twice, means that the order is a true permutation.
        std::vector<bool> taken(order.size());
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            const qsizetype from = order[size_t(i)];
            // Stops the test before a bad place is used as an index into the list and the marks.
            ASSERT_TRUE(from >= 0 && from < c.records.size());
            EXPECT_FALSE(taken[size_t(from)]) << "place " << from << " given twice";
            taken[size_t(from)] = true;
            // The order maps new place to old place: the record now at i must be the one that
            // stood at order[i] in the list as given.
            EXPECT_EQ(sorted[i], c.records[from]) << "at " << i;
        }
        // As many places as records, with exactly one record under each, shows that the key pass
        // visits a record once and names it by its place before the sort.
        ASSERT_EQ(visitor.seen.size(), size_t(c.records.size()));
        for (const auto& [index, records] : visitor.seen) {
            EXPECT_EQ(records, std::vector<const CVORec*>{c.records[index]}) << "place " << index;
        }
    }
}

} // namespace
