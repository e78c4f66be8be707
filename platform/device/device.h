#pragma once

// A simulated handheld device: a folder on the host that holds
//
//   device.ini          the device's identity (id, name) and whether it is connected
//   fs/                 its file system; device paths map onto it (device_path.h)
//   registry/HKLM.ini   its machine hive: HKEY_LOCAL_MACHINE of the device
//   registry/HKCU.ini   its user hive: HKEY_CURRENT_USER of the device
//
// The hives are registry files of the program's registry layer (platform/registry_store.h),
// with its rules: several processes may read and write one hive at once; a hive that is
// missing reads as empty and is made at the first write; a hive over the layer's size bound is
// refused without being read, a damaged one is refused, and neither is ever changed.
//
// device.ini is a small INI file:
//
//   [Device]
//   Id=<1 to 64 letters, digits and "-": names the device's files on the host, e.g. its locks>
//   Name=<any text>
//   Connected=true|false
//
// Opening a device reads device.ini only; the connection state is read again at each ask, as
// another process (the tool, the sync manager) may change it at any time.

#include "platform/device/device_path.h"
#include "platform/registry_store.h"

#include <QString>
#include <QStringView>

#include <optional>

enum class DeviceHive { LocalMachine, CurrentUser };

inline constexpr qsizetype kMaxDeviceNameLength = 256;

enum class DeviceError {
    None,
    Missing,      // no folder at the root given
    NotADevice,   // a folder without device.ini
    NotEmpty,     // a new device was asked for in a folder that holds something
    BadName,      // a new device's name is empty or longer than kMaxDeviceNameLength
    Damaged,      // device.ini cannot be understood, or its id is not a valid id
    TooLarge,     // device.ini is beyond the size read
    AccessDenied, // a file or folder of the device cannot be read or written
};

/// One sentence naming the reason, for messages; with `folder`, the sentence of a missing
/// device names it.
QString DescribeDeviceError(DeviceError error, const QString& folder = QString());
/// One sentence saying why a hive refused a call, for messages.
QString DescribeHiveError(DeviceHive hive, RegistryError error);
/// The same for the last call on `store`, one of the device's hives, with the system's reason
/// when the hive could not be written.
QString DescribeHiveError(DeviceHive hive, const RegistryStore& store);

class Device {
public:
    /// The name a new device gets when none is given.
    static QString DefaultName();

    /// Makes a new, empty device at `root`: a folder that does not exist yet or is empty. Its
    /// id is new, it is not connected, its file system and hives are empty. Folders are made
    /// for the user alone. Nothing is made when `root` holds anything already or the name is
    /// refused; what was made is taken away again when a later step fails.
    static std::optional<Device> Create(const QString& root, const QString& name,
                                        DeviceError& error);
    /// Opens the device at `root` by reading its device.ini. Changes nothing.
    static std::optional<Device> Open(const QString& root, DeviceError& error);

    /// The absolute, cleaned host path of the device's folder.
    const QString& Root() const { return m_root; }
    const QString& Id() const { return m_id; }
    const QString& Name() const { return m_name; }

    /// The host folder of the device's file system.
    QString FileSystemRoot() const;
    /// The host path of a hive's registry file.
    QString HiveFile(DeviceHive hive) const;
    /// A store on a hive's file; see the registry layer for its guarantees. A hive reached
    /// through a link that leads out of the device's folder (the registry folder, the file or
    /// its lock) is neither read nor written: every call fails with AccessDenied.
    RegistryStore Hive(DeviceHive hive) const;

    /// Maps a device path onto the device's file system (MapDevicePath).
    std::optional<DevicePath> MapPath(QStringView devicePath, DevicePathError& error) const;

    /// Whether the device is connected now, read from device.ini; nothing, with the reason in
    /// `error`, when device.ini cannot be read. A Connected entry that is missing or holds
    /// anything but "true" reads as not connected.
    std::optional<bool> IsConnected(DeviceError& error) const;
    /// Connects or disconnects the device: one rewrite of device.ini under its lock, keeping
    /// every other entry. False, with device.ini unchanged, when it cannot be read or written.
    bool SetConnected(bool connected, DeviceError& error) const;

private:
    Device(QString root, QString id, QString name);

    QString m_root;
    QString m_id;
    QString m_name;
};
