/*
 * Checks the figures behind the information bar: totals for each currency, the number of records
 * and the icons that go with them. Records owns the test records and hands out a selection of
 * pointers to them; Compute reads that selection and leaves its results in public fields, which
 * the tests compare as exact text. AmountAsDecimal, which turns a float amount into a double, is
 * also tested on its own.
 */
#include "shell/panes/app_status_stats.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "shell/panes/status_icons.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <deque>

namespace appstatusstats_test {

/// A time record's money and time: no amount and no duration when not given.
struct TimeValues {
    const char* currency;
    float amount = -1.0F;
    int hours = -1;
    int minutes = -1;
};

/// Records kept alive for the statistics, which only point at them.
class Records {
public:
    void AddTime(const TimeValues& values)
    {
        CTRecord& record = m_time.emplace_back();
        record.m_strCurrency = QString::fromUtf8(values.currency);
        record.m_fAmount = values.amount;
        // With negative hours the span is not touched at all. That is the "unset span" of the
        // cases below, which is not the same as a span of zero.
        if (values.hours >= 0)
            record.SetDurationSpan(values.hours, values.minutes);
        m_selection.records.append(&record);
    }
    void AddExpense(const char* currency, float amount)
    {
        CERecord& record = m_expense.emplace_back();
        record.m_strCurrency = QString::fromUtf8(currency);
        record.m_fAmount = amount;
        m_selection.records.append(&record);
    }
    // Not const, so that a test can set checkedRows between two computations. The selection points
    // into this object and must not be used after it is gone.
    StatsRecords& Selection() { return m_selection; }

private:
    // A deque leaves its elements in place when it grows at the end, so the addresses already
    // stored in the selection stay valid. A vector would move the records.
    std::deque<CTRecord> m_time;
    std::deque<CERecord> m_expense;
    StatsRecords m_selection;
};

QString TimeTotals(const std::vector<TimeValues>& values, int displayFormat = 0)
{
    Records records;
    for (const TimeValues& value : values)
        records.AddTime(value);
    TimeSetStats stats(displayFormat);
    stats.Compute(records.Selection());
    return stats.m_strTotals;
}

TEST(AppStatusStatsTest, TimeTotalsListEachCurrencyWithItsSumAndHours)
{
    struct Case {
        const char* name;
        std::vector<TimeValues> records;
        int displayFormat;
        const char* totals;
    };
    // In the first case USD adds up to 10.50 + 4.50 = 15.00 and 1:30 + 0:45 = 2:15, which format 0
    // writes as 2.25 and format 1 as 02:15. Entries without hours print a sum and no time; an
    // entry without an amount can still print its time.
    const Case cases[] = {
        {"two currencies in ascending order, minutes carried into hours",
         {{"USD", 10.5F, 1, 30}, {"EUR", 20.0F, 2, 0}, {"USD", 4.5F, 0, 45}},
         0,
         "EUR 20.00 2.00  \\ USD 15.00 2.25 "},
        {"hours as HH:MM", {{"USD", 1.0F, 1, 30}, {"USD", 1.0F, 0, 45}}, 1, "USD 2.00 02:15 "},
        {"a currency with nothing to show leaves no separator",
         {{"EUR", 0.0F}, {"USD", 5.0F}, {"", 0.0F}},
         0,
         "USD 5.00 "},
        {"separators only between currencies that show something",
         {{"", 0.0F}, {"EUR", 736.25F, 7, 45}, {"GBP", 0.0F}, {"USD", 1.0F}},
         0,
         "EUR 736.25 7.75  \\ USD 1.00 "},
        {"no currency: sum and time without a key", {{"", 3.0F, 1, 0}}, 0, "3.00 1.00 "},
        {"unset amounts count nothing", {{"USD", -1.0F, 1, 0}, {"USD"}}, 0, "USD 1.00 "},
        {"an unset span leaves the sum's span",
         {{"USD", 2.0F, 0, 30}, {"USD", 1.0F}},
         0,
         "USD 3.00 0.50 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeTotals(c.records, c.displayFormat), QString::fromUtf8(c.totals)) << c.name;
}

TEST(AppStatusStatsTest, ExpenseTotalsSkipCurrenciesWithoutASum)
{
    Records records;
    records.AddExpense("USD", 12.5F);
    records.AddExpense("EUR", 0.0F);
    records.AddExpense("", 7.0F);
    records.AddExpense("GBP", -1.0F);
    records.AddExpense("USD", 0.25F);
    ExpSetStats stats;
    stats.Compute(records.Selection());
    // The empty currency sorts first and prints its sum without a key; USD is 12.50 + 0.25.
    // Expense entries have no trailing space, unlike time entries, so a single space stands before
    // the separator. The negative GBP amount counts as unset, not as a deduction.
    EXPECT_EQ(stats.m_strTotals, QStringLiteral("7.00 \\ USD 12.75"));
    // Records are counted, not currencies shown: EUR and GBP print nothing, yet their records are
    // among the five.
    EXPECT_EQ(stats.m_strCount, QStringLiteral("5"));
}

TEST(AppStatusStatsTest, ALargeSumKeepsEveryCent)
{
    // 1234.56 is not a float: summed as floats, or as the floats' exact values, a thousand of
    // them are cents off 1234560.00.
    Records time;
    Records expense;
    for (int i = 0; i < 1000; ++i) {
        time.AddTime({"USD", 1234.56F});
        expense.AddExpense("USD", 1234.56F);
    }
    TimeSetStats timeStats(0);
    timeStats.Compute(time.Selection());
    EXPECT_EQ(timeStats.m_strTotals, QStringLiteral("USD 1234560.00 "));
    ExpSetStats expenseStats;
    expenseStats.Compute(expense.Selection());
    EXPECT_EQ(expenseStats.m_strTotals, QStringLiteral("USD 1234560.00"));
}

TEST(AppStatusStatsTest, AmountsCountAsTheirCentsOnlyWhenTheFloatIsThatCent)
{
    // The expected values are double literals. 1234.56F merely widened to double is not equal to
    // 1234.56, so these exact comparisons pass only if the amount was brought to its cents.
    EXPECT_EQ(AmountAsDecimal(1234.56F), 1234.56);
    EXPECT_EQ(AmountAsDecimal(0.1F), 0.1);
    // A third of a cent is no whole cent: the float's own value stays.
    EXPECT_EQ(AmountAsDecimal(0.125F), 0.125);
    // The division is done in float and then widened, so the expected value is the float's own and
    // not the closer double 1.0 / 3.0.
    EXPECT_EQ(AmountAsDecimal(1.0F / 3.0F), static_cast<double>(1.0F / 3.0F));
}

TEST(AppStatusStatsTest, CountAndIconsSayWhetherCheckedRowsAreCounted)
{
    Records records;
    records.AddTime({"USD", 1.0F});
    records.AddTime({"USD", 2.0F});
    TimeSetStats stats(0);
    stats.Compute(records.Selection());
    EXPECT_EQ(stats.m_strCount, QStringLiteral("2"));
    EXPECT_EQ(stats.m_nCountIcon, status_icons::kCount);
    EXPECT_EQ(stats.m_nTotalsIcon, status_icons::kTotals);

    // Only the flag changes, not the records, so the icons are seen to follow the flag alone.
    records.Selection().checkedRows = true;
    stats.Compute(records.Selection());
    EXPECT_EQ(stats.m_nCountIcon, status_icons::kCheckedCount);
    EXPECT_EQ(stats.m_nTotalsIcon, status_icons::kCheckedTotals);

    // An empty selection must erase the texts of the earlier run on the same object, and the count
    // becomes an empty text rather than "0".
    stats.Compute(StatsRecords{});
    EXPECT_EQ(stats.m_strCount, QString());
    EXPECT_EQ(stats.m_strTotals, QString());
}

} // namespace appstatusstats_test
