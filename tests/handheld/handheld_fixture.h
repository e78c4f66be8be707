#pragma once

// Devices for the handheld program's tests: each test makes its own in a scratch folder.

#include "platform/device/device.h"

#include <QString>

#include <memory>

class HandheldApp;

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

/// A new handheld program over the database in kInstallFolder of `device`, with its main
/// window made as its start makes it; null, with the test failed, when either cannot be made.
std::unique_ptr<HandheldApp> OpenWindowOnDevice(const Device& device);
/// Adds a time record of 14 March 2026 for `client` and `project` through the program's
/// document; the test fails when it is refused.
void AddTimeRecord(HandheldApp& app, const QString& client, const QString& project = {});

} // namespace handheldtest
