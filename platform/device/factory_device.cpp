/*
 * Makes a device and then fills it in a fixed order: the files of the components first, the
 * registrations second, the two empty user folders last. The first step that fails stops the rest,
 * and the half-filled device is removed again, so the caller gets either a complete device or
 * nothing plus a reason in `error`.
 */
#include "platform/device/factory_device.h"

#include "platform/device/device_components.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool Furnish(const Device& device, QString& error)
{
    for (const DeviceComponent component : AllDeviceComponents()) {
        if (!InstallComponent(device, component, error))
            return false;
    }
    for (const DeviceComponent component : DatabaseProviderComponents()) {
        if (!RegisterComponent(device, ComponentFileName(component), error))
            return false;
    }
    for (const QString& folder :
         {QStringLiteral("My Documents"), QStringLiteral("Program Files")}) {
        if (!MakePrivateFolder(device.FileSystemRoot() + u'/' + folder)) {
            error = QStringLiteral("\\%1 cannot be made on the device.").arg(folder);
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Device> CreateFactoryDevice(const QString& root, const QString& name, QString& error)
{
    // Taken before Device::Create, because afterwards the root exists either way; it decides
    // whether an empty folder is put back after a failure.
    const bool existed = QFileInfo::exists(root);
    DeviceError deviceError = DeviceError::None;
    auto device = Device::Create(root, name, deviceError);
    if (!device) {
        error = DescribeDeviceError(deviceError, root);
        return std::nullopt;
    }
    if (!Furnish(*device, error)) {
        // The device is new and holds only what this call wrote; an empty folder it was made
        // in stays.
        QDir(device->Root()).removeRecursively();
        if (existed)
            QDir().mkdir(device->Root());
        return std::nullopt;
    }
    return device;
}
