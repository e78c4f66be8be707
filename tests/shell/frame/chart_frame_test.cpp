/*
 * Checks that the main window swaps its record list for a chart and returns to the list, either
 * through the chart's close button or because there is nothing to chart. The fixture prepares the
 * report definition the chart is made from; ShowChart then switches the view and broadcasts the
 * hint, and the tests read which view and bars are shown.
 */
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/document/update_hints.h"
#include "reporting/charts/chart_view.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"

#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace chartframetest {

/// The main window with one time record listed and a chart of its hours by client defined.
class ChartFrameTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ShowTimeRecordList();
        CTRecord record = TodaysTimeRecord();
        record.m_strClient = QStringLiteral("Acme");
        record.SetDurationSpan(3, 0);
        ReportDefinition& definition = m_frame->GetActiveDocument()->GetReportDefinition();
        definition.ReportType = ReportDefinition::kChart;
        // AddAndRefresh stores the record and returns its id, which ties the chart to this one
        // record.
        definition.RecordGuids = AddAndRefresh({record});
        definition.CmpIds = {IdEnum::TimeClient};
        definition.SumIds = {IdEnum::Duration};
        m_chart = qobject_cast<CChartView*>(m_frame->Splitter()->GetView(1, CMainFrame::ChartView));
        ASSERT_NE(m_chart, nullptr);
    }

    /// Shows the chart view and sends the chart hint, as the chart commands do.
    void ShowChart()
    {
        m_frame->ShowReportView(CMainFrame::ChartView);
        m_frame->BroadcastUpdate(nullptr, HINT_SHOW_CHART, nullptr);
        // Lets queued work run, so that a switch back to the list has happened before a test
        // looks.
        QCoreApplication::processEvents();
    }

    CChartView* m_chart = nullptr;
};

TEST_F(ChartFrameTest, TheCloseButtonBringsBackTheRecordListAndItsBars)
{
    ShowChart();
    ASSERT_EQ(m_frame->Splitter()->GetShownView(1), CMainFrame::ChartView);
    EXPECT_EQ(m_chart->Data().labels, QStringList({"Acme"}));
    EXPECT_FALSE(m_frame->MainToolBar()->isVisibleTo(m_frame));

    m_chart->findChild<QAction*>("chartClose")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_frame->Splitter()->GetShownView(1), CMainFrame::RecordListView);
    EXPECT_TRUE(m_frame->MainToolBar()->isVisibleTo(m_frame));
    EXPECT_FALSE(m_frame->Splitter()->IsPaneHidden(0));
}

TEST_F(ChartFrameTest, AChartThatCannotBeMadeBringsBackTheRecordList)
{
    // Without a field to sum there are no values to draw, although records and grouping are still
    // defined.
    m_frame->GetActiveDocument()->GetReportDefinition().SumIds.clear();
    ShowChart();
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_messages.Requests().last().text.startsWith("Nothing to chart out."));
    EXPECT_EQ(m_frame->Splitter()->GetShownView(1), CMainFrame::RecordListView);
    EXPECT_TRUE(m_frame->MainToolBar()->isVisibleTo(m_frame));
}

} // namespace chartframetest
