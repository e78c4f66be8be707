/*
 * Drives a document through loading, storing, deleting, archiving and filtering records, and
 * checks that its cache, its visible list and the database tables still agree afterwards. Rows
 * usually get in through a data source writer that goes past the document, then Load() fills the
 * cache and empties the recorded hints, so a later m_hints.Take() shows just what the step under
 * test sent. The globals g_nRecordKind and g_nRecordSet choose which table the document works on,
 * so tests that switch them must reload or rebuild before looking at the visible list. The
 * parameterised tests run on more than one database engine, with branches on IsServer() where the
 * engines differ; the last two tests need no database.
 */
#include "core/document/document.h"
#include "core/records/data_source_mixin.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "data_access/recordset.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "tests/core/test_locales.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/silent_progress.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QDir>

#include <algorithm>

namespace {

/// A document over the four record tables, with silent progress windows and recorded
/// messages.
class DocumentTest : public ProgramDocumentTest {
protected:
    // The day and year are fixed, and the default month is May, because the month filter test pins
    // its clock to May 2026. GenUnique gives each record its own identifier, so records with the
    // same client remain distinct rows.
    static CTRecord Time(const QString& client, int month = 5)
    {
        CTRecord record;
        record.GenUnique();
        record.m_strClient = client;
        record.m_Date.Set(month, 14, 2026);
        return record;
    }

    /// Stores rows straight into a table kind, past the document.
    QStringList Store(int count, int tableKind = 0)
    {
        // The record set is a global, so it is switched for the writes and put back before
        // returning; otherwise a test would go on in the set used for storing. Kinds 2 and up
        // select the archive, lower kinds the active set.
        const int before = g_nRecordSet;
        g_nRecordSet = tableKind >= 2 ? kRecordSetArchive : kRecordSetActive;
        QStringList stored;
        CDataSrcObj writer;
        for (int i = 0; i < count; ++i) {
            const CTRecord record = Time(QStringLiteral("C%1").arg(i));
            // An EXPECT is needed here: googletest's ASSERT macros return without a value, which
            // does not compile in a function that returns a list.
            EXPECT_EQ(writer.AddRecord(record, 0), 1);
            stored << record.GetId();
        }
        g_nRecordSet = before;
        return stored;
    }

    // Walks the cache with its own GetFirst and GetNext cursor, so nothing else may walk the same
    // cache meanwhile. Sorting takes the cache's order out of the comparison.
    QStringList CachedIds()
    {
        QStringList found;
        CRecTableCache& cache = m_doc.GetCache();
        for (const CVORec* record = cache.GetFirst(); record; record = cache.GetNext()) {
            found << record->GetId();
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    /// The cache holds exactly the table's rows and every visible entry is a cached record.
    void ExpectAgreement(int tableKind = 0)
    {
        EXPECT_EQ(CachedIds(), TableIds(tableKind));
        for (const CVORec* entry : m_doc.GetVisibleRecords()) {
            // Pointers are compared, not identifiers: a visible entry still pointing at a
            // superseded copy of a record fails here even though its identifier is found.
            EXPECT_EQ(m_doc.FindRecord(entry->GetId()), entry) << entry->GetId().toStdString();
        }
    }

    // Keeps the order of the visible list. The static_cast is unchecked, so call this only while
    // the list holds time records; the expense checks use isEmpty or a dynamic_cast instead.
    QStringList VisibleClients() const
    {
        QStringList clients;
        for (const CVORec* entry : m_doc.GetVisibleRecords()) {
            clients << static_cast<const CTRecord*>(entry)->m_strClient;
        }
        return clients;
    }

    QString ClientOf(const QString& id) const
    {
        const auto* record = dynamic_cast<const CTRecord*>(m_doc.FindRecord(id));
        return record ? record->m_strClient : QStringLiteral("<none>");
    }

    // The visible list is built from the cache, so the load has to come first. A failed ASSERT in
    // here leaves only this helper; the calling test carries on.
    void Load()
    {
        ASSERT_EQ(m_doc.LoadRecords(0, 0), 1);
        ASSERT_EQ(m_doc.RebuildVisibleList(), 1);
        m_hints.Take();
    }

    // Drops the table through the manager, behind the document's back: records already cached stay
    // cached, which lets tests make a store fail while the document still holds data.
    void DropTable(int tableKind)
    {
        ASSERT_EQ(m_manager->DropTable(table_names::MakeTableName(tableKind)), 1);
    }

    // Googletest builds a new fixture for each test, so the counts of messages and progress
    // windows start at zero every time.
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
};

TEST_P(DocumentTest, LoadingAnEmptyTableTriesBothLoadersAndCachesNothing)
{
    // Nothing is queued yet, so this flush must send nothing: the unload hint from the load below
    // is the only notice expected.
    m_doc.FlushPendingUpdates(nullptr, 2);
    ASSERT_EQ(m_doc.LoadRecords(0, 0), 1);
    EXPECT_EQ(m_hints.Take(), QStringList{"views HINT_RECORDS_UNLOADED"});
    EXPECT_EQ(m_doc.GetCache().GetCount(), 0);
    m_doc.RebuildVisibleList();
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty());
    // Two windows mean that two loaders ran: the bulk loader found no rows, and the row loader
    // then tried the same table.
    ASSERT_EQ(m_progress.Opened().size(), 2u);
    for (const auto& log : m_progress.Opened()) {
        EXPECT_EQ(log->title, QStringLiteral("Cache Synchronization"));
        EXPECT_TRUE(log->cancelButton);
        EXPECT_TRUE(log->modal);
        EXPECT_EQ(log->texts, QStringList{"Loading data collection...\nPlease wait."});
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(DocumentTest, BulkLoadStepsOncePerHundredRows)
{
    struct Case {
        int rows;
        int steps;
    };
    QStringList stored;
    // The second case only tops up the table: 101 - 100 stores one more row. The steps fit one at
    // row 0 and one at row 100, so 100 rows give one step and 101 give two.
    for (const Case& c : {Case{100, 1}, Case{101, 2}}) {
        stored += Store(c.rows - stored.size());
        const std::size_t opened = m_progress.Opened().size();
        ASSERT_EQ(m_doc.LoadRecords(0, 0), 1);
        // Exactly one new window shows that the bulk loader was enough; a second one would mean
        // that the load had fallen back to reading row by row.
        ASSERT_EQ(m_progress.Opened().size(), opened + 1) << "the row loader ran";
        EXPECT_EQ(m_progress.Opened().back()->steps, c.steps) << c.rows;
        // Events are handled by elapsed time, not on every row: the window pumps at the start.
        EXPECT_GE(m_progress.Opened().back()->pumps, 1) << c.rows;
        // Integer division makes the bound 10 for both cases, so at most nine pumps pass for 100
        // or 101 rows.
        EXPECT_LT(m_progress.Opened().back()->pumps, c.rows / 10) << c.rows;
        EXPECT_EQ(m_doc.GetCache().GetCount(), c.rows);
    }
    // Store numbers its clients from 0 on each call, so the row topped up by the second call, at
    // index 100, is "C0" and not "C100". Looking it up in lower case also shows that identifiers
    // are matched without regard to case.
    EXPECT_EQ(ClientOf(stored[100].toLower()), QStringLiteral("C0"));
    ExpectAgreement();
}

TEST_P(DocumentTest, RowLoaderReadsEveryRowAndStepsEveryTwentieth)
{
    // The count is chosen for the step rule: a step falls on counters 0, 20 and 40, and 41 rows
    // are just enough to reach the third.
    Store(41);
    ASSERT_EQ(m_doc.LoadRecordsByRow(0, 0), 1);
    EXPECT_EQ(m_doc.GetCache().GetCount(), 41);
    // Fetches 2 to 42 (the last finds no row) carry counters 0 to 40.
    EXPECT_EQ(m_progress.Opened().back()->steps, 3);
    ExpectAgreement();
    // Reading the rows again points the cached entries at the new records.
    ASSERT_EQ(m_doc.LoadRecordsByRow(0, 0), 1);
    EXPECT_EQ(m_doc.GetCache().GetCount(), 41);
}

TEST_P(DocumentTest, DamagedRowEndsTheLoadWithTheRowsBeforeItAndAMessage)
{
    if (IsServer()) {
        GTEST_SKIP() << "the server's typed columns cannot hold a value of the wrong kind";
    }
    // Five rows with the fourth damaged leave sound rows on both sides of it, so the test can tell
    // stopping at the bad row from skipping it.
    const QStringList stored = Store(5);
    // A start hour that is no number, as a damaged file can hold.
    const QString select = GetResString(ids::IDS_SELECT_FROM_23099) +
                           table_names::MakeTableName(0) + " WHERE FLD_GUID=?";
    // The query selects just the row to damage and leaves its set active, so the field change and
    // SetUpdate below write to that row alone.
    ASSERT_EQ(m_manager->Query(select, 1, {stored[3]}), 1);
    CVORecordset* set = m_manager->GetActiveSet();
    ASSERT_EQ(set->SetFieldValue(GetResString(ids::IDS_FLD_START_HOUR), QStringLiteral("x")), 1);
    ASSERT_EQ(set->SetUpdate(), 1) << set->GetLastErrorInfo().toStdString();
    // The load still returns 1 although it ended early; the message and the shorter cache are the
    // only signs of the damage.
    ASSERT_EQ(m_doc.LoadRecords(0, 0), 1);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, QStringLiteral("Data Source Object Error"));
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith("CDataSrcObj (GetQueryRecord)"))
        << m_messages.Requests()[0].text.toStdString();
    // Indexes 0 to 2 are expected. The fifth row is sound but comes after the damaged one, so it
    // must be absent too.
    QStringList expected = stored.mid(0, 3);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CachedIds(), expected);
}

TEST_P(DocumentTest, AMissingTableShowsTheQueryMessageOnceForEachLoader)
{
    DropTable(0);
    // A missing table does not make the load return a failure either. A caller that needs to know
    // has to look at the messages or at the empty cache.
    ASSERT_EQ(m_doc.LoadRecords(0, 0), 1);
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_TRUE(m_messages.Requests()[1].text.startsWith("CDataSrcObj (Query)"));
    EXPECT_EQ(m_doc.GetCache().GetCount(), 0);
}

TEST_P(DocumentTest, FindingManyRecordsStopsAtTheFirstMissingIdentifier)
{
    // More identifiers than one block of look-ups, the last ones in lower case.
    QStringList stored = Store(70);
    Load();
    for (qsizetype i = 60; i < stored.size(); ++i) {
        stored[i] = stored[i].toLower();
    }
    QList<const CVORec*> records;
    // The result is the index of the first missing identifier, or -1 when none is missing. On -1
    // the records stand at the same positions as their identifiers, whatever the case of the
    // letters.
    EXPECT_EQ(m_doc.FindRecords(stored, records), -1);
    ASSERT_EQ(records.size(), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(records[i], m_doc.FindRecord(stored[i])) << i;
        EXPECT_NE(records[i], nullptr) << i;
    }

    QStringList gaps = stored;
    // The insertion shifts the later entries, and index 68 is then overwritten, so two identifiers
    // are missing, at 66 and 68. The first is well formed but unknown, the second is not even of
    // the right length; the lower index must win.
    gaps.insert(66, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    gaps[68] = QStringLiteral("GONE");
    records.clear();
    EXPECT_EQ(m_doc.FindRecords(gaps, records), 66);
    // After a miss the list may hold fewer records than the index returned, so callers should go
    // by the result and not by the list's size.
    EXPECT_LE(records.size(), 66);
    EXPECT_EQ(m_doc.FindRecords({stored[0], QString(), stored[1]}, records), 1)
        << "an empty identifier is missing too";
}

TEST_P(DocumentTest, ImmediateChangesSendTheirHintsInOrder)
{
    Load();
    const CTRecord added = Time(QStringLiteral("Added"));
    const QString id = added.GetId();
    // The second argument of 1 sends the hint at once, and the last one of 0 keeps the record's
    // own identifier, which is why the hint can be compared with id. Adding sends a single hint,
    // with none before the store.
    ASSERT_EQ(m_doc.AddRecord(added, 1, 0, 0), 1);
    EXPECT_EQ(m_hints.Take(), QStringList{"HINT_RECORDS_ADDED " + id});
    ExpectAgreement();

    CTRecord changed = added;
    changed.m_strClient = QStringLiteral("Changed");
    // Views hear of a change twice, once before the record is replaced and once after it, so they
    // can let go of the old entry first. The order of the two hints is part of the check.
    ASSERT_EQ(m_doc.SaveRecord(changed, id, 1, 0, 1), 1);
    EXPECT_EQ(m_hints.Take(),
              (QStringList{"HINT_RECORDS_CHANGING " + id, "HINT_RECORDS_CHANGED " + id}));
    EXPECT_EQ(VisibleClients(), QStringList{"Changed"});
    EXPECT_EQ(ClientOf(id), QStringLiteral("Changed"));
    ExpectAgreement();

    // Removal is announced before and after in the same way. The first hint is the last moment at
    // which a view can still find the record.
    ASSERT_EQ(m_doc.DeleteRecord(0, id, 1), 1);
    EXPECT_EQ(m_hints.Take(),
              (QStringList{"HINT_RECORDS_REMOVING " + id, "HINT_RECORDS_REMOVED " + id}));
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty());
    ExpectAgreement();
    EXPECT_TRUE(m_doc.GetPendingIds().isEmpty());
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(DocumentTest, QueuedChangesGoOutAsOneHintOnFlush)
{
    const QStringList stored = Store(4);
    Load();
    for (int i = 0; i < 3; ++i) {
        // The last argument of 0 queues the hint rather than sending it. The store and the visible
        // list do not wait: one entry is left below before any hint has gone out.
        ASSERT_EQ(m_doc.DeleteRecord(0, stored[i], 0), 1);
    }
    EXPECT_TRUE(m_hints.notices.isEmpty());
    EXPECT_EQ(m_doc.GetVisibleRecords().size(), 1);
    m_doc.FlushPendingUpdates(nullptr, 2);
    // The three deletions are merged into one hint, with the identifiers in the order of deletion,
    // separated by commas.
    EXPECT_EQ(m_hints.Take(), QStringList{"HINT_RECORDS_REMOVED " + stored.mid(0, 3).join(u',')});
    // A second flush finds the queue empty and sends nothing, so a flush does not repeat hints.
    m_doc.FlushPendingUpdates(nullptr, 2);
    EXPECT_TRUE(m_hints.notices.isEmpty());
    ExpectAgreement();

    // A reload drops what is still queued.
    CTRecord changed = *static_cast<const CTRecord*>(m_doc.FindRecord(stored[3]));
    ASSERT_EQ(m_doc.SaveRecord(changed, stored[3], 0, 0, 1), 1);
    EXPECT_EQ(m_doc.GetPendingIds(), VORecPtrCol{stored[3]});
    // The reload discards the cached records that the queued change refers to, so the flush after
    // it must not announce that change; only the unload hint remains.
    m_doc.ReloadCurrentSet();
    m_doc.FlushPendingUpdates(nullptr, 1);
    EXPECT_EQ(m_hints.Take(), QStringList{"views HINT_RECORDS_UNLOADED"});
}

TEST_P(DocumentTest, AddedRecordStaysVisibleUntilTheNextRebuild)
{
    Store(2);
    Load();
    TimeRecordFilter filter;
    filter.m_strClient = QStringLiteral("C1");
    m_doc.SetTimeFilter(filter);
    ASSERT_EQ(VisibleClients(), QStringList{"C1"});
    // The filter asks for "C1" and this record does not match it, yet it is appended to the
    // visible list so that a user sees what was just added. Filters are applied when the list is
    // rebuilt.
    ASSERT_EQ(m_doc.AddRecord(Time(QStringLiteral("Other")), 1, 0, 1), 1);
    EXPECT_EQ(VisibleClients(), (QStringList{"C1", "Other"}));
    m_doc.RebuildVisibleList();
    EXPECT_EQ(VisibleClients(), QStringList{"C1"});
    ExpectAgreement();
}

TEST_P(DocumentTest, NewIdentifierIsGivenToTheStoredCopyOnly)
{
    Load();
    const CTRecord original = Time(QStringLiteral("X"));
    // The last argument of 1 asks for a new identifier. The caller's record is const and keeps its
    // own, so the new one can be learned only from the hint, and a look-up by the old one finds
    // nothing.
    ASSERT_EQ(m_doc.AddRecord(original, 1, 0, 1), 1);
    const QStringList notices = m_hints.Take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_NE(notices[0], "HINT_RECORDS_ADDED " + original.GetId());
    EXPECT_EQ(m_doc.FindRecord(original.GetId()), nullptr);
    ExpectAgreement();
}

TEST_P(DocumentTest, SavingARecordOutsideTheVisibleListStillStoresAndCaches)
{
    const QStringList stored = Store(2);
    Load();
    TimeRecordFilter filter;
    filter.m_strClient = QStringLiteral("C0");
    m_doc.SetTimeFilter(filter);
    // Cached records are const, so a change is made on a copy and handed to SaveRecord. This one
    // has client "C1" and is hidden by the "C0" filter.
    CTRecord changed = *static_cast<const CTRecord*>(m_doc.FindRecord(stored[1]));
    changed.m_strNote = QStringLiteral("saved");
    ASSERT_EQ(m_doc.SaveRecord(changed, stored[1], 1, 0, 1), 1);
    EXPECT_EQ(VisibleClients(), QStringList{"C0"});
    EXPECT_EQ(static_cast<const CTRecord*>(m_doc.FindRecord(stored[1]))->m_strNote,
              QStringLiteral("saved"));
    // Reading through a separate data source gets the note from the table, so a save that reached
    // only the cache would fail here.
    CTRecord read;
    CDataSrcObj reader;
    ASSERT_EQ(reader.GetRecordByUnivDataRef(read, stored[1]), 1);
    EXPECT_EQ(read.m_strNote, QStringLiteral("saved"));
}

TEST_P(DocumentTest, MovingARecordToTheArchiveAndBack)
{
    const QStringList stored = Store(2);
    Load();
    // The identifier is passed in lower case, but the hints and the archive row must carry it as
    // stored. Views can then compare identifiers exactly.
    ASSERT_EQ(m_doc.MoveRecordToArchive(0, stored[0].toLower(), 1, 0, 1), 1)
        << m_manager->GetLastErrorInfo().toStdString();
    EXPECT_EQ(m_hints.Take(), (QStringList{"HINT_RECORDS_REMOVING " + stored[0],
                                           "HINT_RECORDS_REMOVED " + stored[0]}));
    EXPECT_EQ(TableIds(2), QStringList{stored[0]});
    EXPECT_EQ(VisibleClients(), QStringList{"C1"});
    ExpectAgreement(0);

    // The same method moves a record back: the direction follows the current record set. The
    // reload is needed so that the cache holds the archive's rows before one of them is moved.
    g_nRecordSet = kRecordSetArchive;
    ASSERT_EQ(m_doc.ReloadCurrentSet(), 1);
    m_doc.RebuildVisibleList();
    m_hints.Take();
    ASSERT_EQ(m_doc.MoveRecordToArchive(0, stored[0], 0, 0, 0), 1);
    EXPECT_TRUE(m_hints.notices.isEmpty());
    // This move was made with its last argument 0, so no hint went out and the identifier waits
    // for a flush instead.
    EXPECT_EQ(m_doc.GetPendingIds(), VORecPtrCol{stored[0]});
    EXPECT_TRUE(TableIds(2).isEmpty());
    EXPECT_EQ(TableIds(0).size(), 2);
    ExpectAgreement(2);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(DocumentTest, MovingAnAbsentRecordFailsSilentlyAndRefreshesTheViews)
{
    Store(1);
    Load();
    const QString absent = Time(QStringLiteral("absent")).GetId();
    EXPECT_EQ(m_doc.MoveRecordToArchive(0, absent, 1, 0, 1), 0);
    // The removing hint goes out before the move is found to be impossible, so views may already
    // have dropped the entry. The refresh-all hint makes them read the list again.
    EXPECT_EQ(m_hints.Take(), (QStringList{"HINT_RECORDS_REMOVING " + absent, "HINT_REFRESH_ALL"}));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_EQ(m_doc.GetVisibleRecords().size(), 1);
    ExpectAgreement();
}

TEST_P(DocumentTest, AMoveThatCannotRemoveTheSourceRowLeavesBothTablesAsTheyWere)
{
    const QStringList stored = Store(1);
    Load();
    const QString table = table_names::MakeTableName(0);
    // The trigger makes the deletion fail after the copy into the archive could succeed, which is
    // the case where a record could end up in both tables. The server needs a function for the
    // trigger to call, while the other engine takes the body inline.
    if (IsServer()) {
        ASSERT_EQ(m_manager->Query("CREATE FUNCTION refuse_delete() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql",
                                   1),
                  1);
        ASSERT_EQ(m_manager->Query("CREATE TRIGGER keep BEFORE DELETE ON " + table +
                                       " FOR EACH ROW EXECUTE FUNCTION refuse_delete()",
                                   1),
                  1);
    } else {
        ASSERT_EQ(m_manager->Query("CREATE TRIGGER keep BEFORE DELETE ON " + table +
                                       " BEGIN SELECT RAISE(ABORT, 'kept'); END",
                                   1),
                  1);
    }
    EXPECT_EQ(m_doc.MoveRecordToArchive(0, stored[0], 1, 0, 1), 0);
    EXPECT_EQ(m_hints.Take(),
              (QStringList{"HINT_RECORDS_REMOVING " + stored[0], "HINT_REFRESH_ALL"}));
    EXPECT_TRUE(TableIds(2).isEmpty()) << "the copy was rolled back";
    EXPECT_EQ(TableIds(0), stored);
    ExpectAgreement();
}

TEST_P(DocumentTest, FailedStoresLeaveCacheVisibleListAndDatabaseAgreeing)
{
    const QStringList stored = Store(2);
    Load();
    // The pointer is kept to show that a failed save leaves the very same cached object in place,
    // not an equal copy.
    const CVORec* before = m_doc.FindRecord(stored[0]);
    DropTable(0);

    CTRecord changed = *static_cast<const CTRecord*>(before);
    changed.m_strClient = QStringLiteral("Unsaved");
    EXPECT_EQ(m_doc.SaveRecord(changed, stored[0], 1, 0, 1), 0);
    // A failed save ends after the changing hint, without the refresh-all hint that follows a
    // failed removal.
    EXPECT_EQ(m_hints.Take(), QStringList{"HINT_RECORDS_CHANGING " + stored[0]});
    EXPECT_EQ(m_doc.FindRecord(stored[0]), before);
    QStringList clients = VisibleClients();
    std::sort(clients.begin(), clients.end());
    EXPECT_EQ(clients, (QStringList{"C0", "C1"}));

    EXPECT_EQ(m_doc.DeleteRecord(0, stored[0], 1), 0);
    EXPECT_EQ(m_hints.Take(),
              (QStringList{"HINT_RECORDS_REMOVING " + stored[0], "HINT_REFRESH_ALL"}));
    // With its hint queued, a failed deletion must leave nothing pending; otherwise the next flush
    // would announce a removal that never happened.
    EXPECT_EQ(m_doc.DeleteRecord(0, stored[1], 0), 0);
    EXPECT_TRUE(m_hints.notices.isEmpty());
    EXPECT_TRUE(m_doc.GetPendingIds().isEmpty());
    EXPECT_EQ(m_doc.GetVisibleRecords().size(), 2);

    EXPECT_EQ(m_doc.AddRecord(Time(QStringLiteral("New")), 1, 0, 0), 0);
    // With a last argument of 0 a failed move sends no hints, whereas the failed moves made with 1
    // send the removing and refresh-all pair.
    EXPECT_EQ(m_doc.MoveRecordToArchive(0, stored[1], 1, 0, 0), 0);
    EXPECT_TRUE(m_hints.notices.isEmpty());
    EXPECT_EQ(m_doc.GetCache().GetCount(), 2);
    EXPECT_EQ(m_doc.GetVisibleRecords().size(), 2);
    // Five operations fail but only four messages appear, which fits a move that fails without a
    // message, as moving an absent record does.
    EXPECT_EQ(m_messages.Requests().size(), 4);
}

TEST_P(DocumentTest, AMonthFilterFollowsEveryChangeOfARecordsDate)
{
    // A month period depends on today's date, so the clock is fixed at 20 May 2026. The rows from
    // Store, dated 14 May, fall inside the month and the April record outside it.
    testlocale::ScopedLocale locale{testlocale::UnitedStates()};
    testlocale::ScopedClock clock{QDateTime(QDate(2026, 5, 20), QTime(9, 0))};
    const QStringList stored = Store(3);
    const CTRecord april = Time(QStringLiteral("April"), 4);
    ASSERT_EQ(m_doc.AddRecord(april, 0, 0, 0), 1);
    Load();
    TimeRecordFilter month;
    month.SetPeriod(RecordQuery::kMonth);
    TimeRecordFilter unbilled = month;
    unbilled.m_nBilled = kFilterFlagClear;
    // The month's records as the filter shows them, and as reading every cached record in the
    // cache's order finds them: the same records in the same order. None is billed, so a flag
    // criterion beside the dates changes nothing.
    const auto shown = [&](const char* step) {
        // The combined filter is set first so that the plain month filter is the one left in place
        // for the comparisons below.
        m_doc.SetTimeFilter(unbilled);
        const QStringList alsoUnbilled = VisibleClients();
        m_doc.SetTimeFilter(month);
        EXPECT_EQ(VisibleClients(), alsoUnbilled) << step;
        QStringList read;
        // This walk is the reference: it tests each cached record with Matches, so a visible list
        // that missed a date change differs from it in content or order.
        CRecTableCache& cache = m_doc.GetCache();
        for (const CVORec* record = cache.GetFirst(); record; record = cache.GetNext()) {
            if (month.Matches(*static_cast<const CTRecord*>(record))) {
                read << static_cast<const CTRecord*>(record)->m_strClient;
            }
        }
        EXPECT_EQ(VisibleClients(), read) << step;
        // Sorting happens only after the order has been compared, to give callers a result they
        // can state without knowing the cache's order.
        QStringList clients = VisibleClients();
        std::sort(clients.begin(), clients.end());
        return clients;
    };
    EXPECT_EQ(shown("loaded"), (QStringList{"C0", "C1", "C2"}));

    CTRecord june = *static_cast<const CTRecord*>(m_doc.FindRecord(stored[1]));
    june.m_Date.Set(6, 1, 2026);
    ASSERT_EQ(m_doc.SaveRecord(june, stored[1], 1, 0, 1), 1);
    EXPECT_EQ(shown("saved"), (QStringList{"C0", "C2"}));

    // A change of the date columns stored in place, as marking stores its flags.
    const QStringList dateColumns = {GetResString(ids::IDS_FLD_DATE_MONTH),
                                     GetResString(ids::IDS_FLD_DATE_DAY),
                                     GetResString(ids::IDS_FLD_DATE_YEAR)};
    // The values follow the order of the column names: month, day, year. The function must make
    // the same change to the cached record, or cache and table would differ. April's record enters
    // the month, stored[2] moves within it, and the result counts both.
    ASSERT_EQ(m_doc.SaveColumnsBatch(
                  {april.GetId(), stored[2]}, dateColumns, {5, 2, 2026},
                  [](CVORec& record) { static_cast<CTRecord&>(record).m_Date.Set(5, 2, 2026); }, 1),
              2);
    EXPECT_EQ(shown("changed in place"), (QStringList{"April", "C0", "C2"}));

    ASSERT_EQ(m_doc.DeleteRecord(0, stored[0], 1), 1);
    EXPECT_EQ(shown("deleted"), (QStringList{"April", "C2"}));
    ASSERT_EQ(m_doc.MoveRecordToArchive(0, stored[2], 1, 0, 1), 1);
    EXPECT_EQ(shown("archived"), QStringList{"April"});
    // The reload takes the dates from the table again, so it also proves that the batch wrote
    // April's new date to the database and not just to the cache.
    Load();
    EXPECT_EQ(shown("reloaded"), QStringList{"April"});
    ExpectAgreement();
}

TEST_P(DocumentTest, ArchiveTableMissingMakesTheMoveFailWithoutLosingTheRecord)
{
    const QStringList stored = Store(1);
    Load();
    // Without an archive table the copy cannot be made, so the active row must not be deleted.
    DropTable(2);
    EXPECT_EQ(m_doc.MoveRecordToArchive(0, stored[0], 1, 0, 1), 0);
    EXPECT_EQ(TableIds(0), stored);
    EXPECT_EQ(m_doc.GetVisibleRecords().size(), 1);
    ExpectAgreement();
}

TEST_P(DocumentTest, EachKindKeepsItsFilterAndTheVisibleListFollowsTheKind)
{
    Store(3);
    Load();
    TimeRecordFilter time;
    time.m_strClient = QStringLiteral("C2");
    m_doc.SetTimeFilter(time);
    ExpenseRecordFilter expense;
    expense.m_strClient = QStringLiteral("E");
    m_doc.SetExpenseFilter(expense);
    // Setting the expense filter while the time kind is current must not disturb the visible time
    // records.
    EXPECT_EQ(VisibleClients(), QStringList{"C2"});

    // The cache still holds time records here, since only the kind has changed. The rebuild must
    // leave them out rather than treat them as expenses.
    g_nRecordKind = kRecordKindExpense;
    m_doc.RebuildVisibleList();
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty()) << "time records under the expense kind";
    g_nRecordKind = 3;
    m_doc.RebuildVisibleList();
    EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty());
    g_nRecordKind = kRecordKindTime;
    m_doc.ReloadCurrentSet();
    m_doc.RebuildVisibleList();
    EXPECT_EQ(VisibleClients(), QStringList{"C2"});
    EXPECT_EQ(m_doc.GetExpenseFilter().m_strClient, QStringLiteral("E"));

    UnivDataRefCol matches;
    TimeRecordFilter two;
    two.m_strClient = QStringLiteral("C");
    // Matches are collected with the filter passed in, not with the document's own: that one asks
    // for "C2" and would give one. The text "C" is enough to match "C0", "C1" and "C2".
    ASSERT_EQ(m_doc.CollectTimeFilterMatches(matches, two), 1);
    EXPECT_EQ(matches.size(), 3);
    // The list still holds three identifiers from the call before, so an empty result shows that
    // collecting replaces its content and does not append.
    ASSERT_EQ(m_doc.CollectExpenseFilterMatches(matches, ExpenseRecordFilter()), 1);
    EXPECT_TRUE(matches.isEmpty());
}

TEST_P(DocumentTest, ARenamedPulldownValueReachesTheDocumentAndItsViews)
{
    const CTRecord record = Time(QStringLiteral("Acme"));
    ASSERT_EQ(m_doc.AddRecord(record, 0, 0, 0), 1);
    Load();

    PulldownInfoCache cache;
    // The saver links the pulldown cache to the document, so a rename is stored through it and
    // views get the usual changing and changed hints.
    DocumentRecordSaver saver(m_doc);
    cache.SetDocument(&saver);
    int count = 0;
    ASSERT_TRUE(
        cache.PropagateRename(16, QStringLiteral("Acme"), QStringLiteral("Acme Ltd"), count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ClientOf(record.GetId()), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(m_hints.Take(), (QStringList{"HINT_RECORDS_CHANGING " + record.GetId(),
                                           "HINT_RECORDS_CHANGED " + record.GetId()}));
    ExpectAgreement();
}

TEST_P(DocumentTest, LoadedRecordsShareOneCopyOfEachRepeatedText)
{
    // Written past the document, so each row's texts reach the loader as separate values.
    CDataSrcObj writer;
    QStringList ids;
    for (const QString& note : {QStringLiteral("first"), QStringLiteral("second")}) {
        CTRecord record = Time(QStringLiteral("Shared client"));
        record.m_strProject = QStringLiteral("Shared project");
        record.m_strTask = QStringLiteral("Shared task");
        record.m_strNote = note;
        ASSERT_EQ(writer.AddRecord(record, 0), 1);
        ids << record.GetId();
    }
    Load();
    const auto* first = dynamic_cast<const CTRecord*>(m_doc.FindRecord(ids[0]));
    const auto* second = dynamic_cast<const CTRecord*>(m_doc.FindRecord(ids[1]));
    ASSERT_TRUE(first && second);
    // Equal addresses mean that both strings share one buffer. Comparing the texts would also pass
    // with separate copies, so the pointers are what this test is about.
    EXPECT_EQ(first->m_strClient.constData(), second->m_strClient.constData());
    EXPECT_EQ(first->m_strProject.constData(), second->m_strProject.constData());
    EXPECT_EQ(first->m_strTask.constData(), second->m_strTask.constData());
    EXPECT_EQ(first->m_Date.Text().constData(), second->m_Date.Text().constData());
    EXPECT_EQ(first->m_strNote, QStringLiteral("first"));
    EXPECT_EQ(second->m_strNote, QStringLiteral("second"));
    EXPECT_EQ(second->m_strClient, QStringLiteral("Shared client"));
}

TEST_P(DocumentTest, ExpenseRecordsLoadIntoTheirOwnClass)
{
    g_nRecordKind = kRecordKindExpense;
    CERecord record;
    record.GenUnique();
    record.m_strClient = QStringLiteral("Expense client");
    ASSERT_EQ(m_doc.AddRecord(record, 1, 0, 0), 1);
    // The added record is dropped and read from the table again, so the class checked below is the
    // one the loader chose, not that of the record passed in.
    ASSERT_EQ(m_doc.ReloadCurrentSet(), 1);
    m_doc.RebuildVisibleList();
    ASSERT_EQ(m_doc.GetVisibleRecords().size(), 1);
    const auto* loaded = dynamic_cast<const CERecord*>(m_doc.GetVisibleRecords()[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strClient, QStringLiteral("Expense client"));
    ExpectAgreement(1);
}

// Supplies the engine parameter to the tests above; a TEST_P without an instantiation has nothing
// to run with.
HOURLOOM_BOTH_ENGINES(DocumentTest);

TEST(DocumentClone, CopiesTimeAndExpenseRecordsWholeAndRefusesOthers)
{
    CTRecord time;
    time.GenUnique();
    time.m_strNote = QStringLiteral("note");
    const auto timeCopy = CHourloomDoc::CloneRecord(time);
    // The dynamic_cast confirms the class before the static_cast below relies on it.
    ASSERT_NE(dynamic_cast<CTRecord*>(timeCopy.get()), nullptr);
    EXPECT_EQ(timeCopy->GetId(), time.GetId());
    EXPECT_EQ(static_cast<CTRecord&>(*timeCopy).m_strNote, QStringLiteral("note"));

    CERecord expense;
    expense.GenUnique();
    const auto expenseCopy = CHourloomDoc::CloneRecord(expense);
    ASSERT_NE(dynamic_cast<CERecord*>(expenseCopy.get()), nullptr);
    EXPECT_EQ(expenseCopy->GetId(), expense.GetId());

    // A record of any other class gives null, so callers must check the result before using it.
    EXPECT_EQ(CHourloomDoc::CloneRecord(CPRecord()), nullptr);
}

TEST(DocumentState, StartsWithResetFiltersAndNoRecords)
{
    // The document is built without the fixture, so its constructor and these getters must work
    // with no database behind them. A look-up in the empty cache gives null.
    CHourloomDoc doc;
    EXPECT_EQ(doc.GetTimeFilter().m_nPeriodKind, RecordQuery::kAll);
    EXPECT_EQ(doc.GetExpenseFilter().m_nPeriodKind, RecordQuery::kAll);
    EXPECT_EQ(doc.FindRecord(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")), nullptr);
    EXPECT_EQ(doc.GetReportDefinition().ReportType, ReportDefinition::kRecordList);
}

} // namespace
