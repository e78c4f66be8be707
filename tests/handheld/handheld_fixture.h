#pragma once

// Devices for the handheld program's tests: each test makes its own in a scratch folder.

#include "platform/device/device.h"

#include <QString>

namespace handheldtest {

inline const QString kInstallFolder = QStringLiteral("\\Program Files\\Hourloom");
inline const QString kProgram = QStringLiteral("\\Program Files\\Hourloom\\Hourloom.exe");

/// A new factory device: the database provider registered, the other components present.
Device MakeFactoryDevice(const QString& purpose);
/// A new device with nothing on it.
Device MakeBareDevice(const QString& purpose);
/// A factory device with the program's stub at kProgram and kInstallFolder recorded as its
/// install location, as the installer leaves it.
Device MakeInstalledDevice(const QString& purpose);

} // namespace handheldtest
