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
    QFile lock(HandheldInstanceLockFile(device));
    // What a killed program leaves: its lock file naming a process that no longer runs.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4194303\nHourloomCE\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
    // Killed between making the file and writing its name into it: the file says nothing and
    // is taken over once it is a few seconds old.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_TRUE(IsHandheldInstanceRunning(device));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    lock.close();
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
}

} // namespace
