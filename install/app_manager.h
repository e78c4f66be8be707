#pragma once

// hl-ceappmgr, the application manager: installs a package (ce_package.h) onto the desktop's
// connected device and removes it again, calling the package's setup library around the copy.
//
// Install: the device must be connected and both its hives readable; the setup library is
// loaded from the program folder and must have its four hooks; then Install_Init, the files
// copied into the install folder (each first under a temporary name, then renamed into place),
// and Install_Exit with the folder. Any failure on the way (a refusing hook, a file that
// cannot be written, the device pulled) takes away again what this install put on the device,
// so the install folder is recorded only once every file is in place. What cannot be taken
// away (the device's folder gone meanwhile) is named in the message; the next install or
// removal takes away what an install stopped half-way left: copies under their temporary
// names, earlier files kept for an undo, and new hive files never put in place.
//
// Removal: the same checks, Uninstall_Init with the folder, what an interrupted install left
// and the package's files deleted, then Uninstall_Exit. A refusing Uninstall_Init leaves
// everything as it was.
//
// No file of the package is written, and no hive read or written, through a link that leads
// out of the device's folder: the install or removal is refused before anything is changed.

#include "install/ce_package.h"
#include "platform/activesync/device_write_gate.h"
#include "platform/device/device.h"

#include <QString>

#include <functional>

/// Receives what the application manager and the setup library tell the user.
using AppManagerMessages = std::function<void(const QString& caption, const QString& text)>;

struct AppManagerContext {
    /// The folder from which the setup library is loaded: the program's own.
    QString programFolder;
    /// Where messages go.
    AppManagerMessages show;
    /// Told, once an install or a removal is done, what was done.
    std::function<void(const QString& text)> done;
    /// Asked before each write to the device (tests pull the device or fail a write there).
    DeviceWriteHook writeHook;
};

/// Installs `package` onto `device`. True when every file is in place and recorded.
bool InstallPackage(const CePackage& package, const Device& device,
                    const AppManagerContext& context);
/// Removes `package` from `device`. True when the setup library let it go and every file of it
/// is gone.
bool RemovePackage(const CePackage& package, const Device& device,
                   const AppManagerContext& context);

/// The file of the setup library `name` in `programFolder`.
QString SetupLibraryFile(const QString& programFolder, const QString& name);

/// Records `programFolder`'s hl-ceappmgr as the desktop's application manager in the machine
/// hive `machineHive`, where the launcher looks for it. False, with the system's reason in
/// `problem` when it gave one, when the hive did not take it.
bool RegisterAppManager(const QString& programFolder, const QString& machineHive, QString& problem);

/// Runs hl-ceappmgr's command line (without the program's name): "[--remove] <ini file>" on
/// the desktop's configured device, or "--register" (RegisterAppManager in the desktop's
/// machine hive). Exit code: 0 done, 1 refused or failed, 2 a wrong command line.
int RunAppManager(const QStringList& arguments, const AppManagerContext& context);
