// The main window's commands over the checked rows: delete, duplicate, mark, move, and what
// happens to exported records.

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/widgets/control_id.h"
#include "core/widgets/message_box_rules.h"
#include "exchange/post_export_dialog.h"
#include "resources/command_ids.h"
#include "shell/post_export_prompt.h"
#include "shell/record_list_model.h"
#include "shell/splitter_window.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/silent_progress.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace bulk_commands_test {

// Starts each test with three time records in the active set, all listed and none checked, with
// their identifiers in m_ids. Tests check rows, run a command through the frame, and then compare
// the document, the list's rows and the recorded message boxes. The record kind and record set are
// globals, so SetUp puts both into a known state.
class BulkCommandTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_FALSE(HasFailure());
        g_nRecordKind = kRecordKindTime;
        g_nRecordSet = kRecordSetActive;
        m_frame->Splitter()->ShowView(1, CMainFrame::RecordListView);
        // The record commands are refused unless the list is the active pane, so it is activated
        // here for all tests.
        m_frame->Splitter()->SetActivePane(1);
        // Every record is shown, whatever its day.
        m_frame->ExecuteCommand(ids::ID_QUICKNAV_ALL);
        std::vector<CTRecord> records;
        for (const char* client : {"Acme", "Baker", "Cole"}) {
            CTRecord record;
            record.GenUnique();
            record.m_Date.Set(3, 10, 2026);
            record.m_strClient = QString::fromLatin1(client);
            records.push_back(record);
        }
        m_ids = AddAndRefresh(records);
    }
    void TearDown() override
    {
        // Some tests switch to the archive to look at moved records; without this the next test
        // could begin there.
        g_nRecordSet = kRecordSetActive;
        MainFrameTest::TearDown();
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }
    RecordListModel& Rows() { return m_frame->RecordList()->Model(); }

    /// Checks the rows of `ids`, which may be checked already.
    void Check(const QStringList& ids)
    {
        for (const QString& id : ids)
            Rows().SetChecked(Rows().Rows().FindRow(id), true);
        // Reads the result back through the call that collects the checked rows for the frame. It
        // tests for membership, not equality, since rows checked earlier in a test may still be
        // checked.
        UnivDataRefCol checked;
        EXPECT_TRUE(m_frame->GetCheckedRecordGuids(checked));
        for (const QString& id : ids)
            EXPECT_TRUE(checked.contains(id));
    }

    const CTRecord* Stored(const QString& id)
    {
        // The result is null both when the document does not find the identifier and when the
        // record is not a time record.
        return dynamic_cast<const CTRecord*>(Document().FindRecord(id));
    }

    QStringList m_ids;
    // Takes the place of the progress windows: it keeps a list of those opened, and can cancel a
    // run after a given number of steps.
    SilentProgressFactory m_progress;
};

TEST_F(BulkCommandTest, RecordCommandsAreDisabledWithoutCheckedRowsOrWhenTheListIsNotActive)
{
    const int commands[] = {ids::ID_RECORD_DELETE, ids::ID_RECORD_DUPLICATE, ids::ID_MARK_BILLED,
                            ids::ID_MOVE_RECORDS, ids::ID_MARK_NOT_EXPORTED};
    for (const int command : commands)
        EXPECT_FALSE(m_frame->ExecuteCommand(command)) << command << " with no checked row";
    Check({m_ids[0]});
    // The row stays checked and only the active pane changes, so the refusals below come from the
    // pane.
    m_frame->Splitter()->SetActivePane(0);
    // The list starts with an old entry to show that a failing call empties it and does not leave
    // earlier content behind.
    UnivDataRefCol checked{QStringLiteral("stale")};
    EXPECT_FALSE(m_frame->GetCheckedRecordGuids(checked));
    EXPECT_TRUE(checked.isEmpty());
    for (const int command : commands)
        EXPECT_FALSE(m_frame->ExecuteCommand(command)) << command << " with the tree active";
    EXPECT_EQ(Document().GetVisibleRecords().size(), 3);
    // A refused command has to stop before it asks its question.
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(BulkCommandTest, DeleteAsksFirstAndTakesTheRecordsWithTheirStopwatches)
{
    Check({m_ids[0], m_ids[2]});
    // Gives one of the records to be deleted a running stopwatch. After the deletion Find returns
    // -1 for it, so no timer stays behind for a record that is gone.
    GetGlobalTimerManager().FindOrAdd(m_ids[0]).m_nState = kTimerRunning;

    // The answer is set beforehand because the question comes up inside ExecuteCommand. A No still
    // counts as an executed command, so the call returns true while all three records remain.
    m_messages.Answer(IDNO);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DELETE));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, "Delete selected record(s) ?");
    EXPECT_EQ(m_messages.Requests()[0].caption, "Delete Record");
    EXPECT_EQ(m_messages.Requests()[0].type, 292u);
    EXPECT_EQ(Document().GetVisibleRecords().size(), 3);

    // The rows are still checked after the No, so the command can run again without another Check.
    m_messages.Answer(IDYES);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DELETE));
    EXPECT_EQ(Stored(m_ids[0]), nullptr);
    EXPECT_EQ(Stored(m_ids[2]), nullptr);
    EXPECT_NE(Stored(m_ids[1]), nullptr);
    EXPECT_EQ(Rows().rowCount(), 1);
    EXPECT_EQ(GetGlobalTimerManager().Find(m_ids[0]), -1);
    ASSERT_FALSE(m_progress.Opened().empty());
    EXPECT_EQ(m_progress.Opened().back()->title, "Deleting");
    EXPECT_FALSE(m_progress.Opened().back()->cancelButton);

    // Without the confirmation item nothing is asked.
    GetAppCfg()->m_bConfirmDelete = false;
    Check({m_ids[1]});
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DELETE));
    // The count is still 2, one request from the No round and one from the Yes round.
    EXPECT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(Rows().rowCount(), 0);
}

TEST_F(BulkCommandTest, DuplicateAddsCopiesWithNewIdentifiersAndCancelKeepsTheFirst)
{
    // With the confirmation off, the only message in this test is the notice about the cancelled
    // run.
    GetAppCfg()->m_bConfirmDuplicate = false;
    Check(m_ids);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DUPLICATE));
    EXPECT_EQ(Document().GetVisibleRecords().size(), 6);
    QStringList clients;
    // Copies are recognised by identifiers that are not among the original three. Their clients
    // are sorted before the comparison, so the document's order does not matter.
    for (const CVORec* entry : Document().GetVisibleRecords()) {
        if (!m_ids.contains(entry->GetId()))
            clients << static_cast<const CTRecord*>(entry)->m_strClient;
    }
    clients.sort();
    EXPECT_EQ(clients, (QStringList{"Acme", "Baker", "Cole"}));
    EXPECT_EQ(Rows().rowCount(), 6);

    // Three rows are checked again, but the run is cancelled at its second step. The count goes
    // from 6 to 7: the copy already made is kept, and the other two are not made.
    m_progress.CancelAfterSteps(2);
    Check(m_ids);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DUPLICATE));
    EXPECT_EQ(Document().GetVisibleRecords().size(), 7);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, "Copy operation canceled.");
    EXPECT_EQ(m_messages.Requests()[0].caption, "Copying");
}

TEST_F(BulkCommandTest, MarkBilledAsksAndMovingTakesTheRowsToTheArchiveAndBack)
{
    Check({m_ids[1]});
    m_messages.Answer(IDYES);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MARK_BILLED));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, "Mark Selected");
    EXPECT_TRUE(Stored(m_ids[1])->m_bBilled);
    // The record was built without the billable flag, so marking it as billed sets that flag too.
    EXPECT_TRUE(Stored(m_ids[1])->m_bBillable);
    EXPECT_FALSE(Stored(m_ids[0])->m_bBilled);

    Check({m_ids[0], m_ids[1]});
    m_messages.Answer(IDYES);
    // The direction follows the current set: this call moves two of the three rows from the active
    // set to the archive, and the same command further down brings them back.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MOVE_RECORDS));
    EXPECT_EQ(m_messages.Requests().last().caption, "Move Record(s)");
    EXPECT_EQ(Rows().rowCount(), 1);

    g_nRecordSet = kRecordSetArchive;
    // Changing the global does not by itself fill the list, so the window is refreshed after each
    // switch before the rows are counted.
    m_frame->RefreshAll();
    EXPECT_EQ(Rows().rowCount(), 2);
    EXPECT_TRUE(Stored(m_ids[1])->m_bBilled) << "the mark travelled with the record";
    Check({m_ids[0], m_ids[1]});
    m_messages.Answer(IDYES);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MOVE_RECORDS));
    EXPECT_EQ(Rows().rowCount(), 0);
    g_nRecordSet = kRecordSetActive;
    m_frame->RefreshAll();
    EXPECT_EQ(Rows().rowCount(), 3);
}

/// Answers the post-export dialog with an action's radio button and OK, or Cancel.
std::function<void(QDialog*)> PostExportAnswer(int radioId, bool ok)
{
    // Both values are captured by copy, because the function runs later, when the dialog is open
    // and this call has long returned.
    return [radioId, ok](QDialog* dialog) {
        auto* radio = FindCtl<QRadioButton>(dialog, radioId);
        ASSERT_NE(radio, nullptr);
        radio->click();
        ok ? dialog->accept() : testsupport::Reject(dialog);
    };
}

TEST_F(BulkCommandTest, PostExportMarksThenMovesAndDoesNothingAfterCancel)
{
    // Uses the real dialog as the prompt, so the test goes through its radio buttons and its OK or
    // Cancel.
    const testsupport::ScopedSlot<&SetPostExportPrompt> prompt(&RunPostExportDialog);
    {
        // Cancel does nothing, whatever was chosen before it.
        const testsupport::NextModalDialog next(PostExportAnswer(1035, false));
        // The dialog is modal and holds this call until it closes, which is why the answer is
        // prepared first. The result is the number of identifiers passed in, not of records
        // changed: it is 3 even after a Cancel.
        EXPECT_EQ(m_frame->ProcessAfterExport(m_ids), 3);
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_EQ(Rows().rowCount(), 3);
    EXPECT_FALSE(Stored(m_ids[0])->m_bExported);
    {
        const testsupport::NextModalDialog next(PostExportAnswer(1035, true));
        // This one action does two things to the records: it marks them as exported and moves them
        // to the archive, leaving 3 - 2 = 1 row in the active list.
        EXPECT_EQ(m_frame->ProcessAfterExport({m_ids[0], m_ids[2]}), 2);
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << "post-export processing never asks";
    EXPECT_EQ(Rows().rowCount(), 1);
    g_nRecordSet = kRecordSetArchive;
    m_frame->RefreshAll();
    ASSERT_EQ(Rows().rowCount(), 2);
    EXPECT_TRUE(Stored(m_ids[0])->m_bExported);
    EXPECT_TRUE(Stored(m_ids[2])->m_bExported);
}

TEST_F(BulkCommandTest, PostExportAfterAnExportThatWroteNothingAsksNothing)
{
    int asked = 0;
    // This prompt returns an action number without opening a dialog and counts its calls. The
    // counter is declared first, so it outlives the prompt that refers to it.
    const testsupport::ScopedSlot<&SetPostExportPrompt> prompt([&asked] {
        ++asked;
        return 2;
    });
    // With no identifiers the call returns 0 before it reaches the prompt.
    EXPECT_EQ(m_frame->ProcessAfterExport({}), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(m_frame->ProcessAfterExport({m_ids[1]}), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Stored(m_ids[1]), nullptr) << "action 2 deletes without asking";
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

} // namespace bulk_commands_test
