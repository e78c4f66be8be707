// The write-ahead logs of both sides after synchronisations: folded back once past their usual
// size, whichever side grew them, without losing the fast path of a side whose bytes are
// recorded, and without taking another program's commit for recorded bytes.

#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "platform/activesync/database_content.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/support/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

namespace {

using namespace synctest;

/// The largest log a synchronisation may leave behind.
constexpr qint64 kLogLimitBytes = 5 * 1024 * 1024;

QString Guid(int i)
{
    return QStringLiteral("%1")
        .arg(qHash(i, 7919u) ^ (quint64(i) << 40), 32, 16, QChar(u'0'))
        .toUpper();
}

qint64 LogBytes(const QString& database)
{
    return QFileInfo(database + QStringLiteral("-wal")).size();
}

/// A connection of another program to an SQLite file that leaves its log as it is: it neither
/// folds it on commit nor on close, as a program that crashed would leave it.
class LogKeepingWriter {
public:
    explicit LogKeepingWriter(const QString& file)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; PRAGMA busy_timeout=5000");
    }
    ~LogKeepingWriter() { sqlite3_close(m_db); }
    LogKeepingWriter(const LogKeepingWriter&) = delete;
    LogKeepingWriter& operator=(const LogKeepingWriter&) = delete;

    void Exec(const QString& sql)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message),
                  SQLITE_OK)
            << (message ? message : "") << " in " << sql.toStdString();
        sqlite3_free(message);
    }
    /// `count` time rows from `first` on, each with a note of a page or so.
    void InsertLargeRows(int first, int count)
    {
        Exec(QStringLiteral("BEGIN"));
        for (int i = first; i < first + count; ++i)
            Exec(QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_CLIENT, FLD_DURATION_HRS, "
                                "FLD_RATE, FLD_NOTE) VALUES ('%2', 'Client %3', 1, 2.5, '%4')")
                     .arg(kTimeTable, Guid(i))
                     .arg(i)
                     .arg(QString(4000, QChar(u'a' + i % 26))));
        Exec(QStringLiteral("COMMIT"));
    }

private:
    sqlite3* m_db = nullptr;
};

class SyncLogsTest : public SyncTest {
protected:
    QString DeviceFile() const
    {
        return m_device->FileSystemRoot() + QStringLiteral("/Program Files/Hourloom/hourloom.cdb");
    }
    /// Inserts `count` time rows, or with `round` changes the client of `count` of them spread
    /// over the table, on the desktop in one transaction.
    void WriteDesktop(int count, int round = 0)
    {
        CVOLocator locator = m_desktop;
        CVOConnection connection(locator);
        ASSERT_TRUE(connection.Connect()) << connection.GetLastErrorInfo().toStdString();
        VOTransaction transaction(connection);
        for (int i = 0; i < count; ++i) {
            const bool done =
                round == 0
                    ? connection.Execute(
                          QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_CLIENT, FLD_DURATION_HRS, "
                                         "FLD_RATE, FLD_NOTE) VALUES (?, ?, ?, ?, ?)")
                              .arg(kTimeTable),
                          adOpenForwardOnly, adLockReadOnly,
                          {Guid(i), QStringLiteral("Client %1").arg(i % 300), i % 9, 40.5,
                           QStringLiteral("Call %1: agreed the next steps with the client").arg(i)})
                    : connection.Execute(
                          QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = ?")
                              .arg(kTimeTable),
                          adOpenForwardOnly, adLockReadOnly,
                          {QStringLiteral("Changed in round %1").arg(round),
                           Guid((round * 37 + i * 53) % kRows)});
            ASSERT_TRUE(done) << connection.GetLastErrorInfo().toStdString();
        }
        ASSERT_TRUE(transaction.Commit());
    }

    static constexpr int kRows = 5000;
};

TEST_P(SyncLogsTest, FiftyChangingSynchronisationsLeaveTheDeviceLogSmall)
{
    WriteDesktop(kRows);
    SetUpPartnership();
    ASSERT_TRUE(Sync().Succeeded());
    qint64 largest = 0;
    for (int round = 1; round <= 50; ++round) {
        WriteDesktop(100, round);
        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << round << ": " << result.errorText.toStdString();
        ASSERT_EQ(result.counts, (SyncCounts{100, 0, 0, 0, 0})) << round;
        largest = std::max(largest, LogBytes(DeviceFile()));
        ASSERT_LE(LogBytes(DeviceFile()), kLogLimitBytes) << round;
    }
    // The logs did grow to where they are folded, and were.
    EXPECT_GT(largest, kLogFoldPages * 4096) << largest;
    if (!IsServer()) {
        EXPECT_LE(LogBytes(m_desktop.GetDbName()), kLogLimitBytes);
    }
    ExpectSidesEqual();
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    // The fast path holds: once a run has read the device as written, neither side is read.
    ASSERT_TRUE(Sync().Succeeded());
    const DatabaseSyncResult unchanged = Sync();
    ASSERT_TRUE(unchanged.Succeeded()) << unchanged.errorText.toStdString();
    EXPECT_TRUE(unchanged.deviceAsRecorded);
    EXPECT_EQ(unchanged.desktopAsRecorded, !IsServer());
    EXPECT_EQ(unchanged.counts, SyncCounts());
}

TEST_P(SyncLogsTest, ASideFoldedUnwrittenKeepsItsFastPathUnlessAnotherProgramCommitted)
{
    // The device grows a large log of its own rows, which the run copies to the desktop and
    // then folds: its bytes change, its rows do not. Once, another program changes a device
    // row after the device's commit and before the fold.
    for (const bool otherCommit : {false, true}) {
        SCOPED_TRACE(otherCommit ? "another program committed meanwhile" : "alone");
        SetUp();
        InsertTime(m_desktop, Guid(0), QStringLiteral("Ann"), 2, 45.5);
        SetUpPartnership();
        ASSERT_TRUE(Sync().Succeeded());
        LogKeepingWriter(DeviceFile()).InsertLargeRows(1, 1100);
        ASSERT_GT(LogBytes(DeviceFile()), kLogFoldPages * 4096);

        const auto meanwhile = [&](const QString& step) {
            if (otherCommit && step.startsWith(QStringLiteral("Writing the desktop")))
                LogKeepingWriter(DeviceFile())
                    .Exec(QStringLiteral("UPDATE %1 SET FLD_CLIENT = 'Later' WHERE FLD_GUID = '%2'")
                              .arg(kTimeTable, Guid(0)));
        };
        const DatabaseSyncResult copied = Sync({}, meanwhile);
        ASSERT_TRUE(copied.Succeeded()) << copied.errorText.toStdString();
        ASSERT_EQ(copied.counts, (SyncCounts{0, 1100, 0, 0, 0}));
        EXPECT_LT(LogBytes(DeviceFile()), 1024 * 1024);
        if (!IsServer()) {
            EXPECT_LT(LogBytes(m_desktop.GetDbName()), 1024 * 1024);
        }

        const DatabaseSyncResult next = Sync();
        ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
        EXPECT_EQ(next.deviceAsRecorded, !otherCommit);
        EXPECT_EQ(next.counts, otherCommit ? (SyncCounts{0, 1, 0, 0, 0}) : SyncCounts());
        EXPECT_EQ(DesktopRows().value(Guid(0)).section(u'|', 1, 1),
                  otherCommit ? QStringLiteral("Later") : QStringLiteral("Ann"));
        ExpectSidesEqual();
    }
}

TEST(FoldLogBack, FoldsOnlyALargeLogAndWaitsBrieflyForAnotherProgramsReader)
{
    const QString file = testenv::scratchDir(QStringLiteral("fold")) + QStringLiteral("/t.db");
    QFile::remove(file);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    CVOLocator locator(CVOLocator::AccessLocatorText(file), eADODbAccess2000);
    CVOConnection connection(locator);
    ASSERT_TRUE(connection.Connect()) << connection.GetLastErrorInfo().toStdString();
    KeepLogOnClose(connection);
    const auto grow = [&](int pages) {
        ASSERT_TRUE(connection.Execute(
            QStringLiteral("INSERT INTO t SELECT randomblob(3900) FROM "
                           "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) SELECT i FROM n)")
                .arg(pages)));
    };
    const auto rows = [&] {
        CVORecordset set(connection);
        EXPECT_TRUE(set.Open(QStringLiteral("SELECT count(*) FROM t"), adOpenForwardOnly,
                             adLockReadOnly, adCmdText));
        return set.GetFieldValue(0).toInt();
    };

    grow(100);
    const qint64 small = LogBytes(file);
    EXPECT_EQ(FoldLogBack(connection, 500), LogFold::NotNeeded);
    EXPECT_EQ(LogBytes(file), small);

    grow(int(kLogFoldPages));
    EXPECT_EQ(FoldLogBack(connection, 500), LogFold::Folded);
    EXPECT_EQ(LogBytes(file), 0);
    EXPECT_EQ(rows(), 100 + int(kLogFoldPages));

    // A reader of another program in the middle of a read keeps the pages it reads from.
    grow(int(kLogFoldPages) + 10);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &reader), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT x FROM t", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    grow(5);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(FoldLogBack(connection, 300), LogFold::Partly);
    EXPECT_LT(waited.elapsed(), 3000);
    sqlite3_finalize(reading);
    sqlite3_close(reader);
    EXPECT_EQ(rows(), 100 + 2 * int(kLogFoldPages) + 15);
    // Its wait for other statements is as it was: a reader gone, the next fold empties it.
    EXPECT_EQ(FoldLogBack(connection, 500), LogFold::Folded);
    EXPECT_EQ(LogBytes(file), 0);
}

HOURLOOM_BOTH_ENGINES(SyncLogsTest);

} // namespace
