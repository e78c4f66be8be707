/*
 * Checks two free functions for report menu commands: one decides whether a command is enabled,
 * the other passes a command id to the installed handler object. The first test calls the enabling
 * rule directly, with and without the record list. The second installs a CallLog as the handler,
 * sends fourteen ids through the router and compares the recorded names. The two functions cover
 * different ids: the layout commands are routed, yet the enabling rule answers false for them.
 */
#include "resources/command_ids.h"
#include "shell/commands/report_commands.h"
#include "tests/support/scoped_slot.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using namespace ids;

TEST(ReportCommandUpdate, TheTwelveReportCommandsNeedTheRecordList)
{
    // These twelve ids depend on the second argument alone: true enables them and false disables
    // them.
    const int reports[] = {ID_REPORT_SUMMARY_NEW,  ID_REPORT_LIST_NEW,     ID_REPORT_SUMMARY_SAVED,
                           ID_REPORT_LIST_SAVED,   ID_REPORT_ADVANCED_NEW, ID_REPORT_ADVANCED_SAVED,
                           ID_REPORT_SUMMARY_EDIT, ID_REPORT_LIST_EDIT,    ID_REPORT_ADVANCED_EDIT,
                           ID_REPORT_CHART_NEW,    ID_REPORT_CHART_EDIT,   ID_REPORT_CHART_SAVED};
    for (int id : reports) {
        EXPECT_TRUE(OnUpdateReportCommand(id, true)) << id;
        EXPECT_FALSE(OnUpdateReportCommand(id, false)) << id;
    }
    // The flag is true here, so the false result comes from the id itself. The rule answers false
    // for ids outside its twelve instead of echoing the flag.
    for (int other : {ID_REPORT_LAYOUT_NEW, ID_REPORT_LAYOUT_EDIT, ID_REPORT_CLOSE, 32867}) {
        EXPECT_FALSE(OnUpdateReportCommand(other, true)) << other;
    }
}

/// Writes the name of each handler called.
class CallLog : public ReportCommands {
public:
    QStringList calls;
    void OnReportNewSummary() override { calls << "NewSummary"; }
    void OnReportNewRecordList() override { calls << "NewRecordList"; }
    void OnReportNewAdvanced() override { calls << "NewAdvanced"; }
    void OnReportNewChart() override { calls << "NewChart"; }
    void OnReportEditSummary() override { calls << "EditSummary"; }
    void OnReportEditRecordList() override { calls << "EditRecordList"; }
    void OnReportEditAdvanced() override { calls << "EditAdvanced"; }
    void OnReportEditChart() override { calls << "EditChart"; }
    void OnReportSavedSummary() override { calls << "SavedSummary"; }
    void OnReportSavedRecordList() override { calls << "SavedRecordList"; }
    void OnReportSavedAdvanced() override { calls << "SavedAdvanced"; }
    void OnReportSavedChart() override { calls << "SavedChart"; }
    void OnNewReportLayout() override { calls << "NewLayout"; }
    void OnEditReportLayout() override { calls << "EditLayout"; }
};

TEST(ReportCommandRouting, EachIdReachesItsHandlerOnceInstalled)
{
    // This has to run before the slot is filled. With no handler installed, routing reports false
    // instead of calling through an empty pointer.
    EXPECT_FALSE(RouteReportCommand(ID_REPORT_SUMMARY_NEW)) << "nothing installed";
    CallLog log;
    {
        // The log is declared outside this block, so it outlives the installation and can still be
        // read after the block ends.
        const testsupport::ScopedSlot<&SetReportCommands> installed(&log);
        for (int id : {ID_REPORT_SUMMARY_NEW, ID_REPORT_LIST_NEW, ID_REPORT_ADVANCED_NEW,
                       ID_REPORT_CHART_NEW, ID_REPORT_SUMMARY_EDIT, ID_REPORT_LIST_EDIT,
                       ID_REPORT_ADVANCED_EDIT, ID_REPORT_CHART_EDIT, ID_REPORT_SUMMARY_SAVED,
                       ID_REPORT_LIST_SAVED, ID_REPORT_ADVANCED_SAVED, ID_REPORT_CHART_SAVED,
                       ID_REPORT_LAYOUT_NEW, ID_REPORT_LAYOUT_EDIT}) {
            EXPECT_TRUE(RouteReportCommand(id)) << id;
        }
        // Close is no routed command even with a handler installed: the result is false, and no
        // name is added to the log.
        EXPECT_FALSE(RouteReportCommand(ID_REPORT_CLOSE));
    }
    // Names appear in the order the ids were sent, so a swapped, missing or doubled call breaks
    // the comparison. For example, the fifth id is ID_REPORT_SUMMARY_EDIT and the fifth name must
    // be "EditSummary".
    EXPECT_EQ(log.calls, QStringList({"NewSummary", "NewRecordList", "NewAdvanced", "NewChart",
                                      "EditSummary", "EditRecordList", "EditAdvanced", "EditChart",
                                      "SavedSummary", "SavedRecordList", "SavedAdvanced",
                                      "SavedChart", "NewLayout", "EditLayout"}));
}

} // namespace
