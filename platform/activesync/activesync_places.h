#pragma once

// Where the desktop's side of the link keeps things. Each choice is made in one function here:
//
//   the desktop's hives     registry files of the registry layer: HKEY_CURRENT_USER is the
//                           user's own file, HKEY_LOCAL_MACHINE a file of its own beside it
//   the device              the environment variable HOURLOOM_DEVICE_ROOT when it is set and
//                           not empty (tests, scripts), else the text value "Device Folder" of
//                           HKCU "Software\Microsoft\Windows CE Services" (the desktop's setting)
//   synchronisation state   the records of the last synchronisations and the conflict files,
//                           in the user's data folder

#include "platform/registry_store.h"

#include <QString>

#include <optional>

enum class DesktopHive { LocalMachine, CurrentUser };

/// The key of the link's settings in the desktop's user hive.
inline constexpr char16_t kWindowsCeServicesKey[] = u"Software\\Microsoft\\Windows CE Services";
inline constexpr char16_t kDeviceFolderValue[] = u"Device Folder";

/// The registry file that stands for one of the desktop's hives.
QString DesktopHiveFile(DesktopHive hive);

/// The host folder of the device the desktop is linked with; nothing when none is set.
std::optional<QString> ConfiguredDeviceRoot();
/// Makes `root` the desktop's device in the user hive; an empty text forgets it. The
/// environment variable, when set, still wins.
bool SetConfiguredDeviceRoot(const QString& root);

/// The folder of the synchronisation records and conflict files, made for the user alone when
/// missing.
QString SyncStateFolder();
