/*
 * Sets up what the installation tests act on: a connected device kept in a scratch folder, and a
 * helper process that holds something against the installer. Files are written through the same
 * path mapping that the tests read with, so a device path names one host file for both.
 */
#include "tests/install/install_fixture.h"

#include "platform/device/factory_device.h"
#include "tests/support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace installtest {

Device MakeConnectedDevice(const QString& purpose)
{
    QString error;
    std::optional<Device> device = CreateFactoryDevice(
        testenv::scratchDir(purpose) + QStringLiteral("/device"), Device::DefaultName(), error);
    DeviceError deviceError = DeviceError::None;
    if (!device || !device->SetConnected(true, deviceError)) {
        ADD_FAILURE() << "no connected device: " << error.toStdString();
        // ADD_FAILURE only records the failure and lets the function go on, and there may be no
        // device to return, so the whole test program ends here.
        std::abort();
    }
    return *device;
}

QString HostPath(const Device& device, const QString& devicePath)
{
    DevicePathError error = DevicePathError::None;
    const auto mapped = device.MapPath(devicePath, error);
    EXPECT_TRUE(mapped) << devicePath.toStdString();
    return mapped ? mapped->host : QString();
}

void WriteDeviceFile(const Device& device, const QString& devicePath, const QByteArray& bytes)
{
    const QString host = HostPath(device, devicePath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(host).absolutePath()));
    QFile file(host);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

Probe::Probe(const QStringList& arguments)
{
    m_process.start(QStringLiteral(HOURLOOM_SETUP_PROBE), arguments);
    if (!m_process.waitForStarted(5000))
        return;
    QByteArray output;
    const QDeadlineTimer deadline(10000);
    // The text is gathered over several reads because "ready" may arrive in pieces. A process that
    // ends early stops the loop before the ten seconds are over.
    while (!output.contains("ready") && !deadline.hasExpired() &&
           m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        output += m_process.readAllStandardOutput();
    }
    m_ready = output.contains("ready");
}

Probe::~Probe()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace installtest
