/*
 * Checks how report records turn into chart data: labels, one value list per sum column, a title
 * and an axis maximum. Most tests share a fixture that puts records into a document and lists
 * their ids in a chart definition, then calls Generate() and reads m_data. An empty CmpIds list
 * gives a record chart with a point per record; keys in it give a summary chart with a point per
 * group. The record kind is a global, so it has to be set before generating and put back
 * afterwards. Message and progress recorders show what the user would have seen.
 */
#include "reporting/charts/chart_data.h"

#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/shown_text.h"
#include "core/widgets/message_box_rules.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace chartdatatest {

// An exact power of ten moves up to the next one: 100 gives 1000, while 99.99 gives 100, so the
// largest bar stops short of the top. Below 1 the result is not the nearest power: 0.5 gives 10,
// while 0.05 and 0.005 both give 1.
TEST(ChartAxisMaximum, IsTheNextPowerOfTenAboveTheLargestValue)
{
    struct Case {
        double largest;
        double maximum;
    };
    const Case cases[] = {
        {250, 1000},
        {100, 1000},
        {99, 100},
        {99.99, 100},
        {1, 10},
        {0.5, 10},
        {0.05, 1},
        {0.005, 1},
        {10, 100},
        {9.999, 10},
        {999.9, 1000},
        {1000, 10000},
        {1000.01, 10000},
        {1e6, 1e7},
        // No positive value: the axis still runs to 10.
        {0, 10},
        {-4, 10},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AxisMaxPowerOfTen(c.largest), c.maximum) << "largest " << c.largest;
    }
}

/// A document with records of the current kind, the windows, the terms and the locale pinned,
/// and a chart definition over the records added.
class ChartDataTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so it can fill them. The defaults
    // describe a record chart of time records: two sums, sorted by date, and no group keys.
    ChartDataTest()
    {
        g_nRecordKind = kRecordKindTime;
        // This term replaces the client column's name in the titles of time charts, which read
        // "Customer". The expense chart's title below still says "Client".
        m_app.Terms().SetAssigned(99, "Customer");
        m_definition.ReportType = ReportDefinition::kChart;
        m_definition.SumIds = {IdEnum::Duration, IdEnum::TimeAmount};
        m_definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)};
    }
    // The kind is a global that outlives the fixture. Without this reset, a test that switched to
    // expenses would leave that kind set for whatever runs next in the process.
    ~ChartDataTest() override { g_nRecordKind = kRecordKindTime; }

    // Puts a time record dated March 2026 into the document and its id into the definition. A
    // negative amount is a marker, not a value: the record then stays without the billable flag
    // and without an amount. Zero does count as an amount. The returned reference lets a test set
    // further fields before Generate() reads them.
    CTRecord& AddTime(int day, const QString& client, const QString& project, float amount,
                      int hours, int minutes)
    {
        auto record = std::make_unique<CTRecord>();
        record->GenUnique();
        record->m_Date.Set(3, day, 2026);
        record->m_strClient = client;
        record->m_strProject = project;
        record->SetDurationSpan(hours, minutes);
        if (amount >= 0) {
            record->SetBillable(true);
            record->SetAmount(amount);
        }
        // The reference and the id are taken while the pointer still owns the record; after the
        // move below it can no longer be relied on.
        CTRecord& added = *record;
        m_definition.RecordGuids << record->GetId();
        m_doc.GetCache().Add(std::move(record));
        return added;
    }

    // Works as AddTime does, but stores the amount as given, so a negative one reaches the chart
    // rules. Set g_nRecordKind to expenses before generating from these records.
    CERecord& AddExpense(int day, const QString& client, const QString& project,
                         const QString& description, float amount)
    {
        auto record = std::make_unique<CERecord>();
        record->GenUnique();
        record->m_Date.Set(3, day, 2026);
        record->m_strClient = client;
        record->m_strProject = project;
        record->m_strDescription = description;
        record->m_fAmount = amount;
        CERecord& added = *record;
        m_definition.RecordGuids << record->GetId();
        m_doc.GetCache().Add(std::move(record));
        return added;
    }

    // Returns 1 when m_data holds a chart and 0 when none was made. Repeated calls in one test
    // write to the same m_data, so each check sees the latest run.
    int Generate() { return GenerateChartData(nullptr, &m_doc, m_definition, m_data); }

    // Members are built in this order and destroyed in reverse, so the locale, configuration,
    // application object and recorders exist before the document and outlast it.
    testsupport::PinnedLocale m_locale;
    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
    CHourloomDoc m_doc;
    ReportDefinition m_definition;
    ChartData m_data;
};

TEST_F(ChartDataTest, ARecordChartHasASeriesPerSumAndAPointPerRecordInSortOrder)
{
    // The later date is added first, so the expected order can come only from the sort and not
    // from the order of adding.
    CTRecord& later = AddTime(9, "Acme", "Audit", 150, 2, 30);
    later.m_strSubproject = "Q1";
    later.m_strTask = "Review";
    AddTime(2, "Birch", "", 45.5f, 1, 15);
    ASSERT_EQ(Generate(), 1);

    EXPECT_EQ(m_data.seriesNames, QStringList({"Duration", "Amount"}));
    EXPECT_EQ(m_data.labels,
              QStringList({"03/02/2026 \\ Birch", "03/09/2026 \\ Acme \\ Audit \\ Q1 \\ Review"}))
        << "sorted by date; empty fields leave no separator";
    ASSERT_EQ(m_data.values.size(), 2);
    // Durations are plotted in decimal hours: 1 h 15 min is 1.25 and 2 h 30 min is 2.5. Both value
    // lists follow the label order, so index 0 is the record of March 2.
    EXPECT_EQ(m_data.values[0], QList<double>({1.25, 2.5}));
    EXPECT_EQ(m_data.values[1], QList<double>({45.5, 150}));
    // The title names every label column, including those that are empty in one of the records.
    EXPECT_EQ(m_data.title, "Date, Customer, Project, Subproject, Task - record chart");
    // The maximum covers both series together: the largest value is the amount 150, and the next
    // power of ten is 1000.
    EXPECT_EQ(m_data.axisMaximum, 1000.0);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    ASSERT_EQ(m_progress.Opened().size(), 1u);
    const ProgressLog& log = *m_progress.Opened()[0];
    EXPECT_EQ(log.title, "Generating");
    EXPECT_EQ(log.texts.value(0), "Generating chart...\nPlease wait.");
    // One step per record, and the progress object must be gone once generation returns.
    EXPECT_EQ(log.steps, 2);
    EXPECT_TRUE(log.destroyed);
}

TEST_F(ChartDataTest, ExpensePointsNameEachFieldOnceAndFollowTheSummaryValueRules)
{
    // Has to come before Generate(), since the columns set below belong to expenses. The fixture's
    // destructor puts the time kind back.
    g_nRecordKind = kRecordKindExpense;
    m_definition.SumIds = {IdEnum::ExpenseAmount, IdEnum::Distance};
    m_definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)};
    AddExpense(4, "Acme", "Audit", "Train", 12.5f);
    CERecord& refund = AddExpense(5, "Acme", "Audit", "Refund", -5);
    // Miles are filled in but the flag is off, so the 40 must not reach the chart. The drive below
    // has the flag, and its text "33.5" is read as a number.
    refund.m_bMileage = false;
    refund.m_strMiles = "40";
    CERecord& drive = AddExpense(6, "Birch", "", "Drive", 0);
    drive.m_bMileage = true;
    drive.m_strMiles = "33.5";
    ASSERT_EQ(Generate(), 1);

    EXPECT_EQ(m_data.labels, QStringList({"03/04/2026 \\ Acme \\ Audit \\ Train",
                                          "03/05/2026 \\ Acme \\ Audit \\ Refund",
                                          "03/06/2026 \\ Birch \\ Drive"}));
    EXPECT_EQ(m_data.values[0], QList<double>({12.5, 0, 0})) << "a negative amount counts 0";
    EXPECT_EQ(m_data.values[1], QList<double>({0, 0, 33.5}))
        << "a distance counts only with the distance flag";
    EXPECT_EQ(m_data.seriesNames, QStringList({"Amount", "Miles"}));
    EXPECT_TRUE(m_data.title.startsWith("Date, Client, Project, Description"));
    EXPECT_EQ(m_data.axisMaximum, 100.0);
}

TEST_F(ChartDataTest, RecordsWithoutPositiveValuesGiveAnAxisToTen)
{
    // The amount -1 leaves the record without one, and the duration is zero, so both series hold
    // nothing but zeros.
    AddTime(1, "Acme", "", -1, 0, 0);
    AddTime(2, "Acme", "", -1, 0, 0);
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(m_data.values[0], QList<double>({0, 0}));
    EXPECT_EQ(m_data.values[1], QList<double>({0, 0})) << "unset amounts count 0";
    EXPECT_EQ(m_data.axisMaximum, 10.0);
}

TEST_F(ChartDataTest, ATemplateChartGetsDataButNeitherTitleNorAxisMaximum)
{
    // A style starting with CST: names a template file. Labels, series and values are still
    // generated, but the title stays empty and the axis maximum unset, in record charts and in
    // summary charts alike.
    m_definition.ChartStyle = "CST:/charts/house.chd";
    AddTime(1, "Acme", "Audit", 10, 1, 0);
    m_definition.CmpIds = {};
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(m_data.labels.size(), 1);
    EXPECT_EQ(m_data.seriesNames.size(), 2);
    EXPECT_TRUE(m_data.title.isEmpty());
    EXPECT_FALSE(m_data.axisMaximum.has_value());

    // A key turns the same definition into a summary chart, so the label is now the client alone,
    // without date or project.
    m_definition.CmpIds = {IdEnum::TimeClient};
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(m_data.labels, QStringList({"Acme"}));
    EXPECT_TRUE(m_data.title.isEmpty());
    EXPECT_FALSE(m_data.axisMaximum.has_value());
}

TEST_F(ChartDataTest, ASummaryChartHasAPointPerGroupOfByteEqualKeysInFirstSeenOrder)
{
    m_definition.CmpIds = {IdEnum::TimeClient, IdEnum::TimeProject};
    m_definition.SumIds = {IdEnum::TimeAmount, IdEnum::Duration};
    // First seen means after sorting by date, not in the order of adding: by day the clients run
    // Birch, Acme, acme, ACME, Birch. The second Birch record joins the first group instead of
    // opening a new one.
    AddTime(3, "acme", "Audit", 20, 1, 0);
    AddTime(1, "Birch", "", 10, 0, 30);
    AddTime(2, "Acme", "Audit", 30, 2, 0);
    AddTime(4, "ACME", "Audit", 40, 1, 0);
    AddTime(5, "Birch", "", 5, 0, 15);
    ASSERT_EQ(Generate(), 1);

    EXPECT_EQ(m_data.labels,
              QStringList({"Birch", "Acme \\ Audit", "acme \\ Audit", "ACME \\ Audit"}))
        << "letter case makes three groups; an empty key leaves no separator";
    EXPECT_EQ(m_data.seriesNames, QStringList({"Amount", "Duration"}));
    // Birch adds up its two records: 10 + 5 = 15 here, and 0.5 + 0.25 = 0.75 hours below.
    EXPECT_EQ(m_data.values[0], QList<double>({15, 30, 20, 40}));
    EXPECT_EQ(m_data.values[1], QList<double>({0.75, 2, 1, 1}));
    EXPECT_EQ(m_data.title, "Customer, Project - summary chart");
    EXPECT_EQ(m_data.axisMaximum, 100.0) << "largest value 40";
}

// Labels and titles are cut as every view cuts a long text, whatever part of the joined texts
// the cut falls in; groups are still told apart by their whole key texts.
TEST_F(ChartDataTest, LongTextsAreCutAsTheViewsCutThemAndGroupedWhole)
{
    const QString separator = QStringLiteral(" \\ ");
    // Eight million characters, and a second client that differs only in one more character at the
    // end. Their cut labels are equal, so only a comparison of whole keys keeps the two apart.
    const QString longClient(8 * 1024 * 1024, u'c');
    const QString longTerm = QStringLiteral("Customer ").repeated(400);
    m_app.Terms().SetAssigned(99, longTerm);
    struct Case {
        QString client;
        QString project;
    };
    // The separator has three characters and the date ten. The summary label of the third row
    // reaches 1000 + 3 + 20 = 1023 characters before the emoji, the record label of the fourth 10
    // + 3 + 1010 = 1023, so the cut would split a surrogate pair there.
    const Case cases[] = {
        {QString(1024, u'a'), QStringLiteral("Audit")},
        {QString(1010, u'b'), QString(40, u'p')},
        // In the summary label the pair's first half is the 1,024th character.
        {QString(1000, u'd'), QString(20, u'p') + QStringLiteral("\U0001F600x")},
        // In the record label (after the date and a separator) it is this one's.
        {QString(1010, u'e') + QStringLiteral("\U0001F600"), QStringLiteral("Audit")},
        {longClient, QStringLiteral("Audit")},
        {longClient + u'2', QStringLiteral("Audit")},
    };
    // Rising days make the date order equal the order of the cases, so label i belongs to case i
    // in both charts.
    for (int day = 1; const Case& c : cases) {
        AddTime(day++, c.client, c.project, 10, 1, 0);
    }

    ASSERT_EQ(Generate(), 1);
    ASSERT_EQ(m_data.labels.size(), std::ssize(cases));
    for (qsizetype i = 0; i < std::ssize(cases); ++i) {
        const QString date = QStringLiteral("03/%1/2026").arg(i + 1, 2, 10, QChar(u'0'));
        // The expected text is joined first and cut once as a whole; cutting each field before
        // joining would give another result.
        EXPECT_EQ(m_data.labels[i],
                  ShownText(QStringList({date, cases[i].client, cases[i].project}).join(separator)))
            << "record " << i;
    }
    EXPECT_EQ(m_data.title,
              ShownText(QStringLiteral("Date, ") + longTerm +
                        QStringLiteral(", Project, Subproject, Task - record chart")));

    m_definition.CmpIds = {IdEnum::TimeClient, IdEnum::TimeProject};
    ASSERT_EQ(Generate(), 1);
    ASSERT_EQ(m_data.labels.size(), std::ssize(cases)) << "clients that differ after the cut";
    for (qsizetype i = 0; i < std::ssize(cases); ++i) {
        EXPECT_EQ(m_data.labels[i],
                  ShownText(QStringList({cases[i].client, cases[i].project}).join(separator)))
            << "group " << i;
    }
    EXPECT_EQ(m_data.labels[4], m_data.labels[5]);
    EXPECT_EQ(m_data.title, ShownText(longTerm + QStringLiteral(", Project - summary chart")));
}

TEST_F(ChartDataTest, FailuresEndWithoutDataAndSayWhyWhereThePartsAsk)
{
    AddTime(1, "Acme", "", 10, 1, 0);
    AddTime(2, "Birch", "", 20, 1, 0);

    // No sum column: the user is told, and no progress is shown.
    m_definition.SumIds = {};
    // Each failure is set up alone and undone before the next, so a result of 0 has one possible
    // cause.
    EXPECT_EQ(Generate(), 0);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith("Nothing to chart out."));
    EXPECT_EQ(m_messages.Requests()[0].caption, "Report/Chart Generation");
    EXPECT_EQ(m_messages.Requests()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_TRUE(m_progress.Opened().empty());
    m_definition.SumIds = {IdEnum::TimeAmount};

    // A record deleted meanwhile: nothing is said.
    m_definition.RecordGuids.append("0123456789ABCDEF0123456789ABCDEF");
    // The id has the form of a record id but is not in the document. One such id stops the whole
    // chart, although two valid records remain, and the message count stays at 1.
    EXPECT_EQ(Generate(), 0);
    EXPECT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_progress.Opened().empty());
    m_definition.RecordGuids.removeLast();

    // Cancelling on the first record, for both kinds of chart.
    m_progress.CancelAfterSteps(1);
    for (const CReportIdCol& keys : {CReportIdCol{}, CReportIdCol{IdEnum::TimeClient}}) {
        m_definition.CmpIds = keys;
        EXPECT_EQ(Generate(), 0);
        EXPECT_TRUE(m_data.IsEmpty());
        EXPECT_EQ(m_messages.Requests().last().text, "Chart canceled.");
        EXPECT_EQ(m_messages.Requests().last().caption, "Hourloom");
        EXPECT_TRUE(m_progress.Opened().back()->cancelled);
    }
    // One message for the missing sum column plus one for each of the two cancelled runs.
    EXPECT_EQ(m_messages.Requests().size(), 3);
}

TEST_F(ChartDataTest, NoDocumentMakesNoChart)
{
    AddTime(1, "Acme", "", 10, 1, 0);
    // The definition has a record and sum columns, so the null document alone is the reason for
    // the 0.
    EXPECT_EQ(GenerateChartData(nullptr, nullptr, m_definition, m_data), 0);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

} // namespace chartdatatest
