#pragma once

// What the main window, the record list and the document use of the report commands, the chart
// view and the list print job. The reporting code that does the work installs itself behind
// these interfaces; until it does, the commands do nothing and nothing is printed.

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemView;

/// Command ids of the reporting commands on the main window.
namespace report_cmd {
inline constexpr int ID_REPORT_NEW_SUMMARY = 32866;
inline constexpr int ID_REPORT_NEW_RECORD_LIST = 32873;
inline constexpr int ID_REPORT_SAVED_SUMMARY = 32907;
inline constexpr int ID_REPORT_SAVED_RECORD_LIST = 32908;
inline constexpr int ID_REPORT_NEW_ADVANCED = 32927;
inline constexpr int ID_REPORT_SAVED_ADVANCED = 32929;
inline constexpr int ID_REPORT_EDIT_SUMMARY = 32931;
inline constexpr int ID_REPORT_EDIT_RECORD_LIST = 32932;
inline constexpr int ID_REPORT_EDIT_ADVANCED = 32933;
inline constexpr int ID_REPORT_NEW_CHART = 32935;
inline constexpr int ID_REPORT_EDIT_CHART = 32936;
inline constexpr int ID_REPORT_SAVED_CHART = 32937;
inline constexpr int ID_NEW_REPORT_LAYOUT = 32938;
inline constexpr int ID_EDIT_REPORT_LAYOUT = 32939;
inline constexpr int ID_CLOSE_REPORT_VIEW = 32851;
} // namespace report_cmd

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

/// The chart view: the main window's view 2 of the main pane. While it is the active view the
/// close command is enabled, and closing goes back to the record list first.
class CChartView : public QWidget {
public:
    using QWidget::QWidget;
};

/// A print job.
class GPrintJob {
public:
    enum Result : int {
        kPrinted = 0,
        kDialogCancelled = 1,
        kPrinterFailed = 2,
        kDocumentFailed = 3,
    };
    virtual ~GPrintJob() = default;
    virtual int Print() = 0;
};

/// Makes the print job over a list's rows and columns; `showDialog` 0 prints to the default
/// printer without asking.
using ListPrintJobFactory =
    std::function<std::unique_ptr<GPrintJob>(QAbstractItemView* list, int showDialog)>;

/// The installed factory (empty until the printing code installs one); installing returns the
/// one replaced.
ListPrintJobFactory SetListPrintJobFactory(ListPrintJobFactory factory);
/// A job from the installed factory, or null when none is installed.
std::unique_ptr<GPrintJob> MakeListPrintJob(QAbstractItemView* list, int showDialog);
