#pragma once

// The report commands of the main window. The window's report handlers install themselves;
// until they do, the commands do nothing.

/// True for the twelve commands that make a report from the record list.
bool IsReportCommand(int commandId);

/// The update rule of those commands: enabled only while the record list is the main window's
/// active view. False for every other command id.
bool OnUpdateReportCommand(int commandId, bool recordListIsActiveView);

/// The handlers of the report commands. Each new, edit and saved command resets or loads the
/// document's report definition of its type, lets the user complete it, checks that there are
/// records and produces the report; cancelling any step ends it without one.
class ReportCommands {
public:
    virtual ~ReportCommands() = default;
    virtual void OnReportNewSummary() = 0;
    virtual void OnReportNewRecordList() = 0;
    virtual void OnReportNewAdvanced() = 0;
    virtual void OnReportNewChart() = 0;
    virtual void OnReportEditSummary() = 0;
    virtual void OnReportEditRecordList() = 0;
    virtual void OnReportEditAdvanced() = 0;
    virtual void OnReportEditChart() = 0;
    virtual void OnReportSavedSummary() = 0;
    virtual void OnReportSavedRecordList() = 0;
    virtual void OnReportSavedAdvanced() = 0;
    virtual void OnReportSavedChart() = 0;
    virtual void OnNewReportLayout() = 0;
    virtual void OnEditReportLayout() = 0;
};

/// The installed handlers, or null; installing returns the ones replaced.
ReportCommands* GetReportCommands();
ReportCommands* SetReportCommands(ReportCommands* commands);

/// Routes a report command id to its handler: true when the id is one of them and handlers are
/// installed.
bool RouteReportCommand(int commandId);
