// Carrying a renamed pulldown value into the stored records of the kinds its list feeds, on both
// engines.

#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "tests/core/pulldowns/pulldown_cache_db.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pulldown_cache_test;

/// A document stand-in holding time records in memory: it applies a committed rename to the
/// ones it matches and keeps their identifiers.
class StoringDocument : public PulldownDocumentAccess {
public:
    // The cache passes in both the test and the change, so this class needs no knowledge of which
    // field a list feeds. Records are changed in place, and an identifier is noted again for each
    // rename that matches it.
    void TakeRenamedValue(const std::function<bool(const CVORec&)>& matches,
                          const std::function<void(CVORec&)>& rename) override
    {
        for (CTRecord& record : records) {
            if (matches(record)) {
                rename(record);
                taken << record.GetId();
            }
        }
    }
    // Filled by the tests with copies of the stored records, so a change here and one in the
    // database are checked separately.
    std::vector<CTRecord> records;
    QStringList taken;
};

/// A started manager with the pulldown, dependency, time and expense tables, installed as the

TEST_P(PulldownCacheDb, RenameReachesStoredRecordsOfTheLinkedKinds)
{
    // The apostrophe would end an SQL string early if the value were pasted into the statement
    // unescaped.
    const QString oldName = QStringLiteral("O'Brien");
    const QString newName = QStringLiteral("O'Brien & Sons");
    CDataSrcObj writer;
    StoringDocument document;
    QStringList timeIds;
    // All three records share the task, but only two share the client, so the two renames below
    // reach different sets of time records.
    for (const QString& client : {oldName, oldName, QStringLiteral("Other")}) {
        CTRecord record;
        record.GenUnique();
        record.m_strClient = client;
        record.m_strTask = oldName;
        ASSERT_EQ(writer.AddRecord(record, 0), 1);
        timeIds << record.GetId();
        document.records.push_back(record);
    }
    CERecord expense;
    expense.GenUnique();
    expense.m_strClient = oldName;
    ASSERT_EQ(writer.AddRecord(expense, 0), 1);

    PulldownInfoCache cache;
    cache.SetDocument(&document);
    g_nRecordKind = kRecordKindTime;

    // Starts at a value no rename can give, so the check also shows that the count was written.
    int count = -1;
    ASSERT_TRUE(cache.PropagateRename(33, oldName, newName, count));
    EXPECT_EQ(count, 3); // tasks: time records only
    EXPECT_EQ(document.taken.size(), 3);

    // The document's total grows from 3 to 5: the two matching time records are added, and the
    // expense record counts in the database alone.
    ASSERT_TRUE(cache.PropagateRename(16, oldName, newName, count));
    EXPECT_EQ(count, 3);                 // two time records, then the expense record
    EXPECT_EQ(document.taken.size(), 5); // the document shows time records only
    // The records in memory follow the same criterion as the stored rows.
    EXPECT_EQ(document.records[0].m_strClient, newName);
    EXPECT_EQ(document.records[1].m_strTask, newName);
    EXPECT_EQ(document.records[2].m_strClient, QStringLiteral("Other"));

    CTRecord read;
    ASSERT_EQ(writer.GetRecordByUnivDataRef(read, timeIds[0]), 1);
    EXPECT_EQ(read.m_strClient, newName);
    EXPECT_EQ(read.m_strTask, newName);
    ASSERT_EQ(writer.GetRecordByUnivDataRef(read, timeIds[2]), 1);
    EXPECT_EQ(read.m_strClient, QStringLiteral("Other"));
    // The record kind is global state; it is switched to expenses for reading the expense record
    // and put back afterwards for the calls that follow.
    g_nRecordKind = kRecordKindExpense;
    CERecord readExpense;
    ASSERT_EQ(writer.GetRecordByUnivDataRef(readExpense, expense.GetId()), 1);
    EXPECT_EQ(readExpense.m_strClient, newName);
    g_nRecordKind = kRecordKindTime;

    // Finding nothing to rename is a success with count 0. So is renaming a value to itself,
    // although stored records do hold that value.
    ASSERT_TRUE(cache.PropagateRename(34, newName, oldName, count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(cache.PropagateRename(16, newName, newName, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

// One rename covers both tables and must succeed or fail as a whole. A trigger makes the expense
// table refuse updates, so the time rows must end up with their old client.
TEST_P(PulldownCacheDb, ARenameTheExpenseTableRefusesLeavesTheTimeRecordsAsTheyWere)
{
    CDataSrcObj writer;
    CTRecord time;
    time.GenUnique();
    time.m_strClient = QStringLiteral("Acme");
    ASSERT_EQ(writer.AddRecord(time, 0), 1);
    CERecord expense;
    expense.GenUnique();
    expense.m_strClient = QStringLiteral("Acme");
    ASSERT_EQ(writer.AddRecord(expense, 0), 1);
    const QString table = table_names::MakeTableName(1);
    // The two engines need different triggers: PostgreSQL calls a separate function that raises
    // the error, while the other engine aborts inside the trigger body.
    if (IsServer()) {
        Execute("CREATE FUNCTION refuse_update() RETURNS trigger AS $$ BEGIN "
                "RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql",
                {});
        Execute("CREATE TRIGGER keep BEFORE UPDATE ON " + table +
                    " FOR EACH ROW EXECUTE FUNCTION refuse_update()",
                {});
    } else {
        Execute("CREATE TRIGGER keep BEFORE UPDATE ON " + table +
                    " BEGIN SELECT RAISE(ABORT, 'kept'); END",
                {});
    }

    PulldownInfoCache cache;
    StoringDocument document;
    // This copy matches the old name, so an empty list of taken records shows that the document
    // was left alone, not that it had nothing to change.
    document.records.push_back(time);
    cache.SetDocument(&document);
    g_nRecordKind = kRecordKindTime;
    int count = -1;
    EXPECT_FALSE(
        cache.PropagateRename(16, QStringLiteral("Acme"), QStringLiteral("Zenith"), count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(document.taken.isEmpty()) << "the document follows only a committed rename";
    CTRecord read;
    ASSERT_EQ(writer.GetRecordByUnivDataRef(read, time.GetId()), 1);
    EXPECT_EQ(read.m_strClient, QStringLiteral("Acme")) << "the time rows were rolled back";
}

} // namespace
