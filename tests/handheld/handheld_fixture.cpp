#include "tests/handheld/handheld_fixture.h"

#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "platform/device/install_location.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace handheldtest {

Device MakeFactoryDevice(const QString& purpose)
{
    QString error;
    std::optional<Device> device = CreateFactoryDevice(
        testenv::scratchDir(purpose) + QStringLiteral("/device"), Device::DefaultName(), error);
    if (!device) {
        ADD_FAILURE() << "no factory device: " << error.toStdString();
        std::abort();
    }
    return *device;
}

Device MakeBareDevice(const QString& purpose)
{
    DeviceError error = DeviceError::None;
    std::optional<Device> device = Device::Create(
        testenv::scratchDir(purpose) + QStringLiteral("/device"), Device::DefaultName(), error);
    if (!device) {
        ADD_FAILURE() << DescribeDeviceError(error).toStdString();
        std::abort();
    }
    return *device;
}

Device MakeInstalledDevice(const QString& purpose)
{
    const Device device = MakeFactoryDevice(purpose);
    QString error;
    EXPECT_TRUE(WriteDeviceStub(
        device, kProgram, DeviceStub{DeviceStubKind::Program, QStringLiteral("HourloomCE")}, error))
        << error.toStdString();
    EXPECT_TRUE(device.Hive(DeviceHive::LocalMachine)
                    .WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                                 QString::fromUtf16(kInstallLocationValueName), kInstallFolder));
    return device;
}

} // namespace handheldtest
