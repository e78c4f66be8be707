/*
 * Turns device paths into host paths and back, and refuses whatever could name something outside
 * the device's file system folder. MapDevicePath first checks the text alone, then finds the
 * folder, then walks the names one at a time, building the host and the device spelling side by
 * side and testing for links after each name. The first check that fails decides the error.
 * DevicePathOfHost and SameDevicePath work on text only and do not look at what the paths lead to.
 */
#include "platform/device/device_path.h"

#include "platform/confined_path.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool HasDriveLetter(QStringView path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

bool IsInvalidNameCharacter(QChar c)
{
    return c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' ||
           c == u'?' || c == u'*';
}

/// Whether `slashed` (the path with slashes) names `folder` on the host or something inside it.
bool NamesHostFolder(const QString& slashed, const QString& folder)
{
    // A folder of "/" is left out because every rooted path lies inside it, so each device path
    // would be taken for a host path. The path is cleaned first, so that doubled slashes and "."
    // names cannot hide the match.
    return !folder.isEmpty() && folder != u'/' && IsInsideFolder(folder, QDir::cleanPath(slashed));
}

/// The entry of `folder` that `name` names: the exact spelling when it exists, else the first
/// spelling that matches without regard to case; nothing when none does.
std::optional<QString> FindEntry(const QString& folder, const QString& name)
{
    // Sorting by name makes the choice between several spellings repeatable, whatever order the
    // host lists them in. Hidden and system entries are included so that an existing one is not
    // taken for a new name.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

std::optional<DevicePath> Refuse(DevicePathError reason, DevicePathError& error)
{
    error = reason;
    return std::nullopt;
}

/// Checks the text of the path, before anything on the host is looked at.
DevicePathError CheckText(QStringView path)
{
    // The order matters. The empty test must come before path[0] is read. Drive letters and
    // network paths are tested before the more general rules: "C:\a" would otherwise be reported
    // as not rooted, and "\\server\a" would pass as rooted, its empty name being skipped later.
    if (path.isEmpty())
        return DevicePathError::Empty;
    if (path.size() > kMaxDevicePathLength)
        return DevicePathError::TooLong;
    if (HasDriveLetter(path))
        return DevicePathError::DriveLetter;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return DevicePathError::NetworkPath;
    if (!IsSeparator(path[0]))
        return DevicePathError::NotRooted;
    for (const QChar c : path) {
        if (IsInvalidNameCharacter(c))
            return DevicePathError::InvalidName;
    }
    return DevicePathError::None;
}

} // namespace

QString DescribeDevicePathError(DevicePathError error)
{
    switch (error) {
    case DevicePathError::None:
        return QString();
    case DevicePathError::Empty:
        return QStringLiteral("The device path is empty.");
    case DevicePathError::TooLong:
        return QStringLiteral("The device path is longer than %1 characters.")
            .arg(kMaxDevicePathLength);
    case DevicePathError::NotRooted:
        return QStringLiteral("The device path does not start with \"\\\".");
    case DevicePathError::DriveLetter:
        return QStringLiteral("The device has no drive letters.");
    case DevicePathError::NetworkPath:
        return QStringLiteral("The device path names a network share.");
    case DevicePathError::HostPath:
        return QStringLiteral("The path is a host path, not a device path.");
    case DevicePathError::ParentStep:
        return QStringLiteral("The device path holds \"..\".");
    case DevicePathError::InvalidName:
        return QStringLiteral("The device path holds a character that no device name may hold.");
    case DevicePathError::LeavesDevice:
        return QStringLiteral("The device path leads through a link outside the device.");
    case DevicePathError::NoFileSystem:
        return QStringLiteral("The device's file system folder is missing.");
    }
    return QString();
}

std::optional<DevicePath> MapDevicePath(const QString& fileSystemRoot, QStringView path,
                                        DevicePathError& error)
{
    error = CheckText(path);
    if (error != DevicePathError::None)
        return std::nullopt;

    // Two forms of the root are kept: the one as written, on which the result is built, and the
    // one with links resolved, against which links are checked.
    const QString root = QDir::cleanPath(QFileInfo(fileSystemRoot).absoluteFilePath());
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || !QFileInfo(canonicalRoot).isDir())
        return Refuse(DevicePathError::NoFileSystem, error);
    QString slashed = path.toString();
    slashed.replace(u'\\', u'/');
    // The parent of the file system folder is compared, so a host path to anything in the device's
    // own folder is recognised. Both spellings of the root are tried, since either may have been
    // copied.
    const QString deviceFolder = QFileInfo(root).path();
    if (NamesHostFolder(slashed, deviceFolder) ||
        NamesHostFolder(slashed, QFileInfo(canonicalRoot).path()))
        return Refuse(DevicePathError::HostPath, error);

    DevicePath mapped{QString(), root};
    bool exists = true;
    for (const QString& name : slashed.split(u'/', Qt::SkipEmptyParts)) {
        if (name == u'.')
            continue;
        if (name == QLatin1String(".."))
            return Refuse(DevicePathError::ParentStep, error);
        // Once a name is missing, nothing below it can exist, so the remaining names are taken as
        // given. With only "Windows" present, "\windows\New\a.txt" becomes "\Windows\New\a.txt".
        const auto found = exists ? FindEntry(mapped.host, name) : std::nullopt;
        exists = found.has_value();
        const QString spelling = found.value_or(name);
        mapped.host += u'/' + spelling;
        mapped.device += u'\\' + spelling;
        // Checked after each name, before the next round lists the entries of this one, so no
        // folder is read through a link that leads outside.
        if (LinkLeavesFolder(canonicalRoot, mapped.host))
            return Refuse(DevicePathError::LeavesDevice, error);
    }
    if (mapped.device.isEmpty())
        mapped.device = QStringLiteral("\\");
    return mapped;
}

std::optional<QString> DevicePathOfHost(const QString& fileSystemRoot, const QString& hostPath)
{
    const QString root = QDir::cleanPath(QFileInfo(fileSystemRoot).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath());
    if (!IsInsideFolder(root, path))
        return std::nullopt;
    // With the root "/d/fs", the path "/d/fs/Windows/a.exe" leaves "/Windows/a.exe". The root
    // itself leaves an empty text, which is given as "\".
    QString device = path.sliced(root.size());
    device.replace(u'/', u'\\');
    return device.isEmpty() ? QStringLiteral("\\") : device;
}

bool SameDevicePath(QStringView a, QStringView b)
{
    // Only the separators are made alike. Doubled separators and "." names are not removed, so
    // "\a\\b" and "\a\b" count as different.
    QString first = a.toString();
    QString second = b.toString();
    first.replace(u'/', u'\\');
    second.replace(u'/', u'\\');
    return first.compare(second, Qt::CaseInsensitive) == 0;
}
