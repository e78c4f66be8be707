#pragma once

// Where the handheld program was installed on the device: the text value "InstallLocation" of
// HKLM "Software\Quillbrook\HourloomKQ\ZBHLMKQSetup" in the device's machine hive, the install
// folder as a device path without a trailing backslash. The installer writes it; the handheld
// program checks its own folder against it at start, and the desktop reads it to find the
// program and its database on the device.

#include "platform/device/device.h"
#include "platform/registry_store.h"

#include <QString>

#include <optional>

/// The key (in the machine hive) and the value that hold the install folder.
inline constexpr char16_t kInstallLocationKeyPath[] =
    u"Software\\Quillbrook\\HourloomKQ\\ZBHLMKQSetup";
inline constexpr char16_t kInstallLocationValueName[] = u"InstallLocation";
/// The longest install folder, in characters, that is read.
inline constexpr qsizetype kMaxInstallLocationLength = 1040;

enum class InstallLocationFailure {
    None,
    KeyMissing,     // the key does not exist
    HiveUnreadable, // the machine hive is damaged, too large or cannot be read
    ValueMissing,   // the key has no such value
    WrongType,      // the value is a number or bytes, or damaged: not a readable text
    TooLong,        // the text is over kMaxInstallLocationLength characters
    Empty,          // the text is empty
};

/// Which step of reading failed: opening the key or reading its value.
enum class InstallLocationStep { OpenKey, QueryValue };

struct InstallLocation {
    /// The install folder; nothing when it could not be had.
    std::optional<QString> folder;
    InstallLocationFailure failure = InstallLocationFailure::None;
    /// What the hive reported, when the failure is the hive's (KeyMissing, HiveUnreadable,
    /// ValueMissing, WrongType); None otherwise.
    RegistryError registryError = RegistryError::None;

    /// The step that failed; nothing after a success and for an empty text, which was read.
    std::optional<InstallLocationStep> FailedStep() const;
    /// One sentence naming the failure, for messages; empty after a success.
    QString Describe() const;
};

/// Reads the install folder from the device's machine hive. Changes nothing.
InstallLocation ReadInstallLocation(const Device& device);
