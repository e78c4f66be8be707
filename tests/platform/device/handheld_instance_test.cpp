/*
 * Checks the lock that shows whether a program is running on a device: where its file lies, who
 * can reach it, and that a live holder counts rather than the file itself. The tests take the lock
 * through TakeProcessLock on the path from HandheldInstanceLockFile, then ask
 * IsHandheldInstanceRunning, so both must agree on that path and asking must not disturb the
 * holder.
 */
#include "platform/device/handheld_instance.h"
#include "platform/private_files.h"
#include "tests/platform/device/device_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <memory>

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
    // The inner QFileInfo cuts the lock's path down to its folder and the outer one reads that
    // folder's mode: 0700 passes, while 0750 would leave ReadGroup and ExeGroup set.
    EXPECT_FALSE(QFileInfo(QFileInfo(lock).path()).permissions() & others);
    // Another device has a lock of its own.
    const Device other = devicetest::MakeFactoryDevice(QStringLiteral("instance-other"));
    EXPECT_NE(HandheldInstanceLockFile(other), lock);
}

TEST(HandheldInstance, HeldOnlyWhileAProgramHoldsIt)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("instance-held"));
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
    // Asking makes no lock file.
    EXPECT_FALSE(QFileInfo::exists(HandheldInstanceLockFile(device)));
    LockOutcome outcome = LockOutcome::Unavailable;
    std::unique_ptr<ProcessLock> held =
        TakeProcessLock(HandheldInstanceLockFile(device), 0, outcome);
    ASSERT_TRUE(held);
    EXPECT_TRUE(IsHandheldInstanceRunning(device));
    // Asking leaves the lock with its holder.
    EXPECT_EQ(TakeProcessLock(HandheldInstanceLockFile(device), 0, outcome), nullptr);
    EXPECT_EQ(outcome, LockOutcome::HeldElsewhere);
    held.reset();
    EXPECT_FALSE(IsHandheldInstanceRunning(device));
}

/// What a program that ended without freeing its lock (killed, crashed) may leave behind: a
/// lock file naming it, an empty one just made, one from an older program. None is held.
TEST(HandheldInstance, LockFileLeftBehindIsNotHeldWhateverItHolds)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("instance-stale"));
    const QString path = HandheldInstanceLockFile(device);
    for (const QByteArray& left :
         {QByteArray("4194303\nHourloomCE\n") + QSysInfo::machineHostName().toUtf8() + "\n",
          QByteArray(), QByteArray("1\nHourloomCE\nanother-host\n")}) {
        QFile lock(path);
        // Opening empties the file, so the second round, which writes no bytes, leaves a
        // zero-length file.
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(left);
        lock.close();
        EXPECT_FALSE(IsHandheldInstanceRunning(device)) << left.constData();
        LockOutcome outcome = LockOutcome::Unavailable;
        // The lock returned here is a temporary, freed at the end of the statement, so the next
        // round finds the path unheld.
        EXPECT_NE(TakeProcessLock(path, 0, outcome), nullptr) << left.constData();
    }
}

} // namespace
