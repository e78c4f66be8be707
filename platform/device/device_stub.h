#pragma once

// Programs and libraries on the device are stub files: a few lines of text that say what stands
// behind the file, never code. A stub is UTF-8, at most kMaxDeviceStubSize bytes:
//
//   hourloom-device-stub
//   program=HourloomCE      a program: the host program that runs in its place (device_process.h)
//
//   hourloom-device-stub
//   library=adosync.dll     a library: the built-in component it is (device_components.h)
//
// Blank lines and line ends of either kind are allowed; anything else makes the file no stub.

#include "platform/device/device.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

inline constexpr qint64 kMaxDeviceStubSize = 1024;

enum class DeviceStubKind { Program, Library };

struct DeviceStub {
    DeviceStubKind kind = DeviceStubKind::Program;
    /// The host program's or the component's name: 1 to 64 letters, digits, ".", "_" or "-".
    QString name;

    bool operator==(const DeviceStub&) const = default;
};

/// The stub `bytes` hold; nothing when they are not one.
std::optional<DeviceStub> ParseDeviceStub(QByteArrayView bytes);
/// The file content of `stub`.
QByteArray FormatDeviceStub(const DeviceStub& stub);

/// Reads the stub file at the host path `hostPath` without reading more than a stub's size;
/// nothing when it is missing, not a file, larger than a stub or not a stub.
std::optional<DeviceStub> ReadDeviceStub(const QString& hostPath);

/// Writes `stub` at `devicePath` on `device`, making the folders above it; the file is replaced
/// whole. False, with the reason in `error`, when the path is refused (device_path.h), the stub
/// is not valid or the file cannot be written.
bool WriteDeviceStub(const Device& device, QStringView devicePath, const DeviceStub& stub,
                     QString& error);
