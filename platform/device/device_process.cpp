/*
 * Starts the host programs that stand in for device programs, and finds the program files on a
 * device. Prepare is the common gate: it maps the device path, checks the file name against the
 * table and the stub against the entry, and resolves the host program. Start, StartDetached and
 * StartDetachedWatched all go through it and differ only in how the process is run and followed.
 * They share the last error and its text, which Prepare clears on success and a failed start sets
 * again. The watched start forks twice and learns the result through a pipe.
 */
#include "platform/device/device_process.h"

#include "platform/device/handheld_instance.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr DeviceProgramEntry kDevicePrograms[] = {
    {u"Hourloom.exe", u"HourloomCE", u"handheld/HourloomCE"},
};

QString ProgramFolder()
{
    QString folder;
    GetProgramFolder(folder);
    return folder;
}

void Configure(QProcess& process, const DeviceLaunch& launch)
{
    // The program and its arguments are passed separately, so a blank or a quote inside an
    // argument reaches the program unchanged.
    process.setProgram(launch.hostProgram);
    process.setArguments(launch.arguments);
    process.setProcessEnvironment(launch.environment);
    process.setWorkingDirectory(launch.workingFolder);
}

} // namespace

const DeviceProgramEntry* FindDeviceProgram(QStringView fileName)
{
    const auto* entry = std::find_if(
        std::begin(kDevicePrograms), std::end(kDevicePrograms), [fileName](const auto& program) {
            return fileName.compare(program.stubName, Qt::CaseInsensitive) == 0;
        });
    return entry == std::end(kDevicePrograms) ? nullptr : entry;
}

DeviceProcess::DeviceProcess(Device device)
    : DeviceProcess(std::move(device), ProgramFolder())
{
}

// The folder is made absolute here because programs are started in the folder of their stub, where
// a relative path would point somewhere else.
DeviceProcess::DeviceProcess(Device device, QString hostProgramFolder)
    : m_device(std::move(device))
    , m_hostProgramFolder(QDir::cleanPath(QFileInfo(hostProgramFolder).absoluteFilePath()))
{
}

// Always gives nothing, so that a check can refuse and return in one statement. The start methods
// also call it just to record a failure and then return a value of their own type.
std::optional<DeviceLaunch> DeviceProcess::Refuse(DeviceProcessError error, const QString& text)
{
    m_lastError = error;
    m_errorText = text;
    return std::nullopt;
}

std::optional<DeviceLaunch> DeviceProcess::Prepare(QStringView devicePath,
                                                   const QStringList& arguments)
{
    DevicePathError pathError = DevicePathError::None;
    const auto path = m_device.MapPath(devicePath, pathError);
    if (!path) {
        return Refuse(DeviceProcessError::BadPath,
                      QStringLiteral("%1: %2").arg(devicePath, DescribeDevicePathError(pathError)));
    }
    const QFileInfo file(path->host);
    if (!file.isFile())
        return Refuse(
            DeviceProcessError::NotFound,
            QStringLiteral("%1: there is no such program on the device.").arg(path->device));
    // The name looked up is the one found on the device. For a link it is the link's own name, not
    // that of its target.
    const DeviceProgramEntry* entry = FindDeviceProgram(file.fileName());
    if (!entry)
        return Refuse(DeviceProcessError::NotInTable,
                      QStringLiteral("%1: the device runs no such program.").arg(path->device));
    const auto stub = ReadDeviceStub(path->host);
    if (!stub || stub->kind != DeviceStubKind::Program)
        return Refuse(
            DeviceProcessError::NotAStub,
            QStringLiteral("%1: the file is not a program of the device.").arg(path->device));
    // Compared exactly, letter case included, unlike the file name, which is matched in any case.
    if (stub->name != entry->hostProgram)
        return Refuse(DeviceProcessError::StubMismatch,
                      QStringLiteral("%1: the file names the program \"%2\", not \"%3\".")
                          .arg(path->device, stub->name, entry->hostProgram));
    // The host path is built from the table entry, never from the name in the stub, so the content
    // of a device file can only confirm the choice and not make it.
    const QString hostProgram = m_hostProgramFolder + u'/' + entry->hostPath.toString();
    const QFileInfo host(hostProgram);
    if (!host.isFile() || !host.isExecutable())
        return Refuse(DeviceProcessError::HostProgramMissing,
                      QStringLiteral("%1: its program %2 is missing or cannot be run.")
                          .arg(path->device, hostProgram));

    DeviceLaunch launch{path->device, hostProgram, arguments,
                        QProcessEnvironment::systemEnvironment(), file.absolutePath()};
    // Inserting replaces a value inherited from this process, which may itself have been started
    // on a device. Without that, the new program would take over its starter's module path.
    launch.environment.insert(QString::fromLatin1(kDeviceRootVariable), m_device.Root());
    launch.environment.insert(QString::fromLatin1(kDeviceModuleVariable), path->device);
    m_lastError = DeviceProcessError::None;
    m_errorText.clear();
    return launch;
}

bool DeviceProcess::Start(QProcess& process, QStringView devicePath, const QStringList& arguments)
{
    const auto launch = Prepare(devicePath, arguments);
    if (!launch)
        return false;
    Configure(process, *launch);
    process.start();
    // Prepare has already cleared the last error by now, so a start that fails from here on must
    // record its own reason.
    if (!process.waitForStarted()) {
        Refuse(DeviceProcessError::StartFailed,
               QStringLiteral("%1: %2").arg(launch->devicePath, process.errorString()));
        return false;
    }
    return true;
}

std::optional<qint64> DeviceProcess::StartDetached(QStringView devicePath,
                                                   const QStringList& arguments)
{
    const auto launch = Prepare(devicePath, arguments);
    if (!launch)
        return std::nullopt;
    QProcess process;
    Configure(process, *launch);
    qint64 pid = 0;
    // The detached program is not a child of this local object, so it runs on after the object is
    // destroyed at the end of the method.
    if (!process.startDetached(&pid)) {
        Refuse(DeviceProcessError::StartFailed,
               QStringLiteral("%1: %2").arg(launch->devicePath, process.errorString()));
        return std::nullopt;
    }
    return pid;
}

namespace {

/// What the watching process tells the starting one, in one write each.
struct StartReport {
    // Ended and Running are the watcher's findings about the program, with its process id.
    // NotExecuted comes from the forked child itself, when it could not become the program.
    enum Kind : int { Running, Ended, NotExecuted, NotForked } kind;
    qint64 processId;
    int value; // the wait status when Ended, the error number when not executed or forked
};

void Report(int pipe, StartReport report)
{
    // One write of a few bytes into a pipe is whole; nothing can be done when it fails.
    [[maybe_unused]] const ssize_t written = ::write(pipe, &report, sizeof report);
}

/// Whether another process holds the lock file `path` (async-signal-safe: used between fork and
/// exit).
bool IsLockHeldNow(const char* path)
{
    // The file is opened without creating it, so a lock file that does not exist yet counts as not
    // held.
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // A shared lock is asked for without waiting. It is refused with EWOULDBLOCK while another
    // process holds the file exclusively. If it is granted instead, closing the descriptor gives
    // it up again.
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

/// The texts of a list as the NUL-terminated pointers execve takes; `texts` owns them.
std::vector<char*> Pointers(std::vector<QByteArray>& texts)
{
    // The pointers lead into the buffers of the texts, so the list must outlive them and must not
    // be changed while they are in use. The null pointer at the end marks the end of the list.
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

/// The watching process: starts the program in a session of its own, reports its id, and
/// reports whether it ended within `watchMs` or runs on. Only async-signal-safe calls: the
/// starting process may have threads.
[[noreturn]] void WatchStart(int pipe, const char* program, char* const* argv, char* const* envp,
                             const char* folder, const char* readyLock, int watchMs)
{
    ::setsid();
    // This second fork makes the program a child of the watcher and not of the starting process.
    // When the watcher exits, the system adopts the program, and the starter never has to wait for
    // it.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder) == 0)
            ::execve(program, argv, envp);
        // Reached only when chdir or execve failed, since a successful execve does not return. The
        // number in errno is that of whichever call failed.
        Report(pipe, {StartReport::NotExecuted, 0, errno});
        ::_exit(127);
    }
    if (child < 0) {
        Report(pipe, {StartReport::NotForked, 0, errno});
        ::_exit(1);
    }
    // The watch goes in steps of 10 ms: a watchMs of 50 gives at most five rounds, and 0 or less
    // gives none, so the program is reported as running at once. Only the sleeps are counted, so
    // the real time can be somewhat longer.
    constexpr long kStepNs = 10'000'000;
    for (long waitedNs = 0; waitedNs < watchMs * 1'000'000L; waitedNs += kStepNs) {
        int status = 0;
        // Asked before the lock is looked at, so a program that has already ended is reported as
        // ended even if the lock is held.
        if (::waitpid(child, &status, WNOHANG) == child) {
            Report(pipe, {StartReport::Ended, child, status});
            ::_exit(0);
        }
        if (readyLock && IsLockHeldNow(readyLock))
            break;
        const timespec step{0, kStepNs};
        ::nanosleep(&step, nullptr);
    }
    Report(pipe, {StartReport::Running, child, 0});
    ::_exit(0);
}

} // namespace

std::optional<DeviceProcess::WatchedStart>
DeviceProcess::StartDetachedWatched(QStringView devicePath, const QStringList& arguments,
                                    int watchMs)
{
    const auto launch = Prepare(devicePath, arguments);
    if (!launch)
        return std::nullopt;
    // Everything the processes after the fork need is made before it.
    const QByteArray program = QFile::encodeName(launch->hostProgram);
    const QByteArray folder = QFile::encodeName(launch->workingFolder);
    const QByteArray readyLock = QFile::encodeName(HandheldInstanceLockFile(m_device));
    // By convention the first argument is the program itself; the caller's arguments follow it.
    std::vector<QByteArray> argumentTexts{program};
    for (const QString& argument : launch->arguments)
        argumentTexts.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentTexts;
    for (const QString& variable : launch->environment.toStringList())
        environmentTexts.push_back(variable.toLocal8Bit());
    const std::vector<char*> argv = Pointers(argumentTexts);
    const std::vector<char*> envp = Pointers(environmentTexts);

    int pipe[2];
    // Close-on-exec matters here: the program's copy of the writing end closes when it is
    // executed. Otherwise the reader below would see no end of the pipe until the program itself
    // ended.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        Refuse(DeviceProcessError::StartFailed,
               QStringLiteral("%1: %2").arg(launch->devicePath, qt_error_string(errno)));
        return std::nullopt;
    }
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(pipe[0]);
        WatchStart(pipe[1], program.constData(), argv.data(), envp.data(), folder.constData(),
                   readyLock.constData(), watchMs);
    }
    // Saved before close, which may change errno. The number has a meaning only when the fork
    // failed.
    const int forkError = errno;
    ::close(pipe[1]);
    std::optional<StartReport> notExecuted;
    std::optional<StartReport> outcome;
    StartReport report{};
    // Reads until every writing end is closed, because two reports can arrive: NotExecuted from
    // the child, and then Ended from the watcher, which sees that child exit with 127. They are
    // kept apart so that neither overwrites the other. A read interrupted by a signal is repeated.
    while (watcher > 0) {
        const ssize_t read = ::read(pipe[0], &report, sizeof report);
        if (read == sizeof report)
            (report.kind == StartReport::NotExecuted ? notExecuted : outcome) = report;
        else if (read >= 0 || errno != EINTR)
            break;
    }
    ::close(pipe[0]);
    // Collects the watcher so that it does not remain as a zombie. It exits right after its last
    // report, so this wait is short.
    if (watcher > 0)
        while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
        }

    const auto failed = [&](int error) {
        Refuse(DeviceProcessError::StartFailed,
               QStringLiteral("%1: %2").arg(launch->devicePath, qt_error_string(error)));
        return std::nullopt;
    };
    if (watcher < 0)
        return failed(forkError);
    // Tested before the outcome, which in this case would look like a program that ran and ended
    // with exit code 127.
    if (notExecuted)
        return failed(notExecuted->value);
    // No outcome means that the watcher ended without reporting, which has no error number of its
    // own, so EIO is used.
    if (!outcome || outcome->kind == StartReport::NotForked)
        return failed(outcome ? outcome->value : EIO);
    m_lastError = DeviceProcessError::None;
    m_errorText.clear();
    WatchedStart started{outcome->processId, std::nullopt};
    // A program that exits with 3 gives 3, and one ended by a signal gives -1. One still running
    // leaves the exit code unset.
    if (outcome->kind == StartReport::Ended)
        started.exitCode = WIFEXITED(outcome->value) ? WEXITSTATUS(outcome->value) : -1;
    return started;
}

std::optional<DeviceProgramEnvironment> ReadDeviceProgramEnvironment()
{
    DeviceProgramEnvironment environment{qEnvironmentVariable(kDeviceRootVariable),
                                         qEnvironmentVariable(kDeviceModuleVariable)};
    if (environment.deviceRoot.isEmpty() || environment.modulePath.isEmpty())
        return std::nullopt;
    return environment;
}

QList<DeviceProgramFile> FindDevicePrograms(const Device& device)
{
    QList<DeviceProgramFile> programs;
    // Folders are listed although none is kept, so they count towards the search limit as well.
    QDirIterator it(device.FileSystemRoot(),
                    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    for (int seen = 0; it.hasNext() && seen < kMaxProgramSearchEntries; ++seen) {
        const QFileInfo info(it.next());
        // A link to a program is skipped, since its target may lie elsewhere or be found under its
        // own path. The isFile test drops a folder whose name ends in ".exe".
        if (info.isSymLink() || !info.isFile() ||
            info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0)
            continue;
        // A file that is no stub is still listed, with an empty stub, so the caller can tell it
        // from a missing one.
        if (const auto devicePath = DevicePathOfHost(device.FileSystemRoot(), info.filePath()))
            programs.append({*devicePath, ReadDeviceStub(info.filePath())});
    }
    // The host gives entries in no fixed order, so they are sorted for a repeatable result.
    std::sort(programs.begin(), programs.end(), [](const auto& a, const auto& b) {
        return a.devicePath.compare(b.devicePath, Qt::CaseInsensitive) < 0;
    });
    return programs;
}

QStringList SplitDeviceCommandLine(QStringView commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : commandLine) {
        // A quote begins an argument even if nothing stands between the quotes, so a "" b gives
        // three arguments, the middle one empty. Quotes may also stand inside a word: x"y z"w
        // gives the single argument xy zw. A backslash has no special meaning, so device paths
        // pass through unchanged.
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no separator after it. A quote left open runs to the end of the line,
    // blanks included.
    if (inArgument)
        arguments.append(current);
    return arguments;
}
