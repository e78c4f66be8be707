/*
 * Runs the Find command in a full main frame and checks what its dialog does to the active
 * document's filter. Each test prepares a callback for the next modal dialog, executes the
 * command, and then reads the filter, the visible records or the saved searches. Time mode and
 * expense mode have separate fixtures, because the same command fills a different filter in each.
 */
#include "shell/commands/search_commands.h"

#include "core/document/document.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "entry/search/saved_searches.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

namespace search_commands_test {

using FindCommandTest = MainFrameTest;

CTRecord Record(const QString& client)
{
    CTRecord record;
    record.GenUnique();
    // The program opens on today's records.
    const QDate today = Today();
    // The parts are passed as month, day, year, unlike the QDate constructor, which takes the year
    // first.
    record.m_Date.Set(today.month(), today.day(), today.year());
    record.m_strClient = client;
    return record;
}

TEST_F(FindCommandTest, OkReplacesTheTimeFilterAndTheListShowsOnlyWhatMatches)
{
    ASSERT_EQ(g_nRecordKind, kRecordKindTime);
    AddAndRefresh({Record("ACME"), Record("Globex")});
    // Both records are visible before the search, so the drop to one afterwards can only come from
    // the new filter.
    ASSERT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), 2);

    // The callback must be in place before the command runs, since ExecuteCommand does not return
    // until the modal dialog has closed.
    const testsupport::NextModalDialog find([](QDialog* dialog) {
        // The lower-case text still has to find "ACME", so matching ignores case, while the filter
        // keeps the text as typed.
        FindCtl<QComboBox>(dialog, 1056)->setEditText("acme");
        FindCtl<QAbstractButton>(dialog, 1)->click();
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_FIND));
    ASSERT_TRUE(find.Acted());

    const CHourloomDoc* document = m_frame->GetActiveDocument();
    EXPECT_EQ(document->GetTimeFilter().m_strClient, "acme");
    ASSERT_EQ(document->GetVisibleRecords().size(), 1);
    // The search also became the "... last" search that the dialog opens with next time.
    TimeSearchCriteria last;
    ASSERT_TRUE(ReadTimeSearch("... last", last));
    EXPECT_EQ(last.client, "acme");
}

TEST_F(FindCommandTest, CancelKeepsTheFilter)
{
    AddAndRefresh({Record("ACME"), Record("Globex")});
    const testsupport::NextModalDialog cancel([](QDialog* dialog) {
        // The text is changed before the dialog is rejected, so the test proves that an edit is
        // dropped on cancel, not merely that an untouched dialog has no effect.
        FindCtl<QComboBox>(dialog, 1056)->setEditText("ACME");
        testsupport::Reject(dialog);
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_FIND));
    // "... any" is the client value of a filter that does not restrict the client, so both records
    // stay visible.
    EXPECT_EQ(m_frame->GetActiveDocument()->GetTimeFilter().m_strClient, "... any");
    EXPECT_EQ(m_frame->GetActiveDocument()->GetVisibleRecords().size(), 2);
}

using ExpenseFindCommandTest = ExpenseMainFrameTest;

TEST_F(ExpenseFindCommandTest, InExpenseModeFindFillsTheExpenseFilterOnly)
{
    const testsupport::NextModalDialog find([](QDialog* dialog) {
        FindCtl<QCheckBox>(dialog, 1033)->setCheckState(Qt::Checked);
        FindCtl<QAbstractButton>(dialog, 1)->click();
    });
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_FIND));
    ASSERT_TRUE(find.Acted());
    const CHourloomDoc* document = m_frame->GetActiveDocument();
    // Only the check box was touched: it sets the distance field to 1, and the billable field is
    // 100 without any input from the test.
    EXPECT_EQ(document->GetExpenseFilter().m_nDistance, 1);
    EXPECT_EQ(document->GetExpenseFilter().m_nBillable, 100);
    EXPECT_EQ(document->GetTimeFilter().m_strClient, "... any");
    // Saved searches are kept per kind, so "... last" appears among the expense searches and the
    // time list stays empty.
    EXPECT_EQ(SavedSearchNames(SearchKind::Expense), QStringList{"... last"});
    EXPECT_TRUE(SavedSearchNames(SearchKind::Time).isEmpty());
}

} // namespace search_commands_test
