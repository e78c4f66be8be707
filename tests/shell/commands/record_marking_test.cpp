/*
 * Checks marking, moving and deleting of selected records, first as rules on single records and
 * then as loops over a document with a database behind it. The rule tests write flags as letters,
 * apply one mark and read the letters back. The loop tests store and load time records, throw away
 * the hints this caused, run one loop, and compare its result with the stored rows, the document's
 * records, the hints sent to the views and the messages shown. Failures come from triggers put
 * into the database or from rows deleted without the document knowing, so they must be set up
 * after loading and before the loop runs.
 */
#include "shell/commands/record_marking.h"

#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/commands/record_commands.h"
#include "tests/support/program_database.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/silent_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace record_marking_test {

// Flags as letters: b billable, B billed, r reimbursable, R reimbursed, c receipt, x exported.
const QString kLetters = QStringLiteral("bBrRcx");

// The order must match kLetters, because the helpers below pair a flag with its letter by index
// alone: index 1 is m_bBilled and the letter B.
QList<bool*> FlagsOf(CERecord& record)
{
    return {&record.m_bBillable,   &record.m_bBilled,  &record.m_bReimbursable,
            &record.m_bReimbursed, &record.m_bReceipt, &record.m_bExported};
}

// The null entries hold the places of r, R and c, so that m_bExported stays at index 5 under x.
QList<bool*> FlagsOf(CTRecord& record)
{
    return {&record.m_bBillable, &record.m_bBilled, nullptr, nullptr, nullptr, &record.m_bExported};
}

// The pointers are used without a null check, so a time record may be given b, B and x here, and a
// letter outside kLetters has no index to use. Flags not named keep their value.
template <class Record>
void SetFlags(Record& record, const QString& letters)
{
    const QList<bool*> flags = FlagsOf(record);
    for (const QChar letter : letters)
        *flags[kLetters.indexOf(letter)] = true;
}

// Letters come out in the order of kLetters, not in the order they were set, so expected texts
// must be written that way: billable and exported read as "bx".
template <class Record>
QString Flags(Record& record)
{
    QString letters;
    const QList<bool*> flags = FlagsOf(record);
    for (qsizetype i = 0; i < flags.size(); ++i) {
        if (flags[i] && *flags[i])
            letters += kLetters[i];
    }
    return letters;
}

TEST(MarkRules, EachKindSetsItsFlagsAndSkipsWhatIsAlreadySo)
{
    // One mark applied to one record: the flags before, whether ApplyMark should report a change,
    // and the flags after.
    struct Case {
        MarkKind kind;
        bool expense;
        QString before;
        bool changed;
        QString after;
    };
    // Billed also sets billable and Reimbursed also sets reimbursable, so an empty record ends as
    // "bB" or "rR". When billable is there already, as in "b", only B is added and that still
    // counts as a change. Receipt and Reimbursed leave a time record alone and report no change.
    const Case cases[] = {
        {MarkKind::Billed, false, "", true, "bB"},
        {MarkKind::Billed, false, "bB", false, "bB"},
        {MarkKind::Billed, true, "b", true, "bB"},
        {MarkKind::Billable, false, "b", false, "b"},
        {MarkKind::Billable, true, "x", true, "bx"},
        {MarkKind::Reimbursed, true, "", true, "rR"},
        {MarkKind::Reimbursable, true, "r", false, "r"},
        {MarkKind::Receipt, true, "", true, "c"},
        {MarkKind::Receipt, false, "", false, ""},
        {MarkKind::Reimbursed, false, "", false, ""},
        {MarkKind::Exported, false, "b", true, "bx"},
        {MarkKind::NotExported, false, "b", false, "b"},
        {MarkKind::NotExported, true, "Bx", true, "B"},
    };
    for (const Case& c : cases) {
        CTRecord time;
        CERecord expense;
        c.expense ? SetFlags(expense, c.before) : SetFlags(time, c.before);
        // One branch is cast to the base type because the two record types have no common type of
        // their own for the conditional. The reference points at the record itself, so the mark
        // shows when the flags are read back.
        CVORec& record = c.expense ? static_cast<CVORec&>(expense) : time;
        const std::string name = std::to_string(static_cast<int>(c.kind)) +
                                 (c.expense ? " expense " : " time ") + c.before.toStdString();
        // This call makes the change, so it has to stay ahead of the line that reads the flags.
        EXPECT_EQ(ApplyMark(c.kind, record), c.changed) << name;
        EXPECT_EQ(c.expense ? Flags(expense) : Flags(time), c.after) << name;
    }
}

TEST(MarkRules, EveryMarkCommandHasItsKind)
{
    using namespace ids;
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_BILLABLE), 0);
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_BILLED), 1);
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_REIMBURSABLE), 2);
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_REIMBURSED), 3);
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_RECEIPT), 4);
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_EXPORTED), 5);
    EXPECT_EQ(MarkKindOfCommand(ID_MARK_NOT_EXPORTED), 6);
    // Kinds are numbered from 0, so a command that marks nothing needs a negative answer to be
    // told apart from Billable.
    EXPECT_EQ(MarkKindOfCommand(ID_RECORD_DELETE), -1);
}

/// The mark, move and delete loops over a document on both engines, with faults injected by the
/// database itself.
class RecordLoopTest : public ProgramDocumentTest {
protected:
    /// Stores time records with clients C0, C1, ... (the second one already billed) in the
    /// table of the set shown, and loads them.
    QStringList StoreAndLoad(int count)
    {
        // Table 0 holds the current time records and table 2 the archived ones. Here the number
        // only decides whether LoadRecords is asked for the archive.
        const int tableKind = g_nRecordSet == kRecordSetArchive ? 2 : 0;
        QStringList stored;
        CDataSrcObj writer;
        for (int i = 0; i < count; ++i) {
            CTRecord record;
            // The identifier must exist before the record is stored and its id noted. Identifiers
            // need not rise with i, which is why tests sort them before comparing with a table.
            record.GenUnique();
            record.m_strClient = QStringLiteral("C%1").arg(i);
            record.m_Date.Set(5, 14, 2026);
            // For i = 1 both flags are set, for the others neither. Marking three records as
            // billed therefore changes two of them.
            record.m_bBilled = record.m_bBillable = i == 1;
            // EXPECT is used because a fatal assertion returns without a value, which a function
            // with a result does not allow.
            EXPECT_EQ(writer.AddRecord(record, 0), 1);
            stored << record.GetId();
        }
        EXPECT_EQ(m_doc.LoadRecords(0, tableKind >= 2), 1);
        EXPECT_EQ(m_doc.RebuildVisibleList(), 1);
        // Taking the hints empties the list, so a test sees just what its own loop announces.
        m_hints.Take();
        return stored;
    }

    // Reads the visible list rather than the whole cache, and sorts it so that it can be compared
    // with a sorted list of ids.
    QStringList CachedIds()
    {
        QStringList found;
        for (const CVORec* entry : m_doc.GetVisibleRecords())
            found << entry->GetId();
        std::sort(found.begin(), found.end());
        return found;
    }

    /// Billed as the database holds it (reloaded), by identifier.
    bool StoredBilled(const QString& id)
    {
        CDataSrcObj reader;
        CTRecord record;
        EXPECT_EQ(reader.GetRecordByUnivDataRef(record, id), 1);
        return record.m_bBilled;
    }

    // False also stands for a record that is not in the document or is not a time record, so only
    // true proves that the record is present.
    bool CachedBilled(const QString& id)
    {
        const auto* record = dynamic_cast<const CTRecord*>(m_doc.FindRecord(id));
        return record && record->m_bBilled;
    }

    /// Makes the database refuse `operation` (INSERT, UPDATE or DELETE) on a table: on the row
    /// of `id`, or on every row without one. On SQLite a refusal `keepingEarlierRows` fails the
    /// statement without undoing the rows it changed before (a disk that fills up midway does
    /// that); otherwise the statement undoes itself, as the server's always does.
    void Refuse(const QString& operation, int tableKind, const QString& id = {},
                bool keepingEarlierRows = false)
    {
        // The count runs on across calls and tests, so several triggers can stand side by side
        // without a name clash.
        static int made = 0;
        const QString name = QStringLiteral("refuse_%1").arg(++made);
        const QString table = table_names::MakeTableName(tableKind);
        // A deleted row is known to a trigger as OLD and has no NEW. On the server this is also
        // the row the function returns, and a BEFORE trigger returning null would skip the row
        // silently instead of letting it through.
        const QString row = operation == "DELETE" ? QStringLiteral("OLD") : QStringLiteral("NEW");
        const QString condition =
            id.isEmpty() ? QStringLiteral("1 = 1") : row + ".FLD_GUID = '" + id + "'";
        if (IsServer()) {
            // The function comes first because the trigger refers to it. A failed assertion leaves
            // just this helper, so callers must ask HasFatalFailure before they go on.
            ASSERT_EQ(m_manager->Query("CREATE FUNCTION " + name +
                                           "() RETURNS trigger AS $$ BEGIN IF " + condition +
                                           " THEN RAISE EXCEPTION 'refused'; END IF; RETURN " +
                                           row + "; END $$ LANGUAGE plpgsql",
                                       1),
                      1);
            ASSERT_EQ(m_manager->Query("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " +
                                           table + " FOR EACH ROW EXECUTE FUNCTION " + name + "()",
                                       1),
                      1);
        } else {
            // For an UPDATE on one id the text reads WHEN NEW.FLD_GUID = 'id' BEGIN SELECT
            // RAISE(ABORT, 'refused'); END. The kind of RAISE is a keyword and has to be part of
            // the text.
            ASSERT_EQ(m_manager->Query("CREATE TRIGGER " + name + " BEFORE " + operation + " ON " +
                                           table + " WHEN " + condition + " BEGIN SELECT RAISE(" +
                                           (keepingEarlierRows ? "FAIL" : "ABORT") +
                                           ", 'refused'); END",
                                       1),
                      1);
        }
    }

    // Neither this nor m_progress is handed to the loops, yet what the loops show is read from
    // them.
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
};

TEST_P(RecordLoopTest, MarkingBilledStoresOnlyChangedRecordsAndAnnouncesThemOnce)
{
    const QStringList ids = StoreAndLoad(3);
    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Billed, ids, true), 2);
    // Each changed record is announced by itself beforehand, then one notice names them together.
    // ids[1] was billed already and appears in neither.
    EXPECT_EQ(m_hints.Take(),
              (QStringList{"HINT_RECORDS_CHANGING " + ids[0], "HINT_RECORDS_CHANGING " + ids[2],
                           "HINT_RECORDS_CHANGED " + ids[0] + ',' + ids[2]}));
    for (const QString& id : ids) {
        EXPECT_TRUE(StoredBilled(id));
        EXPECT_TRUE(CachedBilled(id));
    }
    const ProgressLog& progress = *m_progress.Opened().back();
    EXPECT_EQ(progress.title, GetResString(ids::IDS_MODIFYING));
    EXPECT_TRUE(progress.cancelButton);
    // Three steps for two changes: a record that is skipped still counts as a step.
    EXPECT_EQ(progress.steps, 3);
    EXPECT_TRUE(progress.destroyed);

    // All of them billed already: nothing is stored and nothing announced.
    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Billed, ids, true), 0);
    EXPECT_TRUE(m_hints.Take().isEmpty());
}

TEST_P(RecordLoopTest, AMarkTheDatabaseRefusesStopsThereAndLeavesThatRecordAsItWas)
{
    const QStringList ids = StoreAndLoad(4);
    Refuse("UPDATE", 0, ids[2]);
    if (HasFatalFailure())
        return;
    // The result is 1 because ids[0] is stored, ids[1] was billed already and is not counted, and
    // ids[2] is refused and ends the loop before ids[3].
    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Billed, ids, false), 1);
    EXPECT_FALSE(m_messages.Requests().isEmpty()) << "the refusal is reported";
    EXPECT_TRUE(StoredBilled(ids[0]) && CachedBilled(ids[0]));
    EXPECT_FALSE(StoredBilled(ids[2]) || CachedBilled(ids[2]));
    EXPECT_FALSE(StoredBilled(ids[3]) || CachedBilled(ids[3])) << "the loop stopped";
    const QStringList hints = m_hints.Take();
    // Guards the index size() - 2 below, which would be negative on a shorter list.
    ASSERT_GE(hints.size(), 2);
    EXPECT_EQ(hints[hints.size() - 2], "HINT_RECORDS_CHANGED " + ids[0]);
    EXPECT_EQ(hints.last(), "HINT_REFRESH_ALL")
        << "views that let the refused record go take it back";
}

TEST_P(RecordLoopTest, ARowRefusedLateInASetStatementLeavesTheRowsChangedBeforeItUnchanged)
{
    QStringList ids = StoreAndLoad(4);
    // A set statement changes its rows in key order: the row of the largest key comes last, after
    // every other row of the batch was changed by the same statement. In the list it stands
    // third, so the fourth record is changed only by the statement that then fails.
    std::sort(ids.begin(), ids.end());
    const QString refused = ids.takeLast();
    // With keys 1 to 4 the list becomes 1, 2, 4, 3. A statement over the four rows changes 1, 2
    // and 3 before it fails on 4, so row 3 is changed although it stands behind the refused one.
    ids.insert(2, refused);
    Refuse("UPDATE", 0, refused, true);
    if (HasFatalFailure())
        return;
    // Two records count, those ahead of the refused one in the list. The row behind it must not
    // keep a change that the failed statement made.
    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Exported, ids, false), 2);
    // Returns the stored flag and on the way checks that the document's copy agrees, so each call
    // below tests both places.
    const auto exported = [this](const QString& id) {
        CDataSrcObj reader;
        CTRecord record;
        EXPECT_EQ(reader.GetRecordByUnivDataRef(record, id), 1);
        const auto* cached = dynamic_cast<const CTRecord*>(m_doc.FindRecord(id));
        EXPECT_TRUE(cached && cached->m_bExported == record.m_bExported) << "cache as stored";
        return record.m_bExported;
    };
    EXPECT_TRUE(exported(ids[0]));
    EXPECT_TRUE(exported(ids[1]));
    EXPECT_FALSE(exported(refused));
    EXPECT_FALSE(exported(ids[3])) << "what the failed statement changed is undone";
}

TEST_P(RecordLoopTest, CancelLeavesTheRecordsMarkedSoFarMarkedAndAnnounced)
{
    const QStringList ids = StoreAndLoad(4);
    m_progress.CancelAfterSteps(3);
    // Exported is used because no stored record has that flag yet, so ids[1] counts as well. The
    // third step brings the cancel, and two records are done by then.
    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Exported, ids, false), 2);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, GetResString(ids::IDS_MODIFY_OPERATION_CANCELED));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_MODIFYING));
    // The notice of changes is the last hint: unlike a refusal, a cancel is not followed by a
    // refresh of the views.
    EXPECT_EQ(m_hints.Take().last(), "HINT_RECORDS_CHANGED " + ids[0] + ',' + ids[1]);
}

TEST_P(RecordLoopTest, MovingToTheArchiveAndBackMovesEveryRowWithOneNotice)
{
    const QStringList ids = StoreAndLoad(3);
    // Tables are compared by sorted ids, while the hints below keep the order in which the ids
    // were passed in.
    QStringList sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(MoveRecords(m_doc, nullptr, m_hints, ids, false), 3);
    EXPECT_EQ(m_hints.Take(), (QStringList{"HINT_RECORDS_REMOVING " + ids.join(','),
                                           "HINT_RECORDS_REMOVED " + ids.join(',')}));
    EXPECT_TRUE(TableIds(0).isEmpty());
    EXPECT_EQ(TableIds(2), sorted);
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty());

    // MoveRecords gets the same arguments both times, so the direction follows from this global.
    // The archive has to be loaded and listed again, since the first move left the visible list
    // empty.
    g_nRecordSet = kRecordSetArchive;
    ASSERT_EQ(m_doc.LoadRecords(0, 1), 1);
    ASSERT_EQ(m_doc.RebuildVisibleList(), 1);
    EXPECT_EQ(MoveRecords(m_doc, nullptr, m_hints, ids, false), 3);
    EXPECT_EQ(TableIds(0), sorted);
    EXPECT_TRUE(TableIds(2).isEmpty());
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(RecordLoopTest, AMoveTheDatabaseRefusesIsRolledBackReportedAndShownAgain)
{
    const QStringList ids = StoreAndLoad(4);
    // The refusal hits the step that takes the row out of the current table. If the archive kept
    // its copy, ids[2] would end up in both tables.
    Refuse("DELETE", 0, ids[2]);
    if (HasFatalFailure())
        return;
    // ids[0] and ids[1] were moved before the refusal and stay moved. ids[2] and ids[3] stay where
    // they were.
    EXPECT_EQ(MoveRecords(m_doc, nullptr, m_hints, ids, false), 2);
    const QStringList notices = m_hints.Take();
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[1], "HINT_RECORDS_REMOVED " + ids[0] + ',' + ids[1]);
    EXPECT_EQ(notices[2], "HINT_REFRESH_ALL");
    // Nothing lost: each record is in exactly one table, and the list shows the ones that
    // stayed.
    QStringList stayed{ids[2], ids[3]};
    std::sort(stayed.begin(), stayed.end());
    QStringList moved{ids[0], ids[1]};
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(TableIds(0), stayed);
    EXPECT_EQ(TableIds(2), moved);
    EXPECT_EQ(CachedIds(), stayed);
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_EQ(m_messages.Requests().last().text, GetResString(ids::IDS_MOVE_STOPPED));
}

TEST_P(RecordLoopTest, ARecordAnotherProgramRemovedIsReportedAndTheRestStillMove)
{
    const QStringList ids = StoreAndLoad(3);
    CDataSrcObj otherProgram;
    // Deletes the row through another data source object, so the document still holds the record
    // when the loop starts.
    ASSERT_EQ(otherProgram.DeleteRecord(0, ids[1]), 1);
    EXPECT_EQ(MoveRecords(m_doc, nullptr, m_hints, ids, false), 2);
    EXPECT_TRUE(TableIds(0).isEmpty());
    EXPECT_EQ(TableIds(2).size(), 2);
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty());
    // The record was not moved, but it must leave the document too, as no row stands behind it any
    // more.
    EXPECT_EQ(m_doc.FindRecord(ids[1]), nullptr);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    // The number put in for %d counts the records found missing, here one of three.
    EXPECT_EQ(m_messages.Requests()[0].text,
              QString(GetResString(ids::IDS_RECORDS_REMOVED_ELSEWHERE)).replace("%d", "1"));
}

TEST_P(RecordLoopTest, DeletingARecordAnotherProgramRemovedReportsItAndDeletesTheRest)
{
    const QStringList ids = StoreAndLoad(3);
    CDataSrcObj otherProgram;
    ASSERT_EQ(otherProgram.DeleteRecord(0, ids[1]), 1);
    // The result is 0 although two rows were deleted, and it is 0 again when the database refuses
    // the delete, so it cannot be read as a count.
    EXPECT_EQ(DoMainWndDeleteRecords(m_doc, nullptr, m_hints, ids, false), 0);
    EXPECT_TRUE(TableIds(0).isEmpty());
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty());
    // The notice names the missing record as well, so that views drop it along with the deleted
    // ones.
    EXPECT_EQ(m_hints.Take().last(), "HINT_RECORDS_REMOVED " + ids.join(','));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QString(GetResString(ids::IDS_RECORDS_REMOVED_ELSEWHERE)).replace("%d", "1"));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_DELETE_RECORD_CAPTION));
}

TEST_P(RecordLoopTest, MarkingARecordAnotherProgramRemovedStopsThereAndKeepsWhatWasStored)
{
    const QStringList ids = StoreAndLoad(3);
    CDataSrcObj otherProgram;
    ASSERT_EQ(otherProgram.DeleteRecord(0, ids[2]), 1);
    // A missing row counts as a failure when marking, while moving and deleting carry on past it.
    // The two records ahead of it stay marked.
    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Exported, ids, false), 2);
    EXPECT_FALSE(m_messages.Requests().isEmpty()) << "the missing row is reported";
    const QStringList hints = m_hints.Take();
    ASSERT_GE(hints.size(), 2);
    EXPECT_EQ(hints[hints.size() - 2], "HINT_RECORDS_CHANGED " + ids[0] + ',' + ids[1]);
    EXPECT_EQ(hints.last(), "HINT_REFRESH_ALL") << "the record announced and not stored comes back";
}

TEST_P(RecordLoopTest, ADatabaseThatRefusesEveryWriteChangesNothingInTheCacheOrTheViews)
{
    const QStringList ids = StoreAndLoad(2);
    // Three operations on two tables make six triggers, so a move can succeed neither in the
    // archive nor in the current table.
    for (const char* operation : {"INSERT", "UPDATE", "DELETE"}) {
        for (const int tableKind : {0, 2})
            Refuse(QString::fromLatin1(operation), tableKind);
    }
    if (HasFatalFailure())
        return;
    // Kept to compare addresses afterwards: equal pointers show that the document still holds the
    // same object and not a reloaded copy.
    const CVORec* first = m_doc.FindRecord(ids[0]);

    EXPECT_EQ(MarkRecords(m_doc, nullptr, m_hints, MarkKind::Exported, ids, false), 0);
    EXPECT_EQ(MoveRecords(m_doc, nullptr, m_hints, ids, false), 0);
    EXPECT_EQ(DoMainWndDeleteRecords(m_doc, nullptr, m_hints, ids, false), 0);

    EXPECT_EQ(m_doc.FindRecord(ids[0]), first) << "the cached record was not replaced";
    EXPECT_EQ(CachedIds().size(), 2);
    EXPECT_EQ(m_doc.GetVisibleRecords().size(), 2);
    // Each loop reported its failure and, having announced changes or removals it could not
    // make, rebuilt the views.
    EXPECT_GE(m_messages.Requests().size(), 3);
    const QStringList notices = m_hints.Take();
    EXPECT_EQ(notices.filter("HINT_REFRESH_ALL").size(), 3);
    // The filter looks for part of the text, and HINT_RECORDS_CHANGING does not contain
    // HINT_RECORDS_CHANGED, so announcements made ahead of a failed change do not count here.
    EXPECT_TRUE(notices.filter("HINT_RECORDS_CHANGED").isEmpty());
}

// A TEST_P body does not run until its fixture is instantiated, so without this line the loop
// tests above would not run.
HOURLOOM_BOTH_ENGINES(RecordLoopTest);

} // namespace record_marking_test
