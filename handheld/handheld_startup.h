#pragma once

// The handheld program's start-up steps that run before its window: the three switches with
// which the desktop and the device drive it, the check that it runs from the folder its
// installer recorded, the registration of the synchronisation provider, the end-of-sync
// notification and the opening of its database in the install folder.

#include "platform/device/device.h"
#include "platform/device/install_location.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

class CVOSrcMgr;
class VOKeptConnection;
class InstanceChannel;

enum class HandheldSwitch { None, Shutdown, SyncEnd, RegAdoSync };

/// Whether `arguments` (without the program's own name) hold the switch `name`: an argument
/// whose first character is "-" or "/" and whose rest equals `name` exactly, in letter case too.
bool FindCommandSwitch(const QStringList& arguments, QStringView name);
/// The one switch honoured: the first found in the order shutdown, syncend, regadosync.
HandheldSwitch FindHandheldSwitch(const QStringList& arguments);

/// The command line the device runs the program with after a synchronisation.
inline constexpr char16_t kSyncEndCommandLine[] = u"-syncend";

/// How long a "-shutdown" start waits for the running program to have closed.
inline constexpr int kShutdownWaitMs = 15000;

/// Handles a switch start on `device`, whose running program, if any, listens on `channel`;
/// the process then ends. Shutdown brings the running program forward and asks it to exit
/// through its own Exit command, then waits up to kShutdownWaitMs for it to have ended; syncend
/// asks it to reload (command 1045); regadosync registers the synchronisation provider. With no
/// program running, shutdown and syncend do nothing. Gives whether the request was carried out:
/// for shutdown, whether no program runs any more at the end of the wait.
bool HandleSwitch(HandheldSwitch which, const Device& device, const InstanceChannel& channel);

/// Registers the device's synchronisation provider (adosync.dll) by its own registration.
/// False when it is not on the device or its registration cannot be written.
bool RegisterAdoSync(const Device& device);

/// The outcome of comparing the program's folder with its install location.
struct InstallCheck {
    /// The install folder as a device path; nothing when the program must end.
    std::optional<QString> installFolder;
    /// The message to show when it must end.
    QString message;
};

/// Compares the folder of `modulePath` (the program's own device path; empty when unknown) with
/// the install location read from the device, ignoring letter case and the kind of separator.
/// Refused: message 26132, then a blank line and the reason when the location could not be had;
/// the two folders, each in double quotes on its own line, when they differ.
InstallCheck CheckInstallLocation(const InstallLocation& location, const QString& modulePath);

/// Opens the database "hourloom.cdb" in the install folder through `manager`, making it with
/// its time, expense, pulldown and dependency tables when missing and making any of those
/// tables that is missing. No question and no retry: false ends the start, after the
/// data-access library has reported why, or after message 23636 when the database provider
/// is not registered on the device (`message` then holds it, shown by the caller). With
/// `kept`, the manager's connection is kept open from the set-up on and handed back, for the
/// caller to hold while its next steps use the database.
bool OpenDeviceDataSource(CVOSrcMgr& manager, const Device& device, const QString& installFolder,
                          QString& message, std::unique_ptr<VOKeptConnection>* kept = nullptr);

/// Registers the end-of-sync notification that runs `modulePath` with "-syncend" after each
/// synchronisation, first clearing every notification with that command line (left by an
/// earlier run or another program). Gives its handle; nothing when the device refused.
std::optional<quint32> RegisterSyncEndNotification(const Device& device, const QString& modulePath);
/// Clears the notification `handle` at the program's end.
void ClearSyncEndNotification(const Device& device, quint32 handle);
