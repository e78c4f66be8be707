// The built programs end to end on a temporary device: deviceinstall hands the package beside it
// to hl-ceappmgr, the handheld program then starts from its install folder, a reinstall closes
// it first, and hl-ceappmgr --remove cleans the device.

#include "install/launcher.h"
#include "platform/activesync/activesync_places.h"
#include "platform/device/device_notifications.h"
#include "platform/device/device_process.h"
#include "platform/device/handheld_instance.h"
#include "platform/device/install_location.h"
#include "tests/install/install_fixture.h"
#include "tests/support/eventually.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using installtest::HostPath;
using installtest::kInstallFolder;
using installtest::kProgram;
using installtest::kProgramFolder;

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        qputenv(kDeviceRootVariable, QFile::encodeName(m_device.Root()));
        ASSERT_EQ(Run(QStringLiteral("hl-ceappmgr"), {QStringLiteral("--register")}), 0);
    }
    void TearDown() override
    {
        qunsetenv(kDeviceRootVariable);
        if (m_handheld.state() != QProcess::NotRunning) {
            m_handheld.kill();
            m_handheld.waitForFinished(5000);
        }
    }

    /// Runs a program of the program folder to its end; its exit code.
    int Run(const QString& name, const QStringList& arguments)
    {
        QProcess process;
        process.start(kProgramFolder + u'/' + name, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << name.toStdString();
        m_output = process.readAllStandardError();
        m_said = process.readAllStandardOutput();
        return process.exitCode();
    }

    Device m_device = installtest::MakeConnectedDevice(QStringLiteral("end to end"));
    QProcess m_handheld;
    QByteArray m_output;
    /// What it said it did (its standard output).
    QByteArray m_said;
};

TEST_F(EndToEnd, InstallStartReinstallAndRemove)
{
    if (!QFileInfo(kProgramFolder + QStringLiteral("/handheld/HourloomCE")).isExecutable())
        GTEST_SKIP() << "the build has no handheld program";
    EXPECT_EQ(Run(QStringLiteral("deviceinstall"), {QStringLiteral("/quiet")}), 1)
        << m_output.data();
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
    EXPECT_EQ(m_said, QByteArray()); // quiet

    // The program starts from its install folder and makes its database there.
    DeviceProcess launcher(m_device, kProgramFolder);
    ASSERT_TRUE(launcher.Start(m_handheld, kProgram, {})) << launcher.ErrorText().toStdString();
    ASSERT_TRUE(testenv::Eventually([&] { return IsHandheldInstanceRunning(m_device); }))
        << m_handheld.readAllStandardError().data();
    const QString database = kInstallFolder + QStringLiteral("\\hourloom.cdb");
    ASSERT_TRUE(
        testenv::Eventually([&] { return QFileInfo::exists(HostPath(m_device, database)); }));

    // A reinstall closes it first and records the folder again.
    EXPECT_EQ(Run(QStringLiteral("deviceinstall"), {QStringLiteral("/quiet")}), 1)
        << m_output.data();
    EXPECT_TRUE(m_handheld.waitForFinished(5000));
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
    EXPECT_TRUE(QFileInfo::exists(HostPath(m_device, database)));

    EXPECT_EQ(
        Run(QStringLiteral("hl-ceappmgr"),
            {QStringLiteral("--remove"), kProgramFolder + QStringLiteral("/cedeviceinstall.ini")}),
        0)
        << m_output.data();
    EXPECT_EQ(m_said, "Hourloom was removed from the device " + m_device.Name().toUtf8() + ".\n");
    EXPECT_FALSE(QFileInfo::exists(HostPath(m_device, kInstallFolder)));
    EXPECT_FALSE(ReadInstallLocation(m_device).folder);
    EXPECT_FALSE(m_device.Hive(DeviceHive::LocalMachine)
                     .KeyExists(RegistryPath::Parse(u"Software\\Quillbrook")));
    EXPECT_TRUE(DeviceNotifications(m_device).List()->notifications.isEmpty());
}

TEST_F(EndToEnd, TheApplicationManagerRefusesADisconnectedDevice)
{
    DeviceError error = DeviceError::None;
    ASSERT_TRUE(m_device.SetConnected(false, error));
    // The launcher ran the application manager, which refused: exit code 1 all the same.
    EXPECT_EQ(Run(QStringLiteral("deviceinstall"), {QStringLiteral("/quiet")}), 1);
    EXPECT_EQ(Run(QStringLiteral("hl-ceappmgr"),
                  {kProgramFolder + QStringLiteral("/cedeviceinstall.ini")}),
              1);
    EXPECT_TRUE(m_output.contains("No device is connected")) << m_output.data();
    EXPECT_FALSE(QFileInfo::exists(HostPath(m_device, kInstallFolder)));
    EXPECT_FALSE(ReadInstallLocation(m_device).folder);
}

} // namespace
