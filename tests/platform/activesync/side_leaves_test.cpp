#include "platform/activesync/side_leaves.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {
namespace sidetest {

const QList<SyncTable> kTables{
    {QStringLiteral("T"), {QStringLiteral("FLD_GUID"), QStringLiteral("FLD_NOTE")}, 0}};

void Exec(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
        << sql.toStdString() << ": " << (message ? message : "");
    sqlite3_free(message);
}

QSet<QString> SetOf(const QList<QString>& keys)
{
    return QSet<QString>(keys.cbegin(), keys.cend());
}

/// A table of 40 rows, k00 to k39, on small pages, read once without a map; the record and
/// the map kept are those of that reading, as after a synchronisation that wrote nothing.
class SideLeavesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Reset();
    }

    /// A new database laid out as every other one, read for the first time. The pages read are
    /// those committed, so each case changes a database of its own rather than one rolled back.
    void Reset()
    {
        sqlite3_close(m_db);
        ++m_files;
        m_record = SyncRecord();
        m_db = Open();
        Exec(m_db, QStringLiteral("PRAGMA page_size = 512; PRAGMA journal_mode = WAL;"
                                  "PRAGMA wal_autocheckpoint = 0;"
                                  "CREATE TABLE T (FLD_GUID TEXT, FLD_NOTE TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 39) INSERT INTO T SELECT printf('k%02d', i), "
                                  "printf('%.60c', 'a') FROM n;"));
        m_record.tables.append({QStringLiteral("T"), kTables.first().fields, {}, {}});
        const std::optional<SideLeafRead> first =
            ReadSideByLeaves(m_db, kTables, std::nullopt, m_record);
        ASSERT_TRUE(first.has_value());
        ASSERT_EQ(first->size(), 1);
        m_first = first->first();
        ASSERT_EQ(m_first.readOrder.size(), 40);
        ASSERT_GT(m_first.leaves.size(), 4);
        for (const QString& key : std::as_const(m_first.readOrder))
            m_record.tables.first().Add(key, m_first.read.value(key));
        m_map = Map(*first, {}, {});
    }

    void TearDown() override
    {
        sqlite3_close(m_second);
        sqlite3_close(m_db);
    }

    sqlite3* Open()
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(
            sqlite3_open(
                QFile::encodeName(m_dir.filePath(QStringLiteral("side%1.db").arg(m_files))), &db),
            SQLITE_OK);
        return db;
    }

    static SideLeafMap Map(const SideLeafRead& read, const QSet<QByteArray>& written,
                           const QStringList& inserted)
    {
        std::optional<SideLeafMap> map = LeafMapAfter(kTables, read, {written}, {inserted});
        EXPECT_TRUE(map.has_value());
        return map.value_or(SideLeafMap());
    }

    std::optional<TableLeafRead> Read(const std::optional<SideLeafMap>& map)
    {
        std::optional<SideLeafRead> read = ReadSideByLeaves(m_db, kTables, map, m_record);
        if (!read)
            return std::nullopt;
        EXPECT_EQ(read->size(), 1);
        return read->first();
    }

    /// The identifiers on the leaf that held `key` at the first reading.
    QSet<QString> LeafOf(const QString& key) const
    {
        for (const PackedKeys& keys : m_first.keys) {
            const QStringList list = keys.Keys();
            if (list.contains(key))
                return SetOf(list);
        }
        ADD_FAILURE() << key.toStdString() << " on no leaf";
        return {};
    }

    RowDigest Recorded(const QString& key) const { return m_record.tables.first().rows.value(key); }

    QTemporaryDir m_dir;
    int m_files = 0;
    sqlite3* m_db = nullptr;
    sqlite3* m_second = nullptr;
    SyncRecord m_record;
    TableLeafRead m_first;
    SideLeafMap m_map;
};

TEST_F(SideLeavesTest, FirstReadingPlacesEveryRowOnItsLeaf)
{
    QSet<QString> placed;
    int rows = 0;
    for (qsizetype at = 0; at < m_first.leaves.size(); ++at) {
        const QStringList keys = m_first.keys.at(at).Keys();
        EXPECT_EQ(keys.size(), m_first.leaves.at(at).rows);
        rows += keys.size();
        placed.unite(SetOf(keys));
    }
    EXPECT_EQ(rows, 40);
    EXPECT_EQ(placed.size(), 40);
    EXPECT_TRUE(m_first.gone.isEmpty());
    ASSERT_EQ(m_map.size(), 1);
    EXPECT_EQ(m_map.first().leaves.size(), m_first.leaves.size());
    EXPECT_TRUE(m_map.first().unplaced.IsEmpty());
}

TEST_F(SideLeavesTest, OnlyLeavesThatChangedAreRead)
{
    const QString k17 = QStringLiteral("k17");
    const QString k39 = QStringLiteral("k39");
    const struct {
        const char* name;
        QString change;
        QSet<QString> read;
        QSet<QString> gone;
    } cases[] = {
        {"unchanged", QString(), {}, {}},
        {"updated",
         QStringLiteral("UPDATE T SET FLD_NOTE = printf('%.60c', 'b') WHERE FLD_GUID = "
                        "'k17'"),
         LeafOf(k17),
         {}},
        {"deleted",
         QStringLiteral("DELETE FROM T WHERE FLD_GUID = 'k17'"),
         LeafOf(k17) - QSet<QString>{k17},
         {k17}},
        {"inserted",
         QStringLiteral("INSERT INTO T VALUES ('new', 'x')"),
         LeafOf(k39) + QSet<QString>{QStringLiteral("new")},
         {}},
        // A row without an identifier counts among its leaf's rows and is not read.
        {"inserted without identifier",
         QStringLiteral("INSERT INTO T VALUES (NULL, 'x')"),
         LeafOf(k39),
         {}},
        // Moved to the last leaf: read there, so not gone.
        {"moved",
         QStringLiteral("DELETE FROM T WHERE FLD_GUID = 'k17';"
                        "INSERT INTO T VALUES ('k17', printf('%.60c', 'a'))"),
         LeafOf(k17) + LeafOf(k39),
         {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Reset();
        Exec(m_db, each.change);
        const std::optional<TableLeafRead> read = Read(m_map);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(SetOf(read->readOrder), each.read);
        EXPECT_EQ(read->gone, each.gone);
        // Only the rows read that the record holds otherwise are kept whole, to go across.
        const QString name = QLatin1String(each.name);
        const QHash<QString, QVariantList> kept =
            name == QLatin1String("updated")
                ? QHash<QString, QVariantList>{{k17, {k17, QString(60, QLatin1Char('b'))}}}
            : name == QLatin1String("inserted")
                ? QHash<QString, QVariantList>{{QStringLiteral("new"),
                                                {QStringLiteral("new"), QStringLiteral("x")}}}
                : QHash<QString, QVariantList>();
        EXPECT_EQ(read->changed.size(), kept.size());
        for (auto row = kept.cbegin(); row != kept.cend(); ++row) {
            EXPECT_EQ(read->changed.value(row.key()).first, row.value()) << row.key().toStdString();
            EXPECT_EQ(read->changed.value(row.key()).second, read->read.value(row.key()));
        }
        // What the side holds, row by row: the recorded digest unless the row changed.
        for (const QString& key : m_first.readOrder) {
            const bool changed = QLatin1String(each.name) == QLatin1String("updated") && key == k17;
            const std::optional<RowDigest> digest = read->Digest(key, Recorded(key));
            if (each.gone.contains(key))
                EXPECT_FALSE(digest.has_value()) << key.toStdString();
            else if (changed)
                EXPECT_NE(digest, Recorded(key));
            else
                EXPECT_EQ(digest, Recorded(key)) << key.toStdString();
        }
    }
}

TEST_F(SideLeavesTest, MapAfterAReadingByLeavesPlacesEveryRowAgain)
{
    // Leaves not read keep the rows the map listed for them; those read, the rows read.
    Exec(m_db, QStringLiteral("UPDATE T SET FLD_NOTE = 'b' WHERE FLD_GUID = 'k17';"
                              "INSERT INTO T VALUES ('new', 'x')"));
    const std::optional<TableLeafRead> read = Read(m_map);
    ASSERT_TRUE(read.has_value());
    for (const QString& key : read->readOrder)
        m_record.tables.first().Add(key, read->read.value(key));
    const SideLeafMap map = Map({*read}, {}, {});
    ASSERT_EQ(map.size(), 1);
    QStringList placed;
    for (const PackedKeys& keys : map.first().leaves)
        placed += keys.Keys();
    EXPECT_EQ(placed.size(), 41);
    EXPECT_EQ(SetOf(placed), SetOf(m_first.readOrder) + QSet<QString>{QStringLiteral("new")});
    EXPECT_TRUE(map.first().unplaced.IsEmpty());
    const std::optional<TableLeafRead> again = Read(map);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->readOrder.isEmpty());
    EXPECT_TRUE(again->gone.isEmpty());
}

TEST_F(SideLeavesTest, WithoutAMapEveryLeafIsReadAndRecordedRowsMissingAreGone)
{
    Exec(m_db, QStringLiteral("DELETE FROM T WHERE FLD_GUID IN ('k00', 'k21')"));
    const std::optional<TableLeafRead> read = Read(std::nullopt);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->readOrder.size(), 38);
    EXPECT_EQ(read->gone, (QSet<QString>{QStringLiteral("k00"), QStringLiteral("k21")}));
    EXPECT_EQ(read->read.value(QStringLiteral("k05")), Recorded(QStringLiteral("k05")));
}

TEST_F(SideLeavesTest, ARowTwiceIsLeftToAWholeReading)
{
    // Beside a row on a leaf that did not change, on the leaf read, and with a map or without.
    const QString cases[] = {
        QStringLiteral("INSERT INTO T VALUES ('k05', 'again')"),
        QStringLiteral("INSERT INTO T VALUES ('k39', 'again')"),
    };
    for (const QString& change : cases) {
        SCOPED_TRACE(change.toStdString());
        Reset();
        ASSERT_TRUE(Read(m_map).has_value());
        Exec(m_db, change);
        EXPECT_FALSE(Read(m_map).has_value());
        EXPECT_FALSE(Read(std::nullopt).has_value());
    }
}

TEST_F(SideLeavesTest, WhatCannotBeToldApartByLeavesIsRefused)
{
    // A map without the table, a record without it.
    EXPECT_FALSE(Read(SideLeafMap()).has_value());
    SyncRecord noTable = m_record;
    noTable.tables.clear();
    EXPECT_FALSE(ReadSideByLeaves(m_db, kTables, m_map, noTable).has_value());
    // A table without rowids.
    Exec(m_db, QStringLiteral("CREATE TABLE W (FLD_GUID TEXT PRIMARY KEY, FLD_NOTE) WITHOUT "
                              "ROWID; INSERT INTO W VALUES ('w', 1);"));
    const QList<SyncTable> tables{{QStringLiteral("W"), kTables.first().fields, 0}};
    SyncRecord withW = m_record;
    withW.tables.append({QStringLiteral("W"), kTables.first().fields, {}, {}});
    EXPECT_FALSE(ReadSideByLeaves(m_db, tables, std::nullopt, withW).has_value());

    // A connection that still reads the rows as they were before another deleted one: the
    // leaf's rows then are not those the leaf holds.
    Exec(m_db, QStringLiteral("BEGIN; SELECT count(*) FROM T;"));
    m_second = Open();
    Exec(m_second, QStringLiteral("DELETE FROM T WHERE FLD_GUID = 'k17'"));
    EXPECT_FALSE(Read(m_map).has_value());
    Exec(m_db, QStringLiteral("COMMIT;"));
    const std::optional<TableLeafRead> read = Read(m_map);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->gone, QSet<QString>{QStringLiteral("k17")});
}

TEST_F(SideLeavesTest, LeavesHoldingRowsWrittenAreLeftOutOfTheMap)
{
    const QString k17 = QStringLiteral("k17");
    const QSet<QString> leaf = LeafOf(k17);
    ASSERT_TRUE(leaf.contains(QStringLiteral("k18")));
    const SideLeafMap map = Map({m_first}, {"k17", "not a row"}, {QStringLiteral("new")});
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map.first().table, QStringLiteral("T"));
    EXPECT_EQ(map.first().leaves.size(), m_first.leaves.size() - 1);
    QSet<QString> placed;
    for (const PackedKeys& keys : map.first().leaves)
        placed.unite(SetOf(keys.Keys()));
    EXPECT_EQ(placed, SetOf(m_first.readOrder) - leaf);
    EXPECT_EQ(SetOf(map.first().unplaced.Keys()), leaf + QSet<QString>{QStringLiteral("new")});
    // An identifier too long to keep.
    EXPECT_FALSE(
        LeafMapAfter(kTables, {m_first}, {{}}, {{QString(256, QLatin1Char('n'))}}).has_value());

    // The next reading with that map: the left-out leaf is read though its bytes are as they
    // were, an unplaced row not on it is gone, and one deleted is gone.
    const struct {
        const char* name;
        QString change;
        QSet<QString> read;
        QSet<QString> gone;
    } cases[] = {
        {"as written", QString(), leaf, {QStringLiteral("new")}},
        {"row added",
         QStringLiteral("INSERT INTO T VALUES ('new', 'x')"),
         leaf + LeafOf(QStringLiteral("k39")) + QSet<QString>{QStringLiteral("new")},
         {}},
        {"unplaced row deleted",
         QStringLiteral("DELETE FROM T WHERE FLD_GUID = 'k18'"),
         leaf - QSet<QString>{QStringLiteral("k18")},
         {QStringLiteral("k18"), QStringLiteral("new")}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Reset();
        Exec(m_db, each.change);
        const std::optional<TableLeafRead> read = Read(map);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(SetOf(read->readOrder), each.read);
        EXPECT_EQ(read->gone, each.gone);
    }
}

} // namespace sidetest
} // namespace
