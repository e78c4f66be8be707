// What the main window shows: the record kind and set, the current filter, and report mode, in
// which the HTML report or a chart takes over pane 1.

#include "shell/frame/main_frame.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/document/record_query.h"
#include "core/records/record_mode.h"
#include "shell/frame/report_mode.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/panes/app_status_bar.h"

#include <QDockWidget>
#include <QMenuBar>

const RecordQuery& CMainFrame::CurrentFilter() const
{
    if (g_nRecordKind == kRecordKindTime)
        return m_document.GetTimeFilter();
    return m_document.GetExpenseFilter();
}

// The records are loaded even when kind and set stay the same; the globals and the start setting
// change just when one of them differs. The rebuild and the broadcast come last, so they run with
// the new kind and set in place.
void CMainFrame::SwitchRecordMode(int kind, int set)
{
    m_document.LoadRecords(kind == kRecordKindExpense ? 1 : 0, set == kRecordSetArchive ? 1 : 0);
    if (g_nRecordKind != kind || g_nRecordSet != set) {
        g_nRecordSet = set;
        if (CHLMAppCfg* config = GetAppCfg())
            config->m_bStartInArchive = set == kRecordSetArchive;
        g_nRecordKind = kind;
    }
    m_document.RebuildVisibleList();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

// Without an active document no period matches, whatever the filter holds.
bool CMainFrame::IsQuickNavPeriod(int kind) const
{
    const CHourloomDoc* document = GetActiveDocument();
    return document && CurrentFilter().m_nPeriodKind == kind;
}

// The order matters: the list is rebuilt from the new filter before the views are told to refresh,
// or they would draw the old records.
void CMainFrame::ApplyTimeFilter(const TimeRecordFilter& filter)
{
    m_document.SetTimeFilter(filter);
    m_document.RebuildVisibleList();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

void CMainFrame::ApplyExpenseFilter(const ExpenseRecordFilter& filter)
{
    m_document.SetExpenseFilter(filter);
    m_document.RebuildVisibleList();
    BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
}

// `edit` works on a copy that is applied once it returns, so several changes cost one rebuild and
// one refresh. A filter applied from inside `edit` would be overwritten by that copy.
void CMainFrame::EditCurrentFilter(const std::function<void(RecordQuery&)>& edit)
{
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = m_document.GetTimeFilter();
        edit(filter);
        ApplyTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = m_document.GetExpenseFilter();
        edit(filter);
        ApplyExpenseFilter(filter);
    }
}

void CMainFrame::SelectQuickNavRange(const QDateTime& first, const QDateTime& last)
{
    EditCurrentFilter([&first, &last](RecordQuery& filter) { filter.SetDateRange(first, last); });
}

bool CMainFrame::IsReportViewActive() const
{
    if (!m_splitter)
        return false;
    const QWidget* active = m_splitter->GetActivePane();
    // GetView returns null for a view that was not added; testing `active` first keeps two nulls
    // from counting as a match.
    return active && (active == m_splitter->GetView(1, HtmlView) ||
                      active == m_splitter->GetView(1, ChartView));
}

// ReportMode remembers visibility by position in its bar list, so order and members have to be the
// same on entering and on leaving.
QList<QWidget*> CMainFrame::ReportModeBars() const
{
    // The handheld's window has the three bars only, without the panes.
    QList<QWidget*> bars;
    const std::initializer_list<QWidget*> all = {m_mainToolBar, m_quickNavToolBar, m_appStatusPanel,
                                                 m_previewDock, m_calendarDock,    m_dayViewDock};
    for (QWidget* bar : all) {
        if (bar)
            bars << bar;
    }
    return bars;
}

void CMainFrame::EnterReportMode(bool chart)
{
    m_reportMode->Enter(*m_splitter);
    m_reportToolBar->setVisible(!chart);
}

void CMainFrame::LeaveReportMode()
{
    m_reportMode->Leave(*m_splitter);
    m_reportToolBar->hide();
}

void CMainFrame::ShowReportView(int view)
{
    // Entering a second time would record the bars as already hidden, and leaving would not bring
    // them back. Going from report to chart therefore skips this step and just changes the toolbar
    // and menu below.
    if (!IsReportViewActive())
        EnterReportMode(view == ChartView);
    m_reportToolBar->setVisible(view == HtmlView);
    if (view == HtmlView) {
        InstallReportsMenu();
    } else {
        // A chart leaves the window without a menu; closing it brings the main menu back.
        m_menuBar->clear();
        m_menuBar->hide();
    }
    m_splitter->ShowView(1, view);
    // The report text or the definition is ready: the view builds its page or chart.
    BroadcastUpdate(nullptr, view == HtmlView ? HINT_SHOW_REPORT : HINT_SHOW_CHART, nullptr);
}

void CMainFrame::ShowChartView()
{
    ShowReportView(ChartView);
}

// Showing the record list also makes it the active pane, so IsReportViewActive turns false and the
// next report enters report mode afresh.
void CMainFrame::OnCloseReportView()
{
    LeaveReportMode();
    m_menuBar->show();
    InstallMainMenu();
    m_splitter->ShowView(1, RecordListView);
}
