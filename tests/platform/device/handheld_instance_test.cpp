#include "platform/device/handheld_instance.h"
#include "tests/platform/device/device_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

TEST(HandheldInstance, LockLivesInTheUsersRuntimeFolderUnderTheDevicesId)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("instance"));
    const QString lock = HandheldInstanceLockFile(device);
    EXPECT_EQ(lock, QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                        QStringLiteral("/hourloom/device-") + device.Id() +
                        QStringLiteral(".lock"));
    EXPECT_FALSE(lock.startsWith(device.Root()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(QFileInfo(lock).path()).permissions() & others);
    // Another device has a lock of its own.
    const Device other = devicetest::MakeFactoryDevice(QStringLiteral("instance-other"));
    EXPECT_NE(HandheldInstanceLockFile(other), lock);
}

TEST(HandheldInstance, HeldOnlyWhileAProgramHoldsIt)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("instance-held"));
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
    QLockFile held(HandheldInstanceLockFile(device));
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_TRUE(IsHandheldInstanceRunning(device));
    held.unlock();
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
}

TEST(HandheldInstance, LockOfAProgramThatEndedWithoutFreeingItIsNotHeld)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("instance-stale"));
    // What a killed program leaves: its lock file naming a process that no longer runs.
    QFile stale(HandheldInstanceLockFile(device));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("4194303\nHourloomCE\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
}

TEST(HandheldInstance, LockAProgramWasKilledWhileMakingIsTakenOverAfterAWhile)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("instance-empty"));
    // Killed between making the file and writing its name into it: the file says nothing.
    QFile empty(HandheldInstanceLockFile(device));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    EXPECT_TRUE(IsHandheldInstanceRunning(device));
    ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
    empty.close();
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
}

} // namespace
