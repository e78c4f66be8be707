#pragma once

// The interface between the application manager (hl-ceappmgr) and a package's setup library,
// which it loads by file name from its own program folder and whose four hooks it resolves by
// name. The hooks run as the device's code: they reach the device only through the folder
// given in the host calls. Texts cross as NUL-terminated UTF-16.
//
//   hook            called                              result
//   Install_Init    before the files are copied         0 continue, 1 stop the install
//   Install_Exit    after the files are copied          0 done
//   Uninstall_Init  before the files are removed        0 continue, 1 stop the removal
//   Uninstall_Exit  after the files are removed         0 done

extern "C" {

/// What the application manager gives each hook.
struct SetupHostCalls {
    /// The host folder of the device being installed onto.
    const char16_t* deviceRoot;
    /// Shows `text` captioned `caption` to the user, as the application manager's own message.
    void (*showMessage)(void* context, const char16_t* caption, const char16_t* text);
    /// Handed back to showMessage.
    void* context;
};

using InstallInitHook = int (*)(const SetupHostCalls* host);
using InstallExitHook = int (*)(const SetupHostCalls* host, const char16_t* installFolder);
using UninstallInitHook = int (*)(const SetupHostCalls* host, const char16_t* installFolder);
using UninstallExitHook = int (*)(const SetupHostCalls* host);
}

inline constexpr int kSetupContinue = 0;
inline constexpr int kSetupCancel = 1;

inline constexpr char kInstallInitName[] = "Install_Init";
inline constexpr char kInstallExitName[] = "Install_Exit";
inline constexpr char kUninstallInitName[] = "Uninstall_Init";
inline constexpr char kUninstallExitName[] = "Uninstall_Exit";
