/*
 * Drives the report, chart and layout commands without opening a window. A fake host gives
 * scripted answers to the questions the command flow asks and logs the dialogs, checks and views
 * it is told to show. The fixture puts two time records into the document and into the host's
 * view, a test sets the answers and calls a command, and the checks then read the log, the
 * document's report definition and buffer, the stored definitions and the messages. Answers have
 * to be set before the command, since the flow asks for them while it runs.
 */
#include "shell/commands/report_command_flow.h"

#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/widgets/message_box_rules.h"
#include "entry/search/saved_searches.h"

#include "tests/support/report_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace reportcommandflowtest {

/// The main window and dialogs as the report commands see them, scripted and recorded.
class FakeHost : public ReportCommandHost {
public:
    // The document is kept by reference and must outlive the host.
    explicit FakeHost(CHourloomDoc& document)
        : m_document(document)
    {
    }

    QWidget* Owner() override { return nullptr; }
    CHourloomDoc& Document() override { return m_document; }
    // The ids are filled in even when the list is not active, so a test can show that the flow
    // goes by the result and not by the ids.
    bool GetCheckedRecordGuids(UnivDataRefCol& ids) override
    {
        ids = checked;
        return listActive;
    }
    bool GetViewRecordGuids(UnivDataRefCol& ids) override
    {
        ids = view;
        return listActive;
    }
    // Logs the start page and the wizard flag, so "options 0 1" is the wizard opened on page 0.
    // The definition is filled in before the result is given, whether that stands for accepted (1)
    // or cancelled (2).
    int ShowReportOptions(ReportDefinition& definition, int startPage, int wizard) override
    {
        calls << QString("options %1 %2").arg(startPage).arg(wizard);
        if (fillOptions)
            fillOptions(definition);
        return optionsResult;
    }
    // The names offered are kept for the test to look at. The choice is set even when the result
    // says cancelled, so the flow must look at the result as well.
    int PickName(const QString& title, const QStringList& names, QString& choice) override
    {
        calls << "pick " + title;
        offered = names;
        choice = pick;
        return pickResult;
    }
    // searchFill plays the user typing into the dialog. It may be empty, and calling an empty
    // std::function would throw.
    int ShowTimeSearch(TimeRecordFilter& filter) override
    {
        calls << "time search";
        if (searchFill)
            searchFill(filter);
        return searchResult;
    }
    int ShowExpenseSearch(ExpenseRecordFilter&) override
    {
        calls << "expense search";
        return searchResult;
    }
    int CheckPrinterDrivers() override
    {
        calls << "printer check";
        return printerOk;
    }
    int PrintAdvancedReport(ReportDefinition&) override
    {
        calls << "print advanced";
        return 1;
    }
    // The flag is logged as a digit: "design 1" when a new layout is allowed, "design 0" when not.
    void DesignReportLayout(bool allowNew) override { calls << QString("design %1").arg(allowNew); }
    void ShowReportView() override { calls << "report view"; }
    void ShowChartView() override { calls << "chart view"; }

    UnivDataRefCol checked;
    UnivDataRefCol view;
    bool listActive = true;
    int optionsResult = 1;
    // When empty, the options dialog leaves the definition as it was given.
    std::function<void(ReportDefinition&)> fillOptions;
    int pickResult = 1;
    QString pick;
    QStringList offered;
    int searchResult = 1;
    std::function<void(TimeRecordFilter&)> searchFill;
    int printerOk = 1;
    QStringList calls;

private:
    CHourloomDoc& m_document;
};

class ReportCommandFlowTest : public ::testing::Test {
protected:
    ReportCommandFlowTest()
    {
        // The record kind is a global, so the old value is kept and put back by the destructor.
        // Otherwise later tests would run with the kind set here.
        m_previousKind = std::exchange(g_nRecordKind, kRecordKindTime);
        m_acme = AddTime(2, "Acme");
        m_birch = AddTime(3, "Birch");
        m_host.view = {m_acme, m_birch};
    }
    ~ReportCommandFlowTest() override { g_nRecordKind = m_previousKind; }

    // Puts a one-hour record dated in March 2026 into the document's cache without storing it in a
    // database.
    QString AddTime(int day, const QString& client)
    {
        auto record = std::make_unique<CTRecord>();
        record->GenUnique();
        record->m_Date.Set(3, day, 2026);
        record->m_strClient = client;
        record->SetDurationSpan(1, 0);
        // The id has to be read before the record is moved into the cache, because the pointer is
        // empty afterwards.
        const QString id = record->GetId();
        m_doc.GetCache().Add(std::move(record));
        return id;
    }

    ReportDefinition& Definition() { return m_doc.GetReportDefinition(); }

    /// The definition stored under `name` in the section of `type`.
    ReportDefinition Stored(qint32 type, const QString& name)
    {
        ReportDefinition stored;
        // The type must be set before loading because it selects the section. The same name can
        // stand for a different definition in each type.
        stored.ReportType = type;
        EXPECT_TRUE(stored.Load(name)) << name.toStdString();
        return stored;
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (const MessageRequest& request : m_messages.Requests())
            texts << request.text;
        return texts;
    }

    int m_previousKind;
    // Members are built in the order written. The environment comes first, the references below
    // point into it, the host needs the document and the flow needs the host.
    testsupport::ReportEnvironment m_env;
    testsupport::TestAppObject& m_app = m_env.app;
    RecordingMessageService& m_messages = m_env.messages;
    SilentProgressFactory& m_progress = m_env.progress;
    CHourloomDoc& m_doc = m_env.doc;
    FakeHost m_host{m_doc};
    ReportCommandFlow m_flow{m_host};
    QString m_acme;
    QString m_birch;
};

TEST_F(ReportCommandFlowTest, RecordChoiceTakesCheckedOrViewRowsOrSaysWhyNot)
{
    // One choice of records, what the host's list offers, and what the check should return and
    // say.
    struct Case {
        const char* what;
        qint32 choice;
        bool listActive;
        UnivDataRefCol checked;
        UnivDataRefCol view;
        int result;
        const char* message; ///< start of the message; empty for none
    };
    const UnivDataRefCol none;
    const Case cases[] = {
        {"checked rows", ReportDefinition::kCheckedRecords, true, {"B"}, {"A", "B"}, 1, ""},
        {"no checked row",
         ReportDefinition::kCheckedRecords,
         true,
         none,
         {"A"},
         0,
         "Nothing to report. Your report definition asks for checked view records"},
        {"checked, list not active", ReportDefinition::kCheckedRecords, false, {"B"}, {"A"}, 0, ""},
        {"view rows", ReportDefinition::kViewRecords, true, none, {"A", "B"}, 1, ""},
        {"empty view", ReportDefinition::kViewRecords, true, none, none, 0,
         "Nothing to report. Your report definition asks for all view records"},
        {"view, list not active", ReportDefinition::kViewRecords, false, none, {"A"}, 0, ""},
    };
    for (const Case& c : cases) {
        // A recorder made afresh for each case starts out empty and receives the messages of that
        // case, so it must exist before the check is called.
        RecordingMessageService messages;
        m_host.listActive = c.listActive;
        m_host.checked = c.checked;
        m_host.view = c.view;
        ReportDefinition definition;
        definition.RecordColType = c.choice;
        // A leftover id shows whether the check wrote to the list: a failed check must leave "OLD"
        // standing, a successful one must replace it.
        definition.RecordGuids = {"OLD"};
        EXPECT_EQ(m_flow.CheckReportRecords(definition), c.result) << c.what;
        // The expected ids come from the list the choice asks for. For "checked rows" that is B,
        // although the view holds A and B.
        const UnivDataRefCol expected =
            c.choice == ReportDefinition::kCheckedRecords ? c.checked : c.view;
        EXPECT_EQ(definition.RecordGuids, c.result ? expected : UnivDataRefCol{"OLD"}) << c.what;
        // Tests the first character, which is the end mark when no message is expected. An
        // inactive list ends the run silently, while an empty one is explained.
        if (*c.message) {
            ASSERT_EQ(messages.Requests().size(), 1) << c.what;
            EXPECT_TRUE(messages.Requests()[0].text.startsWith(c.message)) << c.what;
            EXPECT_EQ(messages.Requests()[0].caption, "Report/Chart Generation") << c.what;
            // The mask keeps the icon bits and drops the button bits, which lie in the lowest
            // four. MB_ICONINFORMATION is 0x40, so the buttons do not affect the comparison.
            EXPECT_EQ(messages.Requests()[0].type & 0xF0, MB_ICONINFORMATION) << c.what;
        } else {
            EXPECT_TRUE(messages.Requests().isEmpty()) << c.what;
        }
    }
}

TEST_F(ReportCommandFlowTest, ASavedSearchRunsOverTheCachedRecordsWhateverTheViewShows)
{
    TimeSearchCriteria criteria;
    criteria.client = "Birch";
    ASSERT_EQ(StoreTimeSearch("Birch only", criteria), 1);
    // The view shows only Acme while the search asks for Birch, so finding Birch proves that the
    // search does not depend on the view.
    m_host.view = {m_acme};
    ReportDefinition definition;
    definition.RecordColType = ReportDefinition::kFoundRecords;
    definition.FindThrSaved = 1;
    // The name differs from the stored "Birch only" in case alone and must still be found.
    definition.SavedQueryName = "birch ONLY";
    EXPECT_EQ(m_flow.CheckReportRecords(definition), 1);
    EXPECT_EQ(definition.RecordGuids, UnivDataRefCol{m_birch});
    EXPECT_FALSE(m_host.calls.contains("time search")) << "no dialog for a saved search";

    definition.SavedQueryName = "Birch";
    // Cleared so that the second check does not start with the ids found by the first.
    definition.RecordGuids.clear();
    EXPECT_EQ(m_flow.CheckReportRecords(definition), 0) << "a prefix names no search";
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ReportCommandFlowTest, ASearchDialogThatIsCancelledOrFindsNothingEndsTheRun)
{
    ReportDefinition definition;
    // No saved search is chosen here, so the flow has to ask through the search dialog.
    definition.RecordColType = ReportDefinition::kFoundRecords;
    // 2 is the result of a cancelled dialog, as in the other scripted answers.
    m_host.searchResult = 2;
    EXPECT_EQ(m_flow.CheckReportRecords(definition), 0);
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << "cancelled: silent";

    m_host.searchResult = 1;
    // Neither record has this client, so an accepted search finds nothing, and that is reported
    // where a cancel was not.
    m_host.searchFill = [](TimeRecordFilter& filter) { filter.m_strClient = "Nobody"; };
    EXPECT_EQ(m_flow.CheckReportRecords(definition), 0);
    EXPECT_TRUE(Messages().value(0).startsWith(
        "Nothing to report. Your report definition asks for a specific query"));
    // One dialog per check: after an empty result the user is not asked again.
    EXPECT_EQ(m_host.calls, (QStringList{"time search", "time search"}));
}

TEST_F(ReportCommandFlowTest, NewReportRunsTheWizardStoresItAsLastAndShowsThePage)
{
    m_flow.OnReportNewRecordList();
    EXPECT_EQ(m_host.calls, (QStringList{"options 0 1", "report view"}));
    // Nothing is checked and the options are left untouched, so the ids are those of the view, in
    // its order.
    EXPECT_EQ(Definition().RecordGuids, (UnivDataRefCol{m_acme, m_birch}));
    const QString html = m_doc.GetReportBuffer().Html();
    // The closing tag is part of the search text, so the client name must stand at the end of a
    // formatted piece of text in the page.
    EXPECT_TRUE(html.contains(">Acme</font>") && html.contains(">Birch</font>"));
    EXPECT_EQ(Stored(ReportDefinition::kRecordList, ReportDefinition::LastRunName()).ReportType,
              ReportDefinition::kRecordList);
}

TEST_F(ReportCommandFlowTest, CancelledOptionsOrPrinterCheckEndTheNewCommandWithNothingStored)
{
    m_host.optionsResult = 2;
    m_flow.OnReportNewSummary();
    EXPECT_EQ(m_host.calls, QStringList{"options 0 1"});
    // Loads by hand because Stored() expects the definition to exist, and here it must not.
    ReportDefinition probe;
    probe.ReportType = ReportDefinition::kSummary;
    EXPECT_FALSE(probe.Load(ReportDefinition::LastRunName()));

    m_host.calls.clear();
    // The advanced commands ask for the printer check first. When it gives 0, neither the options
    // nor the list of names may open, so each command leaves one entry in the log.
    m_host.printerOk = 0;
    m_flow.OnReportNewAdvanced();
    m_flow.OnReportEditAdvanced();
    m_flow.OnReportSavedAdvanced();
    EXPECT_EQ(m_host.calls, (QStringList{"printer check", "printer check", "printer check"}));
}

TEST_F(ReportCommandFlowTest, EditOpensTheSaveRestorePageAndStoresUnderItsNameAndLast)
{
    // A command as a pointer to member, the type it edits, and the options call it should make.
    struct Case {
        void (ReportCommandFlow::*command)();
        qint32 type;
        const char* options;
    };
    // The page number differs by type: 4 for summary and chart, 3 for record list and advanced.
    const Case cases[] = {
        {&ReportCommandFlow::OnReportEditSummary, ReportDefinition::kSummary, "options 4 0"},
        {&ReportCommandFlow::OnReportEditRecordList, ReportDefinition::kRecordList, "options 3 0"},
        {&ReportCommandFlow::OnReportEditAdvanced, ReportDefinition::kAdvanced, "options 3 0"},
        {&ReportCommandFlow::OnReportEditChart, ReportDefinition::kChart, "options 4 0"},
    };
    for (const Case& c : cases) {
        m_host.calls.clear();
        m_host.fillOptions = [](ReportDefinition& definition) {
            definition.Name = "Monthly";
            definition.Title = "Title of the month";
        };
        // The answer must be ready before the command runs, because the question comes up inside
        // it.
        m_messages.Answer(IDNO);
        (m_flow.*c.command)();
        EXPECT_TRUE(m_host.calls.contains(c.options)) << c.type;
        // Advanced makes two calls, the printer check and the options. The others make one, and
        // after No there is no call to show a view.
        EXPECT_EQ(m_host.calls.size(), c.type == ReportDefinition::kAdvanced ? 2 : 1)
            << "No to the question runs nothing";
        // Looks in the section of the command's own type. The four types use the name Monthly
        // without getting in each other's way.
        EXPECT_EQ(Stored(c.type, "Monthly").Title, "Title of the month") << c.type;
        EXPECT_EQ(Stored(c.type, ReportDefinition::LastRunName()).Title, "Title of the month")
            << c.type;
    }
    const MessageRequest& question = m_messages.Requests().last();
    EXPECT_EQ(question.text, "Would you like to run the report now ?");
    EXPECT_EQ(question.caption, "Report/Chart Generation");
    EXPECT_EQ(question.type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(ReportCommandFlowTest, EditAnsweredYesRunsTheReport)
{
    m_host.fillOptions = [](ReportDefinition& definition) {
        // Groups by client and adds up the duration, so the client names turn up in the summary
        // page.
        definition.CmpIds = {IdEnum::TimeClient};
        definition.SumIds = {IdEnum::Duration};
    };
    m_messages.Answer(IDYES);
    m_flow.OnReportEditSummary();
    EXPECT_EQ(m_host.calls, (QStringList{"options 4 0", "report view"}));
    EXPECT_TRUE(m_doc.GetReportBuffer().Html().contains(">Birch</font>"));
}

TEST_F(ReportCommandFlowTest, SavedRunsTheDefinitionPickedByNameAndLastRepeatsTheLastRun)
{
    m_host.fillOptions = [](ReportDefinition& definition) { definition.Title = "Last one"; };
    m_flow.OnReportNewRecordList();
    // Emptied so that the title found further down must come from the second run. The log and the
    // scripted options are reset for the same reason.
    m_doc.GetReportBuffer().Clear();
    m_host.calls.clear();
    m_host.fillOptions = {};

    // The last run is stored under a name of its own and can be picked like any other saved
    // definition.
    m_host.pick = ReportDefinition::LastRunName();
    m_flow.OnReportSavedRecordList();
    EXPECT_EQ(m_host.calls, (QStringList{"pick Report", "report view"}));
    EXPECT_TRUE(m_host.offered.contains(ReportDefinition::LastRunName()));
    EXPECT_EQ(Definition().Title, "Last one");
    EXPECT_TRUE(m_doc.GetReportBuffer().Html().contains("Last one"));

    // Two ways to choose nothing: a name is there but the dialog was cancelled (2), or the dialog
    // was accepted (1) with an empty name. Either must stop after the pick, with no view shown.
    for (const auto& [result, choice] : {std::pair{2, QString("... last")}, {1, QString()}}) {
        m_host.calls.clear();
        m_host.pickResult = result;
        m_host.pick = choice;
        m_flow.OnReportSavedRecordList();
        EXPECT_EQ(m_host.calls, QStringList{"pick Report"}) << "cancelled or empty choice";
    }
}

TEST_F(ReportCommandFlowTest, ChartsAreShownInTheChartViewAndPickedUnderTheirOwnTitle)
{
    m_flow.OnReportNewChart();
    EXPECT_EQ(m_host.calls, (QStringList{"options 0 1", "chart view"}));
    m_host.calls.clear();
    // The chart run above stored this name in the chart section, so the pick below finds a
    // definition to run.
    m_host.pick = ReportDefinition::LastRunName();
    m_flow.OnReportSavedChart();
    EXPECT_EQ(m_host.calls, (QStringList{"pick Chart", "chart view"}));
}

TEST_F(ReportCommandFlowTest, LayoutCommandsDesignAfterThePrinterCheck)
{
    m_flow.OnNewReportLayout();
    m_flow.OnEditReportLayout();
    // The third command meets a failing check and must not reach the designer. Three commands
    // therefore leave five entries: two pairs and a lone printer check.
    m_host.printerOk = 0;
    m_flow.OnNewReportLayout();
    EXPECT_EQ(m_host.calls, (QStringList{"printer check", "design 1", "printer check", "design 0",
                                         "printer check"}));
}

} // namespace reportcommandflowtest
