#pragma once

// What the setup library does on the device when the handheld program is installed or
// removed, as plain functions over a device so that they are tested without loading the
// library:
//
//   install   close a running handheld program; after the files are copied, record the
//             install folder ("InstallLocation", install_location.h) and register the
//             database and synchronisation providers
//   removal   close a running handheld program and wait for the database to be let go;
//             remove its database with the database's companion files, its end-of-sync
//             notifications and its registry keys; after the files are removed, remove the
//             install folder when it is empty
//
// A running program is asked to close through its instance channel and waited for; one that
// does not end in time (a question of its own is open) stops the install or the removal with a
// message, as its database is still in use and its files still run.

#include "platform/device/device.h"
#include "platform/registry_store.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>

/// Shows a message to the user: caption, then text.
using SetupMessageSink = std::function<void(const QString& caption, const QString& text)>;

/// How long the hooks wait for a running handheld program to end.
inline constexpr int kHandheldCloseWaitMs = 15000;

/// The handheld database in the install folder.
inline constexpr char16_t kDeviceDatabaseName[] = u"hourloom.cdb";
/// The key of the product, and of its maker, in both device hives.
inline constexpr char16_t kProductKeyPath[] = u"Software\\Quillbrook\\HourloomKQ";
inline constexpr char16_t kMakerKeyPath[] = u"Software\\Quillbrook";

/// The libraries registered by the install, in this order.
inline constexpr const char16_t* kRegisteredLibraries[] = {
    u"Adoce31.dll", u"Adosync.dll", u"Msdadc.dll", u"Msdaer.dll", u"Msdaosp.dll", u"Adoxce31.dll",
};

inline constexpr char16_t kUninstallCaption[] = u"Uninstall Init";
inline constexpr char16_t kSoftResetMessage[] =
    u"Failed to clean up database file. Please soft-reset your device and try again.";

enum class HandheldCloseOutcome {
    NotRunning, // no handheld program runs on the device
    Closed,     // it ran and has ended
    StillOpen,  // it runs on after the wait
};

/// Asks a handheld program running on `device` to close its main window, and waits up to
/// `waitMs` in all for it to end.
HandheldCloseOutcome CloseRunningHandheld(const Device& device, int waitMs);

/// Whether any file of the database set of `databaseDevicePath` (the file and its companions)
/// is locked by another process now.
bool IsDatabaseLockedElsewhere(const Device& device, const QString& databaseDevicePath);

/// Waits until no other process holds any file of the database set of `databaseDevicePath`,
/// or `deadline` has passed. True once the database is free.
bool WaitForDatabaseRelease(const Device& device, const QString& databaseDevicePath,
                            const QDeadlineTimer& deadline);

/// Removes the end-of-sync notifications of the program in `installFolder`: those whose
/// command line is exactly "-syncend" and whose program lies in that folder. Gives how many.
int ClearSyncEndNotifications(const Device& device, const QString& installFolder);

/// The keep-test of a shared key: false only when `name` is not empty, the key exists in
/// `hive` and it has no subkeys; true in every other case, a hive that cannot be read included.
bool RegKeyHasSubkeys(const RegistryStore& hive, const QString& name);

class DeviceSetup {
public:
    DeviceSetup(Device device, SetupMessageSink show, int closeWaitMs = kHandheldCloseWaitMs);

    /// Closes a running handheld program. 1 (stop) with a message when it did not end.
    int InstallInit();
    /// Records `installFolder` and registers the providers. 1 (undo the install) with a
    /// message when the install folder could not be recorded; registration failures are
    /// passed over.
    int InstallExit(const QString& installFolder);
    /// Closes a running handheld program, waits for other processes (the sync manager) to let
    /// its database go, removes the database, notifications and keys. The close and the release
    /// share the close wait; 1 (stop) with the soft-reset message when the database is still in
    /// use after it or cannot be removed; nothing is changed then.
    int UninstallInit(const QString& installFolder);
    /// Removes `installFolder`, the one given to UninstallInit, when it is empty by now.
    int UninstallExit(const QString& installFolder);

private:
    void DeleteProductKeys(DeviceHive hive);

    Device m_device;
    SetupMessageSink m_show;
    int m_closeWaitMs;
};
