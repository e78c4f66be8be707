#pragma once

// The handheld program keeps itself to one running instance per device with an advisory lock
// on a kept lock file (ProcessLock). The lock lives in the user's runtime folder, named after the
// device's id, never on the device: what the device's folder holds may come from anyone who could
// write it, and must neither fake a running program nor stop one from starting.
//
//   <runtime folder>/hourloom/device-<id>.lock
//
// The desktop checks it before it replaces the device's database, which must not happen under
// a running program.

#include "platform/device/device.h"

#include <QString>

/// The host path of the handheld program's instance lock for `device` (TakeProcessLock). The
/// folder is made for the user alone when missing; the lock file itself is not made.
QString HandheldInstanceLockFile(const Device& device);

/// Whether a running handheld program holds the instance lock of `device` now. A lock left by a
/// program that ended without freeing it (killed, crashed) is not held.
bool IsHandheldInstanceRunning(const Device& device);
