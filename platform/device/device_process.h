#pragma once

// Starting programs on the simulated device. A device program is a program stub (device_stub.h)
// whose file name is in a fixed table; the table names the host program that runs in its place
// and where that program lies below the host folder of the project's programs:
//
//   Hourloom.exe  ->  HourloomCE, at handheld/HourloomCE
//
// Nothing else is ever started: not a stub outside the table, not a stub whose content names
// another program than the table gives for its file name, not a path the device refuses, and
// never a host path taken from device or registry data. The host program is started by its
// absolute path with an argument list and no shell, with these in its environment:
//
//   HOURLOOM_DEVICE_ROOT     the device's folder on the host (Device::Root)
//   HOURLOOM_DEVICE_MODULE   the program's own device path ("\Program Files\Hourloom\Hourloom.exe")
//
// and the host folder of its stub as its working folder.

#include "platform/device/device.h"
#include "platform/device/device_stub.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

inline constexpr char kDeviceRootVariable[] = "HOURLOOM_DEVICE_ROOT";
inline constexpr char kDeviceModuleVariable[] = "HOURLOOM_DEVICE_MODULE";

struct DeviceProgramEntry {
    QStringView stubName;    // the program's file name on the device
    QStringView hostProgram; // the name its stub must hold
    QStringView hostPath;    // the host program, relative to the host program folder
};

/// The table entry of the program file `fileName` (any letter case); null when it has none.
const DeviceProgramEntry* FindDeviceProgram(QStringView fileName);

enum class DeviceProcessError {
    None,
    BadPath,            // the device refuses the path (device_path.h)
    NotFound,           // nothing at the path, or a folder
    NotInTable,         // the file name is no device program
    NotAStub,           // the file is not a program stub
    StubMismatch,       // the stub names another program than the table gives for its name
    HostProgramMissing, // the host program is missing or cannot be executed
    StartFailed,        // the system did not start the host program
};

/// How a device program is started: what DeviceProcess checked and resolved.
struct DeviceLaunch {
    QString devicePath;  // the program's device path, in the device's spelling
    QString hostProgram; // the absolute path of the host program
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingFolder;
};

class DeviceProcess {
public:
    /// Looks host programs up below the folder of the running program (GetProgramFolder).
    explicit DeviceProcess(Device device);
    /// Looks host programs up below `hostProgramFolder`: for tests and for programs that do
    /// not live in the project's program folder. Never pass a path read from device data.
    DeviceProcess(Device device, QString hostProgramFolder);

    /// Checks the program at `devicePath` and resolves how it would start, starting nothing.
    /// Nothing, with the reason in LastError and ErrorText, when it is refused.
    std::optional<DeviceLaunch> Prepare(QStringView devicePath, const QStringList& arguments);
    /// Starts the program as `process`'s child and waits until it has started; the caller
    /// owns the process (waits for it, reads its output). False when refused or not started.
    bool Start(QProcess& process, QStringView devicePath, const QStringList& arguments);
    /// Starts the program on its own and returns at once with its process id.
    std::optional<qint64> StartDetached(QStringView devicePath, const QStringList& arguments);

    /// What became of a program started on its own and watched through its first moments.
    struct WatchedStart {
        qint64 processId = 0;
        /// Set when it ended within the watch: the exit code, or -1 when a signal ended it.
        std::optional<int> exitCode;
    };
    /// Starts the program on its own, as StartDetached does, and watches it for up to
    /// `watchMs`, less once the handheld program holds its device's instance lock: a program
    /// the system cannot load (a library missing) ends at once, and that is reported instead of
    /// a start. Nothing, with the reason in ErrorText, when it was refused or could not be run.
    std::optional<WatchedStart> StartDetachedWatched(QStringView devicePath,
                                                     const QStringList& arguments, int watchMs);

    DeviceProcessError LastError() const { return m_lastError; }
    /// A sentence naming the program and the reason of the last refusal; empty after a success.
    const QString& ErrorText() const { return m_errorText; }

private:
    std::optional<DeviceLaunch> Refuse(DeviceProcessError error, const QString& text);

    Device m_device;
    QString m_hostProgramFolder;
    DeviceProcessError m_lastError = DeviceProcessError::None;
    QString m_errorText;
};

/// What a program started by DeviceProcess finds in its environment.
struct DeviceProgramEnvironment {
    QString deviceRoot;
    QString modulePath;
};
/// The running program's device and own device path; nothing when it was not started on a
/// device (either variable missing or empty).
std::optional<DeviceProgramEnvironment> ReadDeviceProgramEnvironment();

/// A program file found on the device.
struct DeviceProgramFile {
    QString devicePath;
    /// The stub's content; nothing when the file is no stub.
    std::optional<DeviceStub> stub;
};
/// The files with the ending ".exe" (any letter case) on the device, in path order. Links are
/// not followed; the search stops after kMaxProgramSearchEntries entries.
inline constexpr int kMaxProgramSearchEntries = 100000;
QList<DeviceProgramFile> FindDevicePrograms(const Device& device);

/// Splits a device command line into arguments: blanks and tabs separate them, double quotes
/// group blanks into one argument and are removed. "-syncend" gives {"-syncend"};
/// "a \"b c\"" gives {"a", "b c"}.
QStringList SplitDeviceCommandLine(QStringView commandLine);
