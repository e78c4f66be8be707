#pragma once

// The desktop's calls on the connected device for the synchronisation set-up: reading where
// the handheld program is installed, starting it there with a switch, deleting a device file,
// and the bridge to the desktop-to-device filter that copies the desktop's tables into a new
// device database. Each call opens its own remote session and ends it again. Failures are
// reported through the results and the texts given back; nothing is shown here.

#include "data_access/data_source_locator.h"

#include <QString>
#include <QtGlobal>

#include <functional>

/// The key of the desktop's machine hive that names the Windows CE application manager; the
/// filter lies in the manager's folder.
inline constexpr char16_t kApplicationManagerAppPathKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAPPMGR.EXE";

/// The folder below which the device's programs are found (see DeviceProcess); the running
/// program's folder when empty. Gives the one it replaces. For tests.
QString SetDeviceProgramFolder(const QString& folder);

/// The handheld program's install folder as the device's registry gives it ("InstallLocation").
/// False, with the reason in `errorText` when it is given, when there is no connected device or
/// the value cannot be read.
bool GetRemoteInstallLocation(QString& folder, QString* errorText = nullptr);
/// Starts the handheld program in `folder` on the device with "-" and `switchText` as its
/// command line; does not wait for it.
bool RunRemoteProgram(const QString& folder, const QString& switchText);
/// The program registers the device's synchronisation provider.
bool RunRemoteRegAdoSync(const QString& folder);
/// A running program on the device closes.
bool RunRemoteShutdown(const QString& folder);
/// Deletes a device file (a database with its companion files); false, with the reason in
/// `errorText` when it is given, when it is not there or cannot be deleted.
bool RemoveRemoteFile(const QString& devicePath, QString* errorText = nullptr);

/// The desktop database as the filter is given it.
struct SyncDesktopDatabase {
    /// As messages name it: the file for the embedded engine, the server's database otherwise.
    QString shownName;
    /// How to open it (a password in memory only).
    CVOLocator locator;
    /// The program key below "Software" whose "DataSources" section describes it.
    QString dataSourceKey;
};

/// Registers the program's own link components in the desktop's machine hive where nothing is
/// registered yet: the sync manager beside the program, and the application manager's path,
/// whose folder is where the filter is looked for. False when a value could not be written.
bool RegisterOwnLinkComponents();

/// Finds the desktop-to-device filter through the application manager's registered path and
/// calls it. The filter is the program's own: it is found only in the program's folder.
class AdoFiltrBridge {
public:
    /// Copies the tables of `tableList` into a new device database at `deviceDatabase` and,
    /// with `synchronise` set, registers it with the current partnership.
    bool DesktopToDevice(const SyncDesktopDatabase& desktop, const QString& tableList,
                         int synchronise, int overwrite, const QString& deviceDatabase);
    /// Calls the filter's entry `entry` with the arguments; true when it ran and succeeded.
    bool CallAdoFiltrFunc(const QString& entry, const SyncDesktopDatabase& desktop,
                          const QString& tableList, int synchronise, int overwrite,
                          const QString& deviceDatabase);

    /// The result code of the last call; 0 when none failed.
    qint32 LastResult = 0;
    /// What went wrong in the last call; empty when nothing did.
    QString ErrorText;

private:
    bool Fail(qint32 result, const QString& text);
};

/// Waits, calling `pump` between looks, until no handheld program runs on the desktop's device
/// or `timeoutMs` went by; true when none runs.
bool WaitForRemoteProgramEnd(int timeoutMs, const std::function<void()>& pump);
