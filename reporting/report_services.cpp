/*
 * Passes report commands and list printing on to whatever implementation is currently installed.
 * The command handler and the print factory each sit in a function-local static that starts empty.
 * The setters swap in a new value and return the old one, so a caller can put it back later. With
 * nothing installed, routing returns false and no print job is made.
 */
#include "reporting/report_services.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using namespace report_cmd;

// The two layout commands are routed below but are not in this list, so IsReportCommand and
// OnUpdateReportCommand return false for them.
constexpr std::array kReportCommands = {
    ID_REPORT_NEW_SUMMARY,       ID_REPORT_NEW_RECORD_LIST,  ID_REPORT_SAVED_SUMMARY,
    ID_REPORT_SAVED_RECORD_LIST, ID_REPORT_NEW_ADVANCED,     ID_REPORT_SAVED_ADVANCED,
    ID_REPORT_EDIT_SUMMARY,      ID_REPORT_EDIT_RECORD_LIST, ID_REPORT_EDIT_ADVANCED,
    ID_REPORT_NEW_CHART,         ID_REPORT_EDIT_CHART,       ID_REPORT_SAVED_CHART,
};

// Returned by reference so the setter can exchange it in place. The handler is not owned: whoever
// installs it must replace it before destroying it.
ReportCommands*& installedCommands()
{
    static ReportCommands* commands = nullptr;
    return commands;
}

ListPrintJobFactory& installedPrintFactory()
{
    static ListPrintJobFactory factory;
    return factory;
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

ReportCommands* SetReportCommands(ReportCommands* commands)
{
    return std::exchange(installedCommands(), commands);
}

// True means a handler was called, not that a report came out. False covers both a missing handler
// and an unknown id, which leaves the command to the caller.
bool RouteReportCommand(int commandId)
{
    ReportCommands* commands = installedCommands();
    if (!commands) {
        return false;
    }
    switch (commandId) {
    case ID_REPORT_NEW_SUMMARY:
        commands->OnReportNewSummary();
        return true;
    case ID_REPORT_NEW_RECORD_LIST:
        commands->OnReportNewRecordList();
        return true;
    case ID_REPORT_NEW_ADVANCED:
        commands->OnReportNewAdvanced();
        return true;
    case ID_REPORT_NEW_CHART:
        commands->OnReportNewChart();
        return true;
    case ID_REPORT_EDIT_SUMMARY:
        commands->OnReportEditSummary();
        return true;
    case ID_REPORT_EDIT_RECORD_LIST:
        commands->OnReportEditRecordList();
        return true;
    case ID_REPORT_EDIT_ADVANCED:
        commands->OnReportEditAdvanced();
        return true;
    case ID_REPORT_EDIT_CHART:
        commands->OnReportEditChart();
        return true;
    case ID_REPORT_SAVED_SUMMARY:
        commands->OnReportSavedSummary();
        return true;
    case ID_REPORT_SAVED_RECORD_LIST:
        commands->OnReportSavedRecordList();
        return true;
    case ID_REPORT_SAVED_ADVANCED:
        commands->OnReportSavedAdvanced();
        return true;
    case ID_REPORT_SAVED_CHART:
        commands->OnReportSavedChart();
        return true;
    case ID_NEW_REPORT_LAYOUT:
        commands->OnNewReportLayout();
        return true;
    case ID_EDIT_REPORT_LAYOUT:
        commands->OnEditReportLayout();
        return true;
    default:
        return false;
    }
}

ListPrintJobFactory SetListPrintJobFactory(ListPrintJobFactory factory)
{
    // The factory is moved in; passing an empty one turns list printing off.
    return std::exchange(installedPrintFactory(), std::move(factory));
}

// Null when no factory is installed, so callers must check the result before using the job.
std::unique_ptr<GPrintJob> MakeListPrintJob(QAbstractItemView* list, int showDialog)
{
    const ListPrintJobFactory& factory = installedPrintFactory();
    return factory ? factory(list, showDialog) : nullptr;
}
