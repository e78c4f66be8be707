/*
 * Carries out one hl-device command line. Run picks the command and hands the root and the
 * remaining arguments to a Tool, whose methods open or create the device, do the work and return
 * the exit code. Results go to one stream and messages to the other, and Fail joins printing a
 * message with choosing the code. Status is the widest command: it prints the device's own data,
 * then components, programs and notifications, and last tests that both registry hives can be
 * read.
 */
#include "platform/device/tool/device_tool.h"

#include "platform/activesync/activesync_places.h"
#include "platform/device/device.h"
#include "platform/device/device_components.h"
#include "platform/device/device_notifications.h"
#include "platform/device/device_process.h"
#include "platform/device/factory_device.h"
#include "platform/device/install_location.h"

#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace device_tool {

namespace {

constexpr char kUsageText[] = "usage: hl-device create <root> [--factory] [--name <name>]\n"
                              "       hl-device connect <root>\n"
                              "       hl-device disconnect <root>\n"
                              "       hl-device run <root> [--detach] <device path> "
                              "[arguments...]\n"
                              "       hl-device status <root>\n"
                              "       hl-device --help | --version\n";

/// How long "run --detach" watches a program it started: one that the system cannot load ends
/// within this time.
constexpr int kStartWatchMs = 1000;

/// Exit codes by which the system says that it could not run a program (the loader missing a
/// library, a file it cannot execute), as a shell does.
bool IsNotRunCode(int exitCode)
{
    // Both numbers count as "not run" wherever they come from, since an exit code alone does not
    // show whether the system or the program chose it.
    return exitCode == 126 || exitCode == 127;
}

// Words the message for a nonzero exit code: 127 gives "could not be started (exit code 127)",
// while 3 gives "ended as it started, with exit code 3".
QString EndedText(const QString& devicePath, int exitCode)
{
    return IsNotRunCode(exitCode)
               ? QStringLiteral("%1 could not be started (exit code %2); the system's reason "
                                "is above.")
                     .arg(devicePath)
                     .arg(exitCode)
               : QStringLiteral("%1 ended as it started, with exit code %2.")
                     .arg(devicePath)
                     .arg(exitCode);
}

// Serves a single command line. It keeps references to the caller's streams, so both must outlive
// it.
class Tool {
public:
    Tool(QTextStream& out, QTextStream& err, QString hostProgramFolder)
        : m_out(out)
        , m_err(err)
        , m_hostProgramFolder(std::move(hostProgramFolder))
    {
    }

    int Create(const QString& root, const QStringList& options);
    int SetConnected(const QString& root, bool connected);
    int RunProgram(const QString& root, QStringList arguments);
    int Status(const QString& root);

    int Usage()
    {
        m_err << kUsageText;
        m_err.flush();
        return kUsage;
    }

private:
    // Returns `code` unchanged so that a caller can report and leave in one statement. The flush
    // puts the message out at once, even if more output follows.
    int Fail(const QString& root, const QString& message, int code = kFailed)
    {
        m_err << "hl-device: " << root << ": " << message << '\n';
        m_err.flush();
        return code;
    }

    // A failure has already been reported when this returns nothing, so callers just return
    // kFailed and print no second message.
    std::optional<Device> Open(const QString& root)
    {
        DeviceError error = DeviceError::None;
        auto device = Device::Open(root, error);
        if (!device)
            Fail(root, DescribeDeviceError(error));
        return device;
    }

    void ShowComponents(const Device& device);
    void ShowPrograms(const Device& device);
    void ShowNotifications(const Device& device);

    QTextStream& m_out;
    QTextStream& m_err;
    QString m_hostProgramFolder;
};

// The options are read to the end before anything is made, so a wrong one leaves the disk as it
// was. If an option is repeated, the last one counts.
int Tool::Create(const QString& root, const QStringList& options)
{
    bool factory = false;
    QString name = Device::DefaultName();
    // "--name" takes the next argument whatever it is: "--name --factory" makes a plain device
    // called "--factory". As the last argument it has no value and falls through to Usage.
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i] == QLatin1String("--factory"))
            factory = true;
        else if (options[i] == QLatin1String("--name") && i + 1 < options.size())
            name = options[++i];
        else
            return Usage();
    }
    QString error;
    std::optional<Device> device;
    // Both branches fill `device` and `error`, so the check below serves both; `error` is only
    // used when there is no device.
    if (factory) {
        device = CreateFactoryDevice(root, name, error);
    } else {
        DeviceError deviceError = DeviceError::None;
        device = Device::Create(root, name, deviceError);
        error = DescribeDeviceError(deviceError);
    }
    if (!device)
        return Fail(root, error);
    m_out << "Created " << (factory ? "factory device " : "device ") << device->Id() << " at "
          << device->Root() << '\n';
    m_out.flush();
    return kDone;
}

// The device's own state is changed first. If the desktop's settings then cannot be written, that
// is only a warning: the device is connected and the exit code stays kDone.
int Tool::SetConnected(const QString& root, bool connected)
{
    const auto device = Open(root);
    if (!device)
        return kFailed;
    DeviceError error = DeviceError::None;
    if (!device->SetConnected(connected, error))
        return Fail(root, DescribeDeviceError(error));
    m_out << device->Root() << ": " << (connected ? "connected" : "disconnected") << '\n';
    // Connecting is putting the device in this desktop's cradle: it becomes the device the
    // desktop program and its sync manager reach. Disconnecting leaves it named there, as an
    // unplugged partner stays the desktop's device.
    if (connected && !SetConfiguredDeviceRoot(device->Root()))
        m_err << "hl-device: the desktop's settings could not be written; set "
              << kDeviceRootVariable << " to use this device from the desktop\n";
    m_err.flush();
    m_out.flush();
    return kDone;
}

// `arguments` is taken by value because it is used up from the front: first "--detach", then the
// device path, and what remains belongs to the program. A "--detach" after the device path is
// therefore passed on to the program.
int Tool::RunProgram(const QString& root, QStringList arguments)
{
    const bool detach = !arguments.isEmpty() && arguments.first() == QLatin1String("--detach");
    if (detach)
        arguments.removeFirst();
    if (arguments.isEmpty())
        return Usage();
    const auto device = Open(root);
    if (!device)
        return kFailed;
    DeviceProcess launcher(*device, m_hostProgramFolder);
    const QString devicePath = arguments.takeFirst();
    // Four outcomes are told apart: no result means the start was refused, no exit code means the
    // program was still running when the watch ended, a negative code means it ended abnormally,
    // and any other code is the program's own.
    if (detach) {
        const auto started = launcher.StartDetachedWatched(devicePath, arguments, kStartWatchMs);
        if (!started)
            return Fail(root, launcher.ErrorText(), kRefused);
        if (!started->exitCode) {
            m_out << "Started " << devicePath << " as process " << started->processId << '\n';
            m_out.flush();
            return kDone;
        }
        // A negative number cannot be passed on as an exit code, so the tool's own kFailed stands
        // in for it.
        if (*started->exitCode < 0)
            return Fail(root, QStringLiteral("%1 ended abnormally as it started.").arg(devicePath));
        if (*started->exitCode == 0) {
            m_out << "Started " << devicePath << "; it has ended already (exit code 0)\n";
            m_out.flush();
            return kDone;
        }
        // The program's code becomes the tool's, so a script sees, for example, 3 for a program
        // that ended with 3 during the watch.
        return Fail(root, EndedText(devicePath, *started->exitCode), *started->exitCode);
    }
    QProcess process;
    // The program writes straight to the tool's own output and error channels and reads its input,
    // so nothing it prints passes through `m_out` or `m_err`.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!launcher.Start(process, devicePath, arguments))
        return Fail(root, launcher.ErrorText(), kRefused);
    // -1 waits without a time limit; with the default limit a program running longer than 30
    // seconds would be judged before its end.
    process.waitForFinished(-1);
    // Checked before the exit code, which means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        return Fail(root, QStringLiteral("%1 ended abnormally.").arg(devicePath));
    if (IsNotRunCode(process.exitCode()))
        return Fail(root, EndedText(devicePath, process.exitCode()), process.exitCode());
    return process.exitCode();
}

// Prints the provider's state as one line and then a line for each component. An empty list of
// missing parts is what counts as "registered".
void Tool::ShowComponents(const Device& device)
{
    const QList<DeviceComponent> missing = MissingDatabaseProvider(device);
    QStringList missingNames;
    for (const DeviceComponent component : missing)
        missingNames.append(ComponentFileName(component));
    m_out << "Database provider: "
          << (missing.isEmpty() ? QStringLiteral("registered")
                                : QStringLiteral("missing ") + missingNames.join(u", "))
          << '\n'
          << "Components:\n";
    for (const DeviceComponent component : AllDeviceComponents()) {
        // Registration is tested first, so "present" means that the file is there without being
        // registered.
        const char* state = IsComponentRegistered(device, component) ? "registered"
                            : IsComponentPresent(device, component)  ? "present"
                                                                     : "missing";
        m_out << "  " << ComponentDevicePath(component) << "  " << state << '\n';
    }
}

void Tool::ShowPrograms(const Device& device)
{
    m_out << "Programs:\n";
    const QList<DeviceProgramFile> programs = FindDevicePrograms(device);
    if (programs.isEmpty())
        m_out << "  (none)\n";
    for (const DeviceProgramFile& program : programs) {
        // The stub is optional and may also describe a library; either case prints "(not a program
        // stub)", so the file still shows up in the list.
        const bool isProgram = program.stub && program.stub->kind == DeviceStubKind::Program;
        m_out << "  " << program.devicePath << "  "
              << (isProgram ? program.stub->name : QStringLiteral("(not a program stub)")) << '\n';
    }
}

void Tool::ShowNotifications(const Device& device)
{
    const DeviceNotifications notifications(device);
    const auto list = notifications.List();
    m_out << "Notifications:\n";
    // An unreadable hive only ends this section. The exit code is left to the hive test at the end
    // of Status.
    if (!list) {
        m_out << "  (the machine hive cannot be read)\n";
        return;
    }
    // "(none)" speaks of the readable notifications only; a count of damaged keys can still follow
    // it.
    if (list->notifications.isEmpty())
        m_out << "  (none)\n";
    for (const DeviceNotification& notification : list->notifications) {
        // Kinds of event without a text of their own are shown by their decimal number.
        const QString event =
            notification.event == NotificationEvent::SyncEnd
                ? QStringLiteral("sync end")
                : QStringLiteral("event %1").arg(static_cast<quint32>(notification.event));
        // The handle is printed as eight hexadecimal digits filled up with zeros: 26 appears as
        // "0000001a".
        m_out << "  " << QStringLiteral("%1").arg(notification.handle, 8, 16, QLatin1Char('0'))
              << "  " << event << "  " << notification.application << ' ' << notification.arguments
              << '\n';
    }
    if (list->damaged > 0)
        m_out << "  (" << list->damaged << " damaged notification key(s) passed over)\n";
}

// Once the device is open and its connection state is known, later problems no longer cut the
// report short. A missing install folder is shown as a sentence in place of the path and does not
// change the exit code.
int Tool::Status(const QString& root)
{
    const auto device = Open(root);
    if (!device)
        return kFailed;
    DeviceError error = DeviceError::None;
    const auto connected = device->IsConnected(error);
    if (!connected)
        return Fail(root, DescribeDeviceError(error));
    const InstallLocation install = ReadInstallLocation(*device);
    m_out << "Device: " << device->Root() << '\n'
          << "Id: " << device->Id() << '\n'
          << "Name: " << device->Name() << '\n'
          << "Connected: " << (*connected ? "yes" : "no") << '\n'
          << "Install folder: " << (install.folder ? *install.folder : install.Describe()) << '\n';
    ShowComponents(*device);
    ShowPrograms(*device);
    ShowNotifications(*device);
    // Collects the result over both hives, so that a damaged first one does not keep the second
    // from being tested.
    bool readable = true;
    for (const DeviceHive hive : {DeviceHive::LocalMachine, DeviceHive::CurrentUser}) {
        const RegistryStore store = device->Hive(hive);
        // The file is looked for first because a missing hive is merely noted, while one that
        // exists but fails the KeyExists test with an empty path turns the exit code into kFailed.
        if (!QFileInfo::exists(device->HiveFile(hive))) {
            m_out << "Note: " << QFileInfo(device->HiveFile(hive)).fileName()
                  << " is missing and reads as empty.\n";
        } else if (!store.KeyExists(RegistryPath())) {
            readable = false;
            Fail(root, DescribeHiveError(hive, store));
        }
    }
    m_out.flush();
    return readable ? kDone : kFailed;
}

} // namespace

const char* UsageText()
{
    return kUsageText;
}

// Each command needs a root, so fewer than two arguments is a usage error: "status" alone gives 2.
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err,
        const QString& hostProgramFolder)
{
    Tool tool(out, err, hostProgramFolder);
    if (arguments.size() < 2)
        return tool.Usage();
    const QString& command = arguments[0];
    const QString& root = arguments[1];
    const QStringList rest = arguments.mid(2);
    if (command == QLatin1String("create"))
        return tool.Create(root, rest);
    if (command == QLatin1String("run"))
        return tool.RunProgram(root, rest);
    // From here on the commands take nothing but the root; "create" and "run" had to be matched
    // earlier because they read `rest`.
    if (!rest.isEmpty())
        return tool.Usage();
    if (command == QLatin1String("connect"))
        return tool.SetConnected(root, true);
    if (command == QLatin1String("disconnect"))
        return tool.SetConnected(root, false);
    if (command == QLatin1String("status"))
        return tool.Status(root);
    return tool.Usage();
}

} // namespace device_tool
