/*
 * Carries out the report commands by passing a report type to one of three sequences: new, edit or
 * saved. Each sequence resets the one report definition the document holds, has the user fill it
 * in or load it, and may then run it. A run first puts the identifiers of the chosen records into
 * the definition and then hands it to the generator or host call of its type. Since all steps
 * share that definition, their order matters: reset, fill, collect records, run. Dialogs, the
 * printer check and the views are reached through the host.
 */
#include "shell/commands/report_command_flow.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "entry/search/saved_searches.h"
#include "reporting/html/record_list_report.h"
#include "reporting/html/summary_report.h"
#include "resources/string_ids.h"

namespace {

/// The Save/Restore page where the edit commands open the Report Options sheet.
int SaveRestorePage(qint32 type)
{
    // Page numbers depend on the type: a summary or chart opens at 4, a record list or advanced
    // report at 3.
    return type == ReportDefinition::kSummary || type == ReportDefinition::kChart ? 4 : 3;
}

} // namespace

ReportCommandFlow::ReportCommandFlow(ReportCommandHost& host)
    : m_host(host)
{
}

void ReportCommandFlow::OnReportNewSummary()
{
    NewReport(ReportDefinition::kSummary);
}
void ReportCommandFlow::OnReportNewRecordList()
{
    NewReport(ReportDefinition::kRecordList);
}
void ReportCommandFlow::OnReportNewAdvanced()
{
    NewReport(ReportDefinition::kAdvanced);
}
void ReportCommandFlow::OnReportNewChart()
{
    NewReport(ReportDefinition::kChart);
}
void ReportCommandFlow::OnReportEditSummary()
{
    EditReport(ReportDefinition::kSummary);
}
void ReportCommandFlow::OnReportEditRecordList()
{
    EditReport(ReportDefinition::kRecordList);
}
void ReportCommandFlow::OnReportEditAdvanced()
{
    EditReport(ReportDefinition::kAdvanced);
}
void ReportCommandFlow::OnReportEditChart()
{
    EditReport(ReportDefinition::kChart);
}
void ReportCommandFlow::OnReportSavedSummary()
{
    SavedReport(ReportDefinition::kSummary);
}
void ReportCommandFlow::OnReportSavedRecordList()
{
    SavedReport(ReportDefinition::kRecordList);
}
void ReportCommandFlow::OnReportSavedAdvanced()
{
    SavedReport(ReportDefinition::kAdvanced);
}
void ReportCommandFlow::OnReportSavedChart()
{
    SavedReport(ReportDefinition::kChart);
}

void ReportCommandFlow::OnNewReportLayout()
{
    // Layout design depends on the same printer check as an advanced report; a result of 0 ends
    // the command before the designer opens.
    if (m_host.CheckPrinterDrivers())
        m_host.DesignReportLayout(true);
}

void ReportCommandFlow::OnEditReportLayout()
{
    if (m_host.CheckPrinterDrivers())
        m_host.DesignReportLayout(false);
}

ReportDefinition* ReportCommandFlow::StartDefinition(qint32 type)
{
    // The check comes before the reset, so a stopped command leaves the document's definition as
    // it was.
    if (type == ReportDefinition::kAdvanced && !m_host.CheckPrinterDrivers())
        return nullptr;
    ReportDefinition& definition = m_host.Document().GetReportDefinition();
    definition.Reset();
    // Set after the reset so that it cannot undo them; a sheet or a loaded report may still change
    // the record choice.
    definition.RecordColType = ReportDefinition::kViewRecords;
    definition.ReportType = type;
    return &definition;
}

void ReportCommandFlow::NewReport(qint32 type)
{
    ReportDefinition* started = StartDefinition(type);
    if (!started)
        return;
    ReportDefinition& definition = *started;
    // The sheet works directly on the document's definition. With any result but 1 nothing is
    // stored, yet the reset has already taken place.
    if (m_host.ShowReportOptions(definition, 0, 1) != 1)
        return;
    // Stored before the records are checked, so the settings are kept as the last run even when
    // there turns out to be nothing to report.
    definition.Store(ReportDefinition::LastRunName());
    CheckAndRun(definition);
}

void ReportCommandFlow::EditReport(qint32 type)
{
    ReportDefinition* started = StartDefinition(type);
    if (!started)
        return;
    ReportDefinition& definition = *started;
    if (m_host.ShowReportOptions(definition, SaveRestorePage(type), 0) != 1)
        return;
    // A named definition is stored twice, under its own name and as the last run; an unnamed one
    // only as the last run. Answering No below keeps both.
    if (!definition.Name.isEmpty())
        definition.Store(definition.Name);
    definition.Store(ReportDefinition::LastRunName());
    const int answer =
        AppMessageBox(m_host.Owner(), GetResString(ids::IDS_REPORT_RUN_NOW),
                      GetResString(ids::IDS_REPORT_CHART_GENERATION), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        CheckAndRun(definition);
}

void ReportCommandFlow::SavedReport(qint32 type)
{
    ReportDefinition* started = StartDefinition(type);
    if (!started)
        return;
    ReportDefinition& definition = *started;
    QStringList names;
    // Without a configuration the list stays empty, and the picker still opens.
    if (CHLMAppCfg* config = GetAppCfg())
        config->EnumSubkeys(definition.GetRegistrySection(), names);
    const QString& title =
        GetResString(type == ReportDefinition::kChart ? ids::IDS_CHART_PICKER_TITLE
                                                      : ids::IDS_REPORT_PICKER_TITLE);
    QString choice;
    if (m_host.PickName(title, names, choice) != 1 || choice.isEmpty())
        return;
    // Until the load succeeds the definition holds only the values of the reset, so a failed load
    // must not run it.
    if (definition.Load(choice))
        CheckAndRun(definition);
}

void ReportCommandFlow::CheckAndRun(ReportDefinition& definition)
{
    // RunReport relies on this check: a result of 1 means that RecordGuids is filled and not
    // empty.
    if (CheckReportRecords(definition) == 1)
        RunReport(definition);
}

void ReportCommandFlow::RunReport(ReportDefinition& definition)
{
    CHourloomDoc& document = m_host.Document();
    // The lambda captures this, so the flow must still exist whenever a generator calls it.
    const auto show = [this] { m_host.ShowReportView(); };
    switch (definition.ReportType) {
    case ReportDefinition::kSummary:
        GenerateSummaryReport(m_host.Owner(), document, definition, show);
        break;
    case ReportDefinition::kRecordList:
        GenerateRecordListReport(m_host.Owner(), document, definition, show);
        break;
    case ReportDefinition::kAdvanced:
        m_host.PrintAdvancedReport(definition);
        break;
    case ReportDefinition::kChart:
        RunChartReport(definition);
        break;
    // An unknown type runs nothing and shows no message.
    default:
        break;
    }
}

int ReportCommandFlow::RunChartReport(ReportDefinition&)
{
    m_host.ShowChartView();
    return 1;
}

int ReportCommandFlow::CheckReportRecords(ReportDefinition& definition)
{
    // Collected in a local list first, so that a cancelled or empty choice leaves the definition's
    // RecordGuids untouched.
    UnivDataRefCol ids;
    switch (definition.RecordColType) {
    case ReportDefinition::kCheckedRecords:
        // A refusal by the host ends the check without a message; only an empty list is explained
        // to the user.
        if (!m_host.GetCheckedRecordGuids(ids))
            return 0;
        if (ids.isEmpty()) {
            NothingToReport(ids::IDS_REPORT_NOTHING_CHECKED);
            return 0;
        }
        break;
    case ReportDefinition::kViewRecords:
        if (!m_host.GetViewRecordGuids(ids))
            return 0;
        if (ids.isEmpty()) {
            NothingToReport(ids::IDS_REPORT_NOTHING_IN_VIEW);
            return 0;
        }
        break;
    case ReportDefinition::kFoundRecords:
        // False means the search gave no filter, which is not the same as a search that matched
        // nothing; only the latter gets the message below.
        if (!FindRecords(definition, ids))
            return 0;
        if (ids.isEmpty()) {
            NothingToReport(ids::IDS_REPORT_NOTHING_FOUND);
            return 0;
        }
        break;
    default:
        return 0;
    }
    definition.RecordGuids = ids;
    return 1;
}

bool ReportCommandFlow::FindRecords(const ReportDefinition& definition, UnivDataRefCol& ids)
{
    // The search runs over every cached record; the document's own filters and its visible
    // list stay as they are.
    const bool saved = definition.FindThrSaved == 1 && !definition.SavedQueryName.isEmpty();
    CHourloomDoc& document = m_host.Document();
    // The global record kind picks the filter class and the search, not the definition. A
    // definition with FindThrSaved 1 but an empty SavedQueryName still opens the search dialog.
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter;
        const int found =
            saved ? ApplySavedTimeSearch(m_host.Owner(), definition.SavedQueryName, filter)
                  : m_host.ShowTimeSearch(filter);
        if (found != 1)
            return false;
        // True is returned even with no matches, leaving the caller to test for an empty list.
        document.CollectTimeFilterMatches(ids, filter);
        return true;
    }
    ExpenseRecordFilter filter;
    const int found =
        saved ? ApplySavedExpenseSearch(m_host.Owner(), definition.SavedQueryName, filter)
              : m_host.ShowExpenseSearch(filter);
    if (found != 1)
        return false;
    document.CollectExpenseFilterMatches(ids, filter);
    return true;
}

void ReportCommandFlow::NothingToReport(int textId)
{
    AppMessageBox(m_host.Owner(), GetResString(textId),
                  GetResString(ids::IDS_REPORT_CHART_GENERATION), MB_OK | MB_ICONINFORMATION);
}
