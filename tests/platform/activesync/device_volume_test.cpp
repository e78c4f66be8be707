// The device on a volume of its own, a small tmpfs, which fills up under the synchronisation.
// Mounting needs the right to mount; without it the tests skip (a full device at each write is
// also simulated through the device write hook, which needs no right).

#include "platform/activesync/ado_filter.h"
#include "platform/activesync/database_files.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/device_process.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/support/test_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace synctest;

/// A tmpfs mounted at a scratch folder for the life of the object.
class Volume {
public:
    Volume()
        : m_folder(testenv::scratchDir(QStringLiteral("volume")))
    {
    }
    ~Volume()
    {
        // A file still held open on the volume keeps it busy: it is then taken away lazily.
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_folder}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    bool Mount(const QString& options)
    {
        m_mounted = Run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         options, QStringLiteral("tmpfs"), m_folder});
        return m_mounted;
    }
    bool Remount(const QString& options)
    {
        return Run({QStringLiteral("-o"), QStringLiteral("remount,") + options, m_folder});
    }
    const QString& Folder() const { return m_folder; }

private:
    static bool Run(const QStringList& arguments)
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), arguments);
        return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
               mount.exitCode() == 0;
    }

    QString m_folder;
    bool m_mounted = false;
};

class DeviceVolumeTest : public SyncTest {
protected:
    /// Puts the test's device on a new tmpfs of `size`; false when it cannot be mounted.
    bool DeviceOnVolume(const QString& size)
    {
        if (!m_volume.Mount(QStringLiteral("size=") + size + QStringLiteral(",mode=0700")))
            return false;
        QString error;
        m_device =
            syncscene::MakeInstalledDevice(m_volume.Folder() + QStringLiteral("/device"), error);
        EXPECT_TRUE(m_device) << error.toStdString();
        m_deviceRoot.reset();
        m_deviceRoot =
            std::make_unique<testsupport::ScopedEnv>(kDeviceRootVariable, m_device->Root());
        return true;
    }

    Volume m_volume;
};

#define HOURLOOM_DEVICE_ON_VOLUME(size)                                                            \
    if (!DeviceOnVolume(size))                                                                     \
    GTEST_SKIP() << "no tmpfs can be mounted here for the device (mounting needs root)"

TEST_P(DeviceVolumeTest, AFullDeviceLosesNothingAndTheNextRunFinishes)
{
    HOURLOOM_DEVICE_ON_VOLUME(QStringLiteral("384k"));
    for (int i = 0; i < 5; ++i)
        InsertTime(m_desktop, QStringLiteral("T%1").arg(i), QStringLiteral("Client"), 1, 1);
    SetUpPartnership();
    const auto deviceBefore = DeviceRows();
    // Far more than the device holds.
    for (int i = 5; i < 155; ++i)
        InsertTime(m_desktop, QStringLiteral("T%1").arg(i), QStringLiteral("Client"), 1, 1,
                   QString(10000, u'n'));
    const DatabaseSyncResult full = Sync();
    EXPECT_EQ(full.result, rapi::ResultFromError(rapi::kErrorDiskFull))
        << full.errorText.toStdString();
    EXPECT_EQ(DesktopRows().size(), 155);
    if (!IsServer()) {
        EXPECT_TRUE(PassesIntegrityCheck(m_desktop));
    }
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    EXPECT_EQ(DeviceRows(), deviceBefore);
    ASSERT_TRUE(m_volume.Remount(QStringLiteral("size=64m")));
    const DatabaseSyncResult next = Sync();
    ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
    ExpectSidesEqual();
}

TEST_P(DeviceVolumeTest, ACopyOntoAFullDeviceKeepsTheOldDatabaseAndRecord)
{
    HOURLOOM_DEVICE_ON_VOLUME(QStringLiteral("384k"));
    for (int i = 0; i < 5; ++i)
        InsertTime(m_desktop, QStringLiteral("T%1").arg(i), QStringLiteral("Client"), 1, 1);
    SetUpPartnership();
    const auto deviceBefore = DeviceRows();
    const QString recordFile = SyncRecordFile(m_device->Id(), kDeviceDatabase);
    const QByteArray recordBefore = testenv::fileBytes(recordFile);
    ASSERT_FALSE(recordBefore.isEmpty());
    // Far more than the device holds.
    for (int i = 5; i < 155; ++i)
        InsertTime(m_desktop, QStringLiteral("T%1").arg(i), QStringLiteral("Client"), 1, 1,
                   QString(10000, u'n'));
    const DesktopToDeviceRequest request{m_desktop, kDataSourceKey, TableListText(),
                                         true,      true,           kDeviceDatabase};
    QString error;
    EXPECT_EQ(DesktopToDevice(request, error), rapi::ResultFromError(rapi::kErrorDiskFull))
        << error.toStdString();
    // SQLite's own words for a full disk, as its page writes give them.
    EXPECT_TRUE(error.contains(QStringLiteral("database or disk is full"))) << error.toStdString();
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    EXPECT_EQ(DeviceRows(), deviceBefore);
    EXPECT_EQ(testenv::fileBytes(recordFile), recordBefore);
    EXPECT_FALSE(AnyDatabaseFileExists(*m_device, kDeviceDatabase + QStringLiteral(".new")));
    ASSERT_TRUE(m_volume.Remount(QStringLiteral("size=64m")));
    ASSERT_EQ(DesktopToDevice(request, error), 0) << error.toStdString();
    EXPECT_EQ(DeviceRows().size(), 155);
    ExpectSidesEqual();
}

HOURLOOM_BOTH_ENGINES(DeviceVolumeTest);

} // namespace
