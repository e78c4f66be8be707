/*
 * Holds the program's one pointer to the report handlers and dispatches command ids to them.
 * Handlers must be installed with SetReportCommands before RouteReportCommand can carry anything
 * out. The enabling test works from the id table and the caller's view flag, not from that
 * pointer.
 */
#include "shell/commands/report_commands.h"

#include "resources/command_ids.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using namespace ids;

#ifdef HOURLOOM_HANDHELD
// The handheld makes summary reports and record lists only.
constexpr std::array kReportCommands = {
    ID_REPORT_SUMMARY_NEW, ID_REPORT_LIST_NEW,     ID_REPORT_SUMMARY_SAVED,
    ID_REPORT_LIST_SAVED,  ID_REPORT_SUMMARY_EDIT, ID_REPORT_LIST_EDIT,
};
#else
// The two layout ids are not in this table, so IsReportCommand(ID_REPORT_LAYOUT_NEW) is false
// although RouteReportCommand handles that id. An id added here also needs a case there.
constexpr std::array kReportCommands = {
    ID_REPORT_SUMMARY_NEW,  ID_REPORT_LIST_NEW,     ID_REPORT_SUMMARY_SAVED,
    ID_REPORT_LIST_SAVED,   ID_REPORT_ADVANCED_NEW, ID_REPORT_ADVANCED_SAVED,
    ID_REPORT_SUMMARY_EDIT, ID_REPORT_LIST_EDIT,    ID_REPORT_ADVANCED_EDIT,
    ID_REPORT_CHART_NEW,    ID_REPORT_CHART_EDIT,   ID_REPORT_CHART_SAVED,
};
#endif

// Gives the pointer by reference so that SetReportCommands can write through it. The handlers are
// not owned: whoever installs them must take them out before destroying them.
ReportCommands*& installedCommands()
{
    static ReportCommands* commands = nullptr;
    return commands;
}

} // namespace

bool IsReportCommand(int commandId)
{
    return std::find(kReportCommands.begin(), kReportCommands.end(), commandId) !=
           kReportCommands.end();
}

bool OnUpdateReportCommand(int commandId, bool recordListIsActiveView)
{
    return IsReportCommand(commandId) && recordListIsActiveView;
}

ReportCommands* GetReportCommands()
{
    return installedCommands();
}

// Null uninstalls. The result is stored nowhere else, so a caller that means to restore the
// earlier handlers must keep it.
ReportCommands* SetReportCommands(ReportCommands* commands)
{
    return std::exchange(installedCommands(), commands);
}

bool RouteReportCommand(int commandId)
{
    ReportCommands* commands = installedCommands();
    if (!commands) {
        return false;
    }
    // True means that a handler was called, not that a report came out, as the handlers return
    // nothing. On the handheld the advanced, chart and layout ids end in the default case.
    switch (commandId) {
    case ID_REPORT_SUMMARY_NEW:
        commands->OnReportNewSummary();
        return true;
    case ID_REPORT_LIST_NEW:
        commands->OnReportNewRecordList();
        return true;
#ifndef HOURLOOM_HANDHELD
    case ID_REPORT_ADVANCED_NEW:
        commands->OnReportNewAdvanced();
        return true;
    case ID_REPORT_CHART_NEW:
        commands->OnReportNewChart();
        return true;
#endif
    case ID_REPORT_SUMMARY_EDIT:
        commands->OnReportEditSummary();
        return true;
    case ID_REPORT_LIST_EDIT:
        commands->OnReportEditRecordList();
        return true;
#ifndef HOURLOOM_HANDHELD
    case ID_REPORT_ADVANCED_EDIT:
        commands->OnReportEditAdvanced();
        return true;
    case ID_REPORT_CHART_EDIT:
        commands->OnReportEditChart();
        return true;
#endif
    case ID_REPORT_SUMMARY_SAVED:
        commands->OnReportSavedSummary();
        return true;
    case ID_REPORT_LIST_SAVED:
        commands->OnReportSavedRecordList();
        return true;
#ifndef HOURLOOM_HANDHELD
    case ID_REPORT_ADVANCED_SAVED:
        commands->OnReportSavedAdvanced();
        return true;
    case ID_REPORT_CHART_SAVED:
        commands->OnReportSavedChart();
        return true;
    case ID_REPORT_LAYOUT_NEW:
        commands->OnNewReportLayout();
        return true;
    case ID_REPORT_LAYOUT_EDIT:
        commands->OnEditReportLayout();
        return true;
#endif
    default:
        return false;
    }
}
