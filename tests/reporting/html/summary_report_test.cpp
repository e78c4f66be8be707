/*
 * Runs the summary report from the record ids in a definition to the finished page in the
 * document's buffer, and checks the page, the messages and the return value. The fixture fills the
 * document and definition through AddTime, and Generate then runs the report and counts how often
 * the page is shown. A run that must not produce a page is recognised by the text "previous
 * report" still being in the buffer. Further tests compare the result with a plainly built
 * reference, and write hand-made results straight to a buffer to check the table layout.
 */
#include "reporting/html/summary_report.h"

#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/clock.h"
#include "core/widgets/message_box_rules.h"
#include "reporting/html/report_records.h"
#include "reporting/html/summary_schema.h"
#include "tests/support/report_environment.h"
#include "tests/support/test_environment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace summaryreporttest {

/// A document holding a few records, with the locale, the date, the terms and the windows
/// pinned, so a summary over it gives the same page every time.
class SummaryReportTest : public ::testing::Test {
protected:
    // The title holds an ampersand and angle brackets, which have to be escaped in HTML. Term 99
    // renames the client column. The text put in the buffer last marks it as untouched until a run
    // replaces it.
    SummaryReportTest()
    {
        m_app.Terms().SetAssigned(99, "Customer");
        m_definition.ReportType = ReportDefinition::kSummary;
        m_definition.Title = "Hours & fees <March>";
        m_definition.CmpIds = {IdEnum::TimeClient, IdEnum::TimeProject};
        m_definition.SumIds = {IdEnum::TimeAmount, IdEnum::Duration};
        m_definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)};
        m_doc.GetReportBuffer().SetHtml("previous report");
    }

    // Adds a billable record in March 2026 both to the cache and, by its id, to the definition; a
    // record missing from either would not be reported. The id is read before the record is moved
    // into the cache, as the pointer is empty afterwards.
    QString AddTime(int day, const QString& client, const QString& project, float amount, int hours,
                    int minutes)
    {
        auto record = std::make_unique<CTRecord>();
        record->GenUnique();
        record->m_Date.Set(3, day, 2026);
        record->m_strClient = client;
        record->m_strProject = project;
        record->SetDurationSpan(hours, minutes);
        record->SetBillable(true);
        record->SetAmount(amount);
        const QString id = record->GetId();
        m_doc.GetCache().Add(std::move(record));
        m_definition.RecordGuids << id;
        return id;
    }

    /// Records fed out of date order: sorted by date, client B comes first.
    void AddMonth()
    {
        // By client and project these five records form four groups. In date order they are Birch
        // Setup with 45.50, the lower-case acme with 12.25, Acme "West" with 80 + 100 = 180, and
        // Birch Support with 30, 267.75 in total. The two spellings of Acme stay apart because
        // keys are compared with letter case.
        AddTime(9, "Acme \"West\"", "Audit", 100, 2, 0);
        AddTime(2, "Birch & Co", "Setup", 45.5f, 1, 30);
        AddTime(5, "Acme \"West\"", "Audit", 80, 1, 45);
        AddTime(7, "Birch & Co", "Support", 30, 0, 45);
        AddTime(3, "acme \"west\"", "Audit", 12.25f, 0, 15);
    }

    // The callback stands for showing the page, so m_shown tells a finished run from one that
    // ended early. The return value alone does not, since a definition that lacks columns also
    // gives 1.
    int Generate()
    {
        return GenerateSummaryReport(nullptr, m_doc, m_definition, [this] { ++m_shown; });
    }

    QString Html() { return m_doc.GetReportBuffer().Html(); }

    // Has to stay the first member: the references below are bound to parts of it, and members are
    // initialised in the order of declaration.
    testsupport::ReportEnvironment m_env;
    testsupport::TestAppObject& m_app = m_env.app;
    RecordingMessageService& m_messages = m_env.messages;
    SilentProgressFactory& m_progress = m_env.progress;
    CHourloomDoc& m_doc = m_env.doc;
    ReportDefinition m_definition;
    int m_shown = 0;
};

TEST_F(SummaryReportTest, PageMatchesTheGoldenFileByteForByte)
{
    AddMonth();
    m_definition.Header = "Billable work, first quarter";
    m_definition.Footer = "Payable within 30 days";
    ASSERT_EQ(Generate(), 1);
    EXPECT_EQ(m_shown, 1);
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    const QString golden =
        QStringLiteral(HOURLOOM_TEST_DATA_DIR) + "/summary_by_client_project.htm";
    // The page is compared in its encoded form, so a change in the encoding fails the test as well
    // as a change in the text.
    const QByteArray actual = CHTMLReportBuffer::EncodeHtml(Html());
    const QByteArray expected = testenv::fileBytes(golden);
    EXPECT_EQ(actual, expected) << "the page differs from " << golden.toStdString();
}

TEST_F(SummaryReportTest, TheHandheldsReportFileMatchesItsGoldenFile)
{
    // The handheld heads a column with the device's term of its field where one is given, and
    // shortens the effective duration's caption; its file is the page in UTF-16.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld{BuildVariant::Handheld};
    // Given for the same field as term 99, and preferred to it in this variant. The heading must
    // therefore read "Cust", and "Customer" must not appear.
    m_app.Terms().SetAssigned(109, "Cust");
    m_definition.SumIds = {IdEnum::TimeAmount, IdEnum::EffectiveDuration};
    AddMonth();
    // Adds characters outside ASCII, with the euro sign needing both bytes of its UTF-16 unit.
    AddTime(4, "Caf\u00e9 \u00c5rhus \u20ac", "Audit", 10, 1, 0);
    ASSERT_EQ(Generate(), 1);
    const QString html = Html();
    EXPECT_TRUE(html.contains(">Cust<")) << html.toStdString();
    EXPECT_TRUE(html.contains(">Project<"));
    EXPECT_TRUE(html.contains(">Eff. Duration<"));
    EXPECT_FALSE(html.contains(">Customer<"));

    const QString path = QDir(testenv::scratchDir("handheld-report")).filePath("report.htm");
    QString error;
    ASSERT_TRUE(m_doc.GetReportBuffer().SaveUtf16ToFile(path, error)) << error.toStdString();
    const QByteArray actual = testenv::fileBytes(path);
    // Two bytes per UTF-16 unit, plus two in front for the byte order mark. A page of 1000 units
    // gives 2002 bytes; line ends expanded on writing would break the sum.
    EXPECT_EQ(actual.size(), 2 + 2 * html.size());
    const QString golden = QStringLiteral(HOURLOOM_TEST_DATA_DIR) + "/handheld_summary_report.htm";
    EXPECT_EQ(actual, testenv::fileBytes(golden))
        << "the file differs from " << golden.toStdString();
}

TEST_F(SummaryReportTest, RecordsOfOneKeyFormOneRowInSortedFirstSeenOrderWithTotals)
{
    // Keys A, B, A by client: two rows, A first with the first and third records.
    m_definition.CmpIds = {IdEnum::TimeClient};
    m_definition.SumIds = {IdEnum::TimeAmount};
    AddTime(1, "A", "", 10, 1, 0);
    AddTime(2, "B", "", 2.5f, 1, 0);
    AddTime(3, "A", "", 7, 1, 0);
    ASSERT_EQ(Generate(), 1);
    const QString html = Html();
    const qsizetype rowA = html.indexOf(">A<");
    const qsizetype rowB = html.indexOf(">B<");
    // A text that is not found gives -1, which would count as coming before row B; ruling that out
    // first makes the next comparison mean something.
    ASSERT_GE(rowA, 0);
    EXPECT_LT(rowA, rowB);
    EXPECT_EQ(html.count(">A<"), 1);
    EXPECT_TRUE(html.contains(">17.00<")) << "A: 10 + 7";
    EXPECT_TRUE(html.contains(">2.50<"));
    EXPECT_TRUE(html.contains(">19.50<")) << "the total of all three";
}

TEST_F(SummaryReportTest, CancellingShowsWhyAndLeavesThePreviousReport)
{
    AddMonth();
    m_progress.CancelAfterSteps(1);
    EXPECT_EQ(Generate(), 0);
    EXPECT_EQ(m_shown, 0);
    testsupport::ExpectCancelledRun(m_env, "Summary canceled.",
                                    "Generating summary...\nPlease wait.", "previous report");
}

TEST_F(SummaryReportTest, ARecordDeletedMeanwhileEndsTheRunSilently)
{
    AddMonth();
    // An id that no record in the cache has, placed after two valid ones. One missing record ends
    // the whole run, and does so before a progress window is opened.
    m_definition.RecordGuids.insert(2, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(Generate(), 0);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_progress.Opened().empty());
    EXPECT_EQ(Html(), "previous report");
    EXPECT_EQ(m_shown, 0);
}

TEST_F(SummaryReportTest, ADefinitionWithoutKeyOrSumColumnsIsExplained)
{
    struct Case {
        const char* what;
        CReportIdCol keys;
        CReportIdCol sums;
        const char* start;
    };
    // With both lists empty the message about the keys is the one shown, so the keys are checked
    // before the sums.
    const Case cases[] = {
        {"no keys",
         {},
         {IdEnum::TimeAmount},
         "Nothing to report. Your report definition includes no \"Summarize by...\""},
        {"no sums",
         {IdEnum::TimeClient},
         {},
         "Nothing to report. Your report definition includes no \"Summarize fields...\""},
        {"neither",
         {},
         {},
         "Nothing to report. Your report definition includes no \"Summarize by...\""},
    };
    // With records present, the message can only come from the missing columns.
    AddMonth();
    for (const Case& c : cases) {
        // A new recorder for each case starts its count at zero, so the index 0 below is this
        // case's own message.
        RecordingMessageService messages;
        m_definition.CmpIds = c.keys;
        m_definition.SumIds = c.sums;
        EXPECT_EQ(Generate(), 1) << c.what;
        ASSERT_EQ(messages.Requests().size(), 1) << c.what;
        EXPECT_TRUE(messages.Requests()[0].text.startsWith(c.start)) << c.what;
        EXPECT_EQ(messages.Requests()[0].caption, "Report/Chart Generation") << c.what;
        // The mask picks out the icon bits of the message box type, so the buttons don't matter
        // here.
        EXPECT_EQ(messages.Requests()[0].type & 0xF0, MB_ICONINFORMATION) << c.what;
    }
    EXPECT_EQ(Html(), "previous report");
    EXPECT_TRUE(m_progress.Opened().empty());
    EXPECT_EQ(m_shown, 0);
}

/// The summary of the document's records made the plain way: each sorted record made into a
/// whole row and merged, the page written from that.
QString SummaryOfWholeRows(const CHourloomDoc& doc, const ReportDefinition& definition)
{
    SortableRecCol sorted;
    // Records that cannot be resolved give an empty text, which no written page equals, so the
    // comparison in the test would fail visibly.
    if (!ResolveReportRecords(doc, definition, sorted)) {
        return {};
    }
    SummaryResult whole;
    whole.Title = definition.Title;
    for (const CVORec* record : sorted) {
        if (const auto* time = dynamic_cast<const CTRecord*>(record)) {
            whole.AddToSummary(BuildTimeSumItem(definition.CmpIds, definition.SumIds, *time));
        } else {
            // The cast to a reference throws for a record that is neither time nor expense, so an
            // unexpected kind cannot slip through unsummed.
            whole.AddToSummary(BuildExpenseSumItem(definition.CmpIds, definition.SumIds,
                                                   dynamic_cast<const CERecord&>(*record)));
        }
    }
    CHTMLReportBuffer page;
    WriteSummaryReportHtml(page, whole);
    return page.Html();
}

TEST_F(SummaryReportTest, GroupsAndSumsAreThoseOfTheWholeRowsWhateverTheOrderAndStorage)
{
    // The records are looked up in one order and summed in another; groups come and go again
    // (the sort is by date, not by the keys). Texts share their storage, have storage of their
    // own, differ in letter case, or start where a longer one does; each amount is a power of
    // two, so a value added to the wrong group shows.
    static const char16_t kChars[] = u"Betamax";
    const QString acme = "Acme";
    // Both texts point into the same static array without copying it, which is why the array has
    // to outlive them. "Beta" and "Betamax" begin at the same address and differ only in length,
    // so comparing addresses alone would merge the two clients.
    const QString betamax = QString::fromRawData(reinterpret_cast<const QChar*>(kChars), 7);
    const QString beta = QString::fromRawData(reinterpret_cast<const QChar*>(kChars), 4);
    const struct {
        int day;
        QString client;
        const char* project;
    } times[] = {{5, acme, "P"},    {1, acme, "P"}, {5, QString::fromUtf8("Acme"), "P"},
                 {2, betamax, "P"}, {3, beta, "P"}, {2, beta, "P"},
                 {1, "ACME", "P"},  {4, acme, "Q"}, {3, acme, "P"},
                 {4, betamax, "P"}, {6, beta, "P"}, {6, acme, "P"}};
    // The twelve amounts run from 1 to 2048 and sum to 4095. By client and project, Acme with P
    // collects 1 + 2 + 4 + 256 + 2048 = 2311 and Betamax 8 + 512 = 520; no other set of these
    // records gives the same sum. A float holds such powers of two exactly.
    float amount = 1;
    for (const auto& row : times) {
        AddTime(row.day, row.client, row.project, amount, 1, int(amount) % 60);
        amount *= 2;
    }
    const struct {
        const char* what;
        CReportIdCol keys;
        CReportIdCol sums;
        std::vector<SortOrderSpec> sort;
        bool withExpense;
    } cases[] = {
        {"by client and project, sorted by date",
         {IdEnum::TimeClient, IdEnum::TimeProject},
         {IdEnum::TimeAmount, IdEnum::Duration},
         {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)},
         false},
        {"by client, sorted by client",
         {IdEnum::TimeClient},
         {IdEnum::Duration, IdEnum::TimeAmount, IdEnum::TimeAmount},
         {ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kDescending)},
         false},
        {"by project and date, equal sort keys",
         {IdEnum::TimeProject, IdEnum::Date},
         {IdEnum::TimeAmount},
         {ReportSortKey(IdEnum::TimeProject, SortOrderSpec::kAscending)},
         false},
        {"an expense among them", {IdEnum::TimeClient}, {IdEnum::TimeAmount}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_definition.CmpIds = c.keys;
        m_definition.SumIds = c.sums;
        // The fixture and the case before have left sort keys here, which would otherwise be added
        // to.
        m_definition.SortIds.clear();
        for (const SortOrderSpec& key : c.sort) {
            m_definition.SortIds.append(key);
        }
        if (c.withExpense) {
            auto expense = std::make_unique<CERecord>();
            expense->GenUnique();
            expense->m_strClient = acme;
            // Larger than the 4095 of all the time records together, so it would stand out if it
            // were added to one of their groups.
            expense->m_fAmount = 1024 * 1024;
            // The id goes in among the time records, and is read before the record is moved away
            // in the next statement.
            m_definition.RecordGuids.insert(3, expense->GetId());
            m_doc.GetCache().Add(std::move(expense));
        }
        const QString expected = SummaryOfWholeRows(m_doc, m_definition);
        ASSERT_EQ(Generate(), 1);
        EXPECT_EQ(Html(), expected);
    }
}

// Makes a single group with the wanted number of columns, with key texts k0, k1 and so on. Column
// ids repeat, since only the layout matters to the caller.
SummaryResult ResultWithColumns(int keys, int sums)
{
    SumItem item;
    for (int i = 0; i < keys; ++i) {
        item.keys.append({IdEnum::TimeClient, QString("k%1").arg(i)});
    }
    for (int i = 0; i < sums; ++i) {
        item.sums.append({IdEnum::TimeAmount, 1.0});
    }
    SummaryResult result;
    result.groups = {item};
    return result;
}

TEST(SummaryTable, CellsShareTheWidthAndTheTotalRowPadsTheKeyColumns)
{
    struct Case {
        int keys;
        int sums;
        const char* width;
    };
    // The width is 100 divided by the number of columns, rounded down: five give 20%, three give
    // 33%, two give 50%.
    for (const Case& c : {Case{3, 2, "20%"}, Case{2, 1, "33%"}, Case{1, 1, "50%"}}) {
        CHTMLReportBuffer buffer;
        WriteSummaryReportHtml(buffer, ResultWithColumns(c.keys, c.sums));
        const QString html = buffer.Html();
        const QString cell = QString("width=\"%1\"").arg(c.width);
        // Heading row, one group row and the total row each have keys + sums cells.
        EXPECT_EQ(html.count(cell), 3 * (c.keys + c.sums)) << c.keys << "+" << c.sums;
        // The totals are in the last table of the page. One key column there is not blank, so
        // three keys leave two empty cells and a single key leaves none.
        const QString totalTable = html.mid(html.lastIndexOf("<table"));
        const QString emptyCell =
            QString("<td align=\"left\" %1 bgcolor=\"#FFFFFF\"></td>").arg(cell);
        EXPECT_EQ(totalTable.count(emptyCell), c.keys - 1) << c.keys << "+" << c.sums;
    }
}

TEST(SummaryTable, NoGroupsWriteNeitherTableButTheTitleBlock)
{
    SummaryResult result;
    result.Title = "Empty";
    CHTMLReportBuffer buffer;
    buffer.SetHtml("old");
    EXPECT_EQ(WriteSummaryReportHtml(buffer, result), 1);
    EXPECT_FALSE(buffer.Html().contains("old"));
    // The one table left belongs to the title block; the groups and the totals write none.
    EXPECT_EQ(buffer.Html().count("<table"), 1);
    EXPECT_TRUE(buffer.Html().endsWith("</body></html>"));
}

} // namespace summaryreporttest
