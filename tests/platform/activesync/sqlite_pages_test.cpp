/*
 * Checks the leaves SQLitePages reports for a rowid table (rowid range, row count and digest of
 * each) against what SQL says of the same database. SetUp builds a new database for each case, and
 * the test parameter picks rollback or write-ahead-log mode. Leaves() opens the pages anew on
 * every call, so lists taken before and after a change can be compared. The damage cases overwrite
 * the file behind the connection's back and so run in rollback mode alone.
 */
#include "platform/activesync/sqlite_pages.h"
#include "tests/platform/activesync/sqlite_statements.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {
namespace pagestest {

using sqlitetest::Exec;
using sqlitetest::Number;

// The name is put into the statement unescaped, so pass plain literals. A root page is looked up
// when needed, as its number depends on the order in which the tables were created.
quint32 RootOf(sqlite3* db, const char* name)
{
    return static_cast<quint32>(
        Number(db, QByteArray("SELECT rootpage FROM sqlite_master WHERE name = '") + name + "'"));
}

/// Small pages, so that a few dozen rows spread over many leaves; a note of 1500 bytes goes on
/// to overflow pages.
constexpr int kRows = 60;
// The SQL in SetUp and in the digest test spells this rowid out as 30; change them together.
constexpr qint64 kLongRow = 30;

/// A database with a rowid table T, an index on it and a table without rowids; in write-ahead-log
/// mode the last ten rows are committed to the log only.
class SQLitePagesTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("pages.db")));
        ASSERT_EQ(sqlite3_open(path.constData(), &m_db), SQLITE_OK);
        // Must come before the first table is created and before write-ahead-log mode is set:
        // after either, SQLite leaves the page size as it is.
        Exec(m_db, "PRAGMA page_size = 512;");
        if (GetParam())
            Exec(m_db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        Exec(m_db, "CREATE TABLE T (FLD_GUID TEXT, FLD_NOTE TEXT);"
                   "CREATE INDEX T_NOTE ON T (FLD_NOTE);"
                   "CREATE TABLE W (FLD_GUID TEXT PRIMARY KEY, FLD_NOTE TEXT) WITHOUT ROWID;");
        // Rowids 1 to 50. In write-ahead-log mode the checkpoint that follows moves them to the
        // file and cuts the log to nothing; 51 to 60, inserted next, stay in the log because
        // automatic checkpoints are off.
        Insert(1, kRows - 10);
        if (GetParam())
            Exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE);");
        Insert(kRows - 9, kRows);
        // In write-ahead-log mode the last rows are in the log and not in the file.
        if (GetParam()) {
            // The checkpoint left the log at zero bytes, so any size now comes from the rows
            // inserted after it.
            ASSERT_GT(QFileInfo(QString::fromUtf8(path) + QStringLiteral("-wal")).size(), 0);
        }
        // The note grows from 60 to 1500 bytes, nearly three pages of 512, so it cannot stay on
        // its leaf.
        Exec(m_db, "UPDATE T SET FLD_NOTE = printf('%.1500c', 'x') WHERE rowid = 30;");
        ASSERT_EQ(Number(m_db, "SELECT count(*) FROM T"), kRows);
    }

    // Closing a null handle does nothing, so this also holds when SetUp stopped before opening.
    void TearDown() override { sqlite3_close(m_db); }

    // Both bounds are inclusive. W receives every row of T from `first` upwards, so calls must go
    // up through the rowids: a range below one already inserted would copy keys that W holds and
    // break its primary key.
    void Insert(int first, int last)
    {
        Exec(m_db,
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %2) INSERT INTO T (rowid, FLD_GUID, FLD_NOTE) SELECT "
                            "i, printf('k%03d', i), printf('%.60c', 'a') FROM n;"
                            "INSERT INTO W SELECT FLD_GUID, FLD_NOTE FROM T WHERE rowid >= %1;")
                 .arg(first)
                 .arg(last)
                 .toUtf8());
    }

    // A failure is reported and gives an empty list, since a function that returns a value cannot
    // use ASSERT; callers notice it by the size or by a LeafOf of -1.
    QList<TableLeaf> Leaves()
    {
        std::optional<SQLitePages> pages = SQLitePages::Open(m_db);
        EXPECT_TRUE(pages.has_value());
        if (!pages)
            return {};
        std::optional<QList<TableLeaf>> leaves = pages->Leaves(RootOf(m_db, "T"));
        EXPECT_TRUE(leaves.has_value());
        return leaves.value_or(QList<TableLeaf>());
    }

    /// The index of the leaf holding `rowid` in `leaves`, or -1.
    static qsizetype LeafOf(const QList<TableLeaf>& leaves, qint64 rowid)
    {
        // Both ends of a leaf's range belong to it; a rowid in a gap between two leaves gives -1.
        for (qsizetype at = 0; at < leaves.size(); ++at) {
            if (leaves.at(at).firstRowid <= rowid && rowid <= leaves.at(at).lastRowid)
                return at;
        }
        return -1;
    }

    /// Which leaves' digests differ between `before` and `after`, which have the same layout.
    static QList<qsizetype> Changed(const QList<TableLeaf>& before, const QList<TableLeaf>& after)
    {
        EXPECT_EQ(before.size(), after.size());
        QList<qsizetype> changed;
        // Lists of different length have already failed above; the shorter length keeps the loop
        // within both.
        for (qsizetype at = 0; at < std::min(before.size(), after.size()); ++at) {
            EXPECT_EQ(before.at(at).firstRowid, after.at(at).firstRowid);
            EXPECT_EQ(before.at(at).rows, after.at(at).rows);
            if (before.at(at).digest != after.at(at).digest)
                changed.append(at);
        }
        return changed;
    }

    QTemporaryDir m_dir;
    sqlite3* m_db = nullptr;
};

TEST_P(SQLitePagesTest, LeavesCoverEveryRowOnceInRowidOrder)
{
    const QList<TableLeaf> leaves = Leaves();
    // A tree of a single leaf would pass the checks on neighbours without testing them.
    ASSERT_GT(leaves.size(), 5);
    int rows = 0;
    for (qsizetype at = 0; at < leaves.size(); ++at) {
        const TableLeaf& leaf = leaves.at(at);
        ASSERT_GT(leaf.rows, 0);
        EXPECT_LE(leaf.firstRowid, leaf.lastRowid);
        if (at > 0) {
            // Strictly greater: ranges that touched would count a row twice.
            EXPECT_GT(leaf.firstRowid, leaves.at(at - 1).lastRowid);
        }
        // The rows whose rowids lie in the leaf's range are the leaf's cells.
        EXPECT_EQ(
            Number(m_db, QStringLiteral("SELECT count(*) FROM T WHERE rowid BETWEEN %1 AND %2")
                             .arg(leaf.firstRowid)
                             .arg(leaf.lastRowid)
                             .toUtf8()),
            leaf.rows);
        rows += leaf.rows;
    }
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(leaves.first().firstRowid, 1);
    EXPECT_EQ(leaves.last().lastRowid, kRows);
    // No two leaves alike, though most hold rows of the same form.
    QSet<RowDigest> digests;
    for (const TableLeaf& leaf : leaves)
        digests.insert(leaf.digest);
    // The rows differ in rowid and key even where their notes are equal, so equal digests would
    // mean that part of the leaf was not digested.
    EXPECT_EQ(digests.size(), leaves.size());
}

TEST_P(SQLitePagesTest, ChangingARowChangesOnlyTheDigestOfItsLeaf)
{
    // A row in the file, one in the log (in that mode), one whose note goes on to overflow
    // pages and changes there only.
    const struct {
        qint64 rowid;
        const char* change;
    } cases[] = {
        {12, "UPDATE T SET FLD_NOTE = printf('%.60c', 'b') WHERE rowid = 12;"},
        {kRows - 2, "UPDATE T SET FLD_NOTE = printf('%.60c', 'c') WHERE rowid = 58;"},
        {kLongRow, "UPDATE T SET FLD_NOTE = printf('%.1499c', 'x') || 'y' WHERE rowid = 30;"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.change);
        // Taken again for each case, because the changes of earlier cases stay in the database.
        const QList<TableLeaf> before = Leaves();
        Exec(m_db, each.change);
        const QList<TableLeaf> after = Leaves();
        const qsizetype leaf = LeafOf(before, each.rowid);
        ASSERT_GE(leaf, 0);
        // Each new note is as long as the old one, so no row moves and the two lists pair up leaf
        // by leaf. For row 30, 1499 times 'x' and a 'y' make 1500 bytes again, with only the last
        // byte changed, at the end of the overflow chain.
        EXPECT_EQ(Changed(before, after), QList<qsizetype>{leaf});
    }
}

TEST_P(SQLitePagesTest, OnlyRowidTablesHaveLeaves)
{
    std::optional<SQLitePages> pages = SQLitePages::Open(m_db);
    ASSERT_TRUE(pages.has_value());
    // In SQLite's header 1 stands for UTF-8, the default for a new database.
    EXPECT_EQ(pages->TextEncoding(), 1u);
    EXPECT_TRUE(pages->Leaves(RootOf(m_db, "T")).has_value());
    // SQLite keeps a table without rowids as an index tree, so W is refused just as the index
    // T_NOTE is.
    EXPECT_FALSE(pages->Leaves(RootOf(m_db, "W")).has_value());
    EXPECT_FALSE(pages->Leaves(RootOf(m_db, "T_NOTE")).has_value());
    // The schema's page and pages past the end.
    EXPECT_FALSE(pages->Leaves(1).has_value());
    // Pages are numbered from 1, so the page count plus one is the first number past the end.
    EXPECT_FALSE(
        pages->Leaves(static_cast<quint32>(Number(m_db, "PRAGMA page_count")) + 1).has_value());
}

TEST_P(SQLitePagesTest, SchemaCookieFollowsTheSchema)
{
    const quint32 before = SQLitePages::Open(m_db)->SchemaCookie();
    EXPECT_EQ(before, static_cast<quint32>(Number(m_db, "PRAGMA schema_version")));
    Exec(m_db, "CREATE TABLE U (FLD_GUID);");
    // Creating a table changes the cookie, which is how root pages looked up earlier can be known
    // to be out of date.
    EXPECT_NE(SQLitePages::Open(m_db)->SchemaCookie(), before);
}

/// The pages changed in the file itself, so the database keeps none in a log.
using SQLitePagesDamageTest = SQLitePagesTest;

TEST_P(SQLitePagesDamageTest, PagesNotLaidOutAsTheirFormatSaysAreRefused)
{
    const QString path = m_dir.filePath(QStringLiteral("pages.db"));
    const quint32 root = RootOf(m_db, "T");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray good = file.readAll();
    // Page n starts at (n - 1) * 512. The first byte of a tree page is its type: 0x05 for an
    // interior page of a rowid table, 0x0D for a leaf of one.
    ASSERT_EQ(good.at((root - 1) * 512), 0x05) << "T's root is an interior page";
    qsizetype leaf = 0;
    // Starts at the second page, since the first holds the schema. W and the index have other page
    // types, so the first 0x0D found is a leaf of T.
    for (qsizetype at = 512; at < good.size() && !leaf; at += 512) {
        if (good.at(at) == 0x0D)
            leaf = at;
    }
    ASSERT_NE(leaf, 0);
    const qsizetype rootAt = (root - 1) * 512;
    // The root's own number as four big-endian bytes, the form of a child pointer: page 5 gives 00
    // 00 00 05. At offset 8 of an interior page stands the right-most child, so the root becomes
    // its own child.
    const QByteArray self(QByteArray::fromHex(QByteArray::number(root, 16).rightJustified(8, '0')));
    const struct {
        // On a leaf the cell count is at offset 3 and the first cell pointer at offset 8. 0FFF
        // claims 4095 cells on a page of 512 bytes; 0002 points into the page's own 8-byte header.
        const char* name;
        qsizetype at;
        QByteArray bytes;
    } cases[] = {
        {"a leaf of an index", leaf, QByteArray("\x0A")},
        {"a tree that loops", rootAt + 8, self},
        {"a child past the end", rootAt + 8, QByteArray::fromHex("00FFFFFF")},
        {"more cells than the page holds", leaf + 3, QByteArray::fromHex("0FFF")},
        {"a cell pointer into the header", leaf + 8, QByteArray::fromHex("0002")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(file.seek(each.at));
        ASSERT_EQ(file.write(each.bytes), each.bytes.size());
        // QFile buffers what it writes; without the flush the reader could still find the old
        // bytes.
        ASSERT_TRUE(file.flush());
        std::optional<SQLitePages> pages = SQLitePages::Open(m_db);
        ASSERT_TRUE(pages.has_value());
        EXPECT_FALSE(pages->Leaves(root).has_value());
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(good), good.size());
        ASSERT_TRUE(file.flush());
        // Reading succeeds again once the bytes are restored, so the refusal came from this case's
        // damage and the next case starts from a whole file.
        EXPECT_TRUE(SQLitePages::Open(m_db)->Leaves(root).has_value());
    }
}

// The alias gives the damage tests a suite name of their own, so they can be run without the
// write-ahead-log parameter.
INSTANTIATE_TEST_SUITE_P(Journal, SQLitePagesDamageTest, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return "Rollback"; });
INSTANTIATE_TEST_SUITE_P(Journal, SQLitePagesTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "WriteAheadLog" : "Rollback";
                         });

} // namespace pagestest
} // namespace
