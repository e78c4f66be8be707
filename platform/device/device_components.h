#pragma once

// The device's built-in components: the database provider through which the handheld program
// reaches its database, the synchronisation provider and the HTML viewer. Each is a library
// stub in the device's system folder, and a component that registers itself also has a
// registration key in the machine hive:
//
//   \Windows\<file>                    a library stub "library=<file>" (device_stub.h)
//   HKLM\System\Components\<file>      value "Module" (text): the device path of the file
//
// A component counts as present when its file is its stub, and as registered when, besides,
// its registration key names a device path that leads to its stub. Registration is what a
// library's own registration entry does on the device; it is the same call whether the
// installer, the handheld program or a fixture makes it. Files are looked for in \Windows only:
// the device never takes a component from a folder that a program or its data names.
//
// The database provider is five components, all of which must be registered for the handheld
// program to open its database; when one is missing, it reports the device's data subsystem
// as damaged and asks for the provider to be installed again.

#include "platform/device/device.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

enum class DeviceComponent {
    AdoCe,           // adoce31.dll: the database objects
    AdoxCe,          // adoxce31.dll: the catalog objects (tables and their columns)
    DataConversion,  // msdadc.dll
    ErrorLookup,     // msdaer.dll
    StorageProvider, // msdaosp.dll: the provider of the device's database files
    AdoSync,         // adosync.dll: the synchronisation provider of database tables
    HtmlView,        // htmlview.dll: the HTML viewer
};

/// Every component, the database provider's first.
QList<DeviceComponent> AllDeviceComponents();
/// The components that make up the database provider.
QList<DeviceComponent> DatabaseProviderComponents();

/// The component's file name, e.g. "adosync.dll".
QString ComponentFileName(DeviceComponent component);
/// The component whose file is `fileName`, compared without regard to case.
std::optional<DeviceComponent> FindComponent(QStringView fileName);
/// "\Windows\" and the file name.
QString ComponentDevicePath(DeviceComponent component);

/// Puts the component's stub into \Windows. Registers nothing.
bool InstallComponent(const Device& device, DeviceComponent component, QString& error);
/// Whether \Windows holds the component's stub.
bool IsComponentPresent(const Device& device, DeviceComponent component);

/// Registers the library `fileName` (any letter case): it must be a component and its stub
/// must be present in \Windows. Writes its registration key in one write; registering again
/// changes nothing. False, with the reason in `error`, when the library is no component, is not
/// there, or the hive refuses the write (damaged, too large, unwritable).
bool RegisterComponent(const Device& device, QStringView fileName, QString& error);
/// Whether the component is present and its registration names its stub. A registration that
/// is damaged (no "Module" text, a path the device refuses, a file that is not this
/// component's stub) or in a hive that cannot be read counts as none.
bool IsComponentRegistered(const Device& device, DeviceComponent component);

/// The database provider's components that are not registered; empty when the provider can
/// be used.
QList<DeviceComponent> MissingDatabaseProvider(const Device& device);
