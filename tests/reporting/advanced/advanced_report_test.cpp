/*
 * Drives the advanced report run with a scripted engine in place of a real one, and checks the
 * calls, pages and messages that come out. A test adds records, writes its script into the shared
 * log, calls Run and then reads what the engine noted in the same log. The log belongs to the
 * fixture because the engine is created inside the run and is gone afterwards. The remaining tests
 * call the field lists and the printer check directly, without an engine.
 */
#include "reporting/advanced/advanced_report.h"

#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/widgets/message_box_rules.h"
#include "reporting/advanced/advanced_report_fields.h"
#include "reporting/advanced/report_engine.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"

#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <memory>

namespace advanced_report_test {

using namespace report_engine;

/// What the scripted engine was asked, shared with the test after the engine is gone.
struct EngineLog {
    // Script.
    int openResult = 1;
    // 0 lets the job start; a test sets a negative code to refuse it.
    int startResult = 0;
    // 0 accepts the options dialog, -1 cancels it.
    int optionsResult = 0;
    QString target = kTargetPrinter;
    // High enough that the page range does not end a run unless a test lowers it.
    int lastPage = 9999;
    QList<int> fieldsResults; // PrintFields results in turn; 0 once used up
    int abortAtBox = -1;      // the SetBoxText call (0-based) that reports the user's abort
    // Taken in turn by PrintFieldsEnd, with 0 once used up, like fieldsResults.
    QList<int> fieldsEndResults;
    QStringList used = {QStringLiteral("Client")};
    // Record.
    QStringList calls;
    int page = 1;
    // False until the first Print, which starts page 1 and so must not raise the number.
    bool pageStarted = false;
    QList<QPair<int, QString>> printed; // (page, client) of every record that went out
    // One list for each PrintFields call, refused ones included; an attempt with no new
    // definitions before it adds an empty list.
    QList<QStringList> definedPerRecord;
    // Names defined since the job start or the last PrintFields.
    QStringList defining;
    // The last value defined for Client. It outlasts a refused PrintFields, so a retry still notes
    // the right record.
    QString client;
    int boxCalls = 0;
};

// Answers from the log's script and writes down what it is asked. It holds a reference, so the log
// has to outlive the engine.
class ScriptedEngine : public ReportEngine {
public:
    explicit ScriptedEngine(EngineLog& log)
        : m_log(log)
    {
    }

    // The comma operator notes the call first and then yields the scripted result; the other
    // one-line answers work the same way.
    int JobOpen() override { return Call("open"), m_log.openResult; }
    void JobClose() override { Call("close"); }
    void DefineFieldStart() override { Call("fieldstart"); }
    void DefineField(const QString& name, const QString& value, int) override
    {
        m_log.defining << name;
        if (name == QStringLiteral("Client"))
            m_log.client = value;
    }
    bool IsFieldUsed(const QString& name) const override { return m_log.used.contains(name); }
    int PrintWithBoxStart(const QString&, QWidget*, const QString&) override
    {
        // Drops names defined ahead of the start, so that definedPerRecord begins with the first
        // record's own fields.
        m_log.defining.clear();
        return Call("start"), m_log.startResult;
    }
    int PrintOptionsDialog(QWidget*, const QString&) override
    {
        return Call("options"), m_log.optionsResult;
    }
    QString PrintTarget() const override { return m_log.target; }
    QString PrinterName() const override { return QStringLiteral("Office"); }
    QString PrinterPort() const override { return QStringLiteral("lp0"); }
    int LastPage() const override { return m_log.lastPage; }
    int CurrentPage() const override { return m_log.page; }
    int Print() override
    {
        Call("page");
        // Three calls leave page at 3: the first starts page 1, the next two move on.
        if (m_log.pageStarted)
            ++m_log.page;
        m_log.pageStarted = true;
        return 0;
    }
    int SetBoxText(const QString&, int) override
    {
        // Compares the index before counting it up, so abortAtBox = 1 hits the second call and the
        // default -1 hits none.
        return m_log.boxCalls++ == m_log.abortAtBox ? kUserAborted : 0;
    }
    int PrintFields() override
    {
        // Moves the collected names out and leaves an empty list for the next record.
        m_log.definedPerRecord << std::exchange(m_log.defining, {});
        const int result = m_log.fieldsResults.isEmpty() ? 0 : m_log.fieldsResults.takeFirst();
        // A refused record is not noted as printed; it must come again after a new page to appear
        // in the list.
        if (result == 0)
            m_log.printed.append({m_log.page, m_log.client});
        return result;
    }
    int PrintFieldsEnd() override
    {
        Call("fieldsend");
        return m_log.fieldsEndResults.isEmpty() ? 0 : m_log.fieldsEndResults.takeFirst();
    }
    int PrintEnd() override { return Call("end"), 0; }
    int PreviewDisplay(const QString&, QWidget*) override { return Call("preview"), 0; }
    void PreviewDeleteFiles(const QString&) override { Call("deletepreview"); }
    int SelectFileDlg(QWidget*, const QString&, int, QString&) override { return -1; }
    int DefineLayout(QWidget*, const QString&, const QString&) override { return 0; }

private:
    void Call(const char* name) { m_log.calls << QString::fromLatin1(name); }
    EngineLog& m_log;
};

/// The application object with a document as its active one.
class AppWithDocument : public testsupport::TestAppObject {
public:
    CHourloomDoc* GetActiveDocument() override { return &document; }
    CHourloomDoc document;
};

// Sets up an application, its document and a report definition, and routes engine creation to
// ScriptedEngine.
class AdvancedReportTest : public ::testing::Test {
protected:
    // An empty layout would end the run before an engine is made, so the tests start with a name
    // here. The scripted engine reads no file from it.
    AdvancedReportTest() { m_definition.ReportLayout = QStringLiteral("/layouts/sheet.hlt"); }

    // Puts a time record into the document and lists its id in the definition. The run finds
    // records by these ids, so both halves are needed.
    void AddTime(int day, const QString& client)
    {
        auto record = std::make_unique<CTRecord>();
        record->GenUnique();
        // Month, day, year: the records fall in April.
        record->m_Date.Set(4, day, 2026);
        record->m_strClient = client;
        record->SetDurationSpan(1, 30);
        // The id is taken before the move, after which the pointer is null.
        const QString id = record->GetId();
        m_app.document.GetCache().Add(std::move(record));
        m_definition.RecordGuids << id;
    }

    // Gives 1 for a finished report, 0 when the run ended early and -1 when the job could not be
    // opened.
    int Run() { return PrintAdvancedReport(nullptr, m_definition); }

    QStringList PrintedClients() const
    {
        QStringList clients;
        for (const auto& [page, client] : m_log.printed)
            clients << client;
        return clients;
    }

    testsupport::PinnedLocale m_locale;
    ScratchConfig m_config;
    AppWithDocument m_app;
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
    ReportDefinition m_definition;
    EngineLog m_log;
    int m_enginesMade = 0;
    // Declared after the log and the counter, so it is destroyed before them and the lambda's
    // captures stay valid while it is installed.
    testsupport::ScopedSlot<&SetReportEngineFactory> m_engines{[this] {
        // Lets a test tell a run that stopped before the engine from one that failed inside it.
        ++m_enginesMade;
        return std::make_unique<ScriptedEngine>(m_log);
    }};
};

TEST_F(AdvancedReportTest, ADefinitionWithoutALayoutDoesNothing)
{
    // A record is present, so the missing layout is the one reason to stop.
    AddTime(1, "Acme");
    m_definition.ReportLayout.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_enginesMade, 0);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(AdvancedReportTest, ARecordThatNeedsANewPagePrintsAgainOnThatPage)
{
    // Added out of date order, so the expected order can come only from the sort key.
    AddTime(3, "Cedar");
    AddTime(1, "Acme");
    AddTime(2, "Birch");
    m_definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending)};
    // Five answers for three records: Acme prints on page 1, Birch is refused and prints on page
    // 2, Cedar is refused and prints on page 3.
    m_log.fieldsResults = {0, kNeedsNewPage, 0, kNeedsNewPage, 0};
    EXPECT_EQ(Run(), 1);
    // Sorted by date, every record once, the refused ones at the top of the next page.
    EXPECT_EQ(PrintedClients(), (QStringList{"Acme", "Birch", "Cedar"}));
    EXPECT_EQ(m_log.printed.at(1).first, 2);
    EXPECT_EQ(m_log.printed.at(2).first, 3);
    EXPECT_EQ(m_log.calls.count(QStringLiteral("page")), 3);
    EXPECT_EQ(m_log.calls.mid(m_log.calls.size() - 3), (QStringList{"fieldsend", "end", "close"}));
}

TEST_F(AdvancedReportTest, OnlyTheFieldsTheLayoutUsesAreDefinedPerRecord)
{
    AddTime(1, "Acme");
    AddTime(2, "Birch");
    // Listed in another order than the result, which follows the record's field list and not the
    // layout.
    m_log.used = {QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Client")};
    ASSERT_EQ(Run(), 1);
    ASSERT_EQ(m_log.definedPerRecord.size(), 2);
    for (const QStringList& defined : m_log.definedPerRecord)
        EXPECT_EQ(defined, (QStringList{"Date", "Client", "Amount"}));
}

TEST_F(AdvancedReportTest, WaysOutOfTheLoopEndAndCloseTheJob)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and get the log
        // as an argument.
        void (*script)(EngineLog&);
        int result;
        // Compared with the end of the call list, so a case states just how the job is wound up.
        QStringList lastCalls;
        int printed;
    };
    // A refused start is followed by close without end, since no job is running; once started, end
    // comes before close. The preview is shown after end and before its files are deleted. An
    // abort skips fieldsend and gives 0, while a page range that runs out still counts as finished
    // and gives 1.
    const Case cases[] = {
        {"options cancelled",
         [](EngineLog& l) { l.optionsResult = -1; },
         0,
         {"options", "end", "close"},
         0},
        {"user aborts at the second record",
         [](EngineLog& l) { l.abortAtBox = 1; },
         0,
         {"page", "end", "close"},
         1},
        {"print start refused", [](EngineLog& l) { l.startResult = -5; }, 0, {"start", "close"}, 0},
        {"preview shown, then its files removed",
         [](EngineLog& l) { l.target = kTargetPreview; },
         1,
         {"end", "preview", "deletepreview", "close"},
         2},
        {"page range ends after the first page",
         [](EngineLog& l) {
             // Acme fills page 1 and Birch asks for page 2, which lies past the range, so the run
             // stops with one record printed.
             l.lastPage = 1;
             l.fieldsResults = {0, kNeedsNewPage};
         },
         1,
         {"fieldsend", "end", "close"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigns into the same object, because the engine factory refers to this member.
        m_log = EngineLog{};
        // Earlier cases' records stay in the cache; clearing the ids keeps them out of this run.
        m_definition.RecordGuids.clear();
        AddTime(1, "Acme");
        AddTime(2, "Birch");
        c.script(m_log);
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(m_log.calls.mid(m_log.calls.size() - c.lastCalls.size()), c.lastCalls)
            << m_log.calls.join(',').toStdString();
        EXPECT_EQ(m_log.printed.size(), c.printed);
    }
}

TEST_F(AdvancedReportTest, AFailedStartAndAnUnfinishedEndAreReported)
{
    AddTime(1, "Acme");
    m_log.startResult = -23;
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    // The engine's code has to reach the user in the message.
    EXPECT_TRUE(m_messages.Requests()[0].text.contains(QStringLiteral("-23")));

    // Restores a successful start and empties the call list, so the count below covers the second
    // run alone. The messages are kept, hence 2 in total.
    m_log = EngineLog{};
    // The first refusal leads to a second try at the end; the second refusal is reported, yet the
    // run still gives 1.
    m_log.fieldsEndResults = {kNeedsNewPage, kNeedsNewPage};
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(m_log.calls.count(QStringLiteral("fieldsend")), 2);
}

TEST_F(AdvancedReportTest, AJobThatCannotOpenIsExplained)
{
    struct Case {
        int open;
        const char* text;
    };
    const Case cases[] = {
        {kJobCannotStart, "Failed to initialize Report Designer job module."},
        {kLanguageFileMissing, "Report Designer internal language file not found."},
    };
    AddTime(1, "Acme");
    for (const Case& c : cases) {
        m_log = EngineLog{};
        m_log.openResult = c.open;
        // Messages add up over the cases, so the growth is checked and not the total.
        const qsizetype before = m_messages.Requests().size();
        EXPECT_EQ(Run(), -1);
        ASSERT_EQ(m_messages.Requests().size(), before + 1);
        const MessageRequest& request = m_messages.Requests().last();
        // The beginning is compared because more text may follow it.
        EXPECT_TRUE(request.text.startsWith(QString::fromLatin1(c.text)));
        EXPECT_EQ(request.caption, QStringLiteral("Hourloom Report Designer"));
        EXPECT_FALSE(m_log.calls.contains(QStringLiteral("start")));
    }
}

TEST_F(AdvancedReportTest, ARecordDeletedMeanwhileStopsBeforeTheJob)
{
    AddTime(1, "Acme");
    // A well-formed id that no record in the cache has. One such id stops the whole run, though
    // Acme could still be printed.
    m_definition.RecordGuids << QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_enginesMade, 0);
}

TEST_F(AdvancedReportTest, ALayoutKeepsItsColumnsWhenATermIsRenamed)
{
    // Layouts find their columns by field name, so a changed term must not change the name from
    // Client to Customer.
    m_app.Terms().SetAssigned(99, QStringLiteral("Customer"));
    CTRecord record;
    record.m_strClient = QStringLiteral("Acme");
    const QList<AdvancedReportField> fields = TimeRecordReportFields(&record);
    // Guards the fixed positions read below.
    ASSERT_EQ(fields.size(), 17);
    EXPECT_EQ(fields[3].name, QStringLiteral("Client"));
    EXPECT_EQ(fields[3].value, QStringLiteral("Acme"));

    AddTime(1, "Acme");
    m_log.used = {QStringLiteral("Client")};
    ASSERT_EQ(Run(), 1);
    // The same holds during a run: one record, with its one used field defined under the old name.
    EXPECT_EQ(m_log.definedPerRecord, (QList<QStringList>{{QStringLiteral("Client")}}));
    EXPECT_EQ(m_log.client, QStringLiteral("Acme"));
}

TEST_F(AdvancedReportTest, FieldValuesTakeTheirTypedForms)
{
    CTRecord time;
    time.m_Date.Set(2, 7, 2026);
    time.SetStartTime(9, 5, false);
    time.SetDuration(1, 30, false);
    time.m_bBillable = true;
    const QList<AdvancedReportField> fields = TimeRecordReportFields(&time);
    EXPECT_EQ(fields[0].value, QStringLiteral("20260207"));
    EXPECT_EQ(fields[0].type, kFieldDate);
    EXPECT_EQ(fields[1].value, QStringLiteral("09:05 AM"));
    // The end is worked out: 09:05 plus 1 h 30 min.
    EXPECT_EQ(fields[2].value, QStringLiteral("10:35 AM"));
    // Hours as a decimal number, so 1 h 30 min is 1.50.
    EXPECT_EQ(fields[10].value, QStringLiteral("1.50"));
    EXPECT_EQ(fields[12].value, QStringLiteral("0.00")); // no break
    EXPECT_EQ(fields[13].value, QStringLiteral("Yes"));
    EXPECT_EQ(fields[14].value, QStringLiteral("No"));
    // A missing amount stays empty, unlike the missing break above, which is written as 0.00.
    EXPECT_EQ(fields[9].value, QString()); // no amount

    CERecord expense;
    expense.m_bMileage = true;
    expense.m_strMiles = QStringLiteral("42");
    const QList<AdvancedReportField> expenseFields = ExpenseRecordReportFields(&expense);
    ASSERT_EQ(expenseFields.size(), 19);
    EXPECT_EQ(expenseFields[4].value, QStringLiteral("Yes"));
    EXPECT_EQ(expenseFields[5].name, QStringLiteral("Miles"));
    EXPECT_EQ(expenseFields[5].value, QStringLiteral("42"));
    // Typed as a number although the record keeps the miles as text.
    EXPECT_EQ(expenseFields[5].type, kFieldNumber);

    // The designer's samples: a fixed date and the true text for flags.
    const QList<AdvancedReportField> samples = TimeRecordReportFields(nullptr);
    EXPECT_EQ(samples[0].value, QStringLiteral("20030101"));
    EXPECT_EQ(samples[15].value, QStringLiteral("Yes"));
}

TEST_F(AdvancedReportTest, WithoutPrintersTheCheckAsksUnlessTheWarningIsOff)
{
    // The question appears only on a machine without printers, so the test can run only there.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers, so the check never asks";
    // Answers No with the box's check box ticked; No makes the check give 0.
    m_messages.Answer(IDNO, true);
    EXPECT_EQ(CheckPrinterDrivers(nullptr), 0);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    const QString& text = m_messages.Requests()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("You do not have any printers set up")));
    // The advice must not send the user to places or parts tied to one platform. The comparison is
    // case-sensitive.
    for (const char* windowsPlace : {"Windows", "Control Panel", "LaserJet", "driver"})
        EXPECT_FALSE(text.contains(QLatin1StringView(windowsPlace))) << windowsPlace;
    // The box's check box turned the warning off.
    EXPECT_EQ(m_config->m_nPrinterWarningOff, 1);
    // With the warning off the check passes at once, and the request count below stays at 1.
    EXPECT_EQ(CheckPrinterDrivers(nullptr), 1);
    EXPECT_EQ(m_messages.Requests().size(), 1);

    m_config->m_nPrinterWarningOff = 0;
    // Yes lets the caller go on even though there is still no printer.
    m_messages.Answer(IDYES);
    EXPECT_EQ(CheckPrinterDrivers(nullptr), 1);
}

} // namespace advanced_report_test
