// The data-source manager's tables and their rows: the statements that make a table, and on
// both engines tables made once with their indexes, and rows read, added and changed through
// the active set.

#include "data_access/sql_dialect.h"
#include "tests/data_access/source_manager_world.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using namespace source_manager_test;

// ---- statements ------------------------------------------------------------------------------

TEST(SourceManagerStatements, CreateTableAndIndexTexts)
{
    TestableManager manager(QStringLiteral("hourloom"), QStringLiteral("caption"));
    // The last four flags pick the clauses. A's false, true give NOT NULL PRIMARY KEY and B's
    // leading true gives NULL. B's third flag is also true, yet it leaves no trace in the CREATE
    // TABLE text, and a size of 0 writes no parentheses.
    const _VORECCOL example[] = {
        {0, "A", VOCOL_VARCHAR, 32, false, true, false, false},
        {0, "B", VOCOL_SMALLINT, 0, true, false, true, false},
    };
    QString statement;
    EXPECT_EQ(manager.BuildTblSQL(statement, QStringLiteral("T"), example, 2), 1);
    EXPECT_EQ(statement, u"CREATE TABLE T (A Varchar (32) NOT NULL PRIMARY KEY,B Smallint NULL)");
    // An index is named table_column_I. The table belongs in the name because two indexes in one
    // database schema can't share a name. Asking for a unique index adds one word and keeps the
    // name.
    EXPECT_EQ(manager.BuildTblIndexSQL(statement, QStringLiteral("T"), QStringLiteral("B"), false),
              1);
    EXPECT_EQ(statement, u"CREATE INDEX T_B_I ON T (B)");
    manager.BuildTblIndexSQL(statement, QStringLiteral("T"), QStringLiteral("B"), true);
    EXPECT_EQ(statement, u"CREATE UNIQUE INDEX T_B_I ON T (B)");

    // Type code 9 has no type word, so X is followed directly by NULL and the statement is still
    // built.
    const _VORECCOL others[] = {
        {0, "N", VOCOL_TEXT, 0, true, false, false, false},
        {0, "F", VOCOL_FLOAT, 0, false, false, false, false},
        {0, "X", 9, 0, true, false, false, false},
    };
    manager.BuildTblSQL(statement, QStringLiteral("U"), others, 3);
    EXPECT_EQ(statement, u"CREATE TABLE U (N Text NULL,F Float NOT NULL,X NULL)");
}

// ---- on both engines -------------------------------------------------------------------------

TEST_P(SourceManagerTest, NewTableGetsItsIndexesAndAnExistingOneIsLeftAlone)
{
    auto manager = Started();
    ItemRecord record;
    // The record only lends its schema; this call stores no row. A result of 1 means the table is
    // there afterwards, whether it was made now or found.
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), record), 1);
    EXPECT_EQ(
        IndexNames(*manager, QStringLiteral("ITEMS")),
        QStringList({QStringLiteral("ITEMS_FLD_COUNT_I"), QStringLiteral("ITEMS_FLD_NAME_I")}));
    // The same column indexed in a second table of the same database.
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS2"), record), 1);
    EXPECT_EQ(IndexNames(*manager, QStringLiteral("ITEMS2")).size(), 2);
    // ITEMS exists by now. Creating it or its indexes again would be refused by the engine and
    // reported, so the empty sink shows that the second call left them alone.
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), record), 1);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());

    EXPECT_EQ(manager->DropTable(QStringLiteral("ITEMS2")), 1);
    // Dropping a table that is already gone counts as success. The query that follows proves the
    // first drop worked.
    EXPECT_EQ(manager->DropTable(QStringLiteral("ITEMS2")), 1);
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS2"), 0), 0);
    EXPECT_EQ(manager->GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_TRUE(m_world.sink.messages.isEmpty());
}

TEST_P(SourceManagerTest, RejectedSchemaIsAReportedTableFailure)
{
    auto manager = Started();
    // BAD is a valid table name, so the schema gets as far as CREATE TABLE, which the engine
    // refuses because column A appears twice.
    const _VORECCOL twice[] = {
        {0, "A", VOCOL_VARCHAR, 32, false, true, false, false},
        {0, "A", VOCOL_SMALLINT, 0, true, false, false, false},
    };
    EXPECT_EQ(manager->InitDataSrcTable(QStringLiteral("BAD"), twice, 2), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const VOMessage& message = m_world.sink.messages.constFirst();
    // Only the start is compared, since the rest is the engine's own wording. The connection text
    // must appear in its masked form, because this message is shown to the user.
    EXPECT_TRUE(message.text.startsWith(
        QStringLiteral("Failed to create a new data table BAD:\n\n") + MaskLocatorPassword(m_text) +
        QStringLiteral("\n\nError information:\n\nerror: ")))
        << message.text.toStdString();
    EXPECT_EQ(message.caption, u"Error Creating Data Source");
}

TEST_P(SourceManagerTest, FailedIndexIsAWarningAndTheTableStays)
{
    auto manager = Started();
    // Another table already holds the index name the new table's first index needs.
    ASSERT_EQ(
        manager->GetConnection()->Execute(QStringLiteral("CREATE TABLE OTHER (X Smallint NULL)")),
        1);
    ASSERT_EQ(manager->GetConnection()->Execute(
                  QStringLiteral("CREATE INDEX ITEMS_FLD_NAME_I ON OTHER (X)")),
              1);
    ItemRecord record;
    // The result is still 1 although the index on FLD_NAME was refused. A caller learns of the
    // missing index from the message alone.
    EXPECT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), record), 1);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    const VOMessage& message = m_world.sink.messages.constFirst();
    EXPECT_TRUE(message.text.startsWith(
        QStringLiteral("Failed to create a new index on data table ITEMS, field FLD_NAME, "
                       "source:\n\n") +
        MaskLocatorPassword(m_text)))
        << message.text.toStdString();
    EXPECT_EQ(message.caption, u"Warning Creating Data Source");
    // The next index was still made.
    EXPECT_TRUE(IndexNames(*manager, QStringLiteral("ITEMS")).contains(u"ITEMS_FLD_COUNT_I"));
}

TEST_P(SourceManagerTest, InvalidTableNameIsReportedAsAFailedCheck)
{
    auto manager = Started();
    ItemRecord record;
    // The name is refused while looking for the table, before any attempt to create it, so the
    // text speaks of the check and not of the creation.
    EXPECT_EQ(manager->InitDataSrcTable(QStringLiteral("T; DROP TABLE X"), record), 0);
    ASSERT_EQ(m_world.sink.messages.size(), 1);
    EXPECT_TRUE(m_world.sink.messages.constFirst().text.startsWith(
        u"Failed to check for data table T; DROP TABLE X:\n\n"));
}

TEST_P(SourceManagerTest, WithoutAnActiveSetRowChangesFail)
{
    auto manager = Started();
    // End of file is reported when there is no set, so a loop that runs until IsEOF stops at once.
    EXPECT_EQ(manager->IsEOF(), 1);
    EXPECT_EQ(manager->MoveNext(), 0);
    ItemRecord record(QStringLiteral("A"), QStringLiteral("x"), 1);
    EXPECT_EQ(manager->Insert(record), 0);
    EXPECT_EQ(manager->GetLastErrorInfo(), u"no active set");
    EXPECT_EQ(manager->GetLastError(), vo_hr::FromBits(0x8000FFFFu));

    // These leave the last error as it was.
    EXPECT_EQ(manager->Modify(record), 0);
    EXPECT_EQ(manager->Update(), 0);
    EXPECT_EQ(manager->CancelUpdate(), 0);
    EXPECT_EQ(manager->GetLastErrorInfo(), u"no active set");
    EXPECT_EQ(manager->GetLastError(), vo_hr::FromBits(0x8000FFFFu));
}

TEST_P(SourceManagerTest, InsertCommitsAndCancelAbandons)
{
    auto manager = Started();
    ItemRecord schema;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), schema), 1);
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1)
        << manager->GetLastErrorInfo().toStdString();
    // Insert only starts a row; Update commits it and CancelUpdate drops it. The set stays usable
    // for the next Insert either way, so A and C are found and B is not.
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("A"), QStringLiteral("alpha"), 1)), 1);
    ASSERT_EQ(manager->Update(), 1) << manager->GetLastErrorInfo().toStdString();
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("B"), QStringLiteral("beta"), 2)), 1);
    ASSERT_EQ(manager->CancelUpdate(), 1);
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("C"), QStringLiteral("gamma"), 3)), 1);
    ASSERT_EQ(manager->Update(), 1);
    EXPECT_EQ(ReadAll(*manager),
              QStringList({QStringLiteral("A=alpha/1"), QStringLiteral("C=gamma/3")}));

    // A unique index refuses a second row with the same count: the commit fails with a reason.
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    // Row C already has count 3. Insert still gives 1, because the refusal comes only with Update;
    // a caller has to check both results.
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("D"), QStringLiteral("delta"), 3)), 1);
    EXPECT_EQ(manager->Update(), 0);
    EXPECT_NE(manager->GetLastError(), 0);
    EXPECT_FALSE(manager->GetLastErrorInfo().isEmpty());
    // The refused row D is given up before the table is opened again. The count of two rows at the
    // end shows that it left nothing behind.
    manager->CancelUpdate();

    // A record that cannot store itself: the reason, and the new row is abandoned.
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    EXPECT_EQ(manager->Insert(UnstorableRecord()), 0);
    EXPECT_TRUE(manager->GetLastErrorInfo().startsWith(u"Store failed, error: "))
        << manager->GetLastErrorInfo().toStdString();
    EXPECT_EQ(ReadAll(*manager).size(), 2);
}

TEST_P(SourceManagerTest, QueryReadsRowsIntoRecordsAndModifyChangesTheCurrentRow)
{
    auto manager = Started();
    ItemRecord schema;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), schema), 1);
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    for (const char* id : {"A", "B"}) {
        // The character code serves as the count: 65 for A and 66 for B. The counts have to differ
        // because that column has a unique index.
        ASSERT_EQ(manager->Insert(ItemRecord(QString::fromLatin1(id), QStringLiteral("n"), id[0])),
                  1);
        ASSERT_EQ(manager->Update(), 1);
    }

    // Without advancing, the same row again.
    ASSERT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS ORDER BY FLD_GUID"), 0), 1);
    ItemRecord record;
    int got = 0;
    // The last argument says whether to move on after reading. With 0 the set stays on A; the next
    // call, with 1, reads A again and then moves, so the third call gets B.
    ASSERT_EQ(manager->GetQueryRecord(record, got, 0), 1);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(record.GetId(), u"A");
    ASSERT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(record.GetId(), u"A");
    ASSERT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(record.GetId(), u"B");
    // Past the last row the call still returns 1 and only got drops to 0. A loop over rows has to
    // test got, since the result tells of failures alone.
    EXPECT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(got, 0);

    // The second argument is 1 for this set, whose row is changed next, and 0 for the queries here
    // that are only read. The condition makes B the current row.
    ASSERT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS WHERE FLD_GUID = 'B'"), 1), 1);
    ItemRecord changed(QStringLiteral("B"), QStringLiteral("renamed"), 7);
    // Modify puts the record's values into the current row and Update commits them: B goes from
    // n/66 to renamed/7 while A stays.
    ASSERT_EQ(manager->Modify(changed), 1);
    ASSERT_EQ(manager->Update(), 1) << manager->GetLastErrorInfo().toStdString();
    EXPECT_EQ(ReadAll(*manager),
              QStringList({QStringLiteral("A=n/65"), QStringLiteral("B=renamed/7")}));

    // No rows is no failure.
    ASSERT_EQ(manager->Query(QStringLiteral("SELECT * FROM ITEMS WHERE 0"), 0), 1);
    EXPECT_EQ(manager->GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(got, 0);
}

TEST_P(SourceManagerTest, FailuresLeaveTheReasonUntilTheNextFailure)
{
    auto manager = Started();
    ItemRecord schema;
    ASSERT_EQ(manager->InitDataSrcTable(QStringLiteral("ITEMS"), schema), 1);
    EXPECT_EQ(manager->Query(QStringLiteral("SELECT * FROM NOWHERE"), 0), 0);
    EXPECT_EQ(manager->GetLastError(), vo_hr::kNoSuchTable);
    const QString reason = manager->GetLastErrorInfo();
    EXPECT_FALSE(reason.isEmpty());
    // A call that succeeds doesn't clear the recorded error, so GetLastErrorInfo says something
    // about a call only when that call has failed.
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 0), 1);
    EXPECT_EQ(manager->GetLastErrorInfo(), reason);

    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 1), 1);
    ASSERT_EQ(manager->Insert(ItemRecord(QStringLiteral("A"), QStringLiteral("a"), 1)), 1);
    ASSERT_EQ(manager->Update(), 1);
    ASSERT_EQ(manager->OpenTable(QStringLiteral("ITEMS"), 0), 1);
    // The row added above gives this record something to load. Its exception ends inside
    // GetQueryRecord and comes out as a result of 0 with an error code.
    ThrowingRecord throwing;
    // Starting at 5 makes the reset to 0 on failure visible.
    int got = 5;
    EXPECT_EQ(manager->GetQueryRecord(throwing, got, 1), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(manager->GetLastErrorInfo(), u"DISP_E_EXCEPTION");
    EXPECT_EQ(manager->GetLastError(), vo_hr::FromBits(0x80020009u));
}

} // namespace
