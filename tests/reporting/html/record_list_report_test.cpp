/*
 * Checks the record-list pages for time and expense records, from single record blocks up to
 * complete pages compared with stored files. The fixture adds records to the document's cache and
 * their ids to a definition; Generate then runs the report into the document's buffer and counts
 * how often the page is shown. Tests of failing runs rely on the text placed in that buffer
 * beforehand. The record kind and the row shading are shared by all reports, so they are set at
 * the start of a test and put back at its end.
 */
#include "reporting/html/record_list_report.h"

#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/widgets/message_box_rules.h"
#include "tests/support/test_environment.h"

#include "tests/support/report_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace recordlistreporttest {

/// Puts the record kind and both row-shading switches back when a test ends.
class ScopedListState {
public:
    // Stores the old values while setting the new ones. Both switches start at false, so the first
    // row of a test's first report is plain.
    explicit ScopedListState(int kind)
        : m_kind(std::exchange(g_nRecordKind, kind))
        , m_time(std::exchange(CHTMLFullRecReportGen::TimeRowShaded(), false))
        , m_expense(std::exchange(CHTMLFullRecReportGen::ExpenseRowShaded(), false))
    {
    }
    ~ScopedListState()
    {
        g_nRecordKind = m_kind;
        CHTMLFullRecReportGen::TimeRowShaded() = m_time;
        CHTMLFullRecReportGen::ExpenseRowShaded() = m_expense;
    }

private:
    int m_kind;
    bool m_time;
    bool m_expense;
};

/// A document with the locale, the date, the terms and the windows pinned, so a record-list
/// report over it gives the same page every time.
class RecordListReportTest : public ::testing::Test {
protected:
    // The title holds markup characters, so the page has to cope with them. The assigned terms
    // replace standard headings. The buffer starts with a known text, which shows whether a failed
    // run left the old page alone.
    RecordListReportTest()
    {
        m_app.Terms().SetAssigned(99, "Customer");
        m_app.Terms().SetAssigned(107, "Chargeable");
        m_app.Terms().SetAssigned(126, "Billable");
        m_definition.ReportType = ReportDefinition::kRecordList;
        m_definition.Title = "Records <March> & more";
        m_definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)};
        m_doc.GetReportBuffer().SetHtml("previous report");
    }

    CTRecord& AddTime(int day, const QString& client, const QString& task)
    {
        auto record = std::make_unique<CTRecord>();
        record->GenUnique();
        record->m_Date.Set(3, day, 2026);
        record->m_strClient = client;
        record->m_strProject = "Audit";
        record->m_strTask = task;
        // Moving the pointer into the cache does not move the record, so this reference stays good
        // while the cache keeps the record. Callers use it to fill in the remaining fields.
        CTRecord& added = *record;
        m_definition.RecordGuids << record->GetId();
        m_doc.GetCache().Add(std::move(record));
        return added;
    }

    CERecord& AddExpense(int day, const QString& description, bool distance)
    {
        auto record = std::make_unique<CERecord>();
        record->GenUnique();
        record->m_Date.Set(3, day, 2026);
        record->m_strClient = "Birch & Co";
        record->m_strProject = "Setup";
        record->m_strDescription = description;
        record->m_strPayment = "Card";
        record->m_strCurrency = "EUR";
        record->m_fAmount = 12.5f;
        record->m_bMileage = distance;
        // The distance fields agree with each other: 1042 - 1000 = 42.
        if (distance) {
            record->m_strMiles = "42";
            record->m_fMileageRate = 0.3f;
            record->m_strStartMileage = "1000";
            record->m_strEndMileage = "1042";
        }
        CERecord& added = *record;
        m_definition.RecordGuids << record->GetId();
        m_doc.GetCache().Add(std::move(record));
        return added;
    }

    /// Billable with rate and note, plain without, unset duration, one of each out of order.
    void AddTimeRecords()
    {
        // The days are added as 9, 2 and 5, so the ascending date sort has to print Setup, Call
        // and Review.
        CTRecord& billable = AddTime(9, "Acme \"West\"", "Review");
        billable.SetDurationSpan(2, 30);
        billable.SetBillable(true);
        billable.SetRate(80);
        billable.m_strCurrency = "USD";
        billable.m_strNote = "Met <CFO> & staff";
        CTRecord& plain = AddTime(2, "Birch & Co", "Setup");
        plain.SetDurationSpan(1, 15);
        plain.m_bBilled = true;
        // The accented letter fits into Latin-1 but the snowman does not, so the encoding has to
        // handle both.
        AddTime(5, "Caf\u00e9 \u2603", "Call");
    }

    // The last argument is the callback that shows the page; counting its calls tells a finished
    // run from an abandoned one.
    int Generate()
    {
        return GenerateRecordListReport(nullptr, m_doc, m_definition, [this] { ++m_shown; });
    }

    QString Html() { return m_doc.GetReportBuffer().Html(); }

    void ExpectGolden(const char* name)
    {
        const QString golden = QStringLiteral(HOURLOOM_TEST_DATA_DIR) + "/" + name;
        // Compares the encoded bytes and not the string, so a change of encoding also counts as a
        // difference.
        const QByteArray actual = CHTMLReportBuffer::EncodeHtml(Html());
        EXPECT_EQ(actual, testenv::fileBytes(golden))
            << "the page differs from " << golden.toStdString();
    }

    // Comes first so that it is destroyed last, after the environment. The references below bind
    // to members of m_env and must stay behind it.
    ScopedListState m_state{kRecordKindTime};
    testsupport::ReportEnvironment m_env;
    testsupport::TestAppObject& m_app = m_env.app;
    RecordingMessageService& m_messages = m_env.messages;
    SilentProgressFactory& m_progress = m_env.progress;
    CHourloomDoc& m_doc = m_env.doc;
    ReportDefinition m_definition;
    int m_shown = 0;
};

TEST_F(RecordListReportTest, TimePageMatchesTheGoldenFileByteForByte)
{
    AddTimeRecords();
    m_definition.Header = "Work of March";
    m_definition.Footer = "Payable within 30 days";
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(m_shown, 1);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    ExpectGolden("record_list_time.htm");
}

TEST_F(RecordListReportTest, ExpensePageMatchesTheGoldenFileByteForByte)
{
    // Changes the kind after the fixture has set it to time; m_state still puts back the value
    // from before the test.
    g_nRecordKind = kRecordKindExpense;
    CERecord& first = AddExpense(4, "Train", false);
    first.m_bReimbursable = true;
    first.m_bReceipt = true;
    AddExpense(2, "Drive to site", true).m_strNote = "Return trip";
    ASSERT_EQ(Generate(), 1);
    ExpectGolden("record_list_expense.htm");
}

TEST_F(RecordListReportTest, TimeBlocksHaveTheirTablesAndHours)
{
    struct Case {
        const char* what;
        bool billable;
        const char* note;
        bool duration;
        int tables;
        const char* hours;
    };
    // A block has one table, plus one when billable and one for a note, which gives 3 for the
    // second row. A duration of 1 hour 45 minutes prints as 1.75, and an unset one as 0.00.
    const Case cases[] = {
        {"plain, no note", false, "", true, 1, ">1.75</font>"},
        {"billable with note", true, "n", true, 3, ">1.75</font>"},
        {"note only", false, "n", true, 2, ">1.75</font>"},
        {"unset duration", false, "", false, 1, ">0.00</font>"},
    };
    for (const Case& c : cases) {
        CTRecord record;
        if (c.duration)
            record.SetDurationSpan(1, 45);
        record.SetBillable(c.billable);
        record.m_strNote = c.note;
        CHTMLFullRecReportGen generator(nullptr);
        QByteArray text;
        generator.WriteTimeRecord(text, record);
        EXPECT_EQ(text.count("<table"), c.tables) << c.what;
        EXPECT_EQ(text.count("</table>"), c.tables) << c.what;
        EXPECT_TRUE(text.contains(c.hours)) << c.what;
        EXPECT_EQ(text.contains(">Rate</b>"), c.billable) << c.what;
    }
}

TEST_F(RecordListReportTest, HoursUseAPointWhateverTheLocale)
{
    // Replaces the fixture's locale with one that has a decimal comma; 1 hour 30 minutes must
    // still print as 1.50.
    testsupport::PinnedLocale comma(",");
    CTRecord record;
    record.SetDurationSpan(1, 30);
    QByteArray text;
    CHTMLFullRecReportGen(nullptr).WriteTimeRecord(text, record);
    EXPECT_TRUE(text.contains(">1.50</font>"));
}

TEST_F(RecordListReportTest, ExpensesWithoutDistanceComeFirstAndDistancesGetTheirOwnHeading)
{
    g_nRecordKind = kRecordKindExpense;
    AddExpense(1, "Drive A", true);
    AddExpense(2, "Lunch", false);
    AddExpense(3, "Drive B", true);
    ASSERT_EQ(Generate(), 1);
    const QString html = Html();
    const qsizetype lunch = html.indexOf("Lunch");
    // Searches from one character behind the first heading mark, and so finds the second one.
    const qsizetype secondHeading = html.indexOf("<p></p>", html.indexOf("<p></p>") + 1);
    ASSERT_GE(secondHeading, 0) << "a second heading";
    EXPECT_LT(lunch, secondHeading);
    // Drive A has the earliest date but still comes after Lunch: the split by distance goes before
    // the date order, which then holds within the distance group.
    EXPECT_LT(secondHeading, html.indexOf("Drive A"));
    EXPECT_LT(html.indexOf("Drive A"), html.indexOf("Drive B"));
    EXPECT_EQ(html.count("<p></p>"), 2);
    EXPECT_EQ(html.count(">Miles</b>"), 2) << "a distance row for each distance record";
}

TEST_F(RecordListReportTest, RowShadingAlternatesAndCarriesOverToTheNextReport)
{
    AddTime(1, "A", "");
    AddTime(2, "B", "");
    AddTime(3, "C", "");
    const auto rowStarts = [this] {
        QStringList starts;
        for (const QString& line : Html().split('\n')) {
            if (line.startsWith("<tr"))
                starts << line;
        }
        return starts;
    };
    // Three rows flip the switch three times: plain, shaded, plain. That leaves it at shaded,
    // which is how the second report has to begin.
    ASSERT_EQ(Generate(), 1);
    const QStringList first = rowStarts();
    EXPECT_EQ(first, (QStringList{"<tr>", "<tr bgColor=#F6F6F6>", "<tr>"})) << Html().toStdString();
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(rowStarts().value(0), "<tr bgColor=#F6F6F6>") << "continues after plain";
    EXPECT_FALSE(CHTMLFullRecReportGen::ExpenseRowShaded()) << "each kind has its own switch";
}

TEST_F(RecordListReportTest, FlagHeadingsShowFourLettersOfAnAssignedTermElseTheShortLabel)
{
    // "Chargeable" becomes "Char" and "Billable" becomes "Bill"; the flag columns without an
    // assigned term keep their short labels, "Bd" and "Rt".
    CHTMLFullRecReportGen withTerms(&m_app.Terms());
    const QString time = withTerms.GetTimeHeading();
    EXPECT_TRUE(time.contains("<b>Char</b>")) << "Chargeable";
    EXPECT_TRUE(time.contains("<b>Bd</b>"));
    EXPECT_TRUE(time.contains(">Customer</font></b>"));
    EXPECT_FALSE(time.contains("%s") || time.contains("%%")) << "every placeholder filled";
    const QString expense = withTerms.GetExpenseHeading();
    EXPECT_TRUE(expense.contains("<b>Bill</b>"));
    EXPECT_TRUE(expense.contains("<b>Rt</b>"));

    // With no terms given, the standard names come back, so "Client" stands where "Customer"
    // stood.
    CHTMLFullRecReportGen plain(nullptr);
    for (const char* label : {"<b>B</b>", "<b>Bd</b>", "Client", "Subproject", "Task"})
        EXPECT_TRUE(plain.GetTimeHeading().contains(label)) << label;
    for (const char* label : {"<b>R</b>", "<b>Rd</b>", "Amount", "Description"})
        EXPECT_TRUE(plain.GetExpenseHeading().contains(label)) << label;
}

TEST_F(RecordListReportTest, CancellingSaysSoAndShowsNoPage)
{
    AddTimeRecords();
    // Cancels after one step although there are three records, so the run is stopped partway.
    m_progress.CancelAfterSteps(1);
    EXPECT_EQ(Generate(), 0);
    EXPECT_EQ(m_shown, 0);
    testsupport::ExpectCancelledRun(m_env, "Report canceled.", "Generating report...\nPlease wait.",
                                    "previous report");
}

TEST_F(RecordListReportTest, ARecordDeletedMeanwhileEndsTheRunSilently)
{
    AddTimeRecords();
    // This id has no record in the cache. It stands between valid ids, so the result shows that
    // the whole run is given up and the entry is not just skipped.
    m_definition.RecordGuids.insert(1, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(Generate(), 0);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    // The missing record has to be noticed before any progress display opens.
    EXPECT_TRUE(m_progress.Opened().empty());
    EXPECT_EQ(Html(), "previous report");
    EXPECT_EQ(m_shown, 0);
}

TEST_F(RecordListReportTest, RecordsFollowTheDefinitionsSortKeys)
{
    AddTime(3, "C", "");
    AddTime(1, "A", "");
    AddTime(2, "B", "");
    // Neither the order of adding (C, A, B) nor the default ascending date order (A, B, C) would
    // give the expected C, B, A.
    m_definition.SortIds = {ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kDescending)};
    ASSERT_EQ(Generate(), 1);
    const QString html = Html();
    EXPECT_LT(html.indexOf(">C</font>"), html.indexOf(">B</font>"));
    EXPECT_LT(html.indexOf(">B</font>"), html.indexOf(">A</font>"));
}

TEST_F(RecordListReportTest, GenerateReplacesTheTextAndOpensNoProgressWithoutAnOwner)
{
    // Holds pointers to records that the document's cache owns. The generator is called directly
    // here, so the text lands in the given array and not in the report buffer.
    const SortableRecCol records{&AddTime(1, "Solo", "")};
    QByteArray text = "stale";
    CHTMLFullRecReportGen generator(nullptr);
    EXPECT_EQ(generator.Generate(text, records, false, std::nullopt), 1);
    // The page has to begin with the heading mark, which proves that the old text was replaced and
    // not appended to.
    EXPECT_TRUE(text.startsWith("<p></p>")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains(">Solo</font>"));
    EXPECT_TRUE(m_progress.Opened().empty());
}

} // namespace recordlistreporttest
