/*
 * Drives the main frame through its switches between the record list, an HTML report and a chart,
 * and checks which commands, menus, bars and panes each state leaves available. The fixture adds
 * one record for today and shows the time record list, so the tests share a known starting state.
 * They then enter a report or chart, look at the frame, leave it by command or key, and compare
 * the result with the layout from before.
 */
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "reporting/html/record_list_report.h"
#include "resources/command_ids.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/panes/html_content_view.h"
#include "tests/shell/menu_search.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"

#include <QAction>
#include <QDockWidget>
#include <QMenuBar>
#include <QTest>

namespace reportviewswitchingtest {

const int kReportCommands[] = {
    ids::ID_REPORT_SUMMARY_NEW,   ids::ID_REPORT_LIST_NEW,       ids::ID_REPORT_ADVANCED_NEW,
    ids::ID_REPORT_CHART_NEW,     ids::ID_REPORT_SUMMARY_EDIT,   ids::ID_REPORT_LIST_EDIT,
    ids::ID_REPORT_ADVANCED_EDIT, ids::ID_REPORT_CHART_EDIT,     ids::ID_REPORT_SUMMARY_SAVED,
    ids::ID_REPORT_LIST_SAVED,    ids::ID_REPORT_ADVANCED_SAVED, ids::ID_REPORT_CHART_SAVED,
};

class ReportViewSwitchingTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        CTRecord record = TodaysTimeRecord();
        record.m_strClient = "Acme West";
        AddAndRefresh({record});
        ShowTimeRecordList();
    }

    // Command states are refreshed before the action is read, so the answer fits the pane and view
    // of this moment, not those of an earlier update. The command must have an action, since the
    // pointer is used unchecked.
    bool Enabled(int command)
    {
        m_frame->UpdateCommandStates();
        return m_frame->CommandAction(command)->isEnabled();
    }
    int ShownView() const { return m_frame->Splitter()->GetShownView(1); }
};

TEST_F(ReportViewSwitchingTest, ReportCommandsAreEnabledOnlyWhileTheRecordListIsActive)
{
    for (const int command : kReportCommands)
        EXPECT_TRUE(Enabled(command)) << command;
    // Only the active pane changes here, so the commands must follow activity and not just the
    // view shown in pane 1.
    m_frame->Splitter()->SetActivePane(0);
    for (const int command : kReportCommands)
        EXPECT_FALSE(Enabled(command)) << command << " with the tree active";
}

TEST_F(ReportViewSwitchingTest, ARecordListReportIsShownAndClosedBackToTheListAsItWas)
{
    // Hidden beforehand so that the checks after closing can tell restoring the earlier layout
    // from simply showing all panes.
    m_frame->CalendarPane()->hide();
    // The report as the record-list command runs it once the options are set: over all rows.
    ReportDefinition definition;
    ASSERT_TRUE(m_frame->GetViewRecordGuids(definition.RecordGuids));
    // The callback is what brings the HTML view to the front of pane 1; the checks below rely on
    // it having run by the time the call returns.
    ASSERT_EQ(GenerateRecordListReport(m_frame, *m_frame->GetActiveDocument(), definition,
                                       [this] { m_frame->ShowReportView(CMainFrame::HtmlView); }),
              1);
    ASSERT_EQ(ShownView(), CMainFrame::HtmlView);
    auto* html =
        qobject_cast<CHTMLContentView*>(m_frame->Splitter()->GetView(1, CMainFrame::HtmlView));
    ASSERT_NE(html, nullptr);
    QString body;
    ASSERT_TRUE(html->GetBodyHtml(body));
    EXPECT_TRUE(body.contains("Acme West"));
    EXPECT_TRUE(m_frame->ReportToolBar()->isVisibleTo(m_frame));
    EXPECT_NE(FindCommandItem(*m_frame->WindowMenuBar(), ids::ID_REPORT_RELOAD).first, nullptr);
    for (const int command : kReportCommands)
        EXPECT_FALSE(Enabled(command)) << command << " while the report is shown";

    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_REPORT_CLOSE));
    EXPECT_EQ(ShownView(), CMainFrame::RecordListView);
    EXPECT_FALSE(m_frame->Splitter()->IsPaneHidden(0));
    EXPECT_TRUE(m_frame->MainToolBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->QuickNavToolBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->AppStatusBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->RecordPreviewPane()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->DayViewPane()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->CalendarPane()->isVisibleTo(m_frame)) << "hidden before: stays hidden";
    EXPECT_FALSE(m_frame->ReportToolBar()->isVisibleTo(m_frame));
}

TEST_F(ReportViewSwitchingTest, AChartHasNoMenuNorReportBarAndEscapeClosesIt)
{
    // A different pane is hidden than in the report test, so the calendar pane has to return here
    // while this one stays hidden.
    m_frame->DayViewPane()->hide();
    m_frame->ShowChartView();
    ASSERT_EQ(ShownView(), CMainFrame::ChartView);
    EXPECT_FALSE(m_frame->WindowMenuBar()->isVisibleTo(m_frame));
    // Being hidden and being empty are separate conditions: the menu bar must have no entries
    // left, not just be out of sight.
    EXPECT_TRUE(m_frame->WindowMenuBar()->actions().isEmpty());
    EXPECT_FALSE(m_frame->ReportToolBar()->isVisibleTo(m_frame));
    EXPECT_TRUE(m_frame->Splitter()->IsPaneHidden(0));
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (QWidget* bar : {static_cast<QWidget*>(m_frame->MainToolBar()),
                         static_cast<QWidget*>(m_frame->QuickNavToolBar()), m_frame->AppStatusBar(),
                         static_cast<QWidget*>(m_frame->CalendarPane())})
        EXPECT_FALSE(bar->isVisibleTo(m_frame)) << bar->objectName().toStdString();

    // The key goes straight to the chart widget, so the test does not depend on where the focus
    // is.
    QTest::keyClick(m_frame->Splitter()->GetView(1, CMainFrame::ChartView), Qt::Key_Escape);
    EXPECT_EQ(ShownView(), CMainFrame::RecordListView);
    EXPECT_TRUE(m_frame->WindowMenuBar()->isVisibleTo(m_frame));
    EXPECT_NE(FindCommandItem(*m_frame->WindowMenuBar(), ids::ID_REPORT_LIST_NEW).first, nullptr);
    EXPECT_TRUE(m_frame->CalendarPane()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->DayViewPane()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->Splitter()->IsPaneHidden(0));
}

} // namespace reportviewswitchingtest
