#pragma once

// deviceinstall, the install launcher: the desktop's set-up starts it from the folder that
// holds the handheld package; it hands the package's "cedeviceinstall.ini" to the application
// manager, with the sync manager stopped while the application manager runs and started again
// afterwards. Both are found through the desktop's machine hive:
//
//   Software\Microsoft\Windows\CurrentVersion\App Paths\CEAppMgr.exe  (default): the manager
//   Software\Microsoft\Windows\CurrentVersion\App Paths\WCESMGR.EXE   (default): sync manager
//
// A registered path is started only when it is the project's own program of that name
// ("hl-ceappmgr", "hl-wcesmgr") in the launcher's folder; anything else counts as a program
// that could not be started. Without a registered sync manager, stopping and starting it are
// passed over.

#include <QString>
#include <QStringList>

#include <functional>

inline constexpr char16_t kAppManagerAppPathKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
inline constexpr char16_t kSetupErrorCaption[] = u"Windows CE Setup Error";
inline constexpr char16_t kSetupCaption[] = u"Windows CE Setup";
inline constexpr char16_t kQuietSwitch[] = u"/quiet";

struct LauncherContext {
    /// The launcher's own folder: where the ini file and the project's programs are.
    QString ownFolder;
    /// The desktop's machine hive.
    QString machineHive;
    /// Shows an error box (caption kSetupErrorCaption, no owner).
    std::function<void(const QString& text)> showError;
    /// Shows what the application manager did, once it succeeded (an information box, caption
    /// kSetupCaption, no owner).
    std::function<void(const QString& text)> showDone;
};

/// Whether the command line (the arguments after the program's name, joined by blanks) is
/// exactly "/quiet".
bool IsQuietCommandLine(const QStringList& arguments);

/// Runs the application manager on `iniName` in the launcher's folder, stopping the sync
/// manager before and starting it after. True when the application manager was started and has
/// ended. Only with `showErrors` are errors shown, and so is how the application manager
/// ended: what it did (its standard output) when it succeeded, else why not (its error
/// output), so that a user who started the install from a menu sees the outcome.
bool LaunchAppManager(const QString& iniName, bool showErrors, const LauncherContext& context);

/// The launcher's exit code for its command line: 1 when the application manager ran, else 0.
int RunDeviceInstall(const QStringList& arguments, const LauncherContext& context);

/// Runs the sync manager with "/quit" and waits for it to end. False when none is registered
/// or it could not be started.
bool StopSyncManager(const LauncherContext& context);
/// Starts the sync manager without arguments and does not wait. False when none is registered
/// or it could not be started.
bool StartSyncManager(const LauncherContext& context);
