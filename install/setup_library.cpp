// ZBHLMKQSetupDLL: the handheld package's setup library. The application manager loads it
// from its own program folder and calls its four hooks by name (setup_hooks.h); the work is
// done by DeviceSetup. The install folder given to Uninstall_Init is kept for Uninstall_Exit.

#include "install/device_setup.h"
#include "install/setup_hooks.h"

#include <optional>

namespace {

/// The longest install folder the removal keeps, in characters.
constexpr qsizetype kMaxRememberedFolder = 2048;

QString g_rememberedFolder;

const char16_t* AsHostText(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

QString FromHost(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

std::optional<DeviceSetup> OpenSetup(const SetupHostCalls* host)
{
    if (!host)
        return std::nullopt;
    DeviceError error = DeviceError::None;
    std::optional<Device> device = Device::Open(FromHost(host->deviceRoot), error);
    if (!device)
        return std::nullopt;
    SetupMessageSink show = [host](const QString& caption, const QString& text) {
        if (host->showMessage)
            host->showMessage(host->context, AsHostText(caption), AsHostText(text));
    };
    return DeviceSetup(std::move(*device), std::move(show));
}

} // namespace

extern "C" {

Q_DECL_EXPORT int Install_Init(const SetupHostCalls* host)
{
    std::optional<DeviceSetup> setup = OpenSetup(host);
    return setup ? setup->InstallInit() : kSetupCancel;
}

Q_DECL_EXPORT int Install_Exit(const SetupHostCalls* host, const char16_t* installFolder)
{
    std::optional<DeviceSetup> setup = OpenSetup(host);
    return setup ? setup->InstallExit(FromHost(installFolder)) : kSetupCancel;
}

Q_DECL_EXPORT int Uninstall_Init(const SetupHostCalls* host, const char16_t* installFolder)
{
    g_rememberedFolder.clear();
    std::optional<DeviceSetup> setup = OpenSetup(host);
    if (!setup)
        return kSetupCancel;
    const QString folder = FromHost(installFolder);
    // A folder cut short could name another one; a longer text is not kept at all.
    if (folder.size() < kMaxRememberedFolder)
        g_rememberedFolder = folder;
    return setup->UninstallInit(folder);
}

Q_DECL_EXPORT int Uninstall_Exit(const SetupHostCalls* host)
{
    std::optional<DeviceSetup> setup = OpenSetup(host);
    return setup ? setup->UninstallExit(g_rememberedFolder) : kSetupContinue;
}
}
