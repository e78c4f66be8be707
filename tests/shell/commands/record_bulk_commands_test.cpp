// The main window's commands over the checked rows: delete, duplicate, mark, move, and what
// happens to exported records.

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/widgets/message_box_rules.h"
#include "exchange/csv/post_export_dialog.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/commands/record_commands.h"
#include "shell/frame/splitter_window.h"
#include "shell/record_list/record_list_model.h"
#include "tests/core/test_locales.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/silent_progress.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace bulk_commands_test {

// Gives each test three time records in the active set, with the record list shown in the active
// pane and no row checked yet. The identifiers in m_ids keep the order of creation, so index 0 is
// Acme, 1 is Baker and 2 is Cole. A test checks rows through Check(), sets the answers for the
// message boxes and only then runs a command, because a command asks while it runs.
class BulkCommandTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so this stops
        // here before m_frame is used.
        ASSERT_FALSE(HasFailure());
        // The record kind and set are globals that outlive a test, so both are set before any
        // record is added.
        g_nRecordKind = kRecordKindTime;
        g_nRecordSet = kRecordSetActive;
        // Pane 1 has to hold the list and be the active one: the bulk commands are disabled while
        // another pane is active.
        m_frame->Splitter()->ShowView(1, CMainFrame::RecordListView);
        m_frame->Splitter()->SetActivePane(1);
        // Every record is shown, whatever its day.
        m_frame->ExecuteCommand(ids::ID_QUICKNAV_ALL);
        std::vector<CTRecord> records;
        for (const char* client : {"Acme", "Baker", "Cole"}) {
            CTRecord record;
            record.GenUnique();
            // The arguments are month, day, year. The subsequent-record tests count on day 10.
            record.m_Date.Set(3, 10, 2026);
            record.m_strClient = QString::fromLatin1(client);
            records.push_back(record);
        }
        m_ids = AddAndRefresh(records);
    }
    void TearDown() override
    {
        // Some tests end while looking at the archive. The set is put back before the base class
        // tears the window down, so that the next test doesn't start there.
        g_nRecordSet = kRecordSetActive;
        MainFrameTest::TearDown();
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }
    RecordListModel& Rows() { return m_frame->RecordList()->Model(); }

    /// Checks the rows of `ids`, which may be checked already.
    void Check(const QStringList& ids)
    {
        // Adds to the rows already checked and clears none, so a second call in one test widens
        // the selection.
        for (const QString& id : ids)
            Rows().SetChecked(Rows().Rows().FindRow(id), true);
        UnivDataRefCol checked;
        EXPECT_TRUE(m_frame->GetCheckedRecordGuids(checked));
        // Looks for containment, not equality, because rows checked earlier may still be in the
        // collection.
        for (const QString& id : ids)
            EXPECT_TRUE(checked.contains(id));
    }

    // Gives null both when the document finds no record for the id and when the record found is
    // not a time record. Which set is searched follows g_nRecordSet, so a moved record is found
    // only after switching to its set.
    const CTRecord* Stored(const QString& id)
    {
        return dynamic_cast<const CTRecord*>(Document().FindRecord(id));
    }

    QStringList m_ids;
    SilentProgressFactory m_progress;
};

TEST_F(BulkCommandTest, RecordCommandsAreDisabledWithoutCheckedRowsOrWhenTheListIsNotActive)
{
    // A disabled command makes ExecuteCommand() return false, which is how the loops below tell it
    // from one that ran.
    const int commands[] = {ids::ID_RECORD_DELETE, ids::ID_RECORD_DUPLICATE, ids::ID_MARK_BILLED,
                            ids::ID_MOVE_RECORDS, ids::ID_MARK_NOT_EXPORTED};
    for (const int command : commands)
        EXPECT_FALSE(m_frame->ExecuteCommand(command)) << command << " with no checked row";
    // The row stays checked while the pane changes, so the second loop fails for the inactive list
    // and not for a lack of checked rows.
    Check({m_ids[0]});
    m_frame->Splitter()->SetActivePane(0);
    // Starts with a leftover entry to show that the collection is emptied even when the call
    // returns false.
    UnivDataRefCol checked{QStringLiteral("stale")};
    EXPECT_FALSE(m_frame->GetCheckedRecordGuids(checked));
    EXPECT_TRUE(checked.isEmpty());
    for (const int command : commands)
        EXPECT_FALSE(m_frame->ExecuteCommand(command)) << command << " with the tree active";
    EXPECT_EQ(Document().GetVisibleRecords().size(), 3);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(BulkCommandTest, DeleteAsksFirstAndTakesTheRecordsWithTheirStopwatches)
{
    // The first and last rows are taken and the middle one left, so a deletion that went by
    // position or took a whole range would show.
    Check({m_ids[0], m_ids[2]});
    GetGlobalTimerManager().FindOrAdd(m_ids[0]).m_nState = kTimerRunning;

    // The answer has to be in place before the command runs, since the box is answered inside
    // ExecuteCommand().
    m_messages.Answer(IDNO);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DELETE));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, "Delete selected record(s) ?");
    EXPECT_EQ(m_messages.Requests()[0].caption, "Delete Record");
    EXPECT_EQ(m_messages.Requests()[0].type, 292u);
    EXPECT_EQ(Document().GetVisibleRecords().size(), 3);

    // The checks survive a refused deletion, so the same two rows are deleted now without calling
    // Check() again.
    m_messages.Answer(IDYES);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DELETE));
    EXPECT_EQ(Stored(m_ids[0]), nullptr);
    EXPECT_EQ(Stored(m_ids[2]), nullptr);
    EXPECT_NE(Stored(m_ids[1]), nullptr);
    EXPECT_EQ(Rows().rowCount(), 1);
    // Find() gives -1 when the manager has no entry: the running stopwatch went with its record.
    EXPECT_EQ(GetGlobalTimerManager().Find(m_ids[0]), -1);
    // Fatal, because back() on an empty collection is undefined.
    ASSERT_FALSE(m_progress.Opened().empty());
    EXPECT_EQ(m_progress.Opened().back()->title, "Deleting");
    EXPECT_FALSE(m_progress.Opened().back()->cancelButton);

    // Without the confirmation item nothing is asked.
    GetAppCfg()->m_bConfirmDelete = false;
    Check({m_ids[1]});
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DELETE));
    // The two requests are those of the refused and the confirmed deletion above; a third would
    // mean this one asked as well.
    EXPECT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(Rows().rowCount(), 0);
}

TEST_F(BulkCommandTest, DuplicateAddsCopiesWithNewIdentifiersAndCancelKeepsTheFirst)
{
    // With the question turned off, the only box this test can expect is the notice about the
    // cancelled copy.
    GetAppCfg()->m_bConfirmDuplicate = false;
    Check(m_ids);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_DUPLICATE));
    EXPECT_EQ(Document().GetVisibleRecords().size(), 6);
    QStringList clients;
    for (const CVORec* entry : Document().GetVisibleRecords()) {
        // Only the copies have identifiers outside m_ids. The static cast holds because the
        // fixture adds nothing but time records.
        if (!m_ids.contains(entry->GetId()))
            clients << static_cast<const CTRecord*>(entry)->m_strClient;
    }
    // Sorted, so the test does not depend on the order in which the document lists the copies.
    clients.sort();
    EXPECT_EQ(clients, (QStringList{"Acme", "Baker", "Cole"}));
    EXPECT_EQ(Rows().rowCount(), 6);

    // Cancelling at the second step leaves the one copy already made: 6 records become 7, not 9,
    // and the finished copy is not taken back.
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
    // The command sets both flags: a record marked as billed must count as billable too.
    EXPECT_TRUE(Stored(m_ids[1])->m_bBillable);
    EXPECT_FALSE(Stored(m_ids[0])->m_bBilled);

    // Baker may still be checked from the marking; Check() accepts that.
    Check({m_ids[0], m_ids[1]});
    m_messages.Answer(IDYES);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_MOVE_RECORDS));
    // Requests pile up over the whole test, so the newest is read with last(); the first is still
    // the one from marking.
    EXPECT_EQ(m_messages.Requests().last().caption, "Move Record(s)");
    EXPECT_EQ(Rows().rowCount(), 1);

    // The set is switched by hand and the list has to be refreshed to show it. The same command
    // run from the archive moves the rows the other way.
    g_nRecordSet = kRecordSetArchive;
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
    // Captures by value, because the returned function runs long after these parameters are gone.
    return [radioId, ok](QDialog* dialog) {
        auto* radio = FindCtl<QRadioButton>(dialog, radioId);
        ASSERT_NE(radio, nullptr);
        // The button is clicked on the Cancel path too, so that a cancelled dialog has a choice it
        // must ignore.
        radio->click();
        ok ? dialog->accept() : testsupport::Reject(dialog);
    };
}

TEST_F(BulkCommandTest, PostExportMarksThenMovesAndDoesNothingAfterCancel)
{
    // Puts the real dialog behind the prompt for the length of this test, so the handlers below
    // have something to answer.
    const testsupport::ScopedSlot<&SetPostExportPrompt> prompt(&RunPostExportDialog);
    {
        // Cancel does nothing, whatever was chosen before it.
        const testsupport::NextModalDialog next(PostExportAnswer(1035, false));
        // The result is the number of exported records passed in, not of records changed: 3 here,
        // although the cancelled dialog changed none.
        EXPECT_EQ(ProcessAfterExport(*m_frame, m_ids), 3);
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_EQ(Rows().rowCount(), 3);
    EXPECT_FALSE(Stored(m_ids[0])->m_bExported);
    {
        const testsupport::NextModalDialog next(PostExportAnswer(1035, true));
        // This choice marks the records as exported and also moves them, so of three rows only
        // Baker's remains in the active set.
        EXPECT_EQ(ProcessAfterExport(*m_frame, {m_ids[0], m_ids[2]}), 2);
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << "post-export processing never asks";
    EXPECT_EQ(Rows().rowCount(), 1);
    // The moved records can be looked up only with the archive as the current set.
    g_nRecordSet = kRecordSetArchive;
    m_frame->RefreshAll();
    ASSERT_EQ(Rows().rowCount(), 2);
    EXPECT_TRUE(Stored(m_ids[0])->m_bExported);
    EXPECT_TRUE(Stored(m_ids[2])->m_bExported);
}

TEST_F(BulkCommandTest, PostExportAfterAnExportThatWroteNothingAsksNothing)
{
    // Declared before the slot that refers to it, so it is still alive when the slot is destroyed.
    int asked = 0;
    const testsupport::ScopedSlot<&SetPostExportPrompt> prompt([&asked] {
        ++asked;
        return 2;
    });
    // An empty list returns before the prompt is called, as the counter shows.
    EXPECT_EQ(ProcessAfterExport(*m_frame, {}), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ProcessAfterExport(*m_frame, {m_ids[1]}), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Stored(m_ids[1]), nullptr) << "action 2 deletes without asking";
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(BulkCommandTest, PropertiesEditsTheOneCheckedRowAndRefusesTwo)
{
    // The highlighted row is not the checked one: the checked one is edited.
    const VORecPtrCol highlighted{m_ids[0]};
    // Highlights Acme while Cole gets checked, so the client shown in the dialog tells which of
    // the two was used.
    m_frame->BroadcastUpdate(nullptr, HINT_RECORD_SELECTED, &highlighted);
    Check({m_ids[2]});
    QString shownClient;
    {
        const testsupport::NextModalDialog next([&shownClient](QDialog* dialog) {
            shownClient = FindCtl<QComboBox>(dialog, 1056)->currentText();
            testsupport::Reject(dialog);
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_RECORD_PROPERTIES));
        ASSERT_TRUE(next.Acted());
    }
    EXPECT_EQ(shownClient, "Cole");
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    // Cole is still checked, so this makes two checked rows.
    Check({m_ids[1]});
    EXPECT_FALSE(m_frame->ExecuteCommand(ids::ID_RECORD_PROPERTIES)) << "disabled with two";
    // Calls the function directly, past the disabled command, to reach its own guard: it explains
    // itself in a message and returns 0.
    EXPECT_EQ(DoMainWndRecordProperties(Document(), m_frame, {m_ids[1], m_ids[2]}), 0);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              "Please select only one record to edit its properties.");
    EXPECT_EQ(m_messages.Requests()[0].caption, "Record Properties");
}

/// The subsequent-record commands after a record of 10 March 2026, 9:00 to 11:30 AM.
class SubsequentRecordTest : public BulkCommandTest {
protected:
    void SetUp() override
    {
        BulkCommandTest::SetUp();
        ASSERT_FALSE(HasFailure());
        // Stored() gives a const record, so a copy is changed and then saved under the same id.
        CTRecord record(*Stored(m_ids[0]));
        record.SetStartTime(9, 0, false);
        record.SetEndTime(11, 30, false);
        ASSERT_EQ(Document().SaveRecord(record, m_ids[0], 0, 0, 1), 1);
        // These commands need exactly one checked row.
        Check({m_ids[0]});
    }

    /// Runs `command` and, in the record dialog it opens, reads the new record's date and
    /// start before `answer` closes it.
    void RunNewRecord(int command, const std::function<void(QDialog*)>& answer)
    {
        // The handler may capture by reference, since it runs inside ExecuteCommand(), before this
        // function returns. The values are read before `answer`, while the working record still
        // holds what the dialog opened with.
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            const CTRecord& working = *m_app->GetWorkingTimeRecord();
            m_shownDay = working.m_Date.Day();
            working.GetStartTime(m_shownStart.hour, m_shownStart.minute, m_shownStart.pm);
            answer(dialog);
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(command));
        ASSERT_TRUE(next.Acted());
    }

    struct {
        int hour = 0;
        int minute = 0;
        bool pm = false;
    } m_shownStart;
    int m_shownDay = 0;
};

TEST_F(SubsequentRecordTest, WithoutTimeStartsAtTheEndOfTheRecordAndStoresNothing)
{
    // Kept only to compare addresses: the same pointer afterwards shows that the stored record was
    // not replaced.
    const CVORec* before = Stored(m_ids[0]);
    RunNewRecord(ids::ID_NEW_SUBSEQUENT_RECORD, &testsupport::Reject);
    EXPECT_EQ(m_shownDay, 10);
    // The previous record ends at 11:30 AM, and that becomes the new start on the same day.
    EXPECT_EQ(m_shownStart.hour, 11);
    EXPECT_EQ(m_shownStart.minute, 30);
    EXPECT_FALSE(m_shownStart.pm);
    EXPECT_EQ(Stored(m_ids[0]), before) << "the previous record is not stored again";
    EXPECT_EQ(Document().GetVisibleRecords().size(), 3) << "cancelled: nothing added";
}

TEST_F(SubsequentRecordTest, WithTimeClosesTheRecordAtTheRoundedTimeAndStartsNow)
{
    const testlocale::ScopedClock clock(QDateTime(QDate(2026, 3, 10), QTime(16, 7)));
    // With this mode and steps of 15 minutes, 4:07 PM becomes 4:15 PM. The nearest quarter would
    // be 4:00, so the expected end shows rounding up.
    GetAppCfg()->m_nEndRoundMode = 16;
    GetAppCfg()->m_nEndRoundMinutes = 15;
    RunNewRecord(ids::ID_NEW_SUBSEQUENT_RECORD_WITH_TIME,
                 [](QDialog* dialog) { dialog->accept(); });
    int hour = 0;
    int minute = 0;
    bool pm = false;
    ASSERT_TRUE(Stored(m_ids[0])->GetEndTime(hour, minute, pm));
    EXPECT_EQ(std::tuple(hour, minute, pm), std::tuple(4, 15, true));
    // After OK the working record carries the id of the record just added, which is the way to
    // find it.
    const CTRecord* added = Stored(m_app->GetWorkingTimeRecord()->GetId());
    ASSERT_NE(added, nullptr);
    ASSERT_TRUE(added->GetStartTime(hour, minute, pm));
    // The minute is left out, so a start anywhere in the hour from 4 PM passes.
    EXPECT_EQ(std::tuple(hour, pm), std::tuple(4, true));
}

TEST_F(SubsequentRecordTest, AStopwatchOfTheRecordIsStoppedIntoItsDurationWhenConfigured)
{
    GetAppCfg()->m_bStopPreviousTimer = true;
    // The reference is used only before the command, because stopping the stopwatch removes its
    // entry.
    GlobalTimerEntry& entry = GetGlobalTimerManager().FindOrAdd(m_ids[0]);
    entry.m_nHours = 1;
    entry.m_nMinutes = 20;
    entry.m_nState = kTimerPaused;
    // The new record is cancelled, yet the stopped time stays in the previous one: the two steps
    // do not depend on each other.
    RunNewRecord(ids::ID_NEW_SUBSEQUENT_RECORD, &testsupport::Reject);
    EXPECT_EQ(GetGlobalTimerManager().Find(m_ids[0]), -1);
    // The stopwatch's 1:20 replaces the 2:30 that lay between 9:00 and 11:30.
    const CTSpan& duration = Stored(m_ids[0])->Spans().Duration();
    EXPECT_EQ(std::pair(duration.Hours(), duration.Minutes()), std::pair(1, 20));
    // The start stayed and the end moved: the new record starts at 10:20.
    EXPECT_EQ(m_shownStart.hour, 10);
    EXPECT_EQ(m_shownStart.minute, 20);
}

} // namespace bulk_commands_test
