#pragma once

// A device as it comes from the factory, before anything is installed on it:
//
//   \Windows\       the stubs of every built-in component (device_components.h); the database
//                   provider's are registered, the synchronisation provider (adosync.dll) and
//                   the HTML viewer (htmlview.dll) are present but not registered: the
//                   synchronisation provider is registered by the handheld program when the
//                   desktop asks it to, and the viewer needs no registration
//   \My Documents\  empty
//   \Program Files\ empty
//
// It is not connected. The tool's "create --factory" and the tests make their devices with it.

#include "platform/device/device.h"

#include <QString>

#include <optional>

/// Creates a factory device at `root` (a folder that does not exist or is empty) named `name`.
/// Nothing, with the reason in `error`, when the device cannot be made; a device that was made
/// but could not be given its content is taken away again.
std::optional<Device> CreateFactoryDevice(const QString& root, const QString& name, QString& error);
