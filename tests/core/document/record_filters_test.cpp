/*
 * Checks which time and expense records a filter lets through. The cases build a record with the
 * two helper functions, change one field or criterion, and compare the answer of Matches with the
 * expected one; a filter just constructed restricts nothing, so a rejection points at the
 * criterion under test. Criteria and record fields are often reached through tables of member
 * pointers, which run the same steps on each row. The fixture supplies a date format and a current
 * time, because date criteria are texts read by locale and may stand for today.
 */
#include "core/document/record_filters.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using testlocale::ScopedClock;
using testlocale::ScopedLocale;

// Fixes what the date criteria depend on, so results do not vary with the machine or the day of
// the run. Today is 14 May 2003, the date most cases give their records; a case that needs another
// day moves the clock itself.
class RecordFilterTest : public ::testing::Test {
protected:
    ScopedLocale m_locale{testlocale::UnitedStates()};
    ScopedClock m_clock{QDateTime(QDate(2003, 5, 14), QTime(10, 30))};
};

// Builds a time record with each text field filled with a different value, so a criterion compared
// with the wrong field finds no match by accident. The date parts go in unchecked by this helper,
// which lets callers pass -1 or month 13. Flags keep the values the record is constructed with.
CTRecord timeRecord(int month, int day, int year)
{
    CTRecord record;
    record.m_Date.Set(month, day, year);
    record.m_strClient = "The Acme Co";
    record.m_strProject = "Website";
    record.m_strSubproject = "Layout";
    record.m_strTask = "Design";
    record.m_strCurrency = "USD";
    return record;
}

// The expense counterpart of timeRecord; it leaves the amount and the flags as constructed, so a
// case that depends on them sets them itself.
CERecord expenseRecord(int month, int day, int year)
{
    CERecord record;
    record.m_Date.Set(month, day, year);
    record.m_strClient = "The Acme Co";
    record.m_strProject = "Website";
    record.m_strDescription = "Train fare";
    record.m_strPayment = "Visa";
    record.m_strCurrency = "USD";
    return record;
}

TEST_F(RecordFilterTest, ResetFiltersMatchEveryRecord)
{
    // No Reset call is made here: the constructor alone must leave the filter open, even to a
    // record without any data filled in.
    TimeRecordFilter timeFilter;
    EXPECT_TRUE(timeFilter.Matches(timeRecord(5, 14, 2003)));
    EXPECT_TRUE(timeFilter.Matches(CTRecord()));
    // Far from the clock's today and with all three flags set, so a default that restricted the
    // date or wanted a flag clear would show up.
    CTRecord flagged = timeRecord(1, 1, 1999);
    flagged.m_bBillable = flagged.m_bBilled = flagged.m_bExported = true;
    EXPECT_TRUE(timeFilter.Matches(flagged));

    ExpenseRecordFilter expenseFilter;
    EXPECT_TRUE(expenseFilter.Matches(expenseRecord(5, 14, 2003)));
    EXPECT_TRUE(expenseFilter.Matches(CERecord()));
    EXPECT_EQ(expenseFilter.m_fAmount, -1.0f);
    EXPECT_EQ(expenseFilter.m_nComparison, 3);
}

// Each criterion is first moved off its default, so one that Reset skipped would keep the changed
// value and fail. The open state differs by kind: the text "... any", 100 for a flag, and -1 for
// the amount. The period kind must go back as well, not just the criteria of the filter class
// itself.
TEST_F(RecordFilterTest, ResetReturnsEveryCriterionToAny)
{
    TimeRecordFilter timeFilter;
    timeFilter.SetPeriod(RecordQuery::kToday);
    timeFilter.m_strTask = "Design";
    timeFilter.m_nBilled = 1;
    timeFilter.Reset();
    EXPECT_EQ(timeFilter.m_nPeriodKind, RecordQuery::kAll);
    EXPECT_EQ(timeFilter.m_strTask, "... any");
    EXPECT_EQ(timeFilter.m_nBilled, 100);

    ExpenseRecordFilter expenseFilter;
    expenseFilter.m_fAmount = 5;
    expenseFilter.m_nComparison = 1;
    expenseFilter.m_nReceipt = 0;
    expenseFilter.m_strPayment = "Cash";
    expenseFilter.Reset();
    EXPECT_EQ(expenseFilter.m_fAmount, -1.0f);
    EXPECT_EQ(expenseFilter.m_nComparison, 3);
    EXPECT_EQ(expenseFilter.m_nReceipt, 100);
    EXPECT_EQ(expenseFilter.m_strPayment, "... any");
}

TEST_F(RecordFilterTest, DateRangeIncludesBothEnds)
{
    TimeRecordFilter timeFilter;
    timeFilter.SetDateRange(QDateTime(QDate(2003, 5, 5), {}), QDateTime(QDate(2003, 5, 9), {}));
    ExpenseRecordFilter expenseFilter;
    // Assigning through the base class copies just the date query, leaving the expense criteria
    // open, so both filters are held to the same range.
    static_cast<RecordQuery&>(expenseFilter) = timeFilter;

    const struct {
        int month, day, year;
        bool passes;
    } cases[] = {
        {5, 4, 2003, false},
        {5, 5, 2003, true},
        {5, 9, 2003, true},
        {5, 10, 2003, false},
        {5, 7, 2002, false},
        {5, 7, 2004, false},
        {-1, -1, -1, false},
        // Stored parts are taken as a date value takes them: short years expand, a month or
        // day out of range leaves no date.
        {5, 7, 3, true},
        {5, 7, 103, false},
        {13, 7, 2003, false},
        {5, 32, 2003, false},
    };
    // Both ends pass while the days next to them fail. 7 May of 2002 and of 2004 fail although
    // month and day lie inside the range, which shows that the year takes part. Year 3 is taken as
    // 2003 and passes, but 103 does not become 2003.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
        EXPECT_EQ(timeFilter.Matches(timeRecord(c.month, c.day, c.year)), c.passes);
        EXPECT_EQ(expenseFilter.Matches(expenseRecord(c.month, c.day, c.year)), c.passes);
    }
}

// The unreadable start is taken as 14 May 2003 from the clock, so the 13th fails while the 14th
// and the readable end date pass.
TEST_F(RecordFilterTest, UnreadableDateTextsStandForToday)
{
    TimeRecordFilter filter;
    filter.SetByDate(1);
    filter.m_strFrom = "whenever";
    filter.m_strTo = "12/31/2003";
    EXPECT_FALSE(filter.Matches(timeRecord(5, 13, 2003)));
    EXPECT_TRUE(filter.Matches(timeRecord(5, 14, 2003)));
    EXPECT_TRUE(filter.Matches(timeRecord(12, 31, 2003)));

    // The same filter must now start at 1 June. Today is therefore looked up when matching and
    // must not be kept from the earlier calls.
    m_clock.Set(QDateTime(QDate(2003, 6, 1), QTime(8, 0)));
    EXPECT_FALSE(filter.Matches(timeRecord(5, 14, 2003)));
}

// The texts are plain fields written directly, with matches in between. A range worked out for one
// match must not outlive a change of either text or of the locale.
TEST_F(RecordFilterTest, RangeFollowsChangedTextsAndLocale)
{
    TimeRecordFilter filter;
    filter.SetByDate(1);
    filter.m_strFrom = "05/06/2003";
    filter.m_strTo = "05/20/2003";
    EXPECT_TRUE(filter.Matches(timeRecord(5, 20, 2003)));
    filter.m_strFrom = "05/07/2003";
    EXPECT_FALSE(filter.Matches(timeRecord(5, 6, 2003)));
    // Start and end become the same day, which leaves a range of one day that still contains it.
    filter.m_strTo = "05/06/2003";
    filter.m_strFrom = "05/06/2003";
    EXPECT_TRUE(filter.Matches(timeRecord(5, 6, 2003)));

    LocaleInfoValues dayFirst;
    dayFirst.dateOrder = "1";
    dayFirst.dateSeparator = "/";
    // 05/06/2003 was 6 May and is now 5 June, so the two expectations swap month and day although
    // the filter was not touched.
    ScopedLocale british(dayFirst); // the same texts now read day/month/year
    EXPECT_FALSE(filter.Matches(timeRecord(5, 6, 2003)));
    EXPECT_TRUE(filter.Matches(timeRecord(6, 5, 2003)));
}

// By default a criterion matches anywhere in the field, so "Beta" is found in "Project Beta One".
// Exact matching wants the whole field but still ignores case, so "BETA" passes until case
// matching is switched on too. No other field of the helper's record contains the word, so a
// criterion tied to the wrong field fails the first check.
TEST_F(RecordFilterTest, TimeTextCriteriaEachCheckTheirOwnField)
{
    const struct {
        const char* name;
        QString TimeRecordFilter::*criterion;
        QString CTRecord::*field;
    } fields[] = {
        {"client", &TimeRecordFilter::m_strClient, &CTRecord::m_strClient},
        {"project", &TimeRecordFilter::m_strProject, &CTRecord::m_strProject},
        {"subproject", &TimeRecordFilter::m_strSubproject, &CTRecord::m_strSubproject},
        {"task", &TimeRecordFilter::m_strTask, &CTRecord::m_strTask},
        {"currency", &TimeRecordFilter::m_strCurrency, &CTRecord::m_strCurrency},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        TimeRecordFilter filter;
        filter.*f.criterion = "Beta";
        CTRecord record = timeRecord(5, 14, 2003);
        record.*f.field = "Project Beta One";
        EXPECT_TRUE(filter.Matches(record));
        record.*f.field = "Gamma";
        EXPECT_FALSE(filter.Matches(record));
        filter.m_bMatchExact = 1;
        record.*f.field = "BETA";
        EXPECT_TRUE(filter.Matches(record));
        filter.m_bMatchCase = 1;
        EXPECT_FALSE(filter.Matches(record));
    }
}

TEST_F(RecordFilterTest, ExpenseTextCriteriaEachCheckTheirOwnField)
{
    const struct {
        const char* name;
        QString ExpenseRecordFilter::*criterion;
        QString CERecord::*field;
    } fields[] = {
        {"client", &ExpenseRecordFilter::m_strClient, &CERecord::m_strClient},
        {"project", &ExpenseRecordFilter::m_strProject, &CERecord::m_strProject},
        {"description", &ExpenseRecordFilter::m_strDescription, &CERecord::m_strDescription},
        {"payment", &ExpenseRecordFilter::m_strPayment, &CERecord::m_strPayment},
        {"currency", &ExpenseRecordFilter::m_strCurrency, &CERecord::m_strCurrency},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        ExpenseRecordFilter filter;
        // Lower case on purpose: it must find "Beta" in the field, since case is ignored unless
        // asked for.
        filter.*f.criterion = "beta";
        CERecord record = expenseRecord(5, 14, 2003);
        record.*f.field = "Project Beta One";
        EXPECT_TRUE(filter.Matches(record));
        record.*f.field = "Gamma";
        EXPECT_FALSE(filter.Matches(record));
    }
}

TEST_F(RecordFilterTest, AnyTextIsNoCriterion)
{
    TimeRecordFilter filter;
    filter.m_bMatchExact = 1;
    filter.m_bMatchCase = 1;
    CTRecord record = timeRecord(5, 14, 2003);
    // With exact matching on, an empty client would fail if "... any" were compared as ordinary
    // text. A real criterion such as "Acme" does reject the empty field.
    record.m_strClient.clear();
    EXPECT_TRUE(filter.Matches(record));
    filter.m_strClient = "";
    EXPECT_TRUE(filter.Matches(record));
    filter.m_strClient = "Acme";
    EXPECT_FALSE(filter.Matches(record));
}

TEST_F(RecordFilterTest, FlagCriteria)
{
    // 100 accepts both states, 1 wants the flag set and 0 wants it clear. Other numbers, shown by
    // 2 and -1, reject the record either way instead of counting as no criterion.
    const struct {
        int criterion;
        bool whenSet;
        bool whenClear;
    } rules[] = {{100, true, true},
                 {1, true, false},
                 {0, false, true},
                 {2, false, false},
                 {-1, false, false}};
    // Time and expense flags need separate tables because a member pointer's type includes its
    // class.
    const struct {
        const char* name;
        int TimeRecordFilter::*criterion;
        bool CTRecord::*flag;
    } timeFlags[] = {
        {"billable", &TimeRecordFilter::m_nBillable, &CTRecord::m_bBillable},
        {"billed", &TimeRecordFilter::m_nBilled, &CTRecord::m_bBilled},
        {"exported", &TimeRecordFilter::m_nExported, &CTRecord::m_bExported},
    };
    const struct {
        const char* name;
        int ExpenseRecordFilter::*criterion;
        bool CERecord::*flag;
    } expenseFlags[] = {
        {"distance", &ExpenseRecordFilter::m_nDistance, &CERecord::m_bMileage},
        {"billable", &ExpenseRecordFilter::m_nBillable, &CERecord::m_bBillable},
        {"billed", &ExpenseRecordFilter::m_nBilled, &CERecord::m_bBilled},
        {"reimbursable", &ExpenseRecordFilter::m_nReimbursable, &CERecord::m_bReimbursable},
        {"reimbursed", &ExpenseRecordFilter::m_nReimbursed, &CERecord::m_bReimbursed},
        {"receipt", &ExpenseRecordFilter::m_nReceipt, &CERecord::m_bReceipt},
        {"exported", &ExpenseRecordFilter::m_nExported, &CERecord::m_bExported},
    };
    for (const auto& rule : rules) {
        for (const auto& f : timeFlags) {
            SCOPED_TRACE(testing::Message() << f.name << " " << rule.criterion);
            TimeRecordFilter filter;
            filter.*f.criterion = rule.criterion;
            CTRecord record = timeRecord(5, 14, 2003);
            record.*f.flag = true;
            EXPECT_EQ(filter.Matches(record), rule.whenSet);
            record.*f.flag = false;
            EXPECT_EQ(filter.Matches(record), rule.whenClear);
        }
        for (const auto& f : expenseFlags) {
            SCOPED_TRACE(testing::Message() << f.name << " " << rule.criterion);
            ExpenseRecordFilter filter;
            filter.*f.criterion = rule.criterion;
            CERecord record = expenseRecord(5, 14, 2003);
            record.*f.flag = true;
            EXPECT_EQ(filter.Matches(record), rule.whenSet);
            record.*f.flag = false;
            EXPECT_EQ(filter.Matches(record), rule.whenClear);
        }
    }
}

TEST_F(RecordFilterTest, ExpenseAmountCriterion)
{
    const float unset = CERecord::kNoMoney;
    // Comparison 3 is equal, 1 is below and 2 is above the criterion, both strictly: against 10,
    // 9.99 passes by 1 and 10.5 by 2, but 10 passes neither. Numbers 0 and 4 reject the amounts
    // tried against 10, yet with a criterion of -1 the comparison is ignored and 123 passes even
    // by 4. An unset amount counts as below 10, and a criterion of 0 by 3 accepts unset, 0 and -5
    // alike.
    const struct {
        float criterion;
        int comparison;
        float amount;
        bool passes;
    } cases[] = {
        {0.0f, 3, unset, true},   {0.0f, 3, 0.0f, true},     {0.0f, 3, -5.0f, true},
        {10.0f, 3, 10.0f, true},  {10.0f, 3, 10.01f, false}, {10.0f, 1, 9.99f, true},
        {10.0f, 1, 10.0f, false}, {10.0f, 2, 10.5f, true},   {10.0f, 2, 10.0f, false},
        {10.0f, 1, unset, true},  {10.0f, 4, 10.0f, false},  {10.0f, 0, 5.0f, false},
        {-1.0f, 4, 123.0f, true}, {-1.0f, 1, 123.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.amount << " against " << c.criterion << " by " << c.comparison);
        ExpenseRecordFilter filter;
        filter.m_fAmount = c.criterion;
        filter.m_nComparison = c.comparison;
        CERecord record = expenseRecord(5, 14, 2003);
        record.m_fAmount = c.amount;
        EXPECT_EQ(filter.Matches(record), c.passes);
    }
}

TEST_F(RecordFilterTest, ACopiedFilterIsIndependent)
{
    TimeRecordFilter filter;
    filter.m_strClient = "Acme";
    filter.m_nBillable = 1;
    filter.SetPeriod(RecordQuery::kToday);
    TimeRecordFilter copy;
    copy = filter;
    // Resetting the source after the assignment shows that the copy kept its own text, flag and
    // period.
    filter.Reset();
    EXPECT_EQ(copy.m_strClient, "Acme");
    EXPECT_EQ(copy.m_nBillable, 1);
    EXPECT_EQ(copy.m_nPeriodKind, RecordQuery::kToday);
    CTRecord record = timeRecord(5, 14, 2003);
    // Client and date already fit, as "The Acme Co" contains "Acme" and the date is the clock's
    // today, so the billable flag alone decides both answers.
    EXPECT_FALSE(copy.Matches(record));
    record.m_bBillable = true;
    EXPECT_TRUE(copy.Matches(record));
}

} // namespace
