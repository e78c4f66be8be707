/*
 * Tests the device tool mostly by calling its Run function inside the test process, with its
 * output and messages caught in strings, and at the end by starting the built program. The tests
 * judge a command by its code and text and also by what it leaves on disk, which they read back
 * through Device, the configured root and probe.log. For commands that must change nothing, file
 * lists from before and after are compared. The host folder passed to Run decides what a device
 * program turns into: the probe, a shell script or nothing.
 */
#include "platform/activesync/activesync_places.h"
#include "platform/device/device_notifications.h"
#include "platform/device/install_location.h"
#include "platform/device/tool/device_tool.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>

#include <signal.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// The default is a scratch folder in which the test puts no host program, which suits commands
// that start nothing. Tests of "run" pass a folder of their own.
ToolRun RunTool(const QStringList& arguments,
                const QString& hostFolder = testenv::scratchDir(QStringLiteral("no-programs")))
{
    ToolRun run;
    // The streams point to the strings in run, so run has to be declared before them and outlive
    // them.
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = device_tool::Run(arguments, out, err, hostFolder);
    return run;
}

/// Every file below `root` with its size and time, to show that a command changed nothing.
QStringList Snapshot(const QString& root)
{
    QStringList files;
    // Hidden and system entries are included so that a leftover temporary file or a broken link
    // also shows up. The list holds files, not folders.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The time in milliseconds also reveals a file that was written again with the same
        // content and size.
        files.append(QStringLiteral("%1 %2 %3")
                         .arg(info.filePath())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    // A directory is walked in no fixed order, so two lists can be compared only once sorted.
    files.sort();
    return files;
}

TEST(DeviceTool, CreatesConnectsAndShowsAFactoryDevice)
{
    const QString root = testenv::scratchDir(QStringLiteral("tool")) + QStringLiteral("/device");
    ToolRun run = RunTool({"create", root, "--factory", "--name", "Field unit"});
    // An assertion and not an expectation, since the rest of the test works on the device made
    // here.
    ASSERT_EQ(run.code, device_tool::kDone) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Created factory device ")));

    DeviceError error = DeviceError::None;
    const auto device = Device::Open(root, error);
    ASSERT_TRUE(device);
    // The stub, the install folder and the notification are added by hand, because status is
    // expected to show a line for each of them below.
    devicetest::InstallProgramStub(*device);
    device->Hive(DeviceHive::LocalMachine)
        .WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                     QString::fromUtf16(kInstallLocationValueName),
                     QStringLiteral("\\Program Files\\Hourloom"));
    const auto handle = DeviceNotifications(*device).SetEventNotification(
        NotificationEvent::SyncEnd, devicetest::kProgramPath, QStringLiteral("-syncend"));
    ASSERT_TRUE(handle);

    // Checked before connecting, so that the root found afterwards is known to come from the
    // connect command.
    EXPECT_EQ(ConfiguredDeviceRoot(), std::nullopt);
    EXPECT_EQ(RunTool({"connect", root}).code, device_tool::kDone);
    // The connected device is the one the desktop reaches.
    EXPECT_EQ(ConfiguredDeviceRoot(), QFileInfo(root).absoluteFilePath());
    run = RunTool({"status", root});
    EXPECT_EQ(run.code, device_tool::kDone) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // Whole lines are compared, including the blanks in front. The notification's handle is
    // printed as eight hexadecimal digits with leading zeros, so a handle of 42 would appear as
    // 0000002a.
    for (const QString& line :
         {QStringLiteral("Id: ") + device->Id(), QStringLiteral("Name: Field unit"),
          QStringLiteral("Connected: yes"),
          QStringLiteral("Install folder: \\Program Files\\Hourloom"),
          QStringLiteral("Database provider: registered"),
          QStringLiteral("  \\Windows\\adosync.dll  present"),
          QStringLiteral("  \\Windows\\adoce31.dll  registered"),
          QStringLiteral("  \\Program Files\\Hourloom\\Hourloom.exe  HourloomCE"),
          QStringLiteral("  %1  sync end  \\Program Files\\Hourloom\\Hourloom.exe -syncend")
              .arg(*handle, 8, 16, QLatin1Char('0'))})
        EXPECT_TRUE(run.out.split(u'\n').contains(line)) << line.toStdString() << "\n"
                                                         << run.out.toStdString();

    EXPECT_EQ(RunTool({"disconnect", root}).code, device_tool::kDone);
    EXPECT_TRUE(RunTool({"status", root}).out.contains(QStringLiteral("Connected: no")));
    // Disconnecting changes the device's state but does not forget the device: the desktop's
    // configured root still names it.
    EXPECT_EQ(ConfiguredDeviceRoot(), QFileInfo(root).absoluteFilePath());
}

TEST(DeviceTool, RunsADeviceProgramAndPassesItsExitCodeOn)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("tool-run"));
    devicetest::InstallProgramStub(device);
    const QString hostFolder = devicetest::MakeProbeFolder();
    // The tool takes over the exit code of the program it ran, so 7 here comes from the probe and
    // not from the tool.
    const ToolRun run =
        RunTool({"run", device.Root(), devicetest::kProgramPath, "-syncend"}, hostFolder);
    EXPECT_EQ(run.code, 7) << run.err.toStdString();
    EXPECT_EQ(devicetest::WaitForProbeLines(device, 1),
              QStringList{devicetest::kProgramPath + QStringLiteral("|-syncend")});

    // Started on its own, the probe ends at once: that is said, and its code passed on.
    const ToolRun detached = RunTool(
        {"run", device.Root(), "--detach", devicetest::kProgramPath, "--detach"}, hostFolder);
    EXPECT_EQ(detached.code, 7) << detached.err.toStdString();
    EXPECT_TRUE(detached.out.isEmpty()) << detached.out.toStdString();
    EXPECT_TRUE(detached.err.contains(QStringLiteral("ended as it started, with exit code 7")))
        << detached.err.toStdString();
    // The log keeps growing, so the second run is complete when two lines are there, and its own
    // is the last.
    EXPECT_EQ(devicetest::WaitForProbeLines(device, 2).last(),
              devicetest::kProgramPath + QStringLiteral("|--detach"));
}

/// A host folder whose handheld program is the shell script `script`.
QString MakeScriptFolder(const QString& purpose, const QByteArray& script)
{
    const QString folder = testenv::scratchDir(purpose);
    // The script takes the place that the program table gives for the host program,
    // handheld/HourloomCE below the host folder.
    QDir().mkpath(folder + QStringLiteral("/handheld"));
    QFile program(folder + QStringLiteral("/handheld/HourloomCE"));
    EXPECT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n" + script + '\n');
    // Closing writes out the buffered script and releases the file. Linux refuses to execute a
    // file that is still open for writing.
    program.close();
    // Without the right to execute, the file would be treated as a missing host program and the
    // script would never run.
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner);
    return folder;
}

TEST(DeviceTool, AProgramTheSystemCannotLoadIsReportedNotStarted)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("tool-unloadable"));
    devicetest::InstallProgramStub(device);
    // What the loader does when a library is missing: a message, and the end with 127.
    const QString hostFolder = MakeScriptFolder(QStringLiteral("unloadable-program"),
                                                "echo 'HourloomCE: error while loading shared "
                                                "libraries: libhourloom_com.so' >&2; exit 127");
    // The same failure has to be reported alike whether the tool waits for the program or detaches
    // from it.
    for (const QStringList& command :
         {QStringList{"run", device.Root(), "--detach", devicetest::kProgramPath},
          QStringList{"run", device.Root(), devicetest::kProgramPath, "-shutdown"}}) {
        const ToolRun run = RunTool(command, hostFolder);
        EXPECT_EQ(run.code, 127) << command.join(u' ').toStdString();
        // The script did run for a moment, so having got a process is not enough for the tool to
        // say "Started".
        EXPECT_FALSE(run.out.contains(QStringLiteral("Started"))) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(devicetest::kProgramPath +
                                     QStringLiteral(" could not be started (exit code 127)")))
            << run.err.toStdString();
    }

    // A program that runs on is reported started, with the id of its own process.
    const QString lasting = MakeScriptFolder(QStringLiteral("lasting-program"), "exec sleep 30");
    const ToolRun run =
        RunTool({"run", device.Root(), "--detach", devicetest::kProgramPath}, lasting);
    EXPECT_EQ(run.code, device_tool::kDone) << run.err.toStdString();
    const QString prefix =
        QStringLiteral("Started ") + devicetest::kProgramPath + QStringLiteral(" as process ");
    ASSERT_TRUE(run.out.startsWith(prefix)) << run.out.toStdString();
    // The number after the prefix is the process id. Text that is no number would turn into 0.
    const qint64 pid = run.out.mid(prefix.size()).trimmed().toLongLong();
    // This must stop the test before the kill below, because a process id of 0 would send the
    // signal to the test's own process group.
    ASSERT_GT(pid, 0);
    // Ends the sleeping program. A result of 0 also shows that the reported id belongs to a
    // process that exists.
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
}

TEST(DeviceTool, RefusesBadInputWithAMessageAndChangesNothing)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("tool-bad"));
    const QString hostFolder = devicetest::MakeProbeFolder();
    devicetest::InstallProgramStub(device);
    // Only the parent is a scratch folder; "none" is never made by the test.
    const QString missing = testenv::scratchDir(QStringLiteral("tool-missing")) + "/none";
    // Three kinds of failure are kept apart: kUsage for a command line that makes no sense,
    // kFailed for a sound command that cannot be carried out, and kRefused for a program the
    // device will not run. The row with the unknown option names the missing folder, so a tool
    // that ignored "--force" would create it and be caught after the loop.
    struct Case {
        const char* what;
        QStringList arguments;
        int code;
    } const cases[] = {
        {"no command", {}, device_tool::kUsage},
        {"an unknown command", {"format", device.Root()}, device_tool::kUsage},
        {"an unknown option", {"create", missing, "--force"}, device_tool::kUsage},
        {"a surplus argument", {"status", device.Root(), "x"}, device_tool::kUsage},
        {"run without a program", {"run", device.Root()}, device_tool::kUsage},
        {"a missing root", {"status", missing}, device_tool::kFailed},
        {"connecting a missing root", {"connect", missing}, device_tool::kFailed},
        {"creating over a device", {"create", device.Root(), "--factory"}, device_tool::kFailed},
        {"a path leaving the device",
         {"run", device.Root(), "\\Program Files\\..\\..\\..\\bin\\sh"},
         device_tool::kRefused},
        {"a program outside the table",
         {"run", device.Root(), "\\Windows\\adosync.dll"},
         device_tool::kRefused},
    };
    const QStringList before = Snapshot(device.Root());
    for (const Case& c : cases) {
        // A failing command explains itself on the error stream only and leaves normal output
        // empty, so a script reading that output gets nothing half done.
        const ToolRun run = RunTool(c.arguments, hostFolder);
        EXPECT_EQ(run.code, c.code) << c.what;
        EXPECT_FALSE(run.err.isEmpty()) << c.what;
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
    }
    EXPECT_EQ(Snapshot(device.Root()), before);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(DeviceTool, StatusNamesAHiveItCannotReadAndChangesNothing)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("tool-hive"));
    // Makes the hive 209,715,200 bytes long, so it has to be turned down for its size. The other
    // hive is small but has an unclosed section header, which gives a different message.
    devicetest::MakeSparseFile(device.HiveFile(DeviceHive::LocalMachine), 200 * 1024 * 1024);
    devicetest::WriteDeviceFile(device, QStringLiteral("registry/HKCU.ini"), "[damaged\n");
    const QStringList before = Snapshot(device.Root());
    const ToolRun run = RunTool({"status", device.Root()});
    // Status fails as a whole but does not stop at the first bad hive: both are named in a single
    // run, and the provider line is still printed.
    EXPECT_EQ(run.code, device_tool::kFailed);
    EXPECT_TRUE(run.err.contains(QStringLiteral("registry/HKLM.ini is larger than a hive may be")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("registry/HKCU.ini is damaged")))
        << run.err.toStdString();
    // With its hive unreadable, the registration of adoce31.dll cannot be found, so the provider
    // counts as missing although this is a factory device.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Database provider: missing adoce31.dll")));
    // Status only reads. It must not repair or replace a bad hive, as that would destroy what
    // might still be recovered from it.
    EXPECT_EQ(Snapshot(device.Root()), before);
}

TEST(DeviceTool, TheProgramWorksFromTheCommandLine)
{
    const QString root = testenv::scratchDir(QStringLiteral("tool-process")) + "/device";
    // One QProcess is used for all three commands, so each has to finish before the next can
    // start.
    QProcess tool;
    // The path of the built tool comes in as a macro, which has to expand to a string literal for
    // QStringLiteral to accept it.
    tool.start(QStringLiteral(HOURLOOM_DEVICE_TOOL), {"create", root, "--factory"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    tool.start(QStringLiteral(HOURLOOM_DEVICE_TOOL), {"status", root});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0);
    // The provider is registered right after "create --factory", with no further step in between.
    EXPECT_TRUE(tool.readAllStandardOutput().contains("Database provider: registered"));
    tool.start(QStringLiteral(HOURLOOM_DEVICE_TOOL), {"run", root, "\\Windows\\htmlview.dll"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    // A library in the Windows folder is no program of the table. The code that Run returns for
    // this has to come out unchanged as the exit code of the process.
    EXPECT_EQ(tool.exitCode(), device_tool::kRefused);
    EXPECT_TRUE(tool.readAllStandardError().contains("the device runs no such program"));
}

} // namespace
