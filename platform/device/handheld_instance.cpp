#include "platform/device/handheld_instance.h"

#include "platform/private_files.h"

#include <QLockFile>

QString HandheldInstanceLockFile(const Device& device)
{
    return PrivateRuntimeFolder() + QStringLiteral("/device-") + device.Id() +
           QStringLiteral(".lock");
}

bool IsHandheldInstanceRunning(const Device& device)
{
    QLockFile lock(HandheldInstanceLockFile(device));
    lock.setStaleLockTime(kAbandonedLockMs);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}
