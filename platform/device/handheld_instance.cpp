/*
 * Derives a lock file's path from the device's id and tests that lock, without ever taking it.
 */
#include "platform/device/handheld_instance.h"

#include "platform/private_files.h"

QString HandheldInstanceLockFile(const Device& device)
{
    return PrivateRuntimeFolder() + QStringLiteral("/device-") + device.Id() +
           QStringLiteral(".lock");
}

bool IsHandheldInstanceRunning(const Device& device)
{
    return IsProcessLockHeld(HandheldInstanceLockFile(device));
}
