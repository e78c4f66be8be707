/*
 * Builds devices and files for the device tests and waits for what a started probe logs. Failures
 * are reported to GoogleTest from inside the helpers, and a failed ASSERT ends only the helper, so
 * the calling test runs on.
 */
#include "tests/platform/device/device_fixture.h"

#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "tests/support/test_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace devicetest {

Device MakeFactoryDevice(const QString& purpose)
{
    QString error;
    auto device = CreateFactoryDevice(testenv::scratchDir(purpose) + QStringLiteral("/device"),
                                      Device::DefaultName(), error);
    if (!device) {
        // The ASSERT macros need a function that returns void, and there is no Device to return
        // here, so the process ends before the empty optional is dereferenced.
        ADD_FAILURE() << "no factory device: " << error.toStdString();
        std::abort();
    }
    return *device;
}

QString MakeProbeFolder()
{
    const QString folder = testenv::scratchDir(QStringLiteral("host-programs"));
    // QFile::copy makes no folders, so handheld has to exist before the probe is copied into it.
    QDir().mkpath(folder + QStringLiteral("/handheld"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(HOURLOOM_DEVICE_PROBE),
                            folder + QStringLiteral("/handheld/HourloomCE")));
    return folder;
}

void InstallProgramStub(const Device& device, const QString& devicePath, const QString& hostProgram)
{
    QString error;
    EXPECT_TRUE(WriteDeviceStub(device, devicePath,
                                DeviceStub{DeviceStubKind::Program, hostProgram}, error))
        << error.toStdString();
}

void WriteDeviceFile(const Device& device, const QString& relativePath, const QByteArray& bytes)
{
    const QString path = device.Root() + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void MakeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    // Truncating drops any old content, so after the resize the file reads as zeros throughout.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
}

QStringList WaitForProbeLines(const Device& device, int count)
{
    const QString log = device.FileSystemRoot() + QStringLiteral("/probe.log");
    QStringList lines;
    // The limit is in milliseconds and covers all the attempts together, which are 20 ms apart.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // The probe makes the log while this reads it: only an opened file counts, so a
        // file that appeared between a failed open and a look for it is read again.
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
            // The closing line feed shows that the last line is whole. If two lines are awaited
            // and the second is still being written, the split already gives two, but the log is
            // read again.
            if (bytes.endsWith('\n') && lines.size() >= count)
                return lines;
        }
        QThread::msleep(20);
    }
    ADD_FAILURE() << "the probe wrote " << lines.size() << " of " << count << " lines";
    return lines;
}

} // namespace devicetest
