#pragma once

// Paths on the simulated device. Programs on the device name files the device's way, rooted and
// with backslashes ("\Program Files\Hourloom\hourloom.cdb"); the device keeps them in the host
// folder of its file system (the device's "fs/"). Mapping a device path onto that folder is the
// one gate through which every path that comes from device or registry data passes: a path that
// could name anything outside the folder is refused, never cleaned into something else.

#include <QString>
#include <QStringView>

#include <optional>

/// The longest device path, in characters, that the device accepts.
inline constexpr qsizetype kMaxDevicePathLength = 260;

enum class DevicePathError {
    None,
    Empty,        // no text at all
    TooLong,      // over kMaxDevicePathLength characters
    NotRooted,    // does not start with "\" or "/": the device has no current folder
    DriveLetter,  // "C:\..." or "C:...": the device has no drives
    NetworkPath,  // "\\server\share"
    HostPath,     // a host path of the device's own folder ("/home/me/device/fs/Windows")
    ParentStep,   // a ".." name
    InvalidName,  // a name holding a control character or one of < > : " | ? *
    LeavesDevice, // a link on the way leads outside the file system folder, or nowhere
    NoFileSystem, // the file system folder itself is missing
};

/// One sentence naming the reason, for messages.
QString DescribeDevicePathError(DevicePathError error);

struct DevicePath {
    /// The path as the device writes it: rooted, backslashes, each existing name in the spelling
    /// it has on the device and each new one as it was given ("\" for the root).
    QString device;
    /// The absolute host path inside the file system folder.
    QString host;
};

/// Maps `path` onto the file system folder `fileSystemRoot`. Backslashes and slashes both
/// separate names; empty names and "." are passed over. Names are matched without regard to
/// case against what exists, so an existing file or folder is always found under its own
/// spelling (an exact match wins when several spellings exist); the first name that does not
/// exist, and every name after it, keeps the spelling given. Every existing link on the way is
/// followed and must lead to something inside the folder.
///
/// A path that names the device's own host folder is recognised and refused; any other path
/// written with slashes is a device path, so "/etc/passwd" is the device's "\etc\passwd" inside
/// the folder, never the host's file. What the path names need not exist.
std::optional<DevicePath> MapDevicePath(const QString& fileSystemRoot, QStringView path,
                                        DevicePathError& error);

/// The device path of `hostPath`, a path inside `fileSystemRoot`; nothing when it lies outside.
/// Links are not resolved: the path is taken as written.
std::optional<QString> DevicePathOfHost(const QString& fileSystemRoot, const QString& hostPath);

/// Whether two device paths name the same file: separators of either kind, compared without
/// regard to case.
bool SameDevicePath(QStringView a, QStringView b);
