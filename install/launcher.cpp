/*
 * Starts the application manager on the package's ini file and turns what happened into messages
 * and an exit code. RunDeviceInstall passes control to LaunchAppManager, which looks up the
 * manager in the machine hive and enters the launcher's folder before it touches the sync manager,
 * so a failure up to there returns with nothing to restart. From the stop onwards, control runs
 * through to the restart whatever the outcome. Both programs pass through OwnProgram, which
 * decides whether a registered path may be started. LauncherContext carries the folder, the hive
 * and the message callbacks.
 */
#include "install/launcher.h"

#include "install/ce_package.h"
#include "platform/activesync/partnership.h"
#include "platform/registry_store.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <optional>

namespace {

constexpr char kAppManagerProgram[] = "hl-ceappmgr";
constexpr char kSyncManagerProgram[] = "hl-wcesmgr";

/// A sentence for a registry error, in place of the system's text for its code.
QString GetSystemErrorText(RegistryError error)
{
    switch (error) {
    case RegistryError::None:
        return QString();
    case RegistryError::NotFound:
        return QStringLiteral("The key or value does not exist.");
    case RegistryError::AccessDenied:
        return QStringLiteral("The registry file cannot be read.");
    case RegistryError::TooLarge:
        return QStringLiteral("The registry file is too large to be read.");
    case RegistryError::Corrupt:
        return QStringLiteral("The registry file is damaged.");
    case RegistryError::WrongType:
        return QStringLiteral("The value is not a text.");
    default:
        return QStringLiteral("Registry error %1.").arg(static_cast<long>(error));
    }
}

/// The program `name` in the launcher's folder when `registered` leads to it; else nothing.
std::optional<QString> OwnProgram(const LauncherContext& context, const QString& registered,
                                  const char* name)
{
    // The canonical form resolves symbolic links and "..", so two spellings of one file compare
    // equal.
    const QString own =
        QFileInfo(QDir(context.ownFolder).filePath(QLatin1String(name))).canonicalFilePath();
    const QFileInfo given(registered);
    // canonicalFilePath() is empty for a file that does not exist. Without the test on `own`, a
    // missing program and a missing registered path would both be empty and count as a match.
    if (own.isEmpty() || given.canonicalFilePath() != own || !given.isExecutable())
        return std::nullopt;
    return own;
}

// Read afresh by both the stop and the start, so each goes by what the hive holds at that moment.
std::optional<QString> ReadSyncManagerPath(const LauncherContext& context)
{
    const auto registered = RegistryStore(context.machineHive)
                                .ReadString(RegistryPath::Parse(kSyncManagerAppPathKey), QString());
    if (!registered || registered->isEmpty())
        return std::nullopt;
    return OwnProgram(context, *registered, kSyncManagerProgram);
}

/// How the application manager went, as it told it.
struct AppManagerOutcome {
    // Stays false for a crash and for any exit code other than 0.
    bool succeeded = false;
    /// What it did (its standard output).
    QString done;
    /// Its errors (its error output).
    QString errors;

    // Call it after the process has ended and only once: reading the two channels empties them.
    // The exit code means something only after a normal exit, so the exit status is tested first.
    static AppManagerOutcome Of(QProcess& process)
    {
        return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(),
                QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
    }

    /// What it did when it succeeded, else the errors it gave.
    void Show(const LauncherContext& context) const
    {
        // Errors told along with a success go to the error output, not into a box, so that the
        // user sees a single message.
        if (succeeded && !errors.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(errors));
        // `showDone` may be left unset, while `showError` is called without a test and has to be
        // set whenever errors are shown.
        if (succeeded && !done.isEmpty() && context.showDone)
            context.showDone(done);
        else if (!succeeded && !errors.isEmpty())
            context.showError(errors);
    }
};

} // namespace

bool IsQuietCommandLine(const QStringList& arguments)
{
    // The comparison is exact, case included: "/quiet" alone is quiet, while "/QUIET" or "/quiet
    // x" is not.
    return arguments.join(u' ') == QStringView(kQuietSwitch);
}

bool StopSyncManager(const LauncherContext& context)
{
    const std::optional<QString> manager = ReadSyncManagerPath(context);
    if (!manager)
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(*manager, {QStringLiteral("/quit")});
    if (!process.waitForStarted())
        return false;
    // -1 waits without a limit. The default would give up after 30 seconds, and the destructor of
    // `process` would then kill the program while it is still closing.
    process.waitForFinished(-1);
    return true;
}

bool StartSyncManager(const LauncherContext& context)
{
    const std::optional<QString> manager = ReadSyncManagerPath(context);
    // Detached, so that the sync manager lives on after the launcher exits.
    return manager && QProcess::startDetached(*manager, {});
}

bool LaunchAppManager(const QString& iniName, bool showErrors, const LauncherContext& context)
{
    const auto show = [&](const QString& text) {
        if (showErrors)
            context.showError(text);
        // Always false, so that a failing step can report and return in one statement, also when
        // nothing is shown.
        return false;
    };
    const QString keyPath = QString::fromUtf16(kAppManagerAppPathKey);
    const RegistryStore machine(context.machineHive);
    const RegistryPath key = RegistryPath::Parse(keyPath);
    // An unreadable hive ends here as well as an absent key. LastError() tells them apart: when it
    // is None the key is simply not there, and the text for NotFound is given.
    if (!machine.KeyExists(key))
        return show(QStringLiteral("Could not successfully open registry to extract the location "
                                   "of Windows CE Application Manager:\n\nHKEY_LOCAL_MACHINE\\%1"
                                   "\n\n Your installation of Windows CE Services might be "
                                   "damaged.\n\n Windows error:\n\n%2")
                        .arg(keyPath, GetSystemErrorText(machine.LastError() == RegistryError::None
                                                             ? RegistryError::NotFound
                                                             : machine.LastError())));
    const std::optional<QString> managerPath = machine.ReadString(key, QString());
    if (!managerPath)
        return show(QStringLiteral("Could not successfully read registry key to exctract the "
                                   "location of Windows CE Application Manager:\n\n"
                                   "HKEY_LOCAL_MACHINE\\%1\\(Default)\n\n Your installation of "
                                   "Windows CE Services might be damaged.\n\n Windows error:\n\n"
                                   "%2")
                        .arg(keyPath, GetSystemErrorText(machine.LastError())));

    const QString folder = context.ownFolder;
    // Changes the folder of the whole process, which the programs started below inherit.
    if (!QDir::setCurrent(folder))
        return show(QStringLiteral("Could not successfully change directory to [%1] to access "
                                   "Windows CE CAB files. Windows error:\n\n%2")
                        .arg(folder, QStringLiteral("The folder cannot be entered.")));
    // One argument, blanks and all; shown quoted, as a command line would carry it.
    const QString ini = QDir(folder).filePath(iniName);
    // For the message only; the process gets `ini` without quotes.
    const QString quoted = u'"' + ini + u'"';

    // The result is not needed: without a sync manager to stop, the install goes on. Don't return
    // between here and StartSyncManager, or the sync manager would stay stopped.
    StopSyncManager(context);
    bool ran = false;
    std::optional<AppManagerOutcome> outcome;
    // Holds for the case that OwnProgram refuses the registered path; a failed start replaces it
    // with the error of the process.
    QString error = QStringLiteral("It is not Hourloom's own application manager (%1 in %2).")
                        .arg(QLatin1String(kAppManagerProgram), folder);
    if (const std::optional<QString> manager =
            OwnProgram(context, *managerPath, kAppManagerProgram)) {
        QProcess process;
        // Quiet, what it did is not told, and its errors go where the launcher's would.
        if (showErrors) {
            // Keeps output and errors apart, as AppManagerOutcome::Of reads each on its own.
            process.setProcessChannelMode(QProcess::SeparateChannels);
        } else {
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.setStandardOutputFile(QProcess::nullDevice());
        }
        process.start(*manager, {ini});
        ran = process.waitForStarted();
        if (ran)
            process.waitForFinished(-1);
        else
            error = process.errorString();
        // Taken here because `process` and its buffered output end with this block.
        if (ran && showErrors)
            outcome = AppManagerOutcome::Of(process);
    }
    if (!ran)
        show(QStringLiteral("Could not successfully invoke Windows CE Application Manager:\n\n%1"
                            "\n\nwith the Windows CE install initialization file:\n\n%2\n\nYour "
                            "installation of Windows CE Services might be damaged.\n\nWindows "
                            "error:\n\n%3")
                 .arg(*managerPath, quoted, error));
    StartSyncManager(context);
    // Told once the sync manager runs again: the box waits for the user.
    if (outcome)
        outcome->Show(context);
    // Tells that the application manager ran, not that it succeeded: if it ends with code 3, its
    // errors are shown and the launcher still exits with 1.
    return ran;
}

int RunDeviceInstall(const QStringList& arguments, const LauncherContext& context)
{
    return LaunchAppManager(QLatin1String(kPackageIniName), !IsQuietCommandLine(arguments), context)
               ? 1
               : 0;
}
