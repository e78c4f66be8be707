/*
 * Checks the copy of a desktop database to the device: which rows and fields arrive, what is
 * recorded about them, and what stays when the copy is refused or cut off. A test starts from two
 * time rows and one expense row on the desktop, copies, and compares the device's rows, the files
 * in the install folder, the registry entries or the sync record with what it expects. Some tests
 * then synchronise, since the counts of that run show what the copy's record knew. Tests that rest
 * on the embedded database file are skipped when the desktop is a server.
 */
#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/ado_filter.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/handheld_instance.h"
#include "platform/private_files.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using namespace synctest;

class AdoFilterTest : public SyncTest {
protected:
    // The base class goes first because the rows need its desktop database. The values are ones a
    // careless copy would change: 0.1 has no exact binary form, and the expense text contains
    // quotes.
    void SetUpEngine() override
    {
        SyncTest::SetUpEngine();
        InsertTime(m_desktop, QStringLiteral("T1"), QStringLiteral("Ann"), 2, 45.5,
                   QStringLiteral("first"));
        InsertTime(m_desktop, QStringLiteral("T2"), QStringLiteral("Bob"), 3, 0.1);
        InsertExpense(m_desktop, QStringLiteral("E1"), QStringLiteral("Taxi \"quoted\""), 12.25);
    }

    // Runs one copy and returns its result code. The defaults copy the full table list over any
    // database already there, with no fault put in. The error text is cleared first, so what a
    // test reads afterwards belongs to this call.
    qint32 Copy(const QString& tableList = TableListText(), bool overwrite = true,
                const DeviceWriteHook& hook = {})
    {
        DesktopToDeviceRequest request{m_desktop, kDataSourceKey, tableList,
                                       true,      overwrite,      kDeviceDatabase};
        m_error.clear();
        return DesktopToDevice(request, m_error, DesktopToDeviceOptions{hook, {}});
    }

    // The host path of the device database, or of a file beside it: the suffix "-wal" gives
    // hourloom.cdb-wal.
    QString DeviceFile(const QString& suffix = QString()) const
    {
        return m_device->FileSystemRoot() + QStringLiteral("/Program Files/Hourloom/hourloom.cdb") +
               suffix;
    }

    // The names are sorted with upper case before lower, so Hourloom.exe comes ahead of
    // hourloom.cdb. Tests compare the whole list, which also brings out a temporary file left
    // behind.
    QStringList InstallFolderFiles() const
    {
        return QDir(QFileInfo(DeviceFile()).path()).entryList(QDir::Files, QDir::Name);
    }

    QString m_error;
};

TEST_P(AdoFilterTest, CopiesTheListedTablesAndFieldsAndRegistersTheCopy)
{
    // In a table list each name is followed by its fields, parted by single dots, and two dots
    // close the table. This one asks for three fields of each table.
    const QString list = kTimeTable + QStringLiteral(".FLD_GUID.FLD_CLIENT.FLD_RATE..") +
                         kExpenseTable + QStringLiteral(".FLD_GUID.FLD_DESCRIPTION.FLD_AMOUNT..");
    ASSERT_EQ(Copy(list), rapi::kOk) << m_error.toStdString();
    EXPECT_EQ(InstallFolderFiles(),
              QStringList({QStringLiteral("Hourloom.exe"), QStringLiteral("hourloom.cdb")}));
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    // Only the listed fields are on the device, with the desktop's values.
    CVOLocator device = DeviceLocator(*m_device);
    CVOConnection connection(device);
    CVORecordset set(connection);
    // SELECT * shows the columns the device table really has, so a field copied without being
    // listed would turn up. Sorting by identifier puts T1 first, and fields 1 and 2 below are read
    // from that row.
    ASSERT_TRUE(set.Open(QStringLiteral("SELECT * FROM %1 ORDER BY FLD_GUID").arg(kTimeTable),
                         adOpenForwardOnly, adLockReadOnly, adCmdText));
    QStringList fields;
    for (int i = 0; i < set.GetFieldCount(); ++i)
        fields.append(set.GetFieldName(i));
    EXPECT_EQ(fields, QStringList({QStringLiteral("FLD_GUID"), QStringLiteral("FLD_CLIENT"),
                                   QStringLiteral("FLD_RATE")}));
    EXPECT_EQ(set.GetFieldValue(1).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(set.GetFieldValue(2).toDouble(), 45.5);
    EXPECT_EQ(Snapshot(device, kExpenseTable), DesktopRows(kExpenseTable));
    // The identifier is each table's key: a second row with one is refused.
    for (const QString& table : {kTimeTable, kExpenseTable}) {
        // The first insert of X9 has to work, or the refusal of the second would prove nothing
        // about the key. These rows stay on the device, so the row comparison comes before them.
        const QString insert = QStringLiteral("INSERT INTO %1 (FLD_GUID) VALUES ('X9')").arg(table);
        EXPECT_TRUE(connection.Execute(insert)) << table.toStdString();
        EXPECT_FALSE(connection.Execute(insert)) << table.toStdString();
    }

    PartnershipKeys keys;
    EXPECT_EQ(keys.CurrentPartnership()->deviceId, m_device->Id());
    const QList<SyncDatabaseEntry> entries = keys.SyncDatabases().value();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().deviceDatabase, kDeviceDatabase);
    EXPECT_EQ(entries.first().tables, list);
    EXPECT_EQ(entries.first().dataSourceKey, kDataSourceKey);
    // The entry holds the desktop's locator with its password masked, not the locator the copy was
    // given.
    EXPECT_EQ(entries.first().desktopDatabase, MaskLocatorPassword(m_desktop.GetLocator()));
    EXPECT_TRUE(QFile::exists(SyncRecordFile(m_device->Id(), kDeviceDatabase)));
}

TEST_P(AdoFilterTest, RowsGoInTheOrderTheDesktopHoldsThemNotInTheOrderOfTheirIdentifiers)
{
    if (IsServer())
        GTEST_SKIP() << "a server's table has no order of its own to keep";
    // A0 is inserted last but sorts first by identifier, so the two orders differ: T1, T2, A0 as
    // stored against A0, T1, T2 by identifier.
    InsertTime(m_desktop, QStringLiteral("A0"), QStringLiteral("Dee"), 1, 1);
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    // Reads the identifiers by rowid, which for these rows follows the order of insertion.
    const auto stored = [](CVOLocator locator) {
        CVOConnection connection(locator);
        CVORecordset set(connection);
        QStringList keys;
        EXPECT_TRUE(
            set.Open(QStringLiteral("SELECT FLD_GUID FROM %1 ORDER BY rowid").arg(kTimeTable),
                     adOpenForwardOnly, adLockReadOnly, adCmdText));
        for (; !set.IsEOF(); set.MoveNext())
            keys.append(set.GetFieldValue(0).toString());
        return keys;
    };
    // The desktop's order is checked by itself first; otherwise the next comparison could pass
    // with both sides in some other order.
    EXPECT_EQ(stored(m_desktop),
              QStringList({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("A0")}));
    EXPECT_EQ(stored(DeviceLocator(*m_device)), stored(m_desktop));
}

TEST_P(AdoFilterTest, ADesktopAnotherProgramIsWritingIsCopiedRowByRowAndRecorded)
{
    if (IsServer())
        GTEST_SKIP() << "only the embedded file is copied under its write lock";
    // Another connection holds the desktop's write lock for the whole copy, so the copy cannot
    // take it: it reads the desktop once, each row copied and digested in turn, after waiting
    // for the lock as long as any statement does.
    CVOConnection holder(m_desktop);
    ASSERT_TRUE(holder.Connect());
    sqlite3* held = SQLiteHandleOf(holder);
    ASSERT_NE(held, nullptr);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, while other
    // connections can still read.
    ASSERT_EQ(sqlite3_exec(held, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const qint32 copied = Copy();
    // The lock is given up before the copy's result is asserted, so it goes on failure too. The
    // DELETE further down needs the write lock itself.
    EXPECT_EQ(sqlite3_exec(held, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(copied, rapi::kOk) << m_error.toStdString();
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    for (const QString& table : {kTimeTable, kExpenseTable})
        EXPECT_EQ(DeviceRows(table), DesktopRows(table)) << table.toStdString();
    // The record knows every row copied: a deletion on the desktop goes across.
    Exec(m_desktop, QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = 'T2'").arg(kTimeTable));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // The 1 is the deletion of T2; a zero in the other places shows that T1 and the expense row
    // were recognised as unchanged.
    EXPECT_EQ(result.counts, (SyncCounts{0, 0, 1, 0, 0}));
    EXPECT_EQ(DeviceRows().keys(), QStringList{QStringLiteral("T1")});
}

// After the deletion T2 is on the device alone, which could also mean that it was added there.
// Only a record of the copy tells the two apart, so the row going away on the device proves that
// the copy wrote one.
TEST_P(AdoFilterTest, TheCopyIsRecordedAsSynchronised)
{
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    Exec(m_desktop, QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = 'T2'").arg(kTimeTable));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // A deletion goes across: the record of the copy knew the row.
    EXPECT_EQ(result.counts, (SyncCounts{0, 0, 1, 0, 0}));
    EXPECT_EQ(DeviceRows().keys(), QStringList{QStringLiteral("T1")});
}

TEST_P(AdoFilterTest, NothingIsCopiedWhileTheHandheldProgramRuns)
{
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    const auto before = DeviceRows();
    // A new desktop row makes a copy that slipped through visible: the device would have three
    // rows instead of two.
    InsertTime(m_desktop, QStringLiteral("T3"), QStringLiteral("Cy"), 1, 1);
    LockOutcome outcome = LockOutcome::Taken;
    // The test takes the lock that stands for a running handheld program, so no such program is
    // needed. Once it is let go, the same copy succeeds and brings T3 across.
    std::unique_ptr<ProcessLock> instance =
        TakeProcessLock(HandheldInstanceLockFile(*m_device), 0, outcome);
    ASSERT_TRUE(instance);
    EXPECT_EQ(Copy(), rapi::kAccessDeniedResult);
    EXPECT_EQ(DeviceRows(), before);
    instance.reset();
    EXPECT_EQ(Copy(), rapi::kOk);
    EXPECT_EQ(DeviceRows().size(), 3);
}

// The refusals come before any copy has worked, so the device must still have just the program
// file and no partnership may be registered. A list without the identifier field, an unknown table
// and a missing connection each have their own result. Refusing to overwrite needs a database in
// place, so it is tried last, after one good copy.
TEST_P(AdoFilterTest, RefusalsChangeNothingOnTheDevice)
{
    EXPECT_EQ(Copy(QStringLiteral("HLM_TIME_HOURLOOM.FLD_CLIENT..")), rapi::kInvalidArgument);
    EXPECT_FALSE(m_error.isEmpty());
    EXPECT_EQ(Copy(QStringLiteral("HLM_NONE.FLD_GUID..")), rapi::kFail);
    DeviceError error = DeviceError::None;
    ASSERT_TRUE(m_device->SetConnected(false, error));
    EXPECT_EQ(Copy(), rapi::kNotConnected);
    ASSERT_TRUE(m_device->SetConnected(true, error));
    EXPECT_EQ(InstallFolderFiles(), QStringList{QStringLiteral("Hourloom.exe")});
    EXPECT_FALSE(PartnershipKeys().LastDevice());
    ASSERT_EQ(Copy(), rapi::kOk);
    EXPECT_EQ(Copy(TableListText(), false), rapi::ResultFromError(rapi::kErrorFileExists));
}

TEST_P(AdoFilterTest, AnOldDatabasesCompanionsGoWithIt)
{
    ASSERT_EQ(Copy(), rapi::kOk);
    // A log left by a program that ended without closing its database would otherwise be taken
    // for part of the new one.
    for (const QString& suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        // SQLite finds these files by the database's name plus the suffix. Their content is
        // filler, so the test only asks that they are gone and that the new database is whole.
        QFile file(DeviceFile(suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    EXPECT_EQ(InstallFolderFiles(),
              QStringList({QStringLiteral("Hourloom.exe"), QStringLiteral("hourloom.cdb")}));
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    ExpectSidesEqual();
}

// Each turn copies again and disconnects the device one write later than the turn before. If a
// copy makes five writes numbered from 0, turns 0 to 4 are cut off and turn 5 runs through, which
// ends the loop. The test thus covers each write without knowing how many there are.
TEST_P(AdoFilterTest, DevicePulledAtEveryWriteLeavesTheOldDatabaseOrTheNewWhole)
{
    ASSERT_EQ(Copy(), rapi::kOk);
    const auto oldRows = DeviceRows();
    InsertTime(m_desktop, QStringLiteral("T3"), QStringLiteral("Cy"), 1, 1);
    const auto newRows = DesktopRows();
    for (int at = 0;; ++at) {
        SCOPED_TRACE(testing::Message() << "pulled before device write " << at);
        bool hit = false;
        const qint32 result = Copy(TableListText(), true, [&](const DeviceWrite& write) {
            // `hit` keeps its value once set, so later calls of the hook in the same copy cannot
            // clear it.
            hit = hit || write.sequence == at;
            return write.sequence == at ? DeviceWriteFault::Disconnect : DeviceWriteFault::None;
        });
        if (!hit) {
            ASSERT_EQ(result, rapi::kOk) << m_error.toStdString();
            EXPECT_EQ(DeviceRows(), newRows);
            break;
        }
        EXPECT_EQ(result, rapi::kNotConnected);
        // The device is still disconnected here, so the state checked is the one the cut left,
        // before any later copy could tidy it.
        EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
        EXPECT_EQ(DeviceRows(), oldRows);
        EXPECT_EQ(InstallFolderFiles(),
                  QStringList({QStringLiteral("Hourloom.exe"), QStringLiteral("hourloom.cdb")}));
        DeviceError error = DeviceError::None;
        // The next turn would otherwise be refused for want of a connection before its first
        // write.
        ASSERT_TRUE(m_device->SetConnected(true, error));
    }
}

// A log belongs to the record it was written for, and read together with a new record it would
// describe changes that record never had. The copy therefore has to remove it as well as replace
// the record.
TEST_P(AdoFilterTest, ACopyTakesAwayTheChangesLoggedForTheRecordItReplaces)
{
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    const QString recordFile = SyncRecordFile(m_device->Id(), kDeviceDatabase);
    const QString log = SyncRecordLogFile(recordFile);
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write("changes of the old record") > 0);
    }
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    EXPECT_FALSE(QFile::exists(log));
    // Starts as Missing so that the Read expected below has to come from the call.
    SyncRecordStatus status = SyncRecordStatus::Missing;
    EXPECT_TRUE(ReadSyncRecord(recordFile, status));
    EXPECT_EQ(status, SyncRecordStatus::Read);
}

// T3 is added so that the second copy has something to change. It fails at the record, yet the
// device already has T3: the database is put in place first and is not taken back. The old record
// must stay byte for byte, and no half-written file may lie beside it.
TEST_P(AdoFilterTest, ARecordThatCannotBeWrittenFailsTheCopyAndKeepsTheOldRecord)
{
    ASSERT_EQ(Copy(), rapi::kOk) << m_error.toStdString();
    const QString recordFile = SyncRecordFile(m_device->Id(), kDeviceDatabase);
    const QByteArray record = testenv::fileBytes(recordFile);
    ASSERT_FALSE(record.isEmpty());
    InsertTime(m_desktop, QStringLiteral("T3"), QStringLiteral("Cy"), 1, 1);
    const QDir folder = QFileInfo(recordFile).dir();
    {
        ReadOnlyFolder readOnly(folder.path());
        if (!readOnly.Made())
            GTEST_SKIP() << readOnly.Why().toStdString();
        EXPECT_EQ(Copy(), rapi::kFail);
        EXPECT_TRUE(m_error.contains(recordFile)) << m_error.toStdString();
    }
    // The device database was in its place before the record was due, as the copy says.
    EXPECT_EQ(DeviceRows(), DesktopRows());
    EXPECT_EQ(testenv::fileBytes(recordFile), record);
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList(QFileInfo(recordFile).fileName()));
}

HOURLOOM_BOTH_ENGINES(AdoFilterTest);

} // namespace
