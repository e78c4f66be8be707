/*
 * Checks a CTRecord from three sides: what its setters do to times, spans and money, which columns
 * its schema describes, and how it is written to and read from a blob. The setter rules sit in a
 * table of SetterCase rows; the parameterised test runs a row's act on a fresh record and compares
 * the outcome with the row's other fields, so a new rule mostly needs a new row. The blob tests
 * build the expected bytes item by item and compare whole arrays, which makes the item order part
 * of the contract. Unset values are stored numbers: hour 50, and -1 for spans, date parts, amount
 * and rate.
 */
#include "core/records/record_pool.h"
#include "core/records/time_record.h"
#include "core/values/value_texts.h"
#include "data_access/record_base.h"
#include "tests/core/record_test_support.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using recordtest::BlobBytes;
using testlocale::ScopedLocale;

/// "h:mm AM" of a record's start or end as stored, "--:--" for hour 50.
QString timeOf(int hour, int minute, bool pm)
{
    // Only the hour decides whether a time is unset, so minute and pm are ignored here. An hour
    // that is merely out of range, such as 13, would still be printed as a number.
    if (hour == RecordTimes::kUnsetHour) {
        return QStringLiteral("--:--");
    }
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(pm ? u"PM" : u"AM");
}

QString startOf(const CTRecord& r)
{
    return timeOf(r.StartHour(), r.StartMinute(), r.StartPM());
}

QString endOf(const CTRecord& r)
{
    return timeOf(r.EndHour(), r.EndMinute(), r.EndPM());
}

TEST(TimeRecord, NewRecordIsUnset)
{
    ScopedLocale locale(testlocale::UnitedStates());
    CTRecord record;
    // The starting values differ from the expected ones, so the checks prove that GetStartTime
    // overwrites all three outputs even when it returns false.
    int hour = 0, minute = -5;
    bool pm = true;
    EXPECT_FALSE(record.GetStartTime(hour, minute, pm));
    EXPECT_EQ(hour, 50);
    EXPECT_EQ(minute, 0);
    EXPECT_FALSE(pm);
    EXPECT_FALSE(record.GetEndTime(hour, minute, pm));
    EXPECT_FALSE(record.Spans().Duration().IsSet());
    EXPECT_FALSE(record.Spans().Break().IsSet());
    EXPECT_FALSE(record.Spans().Effective().IsSet());
    EXPECT_EQ(record.m_Date.Month(), -1);
    EXPECT_EQ(record.m_Date.Day(), -1);
    EXPECT_EQ(record.m_Date.Year(), -1);
    EXPECT_EQ(record.m_fAmount, -1.0f);
    EXPECT_EQ(record.m_fRate, -1.0f);
    // Starts at 5 to show that a failed GetAmount writes 0 to the caller, not the -1 that the
    // field itself holds.
    float value = 5;
    EXPECT_FALSE(record.GetAmount(value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(record.GetRate(value));
    EXPECT_TRUE(record.GetAmountText().isEmpty());
    EXPECT_TRUE(record.GetRateText().isEmpty());
    EXPECT_FALSE(record.IsSet());
}

TEST(TimeRecord, ResetKeepsTheIdentifierAndCopyTakesEverything)
{
    CTRecord record = recordtest::FilledTimeRecord();
    const QString id = record.GetId();
    // Without a derived amount to begin with, the flag checks after the copy and after Reset would
    // pass without proving anything.
    ASSERT_TRUE(record.IsAmountDerived());

    CTRecord copy;
    copy = record;
    recordtest::ExpectSameTimeRecord(copy, record);
    EXPECT_TRUE(copy.IsAmountDerived());
    EXPECT_FALSE(copy.IsRateDerived());

    record.Reset();
    EXPECT_EQ(record.GetId(), id);
    // Reset must leave the record equal to a new one in the compared values. The false argument is
    // also used for the blob round trip, where the identifier is likewise not carried over.
    recordtest::ExpectSameTimeRecord(record, CTRecord(), false);
    EXPECT_FALSE(record.IsAmountDerived());
}

TEST(TimeRecord, SchemaNamesTheTwentyFiveColumns)
{
    CTRecord record;
    ASSERT_EQ(record.GetSchemaSize(), 25);
    const _VORECCOL* schema = record.GetSchema();
    ASSERT_NE(schema, nullptr);
    // The position in this list is the column index, and the numeric indexes used further down
    // rely on it: 10 is the rate, 12 the amount, 23 the note and 24 the identifier.
    const char* names[] = {
        "FLD_START_HOUR",   "FLD_START_MINUTE",  "FLD_START_TIME_PM", "FLD_END_HOUR",
        "FLD_END_MINUTE",   "FLD_END_TIME_PM",   "FLD_CLIENT",        "FLD_PROJECT",
        "FLD_SUBPROJECT",   "FLD_TASK",          "FLD_RATE",          "FLD_CURRENCY",
        "FLD_AMOUNT",       "FLD_BILLABLE",      "FLD_BILLED",        "FLD_EXPORTED",
        "FLD_DURATION_HRS", "FLD_DURATION_MINS", "FLD_BREAK_HRS",     "FLD_BREAK_MINS",
        "FLD_DATE_MONTH",   "FLD_DATE_DAY",      "FLD_DATE_YEAR",     "FLD_NOTE",
        "FLD_GUID"};
    for (int i = 0; i < 25; ++i) {
        // Stops the test before EXPECT_STREQ when a name is missing; the streamed index tells
        // which column failed.
        ASSERT_NE(schema[i].pszName, nullptr) << i;
        EXPECT_STREQ(schema[i].pszName, names[i]) << i;
        EXPECT_FALSE(schema[i].bNullable) << i;
        // Index 24, FLD_GUID, is the sole primary key, so the flag must be false for the 24
        // columns before it.
        EXPECT_EQ(schema[i].bPrimaryKey, i == 24) << i;
        EXPECT_FALSE(schema[i].bIndexed) << i;
    }
    EXPECT_EQ(schema[10].nType, VOCOL_FLOAT);
    EXPECT_EQ(schema[12].nType, VOCOL_FLOAT);
    EXPECT_EQ(schema[23].nType, VOCOL_TEXT);
    EXPECT_EQ(schema[6].nType, VOCOL_VARCHAR);
    EXPECT_EQ(schema[6].nLength, 255);
    EXPECT_EQ(schema[24].nLength, 32);
    EXPECT_EQ(schema[0].nType, VOCOL_SMALLINT);
    // Compares addresses, not contents: a second record must hand out the very same array.
    EXPECT_EQ(CTRecord().GetSchema(), schema); // one table for every time record

    EXPECT_STREQ(record.GetRuntimeClass()->m_lpszClassName, "CTRecord");
    EXPECT_TRUE(record.GetRuntimeClass()->IsDerivedFrom(&CVORec::classCVORec));
    // The runtime class serves for the name and the derivation check, but it cannot create a
    // record: CreateObject gives null.
    EXPECT_EQ(record.GetRuntimeClass()->CreateObject(), nullptr);
}

/// One step of the setter table: what is done to a record and what it must then hold.
struct SetterCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only characters that GoogleTest accepts there.
    const char* name;
    std::function<bool(CTRecord&)> act; ///< returns the last setter's result (true for void)
    // Start and end are written as timeOf prints them, without a leading zero on the hour, while
    // duration and effective are clock texts with two-digit hours. In both forms "--:--" means
    // unset.
    const char* start;
    const char* end;
    const char* duration;
    const char* effective;
    // For amount and rate, -1 means unset. Zero is a proper value, as
    // AmountOverNoHoursGivesRateZero shows.
    float amount;
    float rate;
    // Tells that the value was computed from its counterpart and the effective duration instead of
    // being entered. At most one of the two flags may be true.
    bool amountDerived;
    bool rateDerived;
    bool result;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const SetterCase& c, std::ostream* out)
{
    *out << c.name;
}

// Stands in for act in the row that checks an untouched record; it returns true because that row
// expects a true result.
bool none(CTRecord&)
{
    return true;
}

const SetterCase kSetterCases[] = {
    // Duration from the two times, and the noon rule.
    {"DayTimes",
     [](CTRecord& r) {
         // Both times are known after the second call, so the duration appears then: 9:00 to 17:30
         // is 8:30. With no break set, the effective duration is the same.
         r.SetStartTime(9, 0, false);
         r.SetEndTime(5, 30, true);
         return true;
     },
     "9:00 AM", "5:30 PM", "08:30", "08:30", -1, -1, false, false, true},
    {"AcrossMidnight",
     [](CTRecord& r) {
         // A PM start with an AM end is read as running into the next day: 22:00 to 24:00 plus
         // 2:00 gives 4:00.
         r.SetStartTime(10, 0, true);
         r.SetEndTime(2, 0, false);
         return true;
     },
     "10:00 PM", "2:00 AM", "04:00", "04:00", -1, -1, false, false, true},
    {"StartAtNoonEndBeforeNoonCrossesMidnight",
     [](CTRecord& r) {
         // Noon counts as PM, so an 11:59 AM end belongs to the next day and the span is one
         // minute short of 24 hours.
         r.SetStartTime(12, 0, true);
         r.SetEndTime(11, 59, false);
         return true;
     },
     "12:00 PM", "11:59 AM", "23:59", "23:59", -1, -1, false, false, true},
    {"EndBeforeMorningStartGivesNoDuration",
     [](CTRecord& r) {
         // Both times are in the morning, so no midnight is assumed; an end before the start
         // leaves the duration unset instead of giving 23:00.
         r.SetStartTime(9, 0, false);
         r.SetEndTime(8, 0, false);
         return true;
     },
     "9:00 AM", "8:00 AM", "--:--", "--:--", -1, -1, false, false, true},
    {"EqualTimesGiveNoDuration",
     [](CTRecord& r) {
         // Equal times mean neither a zero span nor a full day: the duration stays unset.
         r.SetStartTime(11, 0, true);
         r.SetEndTime(11, 0, true);
         return true;
     },
     "11:00 PM", "11:00 PM", "--:--", "--:--", -1, -1, false, false, true},
    {"OneTimeAloneGivesNoDuration",
     [](CTRecord& r) {
         r.SetEndTime(4, 0, true);
         return true;
     },
     "--:--", "4:00 PM", "--:--", "--:--", -1, -1, false, false, true},
    {"StartIsClamped",
     [](CTRecord& r) {
         // Hour 0 becomes 12 and minute 75 becomes 59, so the time is stored as 12:59 AM and not
         // carried into the next hour.
         r.SetStartTime(0, 75, false);
         return true;
     },
     "12:59 AM", "--:--", "--:--", "--:--", -1, -1, false, false, true},
    {"EndIsClamped",
     [](CTRecord& r) {
         // The end follows the same limits: hour 13 becomes 12 and minute -4 becomes 0.
         r.SetEndTime(13, -4, true);
         return true;
     },
     "--:--", "12:00 PM", "--:--", "--:--", -1, -1, false, false, true},
    // With a duration, the other end follows.
    {"StartMovesEnd",
     [](CTRecord& r) {
         // The order matters. With the duration already set, SetStartTime keeps it and computes
         // the end, 9:00 plus 1:30, instead of deriving a duration from two times.
         r.SetDurationSpan(1, 30);
         r.SetStartTime(9, 0, false);
         return true;
     },
     "9:00 AM", "10:30 AM", "01:30", "01:30", -1, -1, false, false, true},
    {"StartMovesEndPastNoon",
     [](CTRecord& r) {
         r.SetDurationSpan(1, 0);
         r.SetStartTime(11, 30, false);
         return true;
     },
     "11:30 AM", "12:30 PM", "01:00", "01:00", -1, -1, false, false, true},
    {"StartMovesEndPastMidnight",
     [](CTRecord& r) {
         r.SetDurationSpan(2, 0);
         r.SetStartTime(11, 0, true);
         return true;
     },
     "11:00 PM", "1:00 AM", "02:00", "02:00", -1, -1, false, false, true},
    {"EndMovesStartBack",
     [](CTRecord& r) {
         // Setting the end works backwards: 17:00 less 8:15 gives a start of 8:45 AM.
         r.SetDurationSpan(8, 15);
         r.SetEndTime(5, 0, true);
         return true;
     },
     "8:45 AM", "5:00 PM", "08:15", "08:15", -1, -1, false, false, true},
    {"DurationOfMoreThanADayWrapsTheEnd",
     [](CTRecord& r) {
         // 23:00 plus 25 hours is 48:00, which wraps to 12:00 AM. Only the clock time wraps; the
         // duration stays 25:00 although the two times alone would suggest one hour.
         r.SetDurationSpan(25, 0);
         r.SetStartTime(11, 0, true);
         return true;
     },
     "11:00 PM", "12:00 AM", "25:00", "25:00", -1, -1, false, false, true},
    {"DurationOfDaysWrapsTheStart",
     [](CTRecord& r) {
         // Going back can cross several midnights: 1:00 less 49:30 is -48:30, and adding three
         // days gives 23:30. One added day would not be enough.
         r.SetDurationSpan(49, 30);
         r.SetEndTime(1, 0, false);
         return true;
     },
     "11:30 PM", "1:00 AM", "49:30", "49:30", -1, -1, false, false, true},
    // SetDuration moves one end.
    {"DurationMovesEnd",
     [](CTRecord& r) {
         // The two times first give a duration of 1:30. The last argument then picks the end to
         // move: false keeps the start, so the end becomes 10:00.
         r.SetStartTime(9, 0, false);
         r.SetEndTime(10, 30, false);
         r.SetDuration(1, 0, false);
         return true;
     },
     "9:00 AM", "10:00 AM", "01:00", "01:00", -1, -1, false, false, true},
    {"DurationMovesStartWhenAsked",
     [](CTRecord& r) {
         // With true the end stays and the start moves, from 9:00 to 9:30.
         r.SetStartTime(9, 0, false);
         r.SetEndTime(10, 30, false);
         r.SetDuration(1, 0, true);
         return true;
     },
     "9:30 AM", "10:30 AM", "01:00", "01:00", -1, -1, false, false, true},
    {"DurationMovesTheMissingStart",
     [](CTRecord& r) {
         // The flag asks to move the end, but there is no start to count from, so the missing
         // start is computed instead: 16:00 less 2:00.
         r.SetEndTime(4, 0, true);
         r.SetDuration(2, 0, false);
         return true;
     },
     "2:00 PM", "4:00 PM", "02:00", "02:00", -1, -1, false, false, true},
    {"DurationMovesTheMissingEnd",
     [](CTRecord& r) {
         // The mirror case: the flag asks to move the start, yet the end is the missing one. The
         // 90 minutes are normalised to 1:30, which takes 23:00 to 0:30.
         r.SetStartTime(11, 0, true);
         r.SetDuration(0, 90, true);
         return true;
     },
     "11:00 PM", "12:30 AM", "01:30", "01:30", -1, -1, false, false, true},
    {"DurationWithoutTimes",
     [](CTRecord& r) {
         r.SetDuration(3, 0, false);
         return true;
     },
     "--:--", "--:--", "03:00", "03:00", -1, -1, false, false, true},
    {"DurationFromAnInvalidStartClearsBothTimes",
     [](CTRecord& r) {
         // SetStartHour stores 13 without limiting it, unlike SetStartTime. SetDuration then has
         // no usable start to count from, so it clears both times, even the valid end, and keeps
         // just the new duration.
         r.SetEndTime(4, 0, true);
         r.SetStartHour(13);
         r.SetDuration(1, 0, false);
         return true;
     },
     "--:--", "--:--", "01:00", "01:00", -1, -1, false, false, true},
    {"NegativeDurationUnsetsItAndKeepsTheTimes",
     [](CTRecord& r) {
         r.SetStartTime(9, 0, false);
         r.SetEndTime(10, 0, false);
         r.SetDuration(-1, 0, false);
         return true;
     },
     "9:00 AM", "10:00 AM", "--:--", "--:--", -1, -1, false, false, true},
    {"ClearingATimeChangesNothingElse",
     [](CTRecord& r) {
         // Clearing a time does not undo what was computed from it: the duration of 1:00 remains
         // although one of its ends is gone.
         r.SetStartTime(9, 0, false);
         r.SetEndTime(10, 0, false);
         r.ClearStartTime();
         return true;
     },
     "--:--", "10:00 AM", "01:00", "01:00", -1, -1, false, false, true},
    // Break and effective duration.
    {"BreakShortensTheEffectiveDuration",
     [](CTRecord& r) {
         r.SetDurationSpan(8, 0);
         r.SetBreak(0, 45);
         return true;
     },
     "--:--", "--:--", "08:00", "07:15", -1, -1, false, false, true},
    {"NegativeBreakClearsIt",
     [](CTRecord& r) {
         // A negative part unsets the whole break, so the 10 minutes passed with it are ignored
         // and the effective duration returns to 8:00.
         r.SetDurationSpan(8, 0);
         r.SetBreak(0, 45);
         r.SetBreak(-1, 10);
         return true;
     },
     "--:--", "--:--", "08:00", "08:00", -1, -1, false, false, true},
    {"BreakLongerThanTheDuration",
     [](CTRecord& r) {
         // A break one minute longer than the duration leaves the effective duration unset, never
         // negative.
         r.SetDurationSpan(1, 0);
         r.SetBreak(1, 1);
         return true;
     },
     "--:--", "--:--", "01:00", "--:--", -1, -1, false, false, true},
    // Money.
    {"RateDerivesTheAmountAndBreakFollows",
     [](CTRecord& r) {
         // SetRate first derives 2.5 hours times 50, an amount of 125. The later break cuts the
         // effective duration to 2:00, and since the record is billable the amount is recomputed
         // to 100.
         r.SetBillable(true);
         r.SetDurationSpan(2, 30);
         const bool derived = r.SetRate(50);
         r.SetBreak(0, 30);
         return derived;
     },
     "--:--", "--:--", "02:30", "02:00", 100, 50, true, false, true},
    {"AmountDerivesTheRate",
     [](CTRecord& r) {
         // The rate is derived as 100 / 2 = 50 at first. When the duration doubles, the entered
         // amount stays fixed and the derived rate drops to 25.
         r.SetBillable(true);
         r.SetDurationSpan(2, 0);
         const bool derived = r.SetAmount(100);
         r.SetDurationSpan(4, 0);
         return derived;
     },
     "--:--", "--:--", "04:00", "04:00", 100, 25, false, true, true},
    {"AmountOverNoHoursGivesRateZero",
     [](CTRecord& r) {
         // A duration of 0:00 is set, unlike a missing one, so a rate is still derived; it is 0
         // because there are no hours to divide by.
         r.SetDurationSpan(0, 0);
         return r.SetAmount(100);
     },
     "--:--", "--:--", "00:00", "00:00", 100, 0, false, true, true},
    {"AmountWithoutEffectiveDurationLeavesTheRate",
     [](CTRecord& r) {
         // Without an effective duration nothing can be derived: SetAmount returns false, and both
         // numbers stay as entered with neither flag set.
         r.SetRate(30);
         return r.SetAmount(100);
     },
     "--:--", "--:--", "--:--", "--:--", 100, 30, false, false, false},
    {"NegativeAmountClearsIt",
     [](CTRecord& r) {
         // SetRate derives an amount of 20 here. The negative amount then replaces it with -1,
         // drops the derived flag and leaves the rate alone; the false result says that no rate
         // was derived.
         r.SetDurationSpan(2, 0);
         r.SetRate(10);
         return r.SetAmount(-3);
     },
     "--:--", "--:--", "02:00", "02:00", -1, 10, false, false, false},
    {"NegativeRateClearsIt",
     [](CTRecord& r) {
         r.SetDurationSpan(2, 0);
         r.SetAmount(10);
         return r.SetRate(-0.5f);
     },
     "--:--", "--:--", "02:00", "02:00", 10, -1, false, false, false},
    {"EnteredRateDerivesTheAmountWhenTimesArrive",
     [](CTRecord& r) {
         // SetRate returns false since no duration exists yet, but the rate is remembered. Once
         // both times are in, two hours at 40 give the derived amount of 80.
         r.SetBillable(true);
         const bool derived = r.SetRate(40);
         r.SetStartTime(9, 0, false);
         r.SetEndTime(11, 0, false);
         return derived;
     },
     "9:00 AM", "11:00 AM", "02:00", "02:00", 80, 40, true, false, false},
    {"EnteredAmountDerivesTheRateWhenADurationArrives",
     [](CTRecord& r) {
         r.SetBillable(true);
         r.SetAmount(90);
         r.SetDuration(3, 0, false);
         return true;
     },
     "--:--", "--:--", "03:00", "03:00", 90, 30, false, true, true},
    {"NotBillableRecomputesNothing",
     [](CTRecord& r) {
         // Span changes recompute money only on a billable record, so the amount stays unset here.
         // SetRate and SetAmount themselves derive without that flag, as the money cases that
         // never call SetBillable show.
         r.SetRate(40);
         r.SetDurationSpan(2, 0);
         return true;
     },
     "--:--", "--:--", "02:00", "02:00", -1, 40, false, false, true},
    {"LostDurationClearsTheDerivedAmount",
     [](CTRecord& r) {
         // The derived amount cannot outlive its duration and goes back to -1. The flag stays
         // true, so IsAmountDerived does not promise that an amount is present.
         r.SetBillable(true);
         r.SetDurationSpan(2, 0);
         r.SetRate(50);
         r.SetDurationSpan(-1, -1);
         return true;
     },
     "--:--", "--:--", "--:--", "--:--", -1, 50, true, false, true},
    {"LostDurationClearsTheDerivedRate",
     [](CTRecord& r) {
         // SetDurationSpan changes the span and the money that depends on it but not the times,
         // which is why 9:00 and 10:00 survive while the rate is cleared.
         r.SetBillable(true);
         r.SetStartTime(9, 0, false);
         r.SetEndTime(10, 0, false);
         r.SetAmount(60);
         r.SetDurationSpan(-1, 0);
         return true;
     },
     "9:00 AM", "10:00 AM", "--:--", "--:--", 60, -1, false, true, true},
    {"UnbillingClearsTheMoney",
     [](CTRecord& r) {
         // Turning billable off clears amount, rate, their derived flags and the billed mark, but
         // not the duration. The result column is used here to check the two flags that SetterCase
         // has no fields for.
         r.SetBillable(true);
         r.m_bBilled = true;
         r.SetDurationSpan(2, 0);
         r.SetRate(50);
         r.SetBillable(false);
         return !r.m_bBilled && !r.m_bBillable;
     },
     "--:--", "--:--", "02:00", "02:00", -1, -1, false, false, true},
    {"NothingDone", none, "--:--", "--:--", "--:--", "--:--", -1, -1, false, false, true},
};

// Needs no members: each test gets its row from GetParam and builds its own record, so the rows
// cannot influence one another.
class TimeRecordSetters : public testing::TestWithParam<SetterCase> {};

TEST_P(TimeRecordSetters, KeepTimesSpansAndMoneyConsistent)
{
    ScopedLocale locale(testlocale::UnitedStates());
    const SetterCase& c = GetParam();
    CTRecord record;
    // Must come first, because act changes the record that the remaining checks read.
    EXPECT_EQ(c.act(record), c.result);
    EXPECT_EQ(startOf(record), QString::fromUtf8(c.start));
    EXPECT_EQ(endOf(record), QString::fromUtf8(c.end));
    EXPECT_EQ(record.Spans().Duration().ClockText(), QString::fromUtf8(c.duration));
    EXPECT_EQ(record.Spans().Effective().ClockText(), QString::fromUtf8(c.effective));
    EXPECT_FLOAT_EQ(record.m_fAmount, c.amount);
    EXPECT_FLOAT_EQ(record.m_fRate, c.rate);
    EXPECT_EQ(record.IsAmountDerived(), c.amountDerived);
    EXPECT_EQ(record.IsRateDerived(), c.rateDerived);
    // Holds for all rows, whatever their columns say: were both values derived, neither would be
    // an entered number to compute the other from.
    EXPECT_FALSE(record.IsAmountDerived() && record.IsRateDerived());
}

// The generator names each test after its row, so one case can be picked with a filter and keeps
// its name when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Cases, TimeRecordSetters, testing::ValuesIn(kSetterCases),
                         [](const testing::TestParamInfo<SetterCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(TimeRecord, SingleValueSettersStoreOnlyTheirValue)
{
    CTRecord record;
    // A duration is present on purpose: SetStartTime would move the end now, whereas the
    // single-value setters must not trigger that.
    record.SetDurationSpan(1, 0);
    record.SetStartHour(3);
    record.SetStartMinute(7);
    record.SetStartPM(true);
    record.SetEndHour(4);
    record.SetEndMinute(8);
    EXPECT_EQ(startOf(record), u"3:07 PM");
    // SetEndPM is never called, so the end keeps its initial AM. The resulting times do not fit
    // the 1:00 duration, which stays as it was set.
    EXPECT_EQ(endOf(record), u"4:08 AM");
    EXPECT_EQ(record.Spans().Duration().ClockText(), u"01:00");
}

TEST(TimeRecord, MoneyTextsFollowTheLocale)
{
    CTRecord record;
    record.SetDurationSpan(2, 0);
    record.SetRate(12.5f);
    {
        // The block ends the first locale's scope before the next one starts. The same record
        // yields both texts, so the separator is chosen when the text is asked for, not when the
        // rate is set.
        ScopedLocale locale(testlocale::UnitedStates());
        EXPECT_EQ(record.GetRateText(), u"12.50");
        EXPECT_EQ(record.GetAmountText(), u"25.00");
    }
    ScopedLocale locale(testlocale::Germany());
    EXPECT_EQ(record.GetRateText(), u"12,50");
    float amount = 0;
    EXPECT_TRUE(record.GetAmount(amount));
    EXPECT_EQ(amount, 25.0f);
}

TEST(TimeRecord, TimesReachTheTimeTexts)
{
    ScopedLocale locale(testlocale::UnitedStates());
    CTRecord record;
    record.SetStartTime(12, 5, true);
    // The formatter is handed the record as its RecordTimes part, which is all it needs to read
    // either end.
    const RecordTimes& times = record;
    EXPECT_EQ(FormatRecordTimeText(times, RecordTimes::StartTime), u"12:05 PM");
    EXPECT_EQ(FormatRecordTimeText(times, RecordTimes::EndTime), u"--:--");
}

// Blob

/// The items of a time record's blob in their stored order.
QByteArray expectedTimeBlob(const CTRecord& r)
{
    // The order differs from the schema: the date precedes the texts, and the rate sits between
    // project and subproject. As the values come from the record itself, this checks order and
    // encoding; the tests with literal values check the numbers.
    BlobBytes b;
    b.Int(r.StartHour()).Int(r.StartMinute()).Byte(r.StartPM());
    b.Int(r.EndHour()).Int(r.EndMinute()).Byte(r.EndPM());
    b.Int(r.Spans().Duration().Hours()).Int(r.Spans().Duration().Minutes());
    b.Int(r.Spans().Break().Hours()).Int(r.Spans().Break().Minutes());
    b.Int(r.m_Date.Month()).Int(r.m_Date.Day()).Int(r.m_Date.Year());
    b.Text(r.m_strClient).Text(r.m_strProject).Float(r.m_fRate);
    b.Text(r.m_strSubproject).Text(r.m_strTask).Text(r.m_strCurrency).Float(r.m_fAmount);
    b.Byte(r.m_bBillable).Byte(r.m_bBilled).Byte(r.m_bExported).Text(r.m_strNote);
    return b.Bytes();
}

TEST(TimeRecordBlob, UnsetRecordHasTheStoredUnsetValues)
{
    CTRecord record;
    BlobBytes expected;
    expected.Int(50).Int(0).Byte(false);              // start
    expected.Int(50).Int(0).Byte(false);              // end
    expected.Int(-1).Int(-1).Int(-1).Int(-1);         // duration, break
    expected.Int(-1).Int(-1).Int(-1);                 // date
    expected.Text({}).Text({}).Float(-1.0f);          // client, project, rate
    expected.Text({}).Text({}).Text({}).Float(-1.0f); // subproject, task, currency, amount
    expected.Byte(false).Byte(false).Byte(false).Text({});
    EXPECT_EQ(recordtest::SerializeToBytes(record), expected.Bytes());
    // There are 24 items with an 8-byte header each, holding 11 integers, 2 floats and 5 single
    // bytes. The 6 empty texts add only their headers, so the total is 249.
    EXPECT_EQ(expected.Bytes().size(), 24 * 8 + 11 * 4 + 2 * 4 + 5);
}

TEST(TimeRecordBlob, FilledRecordMatchesTheItemOrderByteForByte)
{
    CTRecord record = recordtest::FilledTimeRecord();
    // Short texts replace the project and the note so that the expected bytes can be spelled out
    // below.
    record.m_strProject = QStringLiteral("P");
    record.m_strNote = QStringLiteral("n");
    BlobBytes expected;
    expected.Int(9).Int(15).Byte(false).Int(5).Int(45).Byte(true);
    // The literals agree with each other: 9:15 to 17:45 is 8:30, less a break of 0:30 leaves 8
    // hours, and 8 times 42.5 is the amount of 340.
    expected.Int(8).Int(30).Int(0).Int(30).Int(2).Int(29).Int(2024);
    expected.Text(u"Ostrander & Sons"_qs).Text(u"P"_qs).Float(42.5f);
    expected.Text(u"Sub \"one\""_qs).Text(u"Fieldwork"_qs).Text(u"EUR"_qs).Float(340.0f);
    expected.Byte(true).Byte(true).Byte(true).Text(u"n"_qs);
    EXPECT_EQ(recordtest::SerializeToBytes(record), expected.Bytes());
}

TEST(TimeRecordBlob, RoundTripsSetAndUnsetRecords)
{
    ScopedLocale locale(testlocale::UnitedStates());
    const CTRecord records[] = {CTRecord(), recordtest::FilledTimeRecord()};
    for (const CTRecord& source : records) {
        CTRecord original = source;
        const QByteArray bytes = recordtest::SerializeToBytes(original);
        EXPECT_EQ(bytes, expectedTimeBlob(original));
        CTRecord copy;
        ASSERT_TRUE(recordtest::DeserializeBytes(copy, bytes));
        recordtest::ExpectSameTimeRecord(copy, original, false);
        EXPECT_FALSE(copy.IsSet()); // the identifier is not in the blob
        // The derived flags are not stored either, so even the filled record, whose amount was
        // derived, comes back with the amount as a plain value.
        EXPECT_FALSE(copy.IsAmountDerived());
    }
}

TEST(TimeRecordNote, EveryNoteReadsBackWholeFromTheRecordItsCopiesAndItsBlob)
{
    // Unpaired halves of a surrogate pair, and zeros inside and at the end of the text. None of
    // these arrays can be read as a terminated string, so the list below passes their lengths
    // explicitly.
    const char16_t loneHigh[] = {u'a', 0xD83D, u'b'};
    const char16_t loneLow[] = {u'a', 0xDE00};
    const char16_t withNul[] = {u'a', 0, u'b', 0};
    const QString notes[] = {
        QString(),
        QStringLiteral("Call 17: agreed the next steps"),
        QStringLiteral(u"ÿ first, été, 東京, 😀 pair"),
        QString(reinterpret_cast<const QChar*>(loneHigh), 3),
        QString(reinterpret_cast<const QChar*>(loneLow), 2),
        QString(reinterpret_cast<const QChar*>(withNul), 4),
        QString(3000, u'n') + QStringLiteral(u"é end"),
    };
    // Lives outside the loop, so every note is kept in a pool that already holds the earlier ones
    // and must still read back as itself.
    RecordTextPool pool;
    for (const QString& note : notes) {
        CTRecord record;
        record.m_strNote = note;
        EXPECT_EQ(record.m_strNote.Text(), note) << note.toStdString();
        EXPECT_EQ(record.m_strNote.size(), note.size());
        EXPECT_EQ(record.m_strNote.isEmpty(), note.isEmpty());
        const CTRecord copy = record;
        EXPECT_EQ(QString(copy.m_strNote), note);
        EXPECT_EQ(RecordNote::Kept(note, &pool).Text(), note);

        // A blob writes its texts as UTF-8, which holds no half of a pair.
        if (note.isValidUtf16()) {
            CTRecord back;
            ASSERT_TRUE(recordtest::DeserializeBytes(back, recordtest::SerializeToBytes(record)));
            EXPECT_EQ(back.m_strNote.Text(), note) << note.toStdString();
        }
    }
}

TEST(TimeRecordBlob, NegativePartsUnsetTheSpanAndBadDatesReset)
{
    CTRecord record;
    BlobBytes items;
    items.Int(9).Int(0).Byte(false).Int(10).Int(0).Byte(false);
    // The 75 minutes carry over into 2:15, while the negative break part unsets the whole break.
    // The loaded duration wins over the times, which would give only 1:00.
    items.Int(1).Int(75).Int(0).Int(-5); // duration 1:75, break 0:-5
    items.Int(0).Int(12).Int(2020);      // month 0
    items.Text({}).Text({}).Float(3).Text({}).Text({}).Text({}).Float(6);
    items.Byte(false).Byte(false).Byte(false).Text({});
    const QByteArray bytes = items.Bytes();
    ASSERT_TRUE(recordtest::DeserializeBytes(record, bytes));
    EXPECT_EQ(record.Spans().Duration().ClockText(), u"02:15");
    EXPECT_FALSE(record.Spans().Break().IsSet());
    EXPECT_EQ(record.Spans().Effective().ClockText(), u"02:15");
    // One bad part resets the complete date, so the valid year 2020 is dropped as well.
    EXPECT_EQ(record.m_Date.Month(), -1);
    EXPECT_EQ(record.m_Date.Year(), -1);
}

TEST(TimeRecordBlob, BadArgumentsAndDamagedBlobsFail)
{
    CTRecord record = recordtest::FilledTimeRecord();
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_FALSE(record.Serialize(nullptr, &size));
    EXPECT_FALSE(record.Serialize(&data, nullptr));
    EXPECT_FALSE(record.Deserialize(nullptr, 10));

    const QByteArray whole = recordtest::SerializeToBytes(record);
    CTRecord target = recordtest::FilledTimeRecord();
    // A marker that the blob does not contain: if it survives a failed load, the client was not
    // overwritten on the way.
    target.m_strClient = QStringLiteral("kept");
    // Cut inside the note's data, and inside the first item's header.
    for (qsizetype cut : {whole.size() - 1, qsizetype(5)}) {
        EXPECT_FALSE(recordtest::DeserializeBytes(target, whole.left(cut))) << cut;
        EXPECT_EQ(target.m_strClient, u"kept");
    }
    // A length field that points past the end.
    QByteArray damaged = whole;
    // Index 7 is the last byte of the first item's header. The blob keeps its full size, so only a
    // check of the length against the remaining bytes can reject it.
    damaged[7] = '\x7f';
    EXPECT_FALSE(recordtest::DeserializeBytes(target, damaged));
    EXPECT_EQ(target.m_strClient, u"kept");
}

} // namespace
