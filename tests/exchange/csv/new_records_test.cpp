/*
 * Checks how AddNewTimeRecord and AddNewExpenseRecord put a record into the database and into the
 * open document. A test builds a record that already has an identifier, passes it to one of the
 * two functions and reads the identifier back from the same object, since the call may replace it.
 * The result is then compared in the stored row, in the document's cached copy and in the recorded
 * hints. The globals g_nRecordKind and g_nRecordSet are shared with the code under test, so a test
 * that needs another kind or set assigns them before it adds.
 */
#include "core/document/document.h"
#include "core/records/data_source_mixin.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "exchange/csv/new_records.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

/// A document on a new SQLite database with the time and expense tables of both sets.
class NewRecordTest : public ProgramDocumentTest {
protected:
    // The identifier is generated here, before the add, so that a test can tell a kept identifier
    // from a replaced one.
    static CTRecord Time(const QString& client)
    {
        CTRecord record;
        record.GenUnique();
        record.m_strClient = client;
        record.m_Date.Set(5, 14, 2026);
        return record;
    }

    static CERecord Expense(const QString& client)
    {
        CERecord record;
        record.GenUnique();
        record.m_strClient = client;
        record.m_fAmount = 12.5f;
        return record;
    }

    /// The client of the row that the table of the set shown holds under `id`; "<none>" when
    /// there is no such row.
    template <class Record>
    QString StoredClient(const QString& id)
    {
        // The read goes through a reader of its own and not through m_doc, so a record that is
        // only in the document's cache cannot pass for a stored one. A result other than 1 counts
        // as no row.
        Record stored;
        CDataSrcObj reader;
        return reader.GetRecordByUnivDataRef(stored, id) == 1 ? stored.m_strClient
                                                              : QStringLiteral("<none>");
    }

    template <class Record>
    QString CachedClient(const QString& id) const
    {
        const auto* record = dynamic_cast<const Record*>(m_doc.FindRecord(id));
        return record ? record->m_strClient : QStringLiteral("<none>");
    }

    RecordingMessageService m_messages;
};

// Either flag alone is enough to keep the identifier: only the pair false, false leads to a new
// one.
TEST_P(NewRecordTest, ATimeRecordGetsANewIdentifierUnlessEitherFlagKeepsIt)
{
    const struct {
        bool keepId;
        bool keepIdToo;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        // The flags print as digits, so {true, false} gives "10" and the client "Client 10", which
        // keeps the four records apart.
        const std::string what = std::to_string(c.keepId) + std::to_string(c.keepIdToo);
        CTRecord record = Time(QString::fromStdString("Client " + what));
        const QString before = record.GetId();
        ASSERT_TRUE(AddNewTimeRecord(m_doc, record, c.keepId, c.keepIdToo)) << what;

        const QString id = record.GetId();
        EXPECT_EQ(id == before, c.keepId || c.keepIdToo) << what;
        EXPECT_EQ(id.size(), 32) << what;
        EXPECT_EQ(StoredClient<CTRecord>(id), record.m_strClient) << what;
        EXPECT_EQ(CachedClient<CTRecord>(id), record.m_strClient) << what;
        EXPECT_EQ(m_hints.notices, QStringList{"HINT_RECORDS_ADDED " + id}) << what;
        EXPECT_TRUE(m_doc.GetPendingIds().isEmpty()) << what;
        // The hint list is compared as a whole, so it must be empty before the next round adds its
        // single entry.
        m_hints.notices.clear();
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(NewRecordTest, AnExpenseRecordGetsANewIdentifierUnlessItsFlagKeepsIt)
{
    // Switches the shared kind to expenses before the first add; the time record tests leave it
    // alone.
    g_nRecordKind = kRecordKindExpense;
    for (const bool keepId : {false, true}) {
        CERecord record = Expense(keepId ? QStringLiteral("Kept") : QStringLiteral("New"));
        const QString before = record.GetId();
        ASSERT_TRUE(AddNewExpenseRecord(m_doc, record, keepId)) << keepId;

        const QString id = record.GetId();
        EXPECT_EQ(id == before, keepId);
        EXPECT_EQ(StoredClient<CERecord>(id), record.m_strClient) << keepId;
        EXPECT_EQ(CachedClient<CERecord>(id), record.m_strClient) << keepId;
        EXPECT_EQ(m_hints.notices, QStringList{"HINT_RECORDS_ADDED " + id}) << keepId;
        m_hints.notices.clear();
    }
}

TEST_P(NewRecordTest, TheDocumentKeepsItsOwnCopyOfTheCallersRecord)
{
    // The second flag keeps the identifier, so the cached record can be looked up under it after
    // the caller's object has moved on to another one.
    CTRecord working = Time(QStringLiteral("Before"));
    ASSERT_TRUE(AddNewTimeRecord(m_doc, working, false, true));
    const QString id = working.GetId();
    EXPECT_NE(m_doc.FindRecord(id), &working);

    // Changing both the client and the identifier of the caller's object would show in the cache
    // if the document merely pointed to it.
    working.m_strClient = QStringLiteral("After");
    working.GenUnique();
    EXPECT_EQ(CachedClient<CTRecord>(id), "Before");
    EXPECT_EQ(m_doc.GetCache().GetCount(), 1);
}

TEST_P(NewRecordTest, ANewRecordGoesIntoTheTableOfTheSetShown)
{
    g_nRecordSet = kRecordSetArchive;
    CTRecord record = Time(QStringLiteral("Archived"));
    ASSERT_TRUE(AddNewTimeRecord(m_doc, record, false, false));
    EXPECT_EQ(StoredClient<CTRecord>(record.GetId()), "Archived");
    // StoredClient reads the table of the set shown at the moment of the call, so the same
    // identifier is found in the archive and then missing from the active set.
    g_nRecordSet = kRecordSetActive;
    EXPECT_EQ(StoredClient<CTRecord>(record.GetId()), "<none>");
}

TEST_P(NewRecordTest, AFailedStoreAddsNothingAnnouncesNothingAndShowsTheError)
{
    const struct {
        const char* what;
        int table;
        std::function<bool(CHourloomDoc&)> add;
    } cases[] = {
        {"time", table_names::kTime,
         [](CHourloomDoc& doc) {
             CTRecord record = Time(QStringLiteral("Lost"));
             return AddNewTimeRecord(doc, record, false, false);
         }},
        {"expense", table_names::kExpense,
         [](CHourloomDoc& doc) {
             CERecord record = Expense(QStringLiteral("Lost"));
             return AddNewExpenseRecord(doc, record, false);
         }},
    };
    for (const auto& c : cases) {
        // With its table gone the insert has to fail, which is the only failure this test
        // provokes.
        ASSERT_EQ(m_manager->DropTable(table_names::MakeTableName(c.table)), 1) << c.what;
        // The recorder keeps the message of the previous case, so each case counts from here: the
        // second one starts at 1 and must end at 2.
        const qsizetype shown = m_messages.Requests().size();
        EXPECT_FALSE(c.add(m_doc)) << c.what;
        EXPECT_EQ(m_doc.GetCache().GetCount(), 0) << c.what;
        EXPECT_TRUE(m_doc.GetVisibleRecords().isEmpty()) << c.what;
        EXPECT_TRUE(m_hints.notices.isEmpty()) << c.what;
        EXPECT_EQ(m_messages.Requests().size(), shown + 1) << c.what;
    }
}

// The tests take the engine as a parameter and run only through this instantiation.
INSTANTIATE_TEST_SUITE_P(SQLite, NewRecordTest, testing::Values(VOEngine::SQLite),
                         dbtest::EngineName);

} // namespace
