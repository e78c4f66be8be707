#include "tests/platform/device/device_fixture.h"

#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace devicetest {

Device MakeFactoryDevice(const QString& purpose)
{
    QString error;
    auto device = CreateFactoryDevice(testenv::scratchDir(purpose) + QStringLiteral("/device"),
                                      Device::DefaultName(), error);
    if (!device) {
        ADD_FAILURE() << "no factory device: " << error.toStdString();
        std::abort();
    }
    return *device;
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
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
}

} // namespace devicetest
