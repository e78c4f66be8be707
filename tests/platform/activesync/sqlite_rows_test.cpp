/*
 * Checks that reading a table straight through its sqlite3 handle gives the same keys, digests and
 * order as reading it through CVOConnection. The fixture writes a file with awkward values,
 * connects to it, and borrows the handle from that connection, so both readings see the same
 * database. The other cases cover the reuse of keys from a record, the copying of rows from one
 * database to another, and when a connection has a handle at all.
 */
#include "platform/activesync/sqlite_rows.h"

#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_rows.h"
#include "tests/platform/activesync/sync_scene.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <utility>

namespace {

// The field names must match the columns MakeTable creates, with the identifier first.
const SyncTable kTable{
    QStringLiteral("T"),
    {QStringLiteral("FLD_GUID"), QStringLiteral("FLD_A"), QStringLiteral("FLD_B")},
    0};

/// Every kind of value SQLite holds, in the key and in the other fields.
constexpr const char* kRows[] = {
    "('ascii', 'plain text', 7)",
    "('ümlaut', 'Zürich – ½', -9223372036854775807)",
    "('nulls', NULL, '')",
    "('reals', 12.0, 2.5)",
    "('blobs', X'', X'00FF10')",
    "('bad utf-8', CAST(X'61C3' AS TEXT), CAST(X'FF' AS TEXT))",
    "(42, 'an integer key', 1e300)",
    "(1.5, 'a real key', -0.0)",
    "(X'4142', 'a blob key', 0)",
    "(NULL, 'no key', 1)",
    "('ascii', 'the same key again', 2)",
};

// The caller closes the handle.
sqlite3* OpenFile(const QString& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    return db;
}

// The columns have no declared type, so SQLite converts nothing on insert: 42 stays an integer,
// 12.0 a real and X'4142' a blob. Without rows the table is ready to be copied into.
void MakeTable(const QString& path, bool withRows)
{
    sqlite3* db = OpenFile(path);
    QByteArray sql = "CREATE TABLE T (FLD_GUID, FLD_A, FLD_B);";
    for (const char* row : kRows) {
        if (withRows)
            sql += QByteArray("INSERT INTO T VALUES ") + row + ';';
    }
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

using Scanned = QList<std::pair<QString, RowDigest>>;

// Keeps the key and digest of each row handed over, in order; rows without an identifier appear
// only in `keyless`.
Scanned ThroughLibrary(CVOConnection& connection, int& keyless)
{
    Scanned rows;
    RowDigester digester;
    QString error;
    EXPECT_TRUE(ScanTable(
        connection, kTable, digester,
        [&](const QString& key, const QVariant*, const RowDigest& digest) {
            rows.append({key, digest});
            return true;
        },
        error, &keyless))
        << error.toStdString();
    return rows;
}

// The counterpart of ThroughLibrary with the same result type, so the two lists can be compared
// whole. Here the callback receives the statement in place of the field values, and neither helper
// looks at them.
Scanned Directly(sqlite3* db, int& keyless)
{
    Scanned rows;
    RowDigester digester;
    QString error;
    EXPECT_TRUE(ScanSQLiteTable(
        db, kTable, digester,
        [&](const QString& key, sqlite3_stmt*, const RowDigest& digest) {
            rows.append({key, digest});
            return true;
        },
        error, &keyless))
        << error.toStdString();
    return rows;
}

class SQLiteRowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("rows.db"));
        // Written and closed before the connection opens the file.
        MakeTable(m_path, true);
        m_locator = CVOLocator(CVOLocator::AccessLocatorText(m_path), eADODbAccess2000);
        m_connection = std::make_unique<CVOConnection>(m_locator);
        ASSERT_TRUE(m_connection->Connect());
    }

    // Members are destroyed in reverse order, so the connection goes before the locator it was
    // made from and before the directory that holds its file.
    QTemporaryDir m_dir;
    QString m_path;
    CVOLocator m_locator;
    std::unique_ptr<CVOConnection> m_connection;
};

TEST_F(SQLiteRowsTest, DirectReadingGivesTheKeysAndDigestsOfTheLibrarysReading)
{
    // The record holds digests of rows read either way; a difference in any kind of value would
    // make an unchanged row look changed, or a changed one unchanged.
    int libraryKeyless = 0;
    int directKeyless = 0;
    const Scanned expected = ThroughLibrary(*m_connection, libraryKeyless);
    const Scanned direct = Directly(SQLiteHandleOf(*m_connection), directKeyless);
    // Eleven rows less the one whose key is NULL make ten; the second 'ascii' row counts, as a
    // scan does not drop duplicates.
    ASSERT_EQ(expected.size(), std::size(kRows) - 1);
    // Compares order as well as keys and digests.
    EXPECT_EQ(direct, expected);
    EXPECT_EQ(directKeyless, 1);
    EXPECT_EQ(libraryKeyless, 1);
}

TEST_F(SQLiteRowsTest, KnownKeysAreHandedOverAsTheKeysKnown)
{
    // The identifiers the table holds, in its order (the NULL and the second 'ascii' key aside).
    const QStringList table = {
        QStringLiteral("ascii"), QString::fromUtf8("ümlaut"), QStringLiteral("nulls"),
        QStringLiteral("reals"), QStringLiteral("blobs"),     QStringLiteral("bad utf-8"),
        QStringLiteral("42"),    QStringLiteral("1.5"),       QStringLiteral("AB")};
    // A record lists its rows in the order the table held them, or in another (an older
    // record), or with rows since deleted in between; a key found along the order or by
    // looking it up is handed over as the record's own, and the rows keep the table's order.
    const struct {
        const char* name;
        QStringList order;
    } cases[] = {
        {"the table's order", table},
        {"reversed", QStringList(table.crbegin(), table.crend())},
        {"with deleted rows between",
         {QStringLiteral("gone 1"), QStringLiteral("ascii"), QStringLiteral("gone 2"),
          QStringLiteral("gone 3"), QStringLiteral("nulls"), QStringLiteral("reals"),
          QStringLiteral("blobs"), QStringLiteral("42"), QStringLiteral("AB")}},
        {"none", {}},
    };
    for (const auto& c : cases) {
        // Empty digests will do, because this case looks only at which key strings are handed
        // over.
        SyncRecordTable known{kTable.name, kTable.fields, {}, {}};
        for (const QString& key : c.order)
            known.Add(key, RowDigest());
        // Keys the order does not name are found by looking them up.
        known.rows.insert(QStringLiteral("1.5"), RowDigest());
        RowDigester digester;
        QString error;
        QStringList handed;
        ASSERT_TRUE(ScanSQLiteTable(
            SQLiteHandleOf(*m_connection), kTable, digester,
            [&](const QString& key, sqlite3_stmt*, const RowDigest&) {
                handed.append(key);
                const auto found = known.rows.constFind(key);
                if (found != known.rows.constEnd()) {
                    // Compares addresses, not text: a QString shares its buffer when copied, so
                    // equal pointers mean the record's own string came back, while an equal string
                    // built anew would have another address. Keys the record lacks, such as
                    // 'ümlaut' in the case with deleted rows, skip this check.
                    EXPECT_EQ(key.constData(), found.key().constData())
                        << c.name << ": " << qPrintable(key);
                }
                return true;
            },
            error, nullptr, &known))
            << error.toStdString();
        // Nine keys and then the repeated 'ascii', ten in all, whatever order the record lists
        // them in.
        EXPECT_EQ(handed, table + QStringList{QStringLiteral("ascii")}) << c.name;
    }
}

TEST_F(SQLiteRowsTest, CopiedRowsKeepEveryValueAsItWas)
{
    const QString copyPath = m_dir.filePath(QStringLiteral("copy.db"));
    // The same columns without rows, so whatever is read from it later came through the copier.
    MakeTable(copyPath, false);
    CVOLocator copyLocator(CVOLocator::AccessLocatorText(copyPath), eADODbAccess2000);
    CVOConnection copy(copyLocator);
    ASSERT_TRUE(copy.Connect());
    QString deviceError;
    const auto device =
        syncscene::MakeInstalledDevice(m_dir.filePath(QStringLiteral("device")), deviceError);
    ASSERT_TRUE(device) << deviceError.toStdString();
    // Refers to the device and is used by the copier, so it is declared between them and outlives
    // the copier.
    DeviceWriteGate gate(*device, {});
    {
        // The inner block ends the copier before the copy is read back through the same handle.
        SQLiteRowCopier copier(SQLiteHandleOf(copy), kTable, gate);
        RowDigester digester;
        QString error;
        // Each row is inserted while the source statement stands on it, and the result of Insert
        // is passed on as the callback's own.
        ASSERT_TRUE(ScanSQLiteTable(
            SQLiteHandleOf(*m_connection), kTable, digester,
            [&](const QString&, sqlite3_stmt* row, const RowDigest&) { return copier.Insert(row); },
            error))
            << copier.ErrorText().toStdString();
    }
    int keyless = 0;
    int copiedKeyless = 0;
    // Equal digests in equal order show that every kind of value came across unchanged, malformed
    // text and the repeated key included.
    EXPECT_EQ(Directly(SQLiteHandleOf(copy), copiedKeyless),
              Directly(SQLiteHandleOf(*m_connection), keyless));
    // The source has one row without an identifier. It is never handed to the callback, so it does
    // not reach the copy.
    EXPECT_EQ(copiedKeyless, 0);
}

TEST(SQLiteHandle, OnlyAnOpenSQLiteConnectionHasOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.db"));
    MakeTable(path, false);
    CVOLocator locator(CVOLocator::AccessLocatorText(path), eADODbAccess2000);
    CVOConnection connection(locator);
    // The file exists already, so it is the missing Connect that leaves the connection without a
    // handle.
    EXPECT_EQ(SQLiteHandleOf(connection), nullptr);
    ASSERT_TRUE(connection.Connect());
    sqlite3* handle = SQLiteHandleOf(connection);
    ASSERT_NE(handle, nullptr);
    // SQLite may spell the path differently, for instance where the temporary directory is reached
    // through a link, so both sides are resolved before they are compared.
    EXPECT_EQ(QDir(QString::fromUtf8(sqlite3_db_filename(handle, "main"))).canonicalPath(),
              QDir(path).canonicalPath());
}

} // namespace
