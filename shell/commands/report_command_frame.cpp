/*
 * Connects the report commands to the main window. AddReportCommands creates one host object and
 * enters the command ids in the table; a chosen id then goes through RouteReportCommand to the
 * installed ReportCommands, which is the host's m_flow. The flow is given the host, whose
 * overrides supply the document, the record ids, the dialogs and the views over the window.
 */
#include "shell/commands/report_command_frame.h"

#include "core/document/document.h"
#include "entry/search/expense_search_dialog.h"
#include "entry/search/time_search_dialog.h"
#include "entry/shared/pulldown_picker_dialog.h"
#include "reporting/advanced/advanced_report.h"
#include "reporting/options/report_options.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/commands/report_command_flow.h"
#include "shell/frame/main_frame.h"

#include <QObject>

namespace {

/// The report commands' host over the main window; a child of the window, installed as the
/// program's report commands while it lives.
class FrameReportCommands final : public QObject, public ReportCommandHost {
public:
    FrameReportCommands(CMainFrame& frame, CHourloomDoc& document)
        : QObject(&frame)
        , m_frame(frame)
        , m_document(document)
        , m_flow(*this)
    {
        // Done in the body, when m_flow is already constructed, so the pointer published here
        // refers to a finished object.
        m_replaced = SetReportCommands(&m_flow);
    }
    ~FrameReportCommands() override
    {
        // Puts the earlier handlers back only if these are still the installed ones; handlers
        // installed later stay in place. Nothing here may use m_frame: as a child, this object can
        // be deleted from the window's QObject destructor, after the CMainFrame part is gone.
        if (GetReportCommands() == &m_flow)
            SetReportCommands(m_replaced);
    }

    QWidget* Owner() override { return &m_frame; }
    CHourloomDoc& Document() override { return m_document; }
    bool GetCheckedRecordGuids(UnivDataRefCol& ids) override
    {
        return m_frame.GetCheckedRecordGuids(ids);
    }
    bool GetViewRecordGuids(UnivDataRefCol& ids) override
    {
        return m_frame.GetViewRecordGuids(ids);
    }
    int ShowReportOptions(ReportDefinition& definition, int startPage, int wizard) override
    {
        // The leading :: picks the free function; without it the name would find this member,
        // which takes other arguments.
        return ::ShowReportOptions(&m_frame, definition, startPage, wizard);
    }
    int PickName(const QString& title, const QStringList& names, QString& choice) override
    {
        PulldownPickerDlg picker(&m_frame, PulldownPickerDlg::StringListMode);
        picker.m_strTitle = title;
        picker.m_strList = names;
        const int result = picker.DoModal();
        // Written after a cancel too, so callers must go by the returned result and not by choice.
        choice = picker.m_strResult;
        return result;
    }
    int ShowTimeSearch(TimeRecordFilter& filter) override
    {
        return ShowTimeSearchDlg(&m_frame, filter);
    }
    int ShowExpenseSearch(ExpenseRecordFilter& filter) override
    {
        return ShowExpenseSearchDlg(&m_frame, filter);
    }
    int CheckPrinterDrivers() override { return ::CheckPrinterDrivers(&m_frame); }
    int PrintAdvancedReport(ReportDefinition& definition) override
    {
        return ::PrintAdvancedReport(&m_frame, definition);
    }
    void DesignReportLayout(bool allowNew) override
    {
        // The designer saves the layout itself; the path is not kept.
        QString path;
        ::DesignReportLayout(&m_frame, path, allowNew);
    }
    void ShowReportView() override { m_frame.ShowReportView(CMainFrame::HtmlView); }
    void ShowChartView() override { m_frame.ShowChartView(); }

private:
    CMainFrame& m_frame;
    CHourloomDoc& m_document;
    ReportCommandFlow m_flow;
    ReportCommands* m_replaced = nullptr;
};

} // namespace

void AddReportCommands(CommandTable& commands, CMainFrame& frame, CHourloomDoc& document)
{
    // The pointer is not kept because the window, as QObject parent, deletes the object.
    new FrameReportCommands(frame, document);
    const auto run = [](int id) { RouteReportCommand(id); };
    const auto update = [&frame](int id, CommandUpdate& state) {
        state.enabled = OnUpdateReportCommand(id, frame.IsActiveView(frame.RecordList()));
    };
    for (const int id :
         {ids::ID_REPORT_SUMMARY_NEW, ids::ID_REPORT_LIST_NEW, ids::ID_REPORT_SUMMARY_EDIT,
          ids::ID_REPORT_LIST_EDIT, ids::ID_REPORT_SUMMARY_SAVED, ids::ID_REPORT_LIST_SAVED})
        commands.On(id, run, update);
#ifndef HOURLOOM_HANDHELD
    // Advanced reports and charts are the desktop's.
    for (const int id :
         {ids::ID_REPORT_ADVANCED_NEW, ids::ID_REPORT_CHART_NEW, ids::ID_REPORT_ADVANCED_EDIT,
          ids::ID_REPORT_CHART_EDIT, ids::ID_REPORT_ADVANCED_SAVED, ids::ID_REPORT_CHART_SAVED})
        commands.On(id, run, update);
    // Entered without the update rule: OnUpdateReportCommand is false for ids outside the twelve
    // and would keep these two disabled.
    commands.On(ids::ID_REPORT_LAYOUT_NEW, run);
    commands.On(ids::ID_REPORT_LAYOUT_EDIT, run);
#endif
}
