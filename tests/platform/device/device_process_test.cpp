/*
 * Follows a device path until it becomes a host process, with a probe program standing where the
 * handheld program would be. DeviceProcess maps the path, finds the file, looks its name up in a
 * table, checks the stub's content and then starts the host program from the host folder. The
 * probe reports what it was given on its standard output and in probe.log, and ends with code 7,
 * so tests can tell a real run from a refusal. The last two tests check command line splitting and
 * the program table without starting a process.
 */
#include "platform/device/device_process.h"
#include "tests/platform/device/device_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Gives each test its own device with one valid program stub. The stub is written after m_process
// is built, and some tests add more files later, so the process object has to look at the disk
// when it is asked to start something.
class DeviceProcessTest : public testing::Test {
protected:
    DeviceProcessTest()
        : m_device(devicetest::MakeFactoryDevice(QStringLiteral("process")))
        , m_hostFolder(devicetest::MakeProbeFolder())
        , m_process(m_device, m_hostFolder)
    {
        devicetest::InstallProgramStub(m_device);
    }

    /// What the probe printed, line by line, after running to its end.
    QStringList RunProbe(const QString& devicePath, const QStringList& arguments)
    {
        QProcess process;
        EXPECT_TRUE(m_process.Start(process, devicePath, arguments))
            << m_process.ErrorText().toStdString();
        // Waits at most ten seconds. Exit code 7 then shows that the probe itself ran to its end.
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 7);
        // Skipping empty parts drops only the piece after the final line break. An empty argument
        // still prints "arg=", so it is not lost.
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Members are built in the order they are declared, and m_process is constructed from the two
    // before it, so it has to stay last.
    Device m_device;
    QString m_hostFolder;
    DeviceProcess m_process;
};

TEST_F(DeviceProcessTest, StartsTheHostProgramWithItsArgumentsAndDevice)
{
    // Any letter case and either separator find the program; it learns its own spelling.
    const QStringList arguments{QStringLiteral("-syncend"), QStringLiteral("two words"),
                                QStringLiteral("$(touch pwned); echo `id` > x"), QString()};
    const QStringList lines =
        RunProbe(QStringLiteral("/PROGRAM FILES/hourloom/hourloom.exe"), arguments);
    // The module line carries the spelling found on disk, not the one asked for, and the working
    // folder is the one that holds the stub.
    QStringList expected{QStringLiteral("module=") + devicetest::kProgramPath,
                         QStringLiteral("root=") + m_device.Root(),
                         QStringLiteral("cwd=") + m_device.FileSystemRoot() +
                             QStringLiteral("/Program Files/Hourloom")};
    for (const QString& argument : arguments)
        expected.append(QStringLiteral("arg=") + argument);
    // Comparing the whole list also checks number and order: "two words" has to arrive as one
    // argument, and the empty one as a last "arg=".
    EXPECT_EQ(lines, expected);
    // No shell saw the arguments.
    EXPECT_FALSE(QFileInfo::exists(m_device.FileSystemRoot() +
                                   QStringLiteral("/Program Files/Hourloom/pwned")));
}

TEST_F(DeviceProcessTest, StartsDetachedAndReturnsAtOnce)
{
    // There is no QProcess to wait for or read from here, so the line in probe.log is the evidence
    // that the program ran with its argument.
    const auto pid = m_process.StartDetached(devicetest::kProgramPath, {QStringLiteral("-x")});
    ASSERT_TRUE(pid) << m_process.ErrorText().toStdString();
    EXPECT_GT(*pid, 0);
    EXPECT_EQ(devicetest::WaitForProbeLines(m_device, 1),
              QStringList{devicetest::kProgramPath + QStringLiteral("|-x")});
}

TEST_F(DeviceProcessTest, RefusesAnythingButAProgramOfItsTable)
{
    const QString fs = m_device.FileSystemRoot();
    // Each file made from here on breaks one rule and is otherwise as good as possible, so that a
    // row can fail only for the reason it names.
    devicetest::InstallProgramStub(m_device, QStringLiteral("\\Windows\\cmd.exe"));
    devicetest::InstallProgramStub(m_device, QStringLiteral("\\Other\\Hourloom.exe"),
                                   QStringLiteral("Rowmill"));
    devicetest::InstallProgramStub(m_device, QStringLiteral("\\Shell\\Hourloom.exe"),
                                   QStringLiteral("sh"));
    // The literal is split because "E" is a hexadecimal digit and would otherwise be read as part
    // of the escape. The length covers one byte, three letters and three more bytes: 7.
    devicetest::WriteDeviceFile(m_device, QStringLiteral("fs/Binary/Hourloom.exe"),
                                QByteArray("\x7f"
                                           "ELF\x02\x01\x01",
                                           7));
    // The first 40 bytes have the form of a proper stub and the padding brings the file to 4136,
    // so it is the size that rules it out.
    devicetest::WriteDeviceFile(m_device, QStringLiteral("fs/Big/Hourloom.exe"),
                                "hourloom-device-stub\nprogram=HourloomCE\n" +
                                    QByteArray(4096, ' '));
    QDir().mkpath(fs + QStringLiteral("/Folder/Hourloom.exe"));
    // Beside the device's root, not below it. A valid stub is copied there, so the two links are
    // refused for where they lead and not for what they reach.
    const QString outside = QFileInfo(m_device.Root()).path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile::copy(fs + QStringLiteral("/Program Files/Hourloom/Hourloom.exe"),
                outside + QStringLiteral("/Hourloom.exe"));
    ASSERT_TRUE(QFile::link(outside, fs + QStringLiteral("/Card")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Hourloom.exe"),
                            fs + QStringLiteral("/Hourloom.exe")));

    // The errors show the order of the checks. "/bin/sh" is taken as a device path and gives
    // NotFound, not NotInTable, so existence is tested before the table. It never reaches the
    // host's shell.
    struct Case {
        const char* what;
        QString path;
        DeviceProcessError error;
    } const cases[] = {
        {"a stub outside the table", QStringLiteral("\\Windows\\cmd.exe"),
         DeviceProcessError::NotInTable},
        {"a library", QStringLiteral("\\Windows\\adosync.dll"), DeviceProcessError::NotInTable},
        {"a stub naming another program", QStringLiteral("\\Other\\Hourloom.exe"),
         DeviceProcessError::StubMismatch},
        {"a stub naming a shell", QStringLiteral("\\Shell\\Hourloom.exe"),
         DeviceProcessError::StubMismatch},
        {"a host program", QStringLiteral("\\Binary\\Hourloom.exe"), DeviceProcessError::NotAStub},
        {"a stub too large", QStringLiteral("\\Big\\Hourloom.exe"), DeviceProcessError::NotAStub},
        {"a folder", QStringLiteral("\\Folder\\Hourloom.exe"), DeviceProcessError::NotFound},
        {"nothing", QStringLiteral("\\Nowhere\\Hourloom.exe"), DeviceProcessError::NotFound},
        {"a parent step", QStringLiteral("\\Windows\\..\\Program Files\\Hourloom\\Hourloom.exe"),
         DeviceProcessError::BadPath},
        {"a drive letter", QStringLiteral("C:\\Program Files\\Hourloom\\Hourloom.exe"),
         DeviceProcessError::BadPath},
        {"the host path of the program",
         fs + QStringLiteral("/Program Files/Hourloom/Hourloom.exe"), DeviceProcessError::BadPath},
        {"a host program's own path", QStringLiteral("/bin/sh"), DeviceProcessError::NotFound},
        {"a linked folder outside", QStringLiteral("\\Card\\Hourloom.exe"),
         DeviceProcessError::BadPath},
        {"a linked file outside", QStringLiteral("\\Hourloom.exe"), DeviceProcessError::BadPath},
    };
    // One DeviceProcess serves all rows, so LastError has to describe the latest call.
    // StartDetached must refuse whatever Prepare refuses.
    for (const Case& c : cases) {
        EXPECT_FALSE(m_process.Prepare(c.path, {})) << c.what;
        EXPECT_EQ(m_process.LastError(), c.error) << c.what;
        EXPECT_FALSE(m_process.ErrorText().isEmpty()) << c.what;
        EXPECT_FALSE(m_process.StartDetached(c.path, {})) << c.what;
    }
    // Each run of the probe on this device would have appended to this log, so its absence shows
    // that no row started it.
    EXPECT_FALSE(QFileInfo::exists(fs + QStringLiteral("/probe.log")));
    // A good path still works after the refusals and resets the error to None.
    EXPECT_TRUE(m_process.Prepare(devicetest::kProgramPath, {}));
    EXPECT_EQ(m_process.LastError(), DeviceProcessError::None);
}

TEST_F(DeviceProcessTest, RefusesAMissingOrInertHostProgram)
{
    const QString host = m_hostFolder + QStringLiteral("/handheld/HourloomCE");
    // The file is first made unexecutable and then removed, in that order because permissions need
    // a file. Both states give the same error.
    ASSERT_TRUE(QFile::setPermissions(host, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(m_process.Prepare(devicetest::kProgramPath, {}));
    EXPECT_EQ(m_process.LastError(), DeviceProcessError::HostProgramMissing);
    ASSERT_TRUE(QFile::remove(host));
    EXPECT_FALSE(m_process.Prepare(devicetest::kProgramPath, {}));
    EXPECT_EQ(m_process.LastError(), DeviceProcessError::HostProgramMissing);
}

TEST(DeviceCommandLine, SplitsAtBlanksOutsideQuotes)
{
    // Quotes keep blanks together and disappear from the result, even in the middle of a word: x"y
    // z" becomes one argument, xy z. A pair of quotes with nothing inside yields one empty
    // argument, while an empty line yields none.
    struct Case {
        QString line;
        QStringList arguments;
    } const cases[] = {
        {QStringLiteral("-syncend"), {QStringLiteral("-syncend")}},
        {QStringLiteral("  a\t b  "), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a \"b c\" d"),
         {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")}},
        {QStringLiteral("\"\""), {QString()}},
        {QStringLiteral("x\"y z\""), {QStringLiteral("xy z")}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDeviceCommandLine(c.line), c.arguments) << c.line.toStdString();
}

TEST(DeviceProgramTable, NamesOnlyTheHandheldProgram)
{
    // The table is searched by device file name without regard to letter case. The host program's
    // name is no key, and a longer name that merely begins with a known one does not match.
    const DeviceProgramEntry* entry = FindDeviceProgram(u"HOURLOOM.EXE");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->hostProgram, u"HourloomCE");
    EXPECT_EQ(entry->hostPath, u"handheld/HourloomCE");
    EXPECT_FALSE(FindDeviceProgram(u"HourloomCE"));
    EXPECT_FALSE(FindDeviceProgram(u"Hourloom.exe.lnk"));
}

} // namespace
