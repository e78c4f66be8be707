/*
 * Builds the devices and the running program that the handheld tests start from. An installed
 * device is a factory device with the program's stub and install location added. A window is
 * opened by first connecting the data source in the install folder and then creating the main
 * window, and records are added through that program's document. Every helper reports its failures
 * to GoogleTest itself.
 */
#include "tests/handheld/handheld_fixture.h"

#include "core/document/document.h"
#include "core/records/time_record.h"
#include "handheld/handheld_app.h"
#include "handheld/handheld_startup.h"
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
        // ADD_FAILURE only records the failure, and there is no device to return, so the run ends
        // here.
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
    // The location is written under the local machine hive, with the same folder that
    // OpenWindowOnDevice later opens.
    EXPECT_TRUE(device.Hive(DeviceHive::LocalMachine)
                    .WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                                 QString::fromUtf16(kInstallLocationValueName), kInstallFolder));
    return device;
}

std::unique_ptr<HandheldApp> OpenWindowOnDevice(const Device& device)
{
    auto app = std::make_unique<HandheldApp>();
    QString message;
    if (!OpenDeviceDataSource(app->GetDataSrcMgr(), device, kInstallFolder, message)) {
        // Returning null leaves it to the caller to stop; the failure is already recorded.
        ADD_FAILURE() << "no database: " << message.toStdString();
        return nullptr;
    }
    if (!app->CreateMainWindow(device)) {
        ADD_FAILURE() << "no main window";
        return nullptr;
    }
    return app;
}

void AddTimeRecord(HandheldApp& app, const QString& client, const QString& project)
{
    CTRecord record;
    record.GenUnique();
    record.m_strClient = client;
    record.m_strProject = project;
    // The order is month, day, year.
    record.m_Date.Set(3, 14, 2026);
    EXPECT_EQ(app.Document()->AddRecord(record, 0, 0, 0), 1) << client.toStdString();
}

} // namespace handheldtest
