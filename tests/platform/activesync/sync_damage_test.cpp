// A device database with a damaged page, whichever page it is, is kept beside a new one made
// of every row that can still be read of it and the desktop's rows, within one
// synchronisation: the rows made on the device alone reach the desktop, and the result says how
// many rows could not be read.

#include "data_access/database_identity.h"
#include "platform/activesync/sync_all.h"
#include "tests/platform/activesync/sqlite_statements.h"
#include "tests/platform/activesync/sync_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace synctest;

/// Rows made on the device alone, many enough that its time table spreads over a dozen leaves.
constexpr int kDeviceOnly = 300;

QString DeviceKey(int i)
{
    return QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
}

class SyncDamageTest : public SyncTest {
protected:
    /// Both sides with the same six time rows and two expenses, synchronised once, and then
    /// `deviceOnly` time rows made on the device, its log folded into its file.
    void StartWithDeviceOnlyRows(int deviceOnly)
    {
        StartWithRows();
        const DatabaseSyncResult first = Sync();
        ASSERT_TRUE(first.Succeeded()) << first.errorText.toStdString();
        const CVOLocator device = DeviceLocator(*m_device);
        Exec(device,
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) INSERT INTO %2 (FLD_GUID, FLD_CLIENT, "
                            "FLD_DURATION_HRS, FLD_RATE, FLD_NOTE) SELECT printf('D%03d', i), "
                            "'Device client', i % 8, 12.5, printf('%.120c', 'n') FROM n")
                 .arg(deviceOnly)
                 .arg(kTimeTable));
        sqlite3* db = OpenDevice();
        sqlitetest::Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db);
    }

    QString DeviceFile() const
    {
        return m_device->FileSystemRoot() + QStringLiteral("/Program Files/Hourloom/hourloom.cdb");
    }

    sqlite3* OpenDevice() const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(DeviceFile()).constData(), &db), SQLITE_OK);
        return db;
    }

    /// The page of the device database that `sql` names, and the keys of the time rows on it
    /// when it is a leaf of the time table: its leaves, in the order of the tree, hold the
    /// rows in rowid order.
    std::pair<quint32, QSet<QString>> DevicePage(const QByteArray& sql) const
    {
        sqlite3* db = OpenDevice();
        const auto page = static_cast<quint32>(sqlitetest::Number(db, sql));
        const QByteArray time = kTimeTable.toUtf8();
        const QByteArray before =
            "SELECT coalesce(sum(ncell), 0) FROM dbstat WHERE name = '" + time +
            "' AND pagetype = 'leaf' AND path < (SELECT path FROM dbstat WHERE pageno = " +
            QByteArray::number(page) + ")";
        const qint64 cells =
            sqlitetest::Number(db,
                               "SELECT ncell FROM dbstat WHERE pagetype = 'leaf' AND name = '" +
                                   time + "' AND pageno = " + QByteArray::number(page),
                               0);
        QSet<QString> keys;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT FLD_GUID FROM " + time + " ORDER BY rowid LIMIT " +
                               QByteArray::number(cells) + " OFFSET " +
                               QByteArray::number(sqlitetest::Number(db, before)),
                           -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
            keys.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))));
        sqlite3_finalize(select);
        sqlite3_close(db);
        return {page, keys};
    }

    /// Writes random bytes over page `page` of the device database, in place: the whole page,
    /// or only its last `tail` bytes, where its cells lie, leaving its header whole.
    void DamageDevicePage(quint32 page, qint64 tail = 0)
    {
        sqlite3* db = OpenDevice();
        const qint64 size = sqlitetest::Number(db, "PRAGMA page_size");
        sqlite3_close(db);
        const qint64 length = tail > 0 ? std::min(tail, size) : size;
        QByteArray noise(length, Qt::Uninitialized);
        QRandomGenerator random(page);
        for (char& byte : noise)
            byte = static_cast<char>(random.bounded(256));
        QFile file(DeviceFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(page * size - length));
        ASSERT_EQ(file.write(noise), length);
    }

    /// The desktop's time rows once every device row but `lost` reached it.
    static QSet<QString> Expected(int deviceOnly, const QSet<QString>& lost)
    {
        QSet<QString> keys;
        for (int i = 1; i <= 6; ++i)
            keys.insert(QStringLiteral("T%1").arg(i));
        for (int i = 1; i <= deviceOnly; ++i) {
            if (!lost.contains(DeviceKey(i)))
                keys.insert(DeviceKey(i));
        }
        return keys;
    }

    QSet<QString> DesktopKeys() const
    {
        const QList<QString> keys = DesktopRows().keys();
        return QSet<QString>(keys.cbegin(), keys.cend());
    }

    /// Both sides hold the same rows, the device database is whole and the next run finds
    /// nothing to do.
    void ExpectRepaired()
    {
        ExpectSidesEqual();
        EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
        EXPECT_FALSE(QFile::exists(DeviceFile() + QStringLiteral(".new")));
        const DatabaseSyncResult next = Sync();
        ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
        EXPECT_EQ(next.counts, SyncCounts());
        EXPECT_TRUE(next.notices.isEmpty()) << next.notices.join(u' ').toStdString();
    }
};

TEST_P(SyncDamageTest, DamageOnAnyPageKeepsEveryRowThatCanBeReadAndCountsTheRest)
{
    const QByteArray time = kTimeTable.toUtf8();
    const struct {
        const char* damaged;
        QByteArray page;
    } cases[] = {
        {"the first leaf of the time table", "SELECT pageno FROM dbstat WHERE name = '" + time +
                                                 "' AND pagetype = 'leaf' ORDER BY path LIMIT 1"},
        {"the time table's root, an interior page",
         "SELECT rootpage FROM sqlite_master WHERE name = '" + time + "'"},
        {"the identity table", "SELECT rootpage FROM sqlite_master WHERE name = '" +
                                   DatabaseIdentityTable().toUtf8() + "'"},
        {"a page of the time table's key index", "SELECT pageno FROM dbstat WHERE name = '" + time +
                                                     "_KEY' AND pagetype = 'leaf' ORDER BY "
                                                     "path LIMIT 1"},
        {"the last page", "PRAGMA page_count"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.damaged);
        SetUp();
        StartWithDeviceOnlyRows(kDeviceOnly);
        const auto [page, lost] = DevicePage(each.page);
        ASSERT_GT(page, 1u);
        DamageDevicePage(page);
        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        const QString said = result.notices.join(u' ');
        const QString rows =
            lost.size() == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(lost.size());
        EXPECT_TRUE(said.contains(lost.isEmpty()
                                      ? QStringLiteral("every row of it was read")
                                      : QStringLiteral("but %1 of it could not be read").arg(rows)))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("what could be read"))) << said.toStdString();
        EXPECT_EQ(DesktopKeys(), Expected(kDeviceOnly, lost));
        EXPECT_EQ(QDir(QFileInfo(DeviceFile()).path())
                      .entryList({QStringLiteral("hourloom.cdb.damaged-*")})
                      .size(),
                  1);
        ExpectRepaired();
    }
}

TEST_P(SyncDamageTest, ADamagedIndexIsFoundBeforeTheSidesAreCalledEqual)
{
    // The whole page, and only the bytes of its entries: a page whose header is whole still
    // counts its entries, so only reading each entry finds the damage.
    for (const qint64 tail : {qint64(0), qint64(48)}) {
        SCOPED_TRACE(testing::Message() << "damaged bytes at the page's end: " << tail);
        SetUp();
        StartWithRows();
        for (int run = 0; run < 2; ++run)
            ASSERT_TRUE(Sync().Succeeded());
        // Nothing but the index changed, which no reading of the rows touches.
        DamageDevicePage(DevicePage("SELECT rootpage FROM sqlite_master WHERE name = '" +
                                    kTimeTable.toUtf8() + "_KEY'")
                             .first,
                         tail);
        ASSERT_FALSE(PassesIntegrityCheck(DeviceLocator(*m_device)));
        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        const QString said = DescribeDatabaseSync(result);
        EXPECT_TRUE(said.contains(QStringLiteral("was damaged"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("equal"))) << said.toStdString();
        ExpectRepaired();
    }
}

TEST_P(SyncDamageTest, AKillDuringTheRebuildLosesNothingAndTheNextRunFinishesIt)
{
    constexpr int kKilledRows = 40;
    const auto prepare = [this] {
        SetUp();
        StartWithDeviceOnlyRows(kKilledRows);
        // The identity table's page: every row can still be read.
        DamageDevicePage(static_cast<quint32>(DevicePage("SELECT rootpage FROM sqlite_master "
                                                         "WHERE name = '" +
                                                         DatabaseIdentityTable().toUtf8() + "'")
                                                  .first));
    };
    prepare();
    int writes = 0;
    ASSERT_TRUE(Sync([&writes](const DeviceWrite&) {
                    ++writes;
                    return DeviceWriteFault::None;
                }).Succeeded());
    ASSERT_GT(writes, 10);
    // At the new file's making, its tables, its rows, its commit and its placing, and after
    // the device was written, before the desktop and before the record.
    struct Kill {
        int write;
        const char* step;
    };
    QList<Kill> kills;
    for (int at : {0, 1, 2, 3, writes / 2, writes - 3, writes - 2, writes - 1})
        kills.append({at, nullptr});
    kills.append({-1, "Writing the desktop database..."});
    kills.append({-1, "Writing the record of this synchronisation..."});
    for (const Kill& kill : std::as_const(kills)) {
        SCOPED_TRACE(testing::Message() << "killed at device write " << kill.write << " or step "
                                        << (kill.step ? kill.step : "none"));
        prepare();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            Sync(
                [&kill, &seen](const DeviceWrite&) {
                    if (seen++ == kill.write)
                        ::kill(::getpid(), SIGKILL);
                    return DeviceWriteFault::None;
                },
                [&kill](const QString& step) {
                    if (kill.step && step == QLatin1StringView(kill.step))
                        ::kill(::getpid(), SIGKILL);
                });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed";
        const DatabaseSyncResult next = Sync();
        ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
        EXPECT_EQ(DesktopKeys(), Expected(kKilledRows, {}));
        ExpectRepaired();
    }
}

HOURLOOM_BOTH_ENGINES(SyncDamageTest);

} // namespace
