/*
 * Checks the parts a summary is built from: turning a record into key texts and values, merging
 * such items into groups, adding up the groups, and heading the columns. Items come from
 * BuildTimeSumItem or are written by hand, go through AddToSummary one by one, and are read back
 * as groups in order or through ComputeTotals. SummarizeRecords, which works on the records
 * themselves, is held to the same groups. Where texts or values depend on the locale or the
 * configuration, a test sets these up before it asks for any.
 */
#include "reporting/html/summary_schema.h"

#include "core/document/report_definition.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "reporting/html/summary_report.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace summaryschematest {

using ScopedLocale = testsupport::PinnedLocale;

// Leaves project, date and duration unset; a test that needs them sets them on the record it gets
// back.
CTRecord TimeRecord(const QString& client, float amount)
{
    CTRecord record;
    record.m_strClient = client;
    record.SetBillable(true);
    record.SetAmount(amount);
    return record;
}

const CReportIdCol kByClient = {IdEnum::TimeClient};
const CReportIdCol kAmount = {IdEnum::TimeAmount};

// Looks only at the first key of a group. A group without keys gives an empty text, as value(0)
// falls back to a default item where indexing would go out of range.
QStringList GroupClients(const SummaryResult& result)
{
    QStringList clients;
    for (const SumItem& group : result.groups) {
        clients << group.keys.value(0).text;
    }
    return clients;
}

TEST(SummaryGrouping, KeysDifferingInLetterCaseFormTwoGroups)
{
    SummaryResult result;
    result.AddToSummary(BuildTimeSumItem(kByClient, kAmount, TimeRecord("Acme", 10)));
    result.AddToSummary(BuildTimeSumItem(kByClient, kAmount, TimeRecord("ACME", 5)));
    result.AddToSummary(BuildTimeSumItem(kByClient, kAmount, TimeRecord("Acme", 1)));
    EXPECT_EQ(GroupClients(result), QStringList({"Acme", "ACME"}));
    // The third record finds its group again although another came between: 10 + 1 = 11.
    EXPECT_DOUBLE_EQ(result.groups[0].sums[0].value, 11.0);
    EXPECT_DOUBLE_EQ(result.groups[1].sums[0].value, 5.0);
}

TEST(SummaryGrouping, GroupsFollowTheFirstRecordOfEachNotTheKeyOrder)
{
    SummaryResult result;
    for (const char* client : {"Zeta", "Alpha", "Zeta", "Mid", "Alpha"}) {
        result.AddToSummary(BuildTimeSumItem(kByClient, kAmount, TimeRecord(client, 1)));
    }
    EXPECT_EQ(GroupClients(result), QStringList({"Zeta", "Alpha", "Mid"}));
}

// KeysEqual looks up each of its own keys in the other item, so the answer depends on which side
// is asked. An item without keys has nothing to look up and matches anything, while the reverse
// question fails for want of a partner.
TEST(SummaryGrouping, KeysAreMatchedByIdNotByPosition)
{
    SumItem a;
    a.keys = {{IdEnum::TimeClient, "A"}, {IdEnum::TimeProject, "P"}};
    SumItem b;
    b.keys = {{IdEnum::TimeProject, "P"}, {IdEnum::TimeClient, "A"}};
    SumItem other;
    other.keys = {{IdEnum::TimeProject, "P"}, {IdEnum::TimeClient, "B"}};
    EXPECT_TRUE(a.KeysEqual(b));
    EXPECT_FALSE(a.KeysEqual(other));
    EXPECT_TRUE(SumItem().KeysEqual(other)) << "an item without keys equals everything";
    EXPECT_FALSE(a.KeysEqual(SumItem())) << "a missing key part is no match";
}

TEST(SummaryGrouping, AnItemWithItsKeysInAnotherOrderJoinsTheGroupOfTheSameTexts)
{
    SumItem first;
    first.keys = {{IdEnum::TimeClient, "A"}, {IdEnum::TimeProject, "P"}};
    first.sums = {{IdEnum::TimeAmount, 1.0}};
    SumItem reordered;
    reordered.keys = {{IdEnum::TimeProject, "P"}, {IdEnum::TimeClient, "A"}};
    reordered.sums = {{IdEnum::TimeAmount, 2.0}};
    SummaryResult result;
    result.AddToSummary(first);
    result.AddToSummary(reordered);
    // Adding the first item again shows that the group still takes items in its original key
    // order: 1 + 2 + 1 = 4.
    result.AddToSummary(first);
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_DOUBLE_EQ(result.groups[0].sums[0].value, 4.0);
}

TEST(SummaryGrouping, AMergedItemLackingAValueIdStopsThereKeepingWhatWasAdded)
{
    SummaryResult result;
    // Neither item has keys, so both belong to the same group and only their values differ.
    SumItem first;
    first.sums = {{IdEnum::TimeAmount, 1.0}, {IdEnum::Duration, 2.0}};
    ASSERT_TRUE(result.AddToSummary(first));
    SumItem partial;
    partial.sums = {{IdEnum::TimeAmount, 4.0}};
    // The amount comes first and is added, 1 + 4 = 5; the duration has no counterpart, so the call
    // returns false with the group's 2 unchanged. A false result therefore doesn't mean that the
    // group was left as it was.
    EXPECT_FALSE(result.AddToSummary(partial));
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_DOUBLE_EQ(result.groups[0].sums[0].value, 5.0);
    EXPECT_DOUBLE_EQ(result.groups[0].sums[1].value, 2.0);
}

/// Each group as its key texts and values, in group order.
QStringList GroupLines(const SummaryResult& result)
{
    QStringList lines;
    for (const SumItem& group : result.groups) {
        QStringList parts;
        for (const SumCmpSchemaItem& key : group.keys) {
            parts << key.text;
        }
        for (const SumSumSchemaItem& sum : group.sums) {
            parts << QString::number(sum.value);
        }
        lines << parts.join(u'|');
    }
    return lines;
}

TEST(SummaryGrouping, RecordsGroupAsTheirWholeRowsDoForEveryKindOfKeyList)
{
    // Rows are compared with the group before where their records hold the key texts; the
    // groups must be those the rows made whole give. Equal texts with storage of their own,
    // texts differing in case and a group met again after another all occur.
    const QString acme = "Acme";
    // The amounts are powers of two, so each sum shows which rows went into it. By client and
    // project the groups are Acme P1 with 1 + 2 + 8 + 16 = 27, ACME P1 with 4, Acme P2 with 32 and
    // Beta P2 with 64. By date alone they are 71 for the first day and 56 for the second.
    const struct {
        QString client;
        const char* project;
        float amount;
        int day;
    } rows[] = {{acme, "P1", 1, 1},
                {acme, "P1", 2, 1},
                {"ACME", "P1", 4, 1},
                {acme, "P1", 8, 2},
                {QString::fromUtf8("Acme"), "P1", 16, 2},
                {acme, "P2", 32, 2},
                {"Beta", "P2", 64, 1}};
    // A deque keeps its elements in place when more are added at the end, so the pointers
    // collected below stay valid. A vector could move the records as it grows.
    std::deque<CTRecord> records;
    SortableRecCol pointers;
    for (const auto& row : rows) {
        CTRecord& record = records.emplace_back(TimeRecord(row.client, row.amount));
        record.m_strProject = row.project;
        record.m_Date.Set(5, row.day, 2003);
        record.SetDurationSpan(0, 30);
        pointers.append(&record);
    }
    const CReportIdCol sums = {IdEnum::TimeAmount, IdEnum::Duration};
    const CReportIdCol keyLists[] = {kByClient,
                                     {IdEnum::TimeClient, IdEnum::TimeProject},
                                     {IdEnum::TimeProject, IdEnum::TimeClient},
                                     {IdEnum::TimeClient, IdEnum::Date},
                                     {IdEnum::Date}};
    for (const CReportIdCol& keys : keyLists) {
        ReportDefinition definition;
        definition.CmpIds = keys;
        definition.SumIds = sums;
        SummaryResult summarized;
        ASSERT_TRUE(SummarizeRecords(pointers, definition, summarized, nullptr));
        SummaryResult whole;
        // Goes through the records in the order of the pointers, since the order of the groups
        // depends on it and is part of the comparison.
        for (const CTRecord& record : records) {
            whole.AddToSummary(BuildTimeSumItem(keys, sums, record));
        }
        EXPECT_EQ(GroupLines(summarized), GroupLines(whole)) << keys.size() << " keys";
    }
}

TEST(SummaryTotals, NoGroupsGiveNoTotals)
{
    // The list is empty rather than holding zeros, as the columns are taken from the first group
    // and there is none.
    EXPECT_TRUE(SummaryResult().ComputeTotals().isEmpty());
}

TEST(SummaryTotals, EachColumnAddsUpOverAllGroupsInIdOrderOfTheFirstGroup)
{
    const CReportIdCol sums = {IdEnum::TimeAmount, IdEnum::Duration};
    SummaryResult result;
    CTRecord a = TimeRecord("A", 10);
    a.SetDurationSpan(1, 30);
    CTRecord b = TimeRecord("B", 2.5f);
    b.SetDurationSpan(0, 15);
    // Record a is added twice, so the amounts give 10 + 2.5 + 10 = 22.5 and the hours 1.5 + 0.25 +
    // 1.5 = 3.25. These totals run over two groups, A and B.
    for (const CTRecord* record : {&a, &b, &a}) {
        result.AddToSummary(BuildTimeSumItem(kByClient, sums, *record));
    }
    const QList<MasterSumSchemaItem> totals = result.ComputeTotals();
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].id, IdEnum::TimeAmount);
    EXPECT_DOUBLE_EQ(totals[0].total, 22.5);
    EXPECT_EQ(totals[1].id, IdEnum::Duration);
    EXPECT_DOUBLE_EQ(totals[1].total, 3.25);
}

TEST(SummaryTotals, ManySmallAmountsAddUpToWhatTheRecordsShow)
{
    // A month of records of 0.10 each: added in single precision the total drifts by whole
    // units, which a summary shown as invoice backup must not.
    SummaryResult result;
    // The amount itself is single precision, a little above 0.1. Over 100000 additions that excess
    // comes to about 0.00015, well within the tolerance of 0.01, so a larger error can only come
    // from the adding.
    const SumItem item = BuildTimeSumItem(kByClient, kAmount, TimeRecord("A", 0.1f));
    for (int i = 0; i < 100000; ++i) {
        result.AddToSummary(item);
    }
    EXPECT_NEAR(result.ComputeTotals().value(0).total, 10000.0, 0.01);
}

TEST(SummarySumValues, UnsetNegativeAndUnreadableValuesAddNothing)
{
    // Makes the comma the decimal separator, which "12,5" needs to be read as 12.5.
    const ScopedLocale locale(",");
    CTRecord unsetTime;
    CTRecord time = TimeRecord("A", 12.5f);
    time.SetDurationSpan(2, 45);
    time.SetBreak(0, 30);
    CERecord negative;
    negative.m_fAmount = -5;
    CERecord expense;
    expense.m_fAmount = 7.25f;
    CERecord distance;
    distance.m_bMileage = true;
    distance.m_strMiles = "12,5";
    // The copies are taken after the distance is filled in, so each differs from it in one field
    // only, and a result of 0 can be put down to that field.
    CERecord distanceFlagClear = distance;
    distanceFlagClear.m_bMileage = false;
    CERecord notANumber = distance;
    notANumber.m_strMiles = "twelve";

    struct TimeCase {
        const char* what;
        // Only a reference is kept, so the records have to be declared before the table and
        // outlive it.
        const CTRecord& record;
        IdEnum id;
        float value;
    };
    // Spans are counted in hours: 2:45 gives 2.75, the break of 0:30 gives 0.5, and the effective
    // duration is the difference, 2.25. A column that cannot be summed gives 0 and no error.
    const TimeCase timeCases[] = {
        {"unset amount", unsetTime, IdEnum::TimeAmount, 0},
        {"amount", time, IdEnum::TimeAmount, 12.5f},
        {"unset duration", unsetTime, IdEnum::Duration, 0},
        {"duration", time, IdEnum::Duration, 2.75f},
        {"break", time, IdEnum::Break, 0.5f},
        {"effective duration", time, IdEnum::EffectiveDuration, 2.25f},
        {"no sum column", time, IdEnum::TimeClient, 0},
    };
    for (const TimeCase& c : timeCases) {
        EXPECT_FLOAT_EQ(TimeSumValue(c.id, c.record), c.value) << c.what;
    }
    struct ExpenseCase {
        const char* what;
        const CERecord& record;
        IdEnum id;
        float value;
    };
    // A distance counts only where the record is flagged as mileage and its text reads as a
    // number. A time column asked of an expense gives 0, which lets both kinds of record share one
    // report.
    const ExpenseCase expenseCases[] = {
        {"negative amount", negative, IdEnum::ExpenseAmount, 0},
        {"amount", expense, IdEnum::ExpenseAmount, 7.25f},
        {"distance with the locale's comma", distance, IdEnum::Distance, 12.5f},
        {"distance flag clear", distanceFlagClear, IdEnum::Distance, 0},
        {"distance not a number", notANumber, IdEnum::Distance, 0},
        {"time id on an expense", expense, IdEnum::TimeAmount, 0},
    };
    for (const ExpenseCase& c : expenseCases) {
        EXPECT_FLOAT_EQ(ExpenseSumValue(c.id, c.record), c.value) << c.what;
    }
}

TEST(SummaryKeyTexts, FlagsDatesMoneyAndSpansShowAsInTheRecordList)
{
    const ScopedLocale locale(".");
    // Set up before any text is asked for, because the form of a duration depends on the
    // configuration.
    ScratchConfig config;
    CTRecord time = TimeRecord("A", 40);
    time.m_Date.Set(3, 7, 2026);
    time.SetDurationSpan(1, 30);
    time.m_bBilled = false;
    CERecord expense;
    expense.m_bReceipt = true;
    expense.m_strDescription = "Train";

    EXPECT_EQ(TimeKeyText(IdEnum::TimeBillable, time), "Y");
    EXPECT_EQ(TimeKeyText(IdEnum::TimeBilled, time), "N");
    EXPECT_EQ(TimeKeyText(IdEnum::Date, time), "03/07/2026");
    EXPECT_EQ(TimeKeyText(IdEnum::TimeAmount, time), "40.00");
    // An amount that was never set shows as an empty text and not as "0.00", so such records form
    // a group of their own when the amount is a key.
    EXPECT_EQ(TimeKeyText(IdEnum::TimeAmount, CTRecord()), "");
    EXPECT_EQ(TimeKeyText(IdEnum::Duration, time), "1.50");
    // The setting is read at each call, so the same 1:30 changes from decimal hours to hours and
    // minutes. Summaries keyed by duration therefore show different key texts after a change of
    // format.
    config->m_nTimeDisplayFormat = 1;
    EXPECT_EQ(TimeKeyText(IdEnum::Duration, time), "01:30");
    EXPECT_EQ(TimeKeyText(IdEnum::TimeNote, time), "") << "notes are no key";
    EXPECT_EQ(ExpenseKeyText(IdEnum::ExpenseReceipt, expense), "Y");
    EXPECT_EQ(ExpenseKeyText(IdEnum::ExpenseReimbursed, expense), "N");
    EXPECT_EQ(ExpenseKeyText(IdEnum::ExpenseDescription, expense), "Train");
    EXPECT_EQ(ExpenseKeyText(IdEnum::TimeClient, expense), "") << "a time id on an expense";
}

TEST(SummaryCaptions, FixedColumnsHaveTheirCaptionsAndFieldsTheUsersTerms)
{
    ScratchConfig config;
    testsupport::TestAppObject app;
    app.Terms().SetAssigned(99, "Customer");
    // Set explicitly both ways, so the test depends on no default; the caption follows the setting
    // without the records being touched.
    config->m_bMetric = false;
    EXPECT_EQ(GetReportColumnCaption(IdEnum::Distance), "Miles");
    config->m_bMetric = true;
    EXPECT_EQ(GetReportColumnCaption(IdEnum::Distance), "Km");
    EXPECT_EQ(GetReportColumnCaption(IdEnum::EffectiveDuration), "Effective Duration");
    EXPECT_EQ(GetReportColumnCaption(IdEnum::Break), "Break");
    EXPECT_EQ(GetReportColumnCaption(IdEnum::TimeClient), "Customer");
    // The project's term is left unassigned, so its caption has to be the default of term 100.
    // Asking the map for it keeps the test independent of the wording.
    QString defaultTerm;
    ASSERT_TRUE(TerminologyMap::GetDefaultTerm(defaultTerm, 100));
    EXPECT_EQ(GetReportColumnCaption(IdEnum::TimeProject), defaultTerm);
}

} // namespace summaryschematest
