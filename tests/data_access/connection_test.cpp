/*
 * Exercises a connection from creating its database to statements, table checks, transactions and
 * the catalog, on both engines or on the one a case is specific to. A test takes a locator from
 * the fixture, either a new one whose database does not exist yet or a created one ready to open,
 * and builds the connection on it. Calls answer 1 or 0 and leave the reason in the last-error
 * methods, so failures are checked through both.
 */
#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/recordset.h"
#include "data_access/sql_dialect.h"

#include "tests/support/engine_fixture.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using dbtest::EngineTest;

class ConnectionTest : public EngineTest {
protected:
    QString FilePath(const CVOLocator& locator) const
    {
        // The locator's text is parsed again to get at the file path, which has a meaning only for
        // the file engine; callers ask IsServer first.
        return ParseConnectionText(locator.GetLocator(), locator.GetDbType()).filePath;
    }
    int CountRows(CVOConnection& connection, const QString& table)
    {
        CVORecordset set(connection);
        if (!set.Open(QStringLiteral("SELECT COUNT(*) FROM ") + table, adOpenForwardOnly,
                      adLockReadOnly, adCmdUnknown)) {
            ADD_FAILURE() << set.GetLastErrorInfo().toStdString();
            return -1;
        }
        return set.GetFieldValue(0).toInt();
    }
};

TEST_P(ConnectionTest, AskingForAMissingDatabaseNeverCreatesIt)
{
    CVOLocator locator = NewLocator();
    CVOConnection connection(locator);
    EXPECT_EQ(connection.DataSrcExists(), 0);
    EXPECT_NE(connection.GetLastError(), 0);
    EXPECT_FALSE(connection.GetLastErrorDescription().isEmpty());
    if (!IsServer()) {
        EXPECT_FALSE(QFile::exists(FilePath(locator)));
    }
    // Asked again, because the first question must not have left an empty database behind that the
    // second one would then find.
    EXPECT_EQ(connection.DataSrcExists(), 0);

    ASSERT_EQ(connection.CreateDataSrc(), 1) << connection.GetLastErrorInfo().toStdString();
    EXPECT_EQ(connection.DataSrcExists(), 1);
}

TEST_P(ConnectionTest, CreatingOverAnExistingDatabaseFailsAndKeepsIt)
{
    CVOLocator locator = CreatedLocator();
    CVOConnection connection(locator);
    // The table and its row are what show later that the database was kept: creating a new one
    // over it would lose both.
    ASSERT_EQ(connection.Execute(QStringLiteral("CREATE TABLE KEEP (A Smallint NULL)")), 1);
    ASSERT_EQ(connection.Execute(QStringLiteral("INSERT INTO KEEP (A) VALUES (?)"),
                                 adOpenForwardOnly, adLockReadOnly, {5}),
              1);

    EXPECT_EQ(connection.CreateDataSrc(), 0);
    EXPECT_EQ(connection.GetLastError(), vo_hr::kFail);
    int exists = -1;
    ASSERT_EQ(connection.TableExists(QStringLiteral("KEEP"), exists), 1);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(CountRows(connection, QStringLiteral("KEEP")), 1);
}

TEST_P(ConnectionTest, TableExistsAnswersForMissingAndPresentTables)
{
    CVOLocator locator = CreatedLocator();
    CVOConnection connection(locator);
    int exists = -1;
    ASSERT_EQ(connection.TableExists(QStringLiteral("TREC_HOURLOOM"), exists), 1)
        << connection.GetLastErrorInfo().toStdString();
    EXPECT_EQ(exists, 0);

    ASSERT_EQ(connection.Execute(
                  QStringLiteral("CREATE TABLE TREC_HOURLOOM (FLD_GUID Varchar (32) NOT NULL "
                                 "PRIMARY KEY)")),
              1);
    // Created in upper case and asked for in lower case: the answer must not depend on letter
    // case.
    ASSERT_EQ(connection.TableExists(QStringLiteral("trec_hourloom"), exists), 1);
    EXPECT_EQ(exists, 1);
}

TEST_P(ConnectionTest, TableExistsFailsWhenTheDatabaseCannotBeOpened)
{
    CVOLocator locator = NewLocator();
    CVOConnection connection(locator);
    // The 7 is neither answer, so finding it afterwards proves that a failed check leaves the
    // output argument alone; callers have to look at the return value first.
    int exists = 7;
    EXPECT_EQ(connection.TableExists(QStringLiteral("T"), exists), 0);
    EXPECT_EQ(exists, 7);
    EXPECT_NE(connection.GetLastError(), 0);

    if (!IsServer()) {
        // A file that is there but is no database cannot be opened either.
        QFile file(FilePath(locator));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        EXPECT_EQ(connection.DataSrcExists(), 0);
        EXPECT_EQ(connection.TableExists(QStringLiteral("T"), exists), 0);
        EXPECT_EQ(exists, 7);
        // An unchanged size shows that neither call wrote a fresh database into the foreign file.
        EXPECT_EQ(file.size(), 4096);
    }
}

TEST_P(ConnectionTest, TableExistsRefusesNamesThatAreNotPlain)
{
    CVOLocator locator = CreatedLocator();
    CVOConnection connection(locator);
    int exists = 7;
    // The database exists here, so opening it is not what fails: the name is refused with a code
    // of its own, kInvalidArg.
    EXPECT_EQ(connection.TableExists(QStringLiteral("T; DROP TABLE X"), exists), 0);
    EXPECT_EQ(exists, 7);
    EXPECT_EQ(connection.GetLastError(), vo_hr::kInvalidArg);
    EXPECT_TRUE(connection.GetLastErrorDescription().contains(u"invalid table name"));
}

TEST_P(ConnectionTest, StatementsWithoutRowsSucceed)
{
    CVOLocator locator = CreatedLocator();
    CVOConnection connection(locator);
    const QString statements[] = {
        QStringLiteral("CREATE TABLE T (FLD_GUID Varchar (32) NOT NULL PRIMARY KEY,"
                       "FLD_N Smallint NULL)"),
        QStringLiteral("CREATE INDEX T_FLD_N_I ON T (FLD_N)"),
        QStringLiteral("DELETE FROM T"),
        QStringLiteral("DROP TABLE T"),
    };
    for (const QString& sql : statements) {
        EXPECT_EQ(connection.Execute(sql), 1) << sql.toStdString() << "\n"
                                              << connection.GetLastErrorInfo().toStdString();
    }
}

TEST_P(ConnectionTest, FailingStatementsRecordTheirError)
{
    CVOLocator locator = CreatedLocator();
    CVOConnection connection(locator);
    EXPECT_EQ(connection.Execute(QStringLiteral("SELECT * FROM NOWHERE")), 0);
    EXPECT_EQ(connection.GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_EQ(connection.GetLastErrorMessage(), u"IDispatch error #3127");

    EXPECT_EQ(connection.Execute(QStringLiteral("CREATE TABL broken")), 0);
    EXPECT_EQ(connection.GetLastError(), vo_hr::kFail);
    EXPECT_FALSE(connection.GetLastErrorDescription().isEmpty());
    // The code is given both as a signed number and in hex: 0x80004005 read as a signed 32-bit
    // value is 2147500037 - 4294967296 = -2147467259.
    EXPECT_TRUE(connection.GetLastErrorInfo().startsWith(u"error: -2147467259 (80004005)\n"));
}

TEST_P(ConnectionTest, TransactionIsRolledBackUnlessCommitted)
{
    CVOLocator locator = CreatedLocator();
    CVOConnection connection(locator);
    ASSERT_EQ(connection.Connect(), 1) << connection.GetLastErrorInfo().toStdString();
    ASSERT_EQ(connection.Execute(QStringLiteral("CREATE TABLE T (A Smallint NULL)")), 1);
    {
        // Leaving the block without Commit destroys the transaction, and that is what has to undo
        // the insert of 1.
        VOTransaction transaction(connection);
        ASSERT_TRUE(transaction.IsActive());
        ASSERT_EQ(connection.Execute(QStringLiteral("INSERT INTO T (A) VALUES (?)"),
                                     adOpenForwardOnly, adLockReadOnly, {1}),
                  1);
    }
    EXPECT_EQ(CountRows(connection, QStringLiteral("T")), 0);
    {
        VOTransaction transaction(connection);
        ASSERT_EQ(connection.Execute(QStringLiteral("INSERT INTO T (A) VALUES (?)"),
                                     adOpenForwardOnly, adLockReadOnly, {2}),
                  1);
        EXPECT_EQ(transaction.Commit(), 1);
    }
    // One row, not two: the committed 2 stays and the 1 rolled back earlier has not returned.
    EXPECT_EQ(CountRows(connection, QStringLiteral("T")), 1);
}

TEST_P(ConnectionTest, CatalogAddsATableItDescribes)
{
    CVOLocator locator = CreatedLocator();
    CVOTable table;
    // A refused name leaves the table usable: the next call sets a valid one, which is kept in
    // upper case, pdrec becoming PDREC.
    EXPECT_EQ(table.SetName("bad name"), 0);
    ASSERT_EQ(table.SetName("pdrec"), 1);
    EXPECT_STREQ(table.GetName(), "PDREC");
    ASSERT_EQ(table.AppendVarWCharColumn("FLD_GUID", 32, false), 1);
    ASSERT_EQ(table.AppendSmallIntColumn("FLD_TYPE", 2, true), 1);
    ASSERT_EQ(table.SetPrimaryKey("PDREC_PK", "FLD_GUID"), 1);

    CVOCatalog catalog(locator.GetLocator().toUtf8().constData(), locator.GetDbType());
    ASSERT_EQ(catalog.AppendTable(table), 1) << catalog.GetLastErrorInfo().toStdString();
    CVOConnection connection(locator);
    int exists = 0;
    ASSERT_EQ(connection.TableExists(QStringLiteral("PDREC"), exists), 1);
    EXPECT_EQ(exists, 1);
    // The key refuses a second row with the same identifier.
    EXPECT_EQ(connection.Execute(QStringLiteral("INSERT INTO PDREC (FLD_GUID) VALUES ('A')")), 1);
    EXPECT_EQ(connection.Execute(QStringLiteral("INSERT INTO PDREC (FLD_GUID) VALUES ('A')")), 0);
}

TEST_P(ConnectionTest, CatalogWithoutTextRecordsNothing)
{
    CVOCatalog catalog(nullptr);
    // With no text from the constructor or from the call there is nothing to create. The refusal
    // leaves the last error at 0, so the return value alone tells the caller about it.
    EXPECT_EQ(catalog.Create(nullptr), 0);
    EXPECT_EQ(catalog.GetLastError(), 0);
}

HOURLOOM_BOTH_ENGINES(ConnectionTest);

TEST(FileConnection, APathHoldingAServerProviderNameIsStillAFile)
{
    // The folder is named like the start of a server connection text. Choosing the engine by
    // searching the whole text for that name would take this file for a server, so the test wants
    // a real file at the path and a working table in it.
    const QString folder =
        QDir(testenv::scratchDir(QStringLiteral("provider-path"))).filePath("Provider=SQLOLEDB");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("x.mdb"));
    CVOLocator locator;
    ASSERT_EQ(locator.SetAccess2000Locator(path), 1);
    CVOConnection connection(locator);
    ASSERT_EQ(connection.CreateDataSrc(), 1) << connection.GetLastErrorInfo().toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(connection.DataSrcExists(), 1);
    EXPECT_EQ(connection.Execute(QStringLiteral("CREATE TABLE T (A Smallint NULL)")), 1)
        << connection.GetLastErrorInfo().toStdString();
}

class ServerConnectionTest : public EngineTest {};

TEST_P(ServerConnectionTest, CreatingFailsWhenTheLoginMayNotCreateDatabases)
{
    CVOLocator admin = CreatedLocator();
    CVOConnection adminConnection(admin);
    // Roles belong to the whole PostgreSQL server, not to one database, so one from an earlier run
    // may still be there and would make CREATE ROLE fail. The result of the drop is not checked.
    adminConnection.Execute(QStringLiteral("DROP ROLE IF EXISTS hourloom_limited"));
    ASSERT_EQ(adminConnection.Execute(QStringLiteral("CREATE ROLE hourloom_limited LOGIN")), 1)
        << adminConnection.GetLastErrorInfo().toStdString();

    // A role made with LOGIN but without CREATEDB can connect and yet not create a database, which
    // is the failure wanted here.
    CVOLocator limited = NewLocator(QStringLiteral("hourloom_limited"));
    CVOConnection connection(limited);
    EXPECT_EQ(connection.CreateDataSrc(), 0);
    EXPECT_EQ(connection.GetLastError(), vo_hr::kFail);
    EXPECT_TRUE(connection.GetLastErrorDescription().contains(u"permission denied"))
        << connection.GetLastErrorDescription().toStdString();
    EXPECT_EQ(connection.DataSrcExists(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerConnectionTest, testing::Values(VOEngine::PostgreSQL),
                         dbtest::EngineName);

} // namespace
