#include "platform/device/device_process.h"

#include "platform/program_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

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

DeviceProcess::DeviceProcess(Device device, QString hostProgramFolder)
    : m_device(std::move(device))
    , m_hostProgramFolder(QDir::cleanPath(QFileInfo(hostProgramFolder).absoluteFilePath()))
{
}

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
    const DeviceProgramEntry* entry = FindDeviceProgram(file.fileName());
    if (!entry)
        return Refuse(DeviceProcessError::NotInTable,
                      QStringLiteral("%1: the device runs no such program.").arg(path->device));
    const auto stub = ReadDeviceStub(path->host);
    if (!stub || stub->kind != DeviceStubKind::Program)
        return Refuse(
            DeviceProcessError::NotAStub,
            QStringLiteral("%1: the file is not a program of the device.").arg(path->device));
    if (stub->name != entry->hostProgram)
        return Refuse(DeviceProcessError::StubMismatch,
                      QStringLiteral("%1: the file names the program \"%2\", not \"%3\".")
                          .arg(path->device, stub->name, entry->hostProgram));
    const QString hostProgram = m_hostProgramFolder + u'/' + entry->hostPath.toString();
    const QFileInfo host(hostProgram);
    if (!host.isFile() || !host.isExecutable())
        return Refuse(DeviceProcessError::HostProgramMissing,
                      QStringLiteral("%1: its program %2 is missing or cannot be run.")
                          .arg(path->device, hostProgram));

    DeviceLaunch launch{path->device, hostProgram, arguments,
                        QProcessEnvironment::systemEnvironment(), file.absolutePath()};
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
    if (!process.startDetached(&pid)) {
        Refuse(DeviceProcessError::StartFailed,
               QStringLiteral("%1: %2").arg(launch->devicePath, process.errorString()));
        return std::nullopt;
    }
    return pid;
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
    QDirIterator it(device.FileSystemRoot(),
                    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    for (int seen = 0; it.hasNext() && seen < kMaxProgramSearchEntries; ++seen) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !info.isFile() ||
            info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0)
            continue;
        if (const auto devicePath = DevicePathOfHost(device.FileSystemRoot(), info.filePath()))
            programs.append({*devicePath, ReadDeviceStub(info.filePath())});
    }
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
    if (inArgument)
        arguments.append(current);
    return arguments;
}
