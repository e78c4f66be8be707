#pragma once

// Devices for the device tests: each test makes its own in a scratch folder.

#include "platform/device/device.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace devicetest {

/// The handheld program's place on the devices of the tests.
inline const QString kProgramPath = QStringLiteral("\\Program Files\\Hourloom\\Hourloom.exe");

/// A new factory device in a scratch folder of its own.
Device MakeFactoryDevice(const QString& purpose);

/// A new host program folder that holds the test probe as the handheld program's host program,
/// so DeviceProcess starts the probe for the handheld program's stub.
QString MakeProbeFolder();

/// Writes a program stub naming `hostProgram` at `devicePath`.
void InstallProgramStub(const Device& device, const QString& devicePath = kProgramPath,
                        const QString& hostProgram = QStringLiteral("HourloomCE"));

/// Writes `bytes` at `relativePath` below the device's folder, making the folders above.
void WriteDeviceFile(const Device& device, const QString& relativePath, const QByteArray& bytes);

/// Makes the file at `path` `size` bytes long without writing them.
void MakeSparseFile(const QString& path, qint64 size);

/// The lines of the probe's log on `device` once it has `count` of them, waiting at most ten
/// seconds; the test fails when they do not come.
QStringList WaitForProbeLines(const Device& device, int count);

} // namespace devicetest
