#include "platform/activesync/row_digest.h"
#include "platform/activesync/sqlite_salvage.h"
#include "tests/platform/activesync/sqlite_statements.h"

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {
namespace salvagetest {

constexpr int kRows = 600;
/// The rows past this one are committed to the write-ahead log only, where a log is kept.
constexpr int kInFile = 500;
constexpr qint64 kLongRow = 250;

using sqlitetest::Exec;
using sqlitetest::Number;

/// The listed fields of U in another order than its columns, as a device table that was given
/// a field later has them.
const QList<SyncTable> kTables{
    {QStringLiteral("T"),
     {QStringLiteral("FLD_GUID"), QStringLiteral("FLD_NOTE"), QStringLiteral("FLD_HOURS"),
      QStringLiteral("FLD_RATE"), QStringLiteral("FLD_DATA")},
     0},
    {QStringLiteral("U"), {QStringLiteral("FLD_NAME"), QStringLiteral("FLD_GUID")}, 1}};

/// A database laid out as a device database is, on pages of 512 bytes so that its rows spread
/// over many leaves under two levels of interior pages: a table T of five columns and every
/// kind of value (NULL, negative and 64-bit integers, reals, texts beyond ASCII, blobs, one
/// row long enough for overflow pages) with its key index, an identity table of one row and a
/// table U of two columns.
class Scene {
public:
    explicit Scene(bool keepLog)
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("salvage.db"));
        EXPECT_EQ(sqlite3_open(QFile::encodeName(m_path).constData(), &m_db), SQLITE_OK);
        Exec(m_db, "PRAGMA page_size = 512; PRAGMA journal_mode = WAL;"
                   "CREATE TABLE T (FLD_GUID NOT NULL PRIMARY KEY, FLD_NOTE, FLD_HOURS, "
                   "FLD_RATE, FLD_DATA);"
                   "CREATE TABLE HLM_IDENTITY (FLD_ID VARCHAR(64) NOT NULL);"
                   "INSERT INTO HLM_IDENTITY VALUES ('3F2504E04F8911D39A0C0305E82C3301');"
                   "CREATE TABLE U (FLD_GUID NOT NULL, FLD_NAME);"
                   "CREATE UNIQUE INDEX U_KEY ON U (FLD_GUID);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                   " INSERT INTO U SELECT printf('u%02d', i), printf('name %d', i) FROM n;");
        Insert(1, kInFile);
        Exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE);");
        Insert(kInFile + 1, kRows);
        Exec(m_db, QByteArray("UPDATE T SET FLD_NOTE = printf('%.1500c', 'y') WHERE rowid = ") +
                       QByteArray::number(kLongRow));
        if (keepLog)
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        m_rows = Digests();
    }

    ~Scene() { Close(); }

    void Insert(int first, int last)
    {
        Exec(m_db, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < %2) INSERT INTO T (rowid, FLD_GUID, FLD_NOTE, FLD_HOURS, "
                       "FLD_RATE, FLD_DATA) SELECT i, printf('k%04d', i), "
                       "printf('note %d é 日本 %.30c', i, 'x'), CASE i % 4 WHEN 0 THEN NULL "
                       "WHEN 1 THEN -i WHEN 2 THEN i * 100000000000 ELSE i END, i * 1.25 + 0.1, "
                       "CASE i % 3 WHEN 0 THEN x'' WHEN 1 THEN CAST(printf('b%d', i) AS BLOB) "
                       "ELSE NULL END FROM n;")
                       .arg(first)
                       .arg(last)
                       .toUtf8());
    }

    /// Each row of T by key, digested as the synchronisation digests rows read from SQLite.
    QMap<QString, RowDigest> Digests()
    {
        QMap<QString, RowDigest> rows;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT FLD_GUID, FLD_NOTE, FLD_HOURS, FLD_RATE, FLD_DATA FROM T",
                           -1, &select, nullptr);
        RowDigester digester;
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))),
                digester.Digest(select, 5));
        sqlite3_finalize(select);
        return rows;
    }

    /// The page `sql` names, and how many rows of T it holds a part of.
    std::pair<quint32, qint64> PageOf(const QByteArray& sql)
    {
        const auto page = static_cast<quint32>(Number(m_db, sql));
        const qint64 rows =
            Number(m_db,
                   QByteArray("SELECT CASE pagetype WHEN 'leaf' THEN ncell WHEN "
                              "'overflow' THEN 1 ELSE 0 END FROM dbstat WHERE name = 'T' "
                              "AND pageno = ") +
                       QByteArray::number(page),
                   0);
        return {page, rows};
    }

    void Close()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    /// Writes random bytes over page `page` of the file, from byte `from` of it on.
    void Damage(quint32 page, int from = 0)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray noise(512 - from, Qt::Uninitialized);
        QRandomGenerator random(page);
        for (char& byte : noise)
            byte = static_cast<char>(random.bounded(256));
        ASSERT_TRUE(file.seek(qint64(page - 1) * 512 + from));
        ASSERT_EQ(file.write(noise), noise.size());
    }

    QList<SalvagedTable> Salvage() const { return SalvageTables(m_path, kTables); }

    /// The rows salvaged of T, each of which must be the row T held.
    qsizetype ExpectRowsAsTheyWere(const SalvagedTable& salvaged) const
    {
        RowDigester digester;
        QSet<QString> keys;
        for (const QVariantList& row : salvaged.rows) {
            const QString key = row.value(0).toString();
            EXPECT_TRUE(m_rows.contains(key)) << key.toStdString();
            EXPECT_EQ(digester.Digest(row.constData(), row.size()), m_rows.value(key))
                << key.toStdString();
            keys.insert(key);
        }
        EXPECT_EQ(keys.size(), salvaged.rows.size());
        return keys.size();
    }

    sqlite3* Db() const { return m_db; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
    QMap<QString, RowDigest> m_rows;
};

TEST(SQLiteSalvage, EveryRowNotOnADamagedPageIsReadAsItWasAndTheRestCounted)
{
    const struct {
        const char* damaged;
        const char* page;
        int from = 0;
    } cases[] = {
        {"nothing", "SELECT 0"},
        {"a leaf of the table", "SELECT pageno FROM dbstat WHERE name = 'T' AND pagetype = "
                                "'leaf' ORDER BY path LIMIT 1 OFFSET 20"},
        {"an interior page below the root", "SELECT pageno FROM dbstat WHERE name = 'T' AND "
                                            "pagetype = 'internal' AND path <> '/' ORDER BY "
                                            "path LIMIT 1"},
        {"the table's root", "SELECT rootpage FROM sqlite_master WHERE name = 'T'"},
        {"the identity table", "SELECT rootpage FROM sqlite_master WHERE name = 'HLM_IDENTITY'"},
        {"a page of the key index", "SELECT pageno FROM dbstat WHERE name = "
                                    "'sqlite_autoindex_T_1' AND pagetype = 'leaf' ORDER BY "
                                    "path LIMIT 1 OFFSET 3"},
        // Its header whole: the page is read, and its damaged entries name no row.
        {"the last entry of a page of the key index",
         "SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_T_1' AND pagetype = 'leaf' "
         "ORDER BY path LIMIT 1 OFFSET 3",
         508},
        {"an overflow page of the long row",
         "SELECT pageno FROM dbstat WHERE name = 'T' AND pagetype = 'overflow' LIMIT 1"},
        {"the last page", "PRAGMA page_count"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.damaged);
        Scene scene(false);
        const auto [page, lost] = scene.PageOf(each.page);
        scene.Close();
        if (page != 0)
            scene.Damage(page, each.from);
        const QList<SalvagedTable> salvaged = scene.Salvage();
        ASSERT_EQ(salvaged.size(), 2);
        EXPECT_EQ(scene.ExpectRowsAsTheyWere(salvaged[0]), kRows - lost);
        EXPECT_EQ(salvaged[0].unreadable, lost);
        EXPECT_TRUE(salvaged[0].counted);
        EXPECT_EQ(salvaged[1].rows.size(), 40);
        EXPECT_EQ(salvaged[1].rows.value(0), (QVariantList{"name 1", "u01"}));
    }
}

TEST(SQLiteSalvage, RowsCommittedToTheLogAloneAreRead)
{
    Scene scene(true);
    const auto [page, lost] = scene.PageOf("SELECT pageno FROM dbstat WHERE name = 'T' AND "
                                           "pagetype = 'leaf' ORDER BY path LIMIT 1 OFFSET 5");
    ASSERT_GT(lost, 0);
    scene.Close();
    scene.Damage(page);
    const QList<SalvagedTable> salvaged = scene.Salvage();
    EXPECT_EQ(scene.ExpectRowsAsTheyWere(salvaged[0]), kRows - lost);
    EXPECT_EQ(salvaged[0].unreadable, lost);
    EXPECT_EQ(salvaged[0].rows.last().value(0),
              QStringLiteral("k%1").arg(kRows, 4, 10, QLatin1Char('0')));
}

TEST(SQLiteSalvage, ASchemaThatCannotBeReadLeavesTablesKnownByTheWidthOfTheirRows)
{
    Scene scene(false);
    scene.Close();
    // The file's header stays; the schema's table on the rest of the first page is gone.
    scene.Damage(1, 100);
    const QList<SalvagedTable> salvaged = scene.Salvage();
    EXPECT_EQ(scene.ExpectRowsAsTheyWere(salvaged[0]), kRows);
    EXPECT_EQ(salvaged[1].rows.size(), 40);
    // Without the schema no index tells whether a leaf was lost with it.
    EXPECT_FALSE(salvaged[0].counted);
    EXPECT_EQ(salvaged[0].unreadable, 0);
}

TEST(SQLiteSalvage, AFileThatIsNoDatabaseGivesNoRowsAndNoCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    for (const QString& each : {path, dir.filePath(QStringLiteral("missing.db"))}) {
        const QList<SalvagedTable> salvaged = SalvageTables(each, kTables);
        ASSERT_EQ(salvaged.size(), 2);
        EXPECT_TRUE(salvaged[0].rows.isEmpty());
        EXPECT_FALSE(salvaged[0].counted);
    }
}

} // namespace salvagetest
} // namespace
