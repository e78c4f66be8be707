// Databases made anew in the place of those synchronised: the device database made again after
// an uninstall and a new install or a lost file, the desktop database made again under the
// name the partnership knows; and restores into the same databases, whose deletions are the
// user's and synchronise.

#include "data_access/connection.h"
#include "data_access/database_identity.h"
#include "platform/activesync/database_files.h"
#include "platform/activesync/row_digest.h"
#include "platform/activesync/sync_record.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace synctest;

/// The identity of the database `locator` names; fails the test when it cannot be read.
QString IdentityAt(const CVOLocator& locator)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    QString error;
    const std::optional<QString> identity = ReadDatabaseIdentity(connection, error);
    EXPECT_TRUE(identity) << error.toStdString();
    return identity.value_or(QString());
}

class SyncIdentityTest : public SyncTest {
protected:
    /// Four time rows and an expense set up on both sides, then one more record made on each
    /// side and synchronised: T1..T4, E1, T5 (desktop) and T6 (device) on both.
    void StartSynchronised()
    {
        for (int i = 1; i <= 4; ++i)
            InsertTime(m_desktop, QStringLiteral("T%1").arg(i), QStringLiteral("Client %1").arg(i),
                       i, 10.0 * i);
        InsertExpense(m_desktop, QStringLiteral("E1"), QStringLiteral("Taxi"), 12.25);
        SetUpPartnership();
        InsertTime(m_desktop, QStringLiteral("T5"), QStringLiteral("Desk-5"), 5, 5);
        InsertTime(DeviceLocator(*m_device), QStringLiteral("T6"), QStringLiteral("Dev-6"), 6, 6);
        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        ASSERT_TRUE(result.firstTimeTables.isEmpty());
        ASSERT_EQ(DesktopRows().size(), 6);
        ExpectSidesEqual();
    }

    /// Removes the device database with its companions, as the removal of the handheld
    /// program does, and makes an empty one where it was, as the program does at its start;
    /// with an identity of its own when `identified`, else without one (made by an earlier
    /// version).
    void MakeDeviceDatabaseAnew(bool identified)
    {
        const DatabaseFilesResult removed = RemoveDatabaseFiles(*m_device, kDeviceDatabase, true);
        ASSERT_TRUE(removed) << removed.text.toStdString();
        CVOLocator device = DeviceLocator(*m_device);
        ASSERT_TRUE(CVOConnection(device).CreateDataSrc());
        CreateTables(device);
        if (identified) {
            CVOConnection connection(device);
            QString error;
            ASSERT_TRUE(MakeDatabaseIdentity(connection, error)) << error.toStdString();
        }
    }

    /// Synchronises the desktop database `desktop` as if it were the one the partnership
    /// names: the same connection text as the database the test began with.
    DatabaseSyncResult SyncAsTheFirstDesktop(const CVOLocator& desktop)
    {
        DatabaseSyncRequest request = Request();
        request.desktop = desktop;
        const SyncOptions options{&m_sink, {}, {}};
        return SynchroniseDatabase(request, options);
    }

    /// The run after a first synchronisation is an ordinary one again: a deletion on the
    /// device is carried to `desktop`.
    void ExpectDeletionsSynchroniseAgain(const CVOLocator& desktop)
    {
        Exec(DeviceLocator(*m_device),
             QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = 'T1'").arg(kTimeTable));
        const DatabaseSyncResult next = SyncAsTheFirstDesktop(desktop);
        ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
        EXPECT_TRUE(next.firstTimeTables.isEmpty());
        EXPECT_EQ(next.counts.deletedOnDesktop, 1);
        EXPECT_FALSE(Snapshot(desktop, kTimeTable).contains(QStringLiteral("T1")));
    }

    static QStringList Keys(const QMap<QString, QString>& rows) { return rows.keys(); }
};

TEST_P(SyncIdentityTest, ADeviceDatabaseMadeAnewIsJoinedWithTheDesktopAndNothingIsDeleted)
{
    // Made anew by the handheld program (its own identity) or by an earlier version (none).
    for (const bool identified : {true, false}) {
        SCOPED_TRACE(identified ? "with an identity" : "without an identity");
        if (!identified)
            SetUp();
        StartSynchronised();
        const QString before = IdentityAt(DeviceLocator(*m_device));
        EXPECT_FALSE(before.isEmpty());
        MakeDeviceDatabaseAnew(identified);
        // A record entered on the new install, and one changed on the desktop meanwhile.
        InsertTime(DeviceLocator(*m_device), QStringLiteral("N1"), QStringLiteral("New"), 1, 1);
        Exec(m_desktop, QStringLiteral("UPDATE %1 SET FLD_CLIENT = 'Desk-2' WHERE FLD_GUID = 'T2'")
                            .arg(kTimeTable));

        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        EXPECT_EQ(result.counts.deletedOnDesktop, 0);
        EXPECT_EQ(result.counts.deletedOnDevice, 0);
        EXPECT_EQ(result.counts.toDevice, 7);
        EXPECT_EQ(result.counts.toDesktop, 1);
        EXPECT_EQ(result.firstTimeTables, QStringList({kTimeTable, kExpenseTable}));
        ASSERT_EQ(result.notices.size(), 1);
        EXPECT_TRUE(result.notices.first().contains(QStringLiteral("made anew")))
            << result.notices.first().toStdString();
        EXPECT_EQ(Keys(DesktopRows()), QStringList({"N1", "T1", "T2", "T3", "T4", "T5", "T6"}));
        EXPECT_EQ(DesktopRows(kExpenseTable).size(), 1);
        ExpectSidesEqual();
        const QString after = IdentityAt(DeviceLocator(*m_device));
        EXPECT_FALSE(after.isEmpty());
        EXPECT_NE(after, before);
        ExpectDeletionsSynchroniseAgain(m_desktop);
    }
}

TEST_P(SyncIdentityTest, ADesktopDatabaseMadeAnewUnderTheSameNameIsJoinedWithTheDevice)
{
    StartSynchronised();
    // Another database where the partnership's name leads: made empty, one record entered.
    const CVOLocator other = CreatedLocator();
    CreateTables(other);
    InsertTime(other, QStringLiteral("D1"), QStringLiteral("Other"), 1, 1);

    const DatabaseSyncResult result = SyncAsTheFirstDesktop(other);
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_EQ(result.counts.deletedOnDevice, 0);
    EXPECT_EQ(result.counts.deletedOnDesktop, 0);
    EXPECT_EQ(result.firstTimeTables, QStringList({kTimeTable, kExpenseTable}));
    ASSERT_EQ(result.notices.size(), 1);
    EXPECT_TRUE(result.notices.first().contains(QStringLiteral("desktop database")));
    EXPECT_EQ(Keys(DeviceRows()), QStringList({"D1", "T1", "T2", "T3", "T4", "T5", "T6"}));
    EXPECT_EQ(Snapshot(other, kTimeTable), DeviceRows());
    EXPECT_FALSE(IdentityAt(other).isEmpty());
    EXPECT_NE(IdentityAt(other), IdentityAt(m_desktop));
    ExpectDeletionsSynchroniseAgain(other);
}

TEST_P(SyncIdentityTest, ARestoreIntoTheSameDatabaseSynchronisesItsDeletions)
{
    // The restore puts back the rows of a backup taken before T5 and T6 were made: they are
    // the user's deletions, carried to the other side.
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "restored on the device" : "restored on the desktop");
        if (onDevice)
            SetUp();
        StartSynchronised();
        const CVOLocator restored = onDevice ? DeviceLocator(*m_device) : m_desktop;
        const QString identity = IdentityAt(restored);
        Exec(restored, QStringLiteral("DELETE FROM %1").arg(kTimeTable));
        Exec(restored, QStringLiteral("DELETE FROM %1").arg(kExpenseTable));
        for (int i = 1; i <= 4; ++i)
            InsertTime(restored, QStringLiteral("T%1").arg(i), QStringLiteral("Client %1").arg(i),
                       i, 10.0 * i);
        InsertExpense(restored, QStringLiteral("E1"), QStringLiteral("Taxi"), 12.25);

        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        EXPECT_TRUE(result.firstTimeTables.isEmpty());
        EXPECT_TRUE(result.notices.isEmpty());
        EXPECT_EQ(onDevice ? result.counts.deletedOnDesktop : result.counts.deletedOnDevice, 2);
        EXPECT_EQ(result.counts.Changes(), 2);
        EXPECT_EQ(Keys(DesktopRows()), QStringList({"T1", "T2", "T3", "T4"}));
        ExpectSidesEqual();
        EXPECT_EQ(IdentityAt(restored), identity);
    }
}

/// The bytes of `record` in the layout made before databases carried identities.
QByteArray RecordWithoutIdentities(const SyncRecord& record)
{
    SyncRecord plain = record;
    plain.deviceDatabaseId.clear();
    plain.desktopDatabaseId.clear();
    QByteArray bytes = SerializeSyncRecord(plain);
    // The two empty identities are two zero lengths after the three texts of the pairing.
    qsizetype at = 8;
    for (const QString& text : {plain.deviceId, plain.deviceDatabase, plain.desktopDatabase})
        at += 4 + text.toUtf8().size();
    bytes.remove(at, 8);
    bytes.replace(0, 8, "HLSYNCR1");
    bytes.chop(16);
    const RowDigest digest = Murmur3x64_128(bytes);
    bytes.append(digest.bytes.data(), 16);
    return bytes;
}

TEST_P(SyncIdentityTest, ARecordMadeBeforeIdentitiesIsAFirstSynchronisationOnce)
{
    StartSynchronised();
    const QString file = SyncRecordFile(m_device->Id(), kDeviceDatabase);
    SyncRecordStatus status = SyncRecordStatus::Missing;
    const std::optional<SyncRecord> current = ReadSyncRecord(file, status);
    ASSERT_TRUE(current);
    const QByteArray old = RecordWithoutIdentities(*current);
    const std::optional<SyncRecord> parsed = ParseSyncRecord(old);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->deviceDatabaseId.isEmpty());
    EXPECT_EQ(parsed->tables, current->tables);
    EXPECT_EQ(parsed->desktopDatabase, current->desktopDatabase);
    QString error;
    ASSERT_TRUE(RemoveSyncRecord(file, error)) << error.toStdString();
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(old), old.size());
    }
    // Deleted on the desktop since: the old record cannot tell, so the row comes back.
    Exec(m_desktop, QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = 'T3'").arg(kTimeTable));
    const DatabaseSyncResult first = Sync();
    ASSERT_TRUE(first.Succeeded()) << first.errorText.toStdString();
    EXPECT_EQ(first.firstTimeTables, QStringList({kTimeTable, kExpenseTable}));
    EXPECT_EQ(first.counts.deletedOnDevice, 0);
    EXPECT_EQ(first.counts.toDesktop, 1);
    ASSERT_EQ(first.notices.size(), 1);
    EXPECT_TRUE(first.notices.first().contains(QStringLiteral("earlier version")));
    ExpectSidesEqual();
    // Once only: the record now names both databases.
    const std::optional<SyncRecord> rewritten = ReadSyncRecord(file, status);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->deviceDatabaseId, IdentityAt(DeviceLocator(*m_device)));
    EXPECT_EQ(rewritten->desktopDatabaseId, IdentityAt(m_desktop));
    ExpectDeletionsSynchroniseAgain(m_desktop);
}

HOURLOOM_BOTH_ENGINES(SyncIdentityTest);

} // namespace
