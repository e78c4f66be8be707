/*
 * Makes, opens and changes a simulated handheld that lives in one host folder, and words its
 * errors for messages. Create lays out the folders and two empty hives and writes device.ini last;
 * Open goes by device.ini alone. A Device holds its absolute root, id and name in memory and
 * derives its other paths from the root, while the connection state stays in device.ini and is
 * read again at each call. Reads of that file go through ReadIdentity, which turns each failure
 * into a DeviceError; SetConnected reads, changes and writes it under one lock file.
 */
#include "platform/device/device.h"

#include "platform/file_writing.h"
#include "platform/ini_document.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

#include <algorithm>

namespace {

const QString kIdentityFile = QStringLiteral("device.ini");
const QString kFileSystemFolder = QStringLiteral("fs");
const QString kRegistryFolder = QStringLiteral("registry");
const QString kSection = QStringLiteral("Device");
const QString kIdEntry = QStringLiteral("Id");
const QString kNameEntry = QStringLiteral("Name");
const QString kConnectedEntry = QStringLiteral("Connected");

/// device.ini holds three short entries; anything much bigger is not one.
const IniDocument::Limits kIdentityLimits{64 * 1024, 100};
constexpr qsizetype kMaxIdLength = 64;
/// How long a change of device.ini waits for another process that is changing it.
constexpr int kLockWaitMs = 10000;

bool IsValidId(const QString& id)
{
    // The bound on the code unit is needed because isLetterOrNumber also accepts letters and
    // digits of other scripts: "é" (0xE9) is refused here. Dots and path separators are refused
    // too, so an id can be part of a host file name.
    return !id.isEmpty() && id.size() <= kMaxIdLength &&
           std::all_of(id.begin(), id.end(), [](QChar c) {
               return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-');
           });
}

QString IdentityPath(const QString& root)
{
    return root + u'/' + kIdentityFile;
}

std::optional<IniDocument> ReadIdentity(const QString& root, DeviceError& error)
{
    const QFileInfo info(IdentityPath(root));
    // Asked before the file, because info.exists() is false both for a missing folder and for a
    // folder without device.ini, and the two have different errors.
    if (!QFileInfo(root).isDir()) {
        error = DeviceError::Missing;
        return std::nullopt;
    }
    if (!info.exists()) {
        error = DeviceError::NotADevice;
        return std::nullopt;
    }
    // The size is tested before the file is opened, so an oversized one is never loaded; exactly
    // 65536 bytes still pass. Something of that name that is not a file falls through to
    // AccessDenied below.
    if (info.isFile() && info.size() > kIdentityLimits.maxBytes) {
        error = DeviceError::TooLarge;
        return std::nullopt;
    }
    QFile file(info.filePath());
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        error = DeviceError::AccessDenied;
        return std::nullopt;
    }
    // One byte more than allowed is asked for, so a file that grew after the size test gives 65537
    // bytes and goes over the limit handed to Parse, while the memory used stays bounded.
    const QByteArray bytes = file.read(kIdentityLimits.maxBytes + 1);
    IniDocument::ParseError parseError = IniDocument::ParseError::None;
    auto document = IniDocument::Parse(bytes, kIdentityLimits, parseError);
    if (!document) {
        error = parseError == IniDocument::ParseError::TooLarge ? DeviceError::TooLarge
                                                                : DeviceError::Damaged;
        return std::nullopt;
    }
    // Callers rely on this reset: Open, IsConnected and SetConnected do not set None themselves
    // when they succeed.
    error = DeviceError::None;
    return document;
}

QString EntryText(const IniDocument& document, const QString& entry)
{
    // A missing entry and one that cannot be decoded both become empty text. Callers build on
    // that: an empty id fails IsValidId, and an empty Connected is not "true".
    const QByteArray* raw = document.RawValue(kSection, entry);
    return raw ? IniDocument::DecodeValue(*raw).value_or(QString()) : QString();
}

bool WriteIdentity(const QString& root, const IniDocument& document)
{
    // The reason text is dropped because both callers report any failed write as AccessDenied.
    QString ignored;
    return ReplaceFileWhole(IdentityPath(root), document.Serialize(), ignored);
}

bool MakeEmptyFile(const QString& path)
{
    // NewOnly makes the open fail when the file exists, so a hive that holds data is never
    // truncated. When only MakeFilePrivate fails, the empty file stays behind for the caller to
    // remove.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && MakeFilePrivate(path);
}

bool IsEmptyFolder(const QString& path)
{
    // Hidden and system entries must be asked for by name; without them a folder holding only a
    // hidden file would pass as empty and Create would build a device around it.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot);
}

QString AbsoluteRoot(const QString& root)
{
    // Made absolute once, so a later change of the working directory does not move the device.
    // From /home, "a/../dev" becomes "/home/dev"; links are not resolved.
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

} // namespace

QString DescribeDeviceError(DeviceError error, const QString& folder)
{
    switch (error) {
    case DeviceError::None:
        return QString();
    case DeviceError::Missing:
        return folder.isEmpty() ? QStringLiteral("There is no device folder there.")
                                : QStringLiteral("There is no device folder at %1.").arg(folder);
    case DeviceError::NotADevice:
        return QStringLiteral("The folder is not a device: it has no device.ini.");
    case DeviceError::NotEmpty:
        return QStringLiteral("The folder is not empty.");
    case DeviceError::BadName:
        return QStringLiteral("A device name must have 1 to %1 characters.")
            .arg(kMaxDeviceNameLength);
    case DeviceError::Damaged:
        return QStringLiteral("The device's device.ini is damaged.");
    case DeviceError::TooLarge:
        return QStringLiteral("The device's device.ini is too large to be a device's.");
    case DeviceError::AccessDenied:
        return QStringLiteral("The device's files cannot be read or written.");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new error lacks a sentence.
    return QString();
}

QString DescribeHiveError(DeviceHive hive, RegistryError error)
{
    const QString file = hive == DeviceHive::LocalMachine ? QStringLiteral("registry/HKLM.ini")
                                                          : QStringLiteral("registry/HKCU.ini");
    switch (error) {
    case RegistryError::None:
        return QString();
    case RegistryError::TooLarge:
        return QStringLiteral("The device's %1 is larger than a hive may be; it is not read.")
            .arg(file);
    case RegistryError::Corrupt:
        return QStringLiteral("The device's %1 is damaged.").arg(file);
    case RegistryError::AccessDenied:
        return QStringLiteral("The device's %1 cannot be read or written.").arg(file);
    default:
        return QStringLiteral("The device's %1 refused the call (error %2).")
            .arg(file)
            .arg(static_cast<long>(error));
    }
}

QString DescribeHiveError(DeviceHive hive, const RegistryStore& store)
{
    // Both the error and the write problem belong to the last call on the store, so ask for this
    // text before calling the store again.
    const QString text = DescribeHiveError(hive, store.LastError());
    return store.LastWriteProblem().isEmpty()
               ? text
               : QStringLiteral("%1 (%2)").arg(text, store.LastWriteProblem());
}

// Checks nothing: the caller passes a root already made absolute and an id that is new or has
// passed IsValidId.
Device::Device(QString root, QString id, QString name)
    : m_root(std::move(root))
    , m_id(std::move(id))
    , m_name(std::move(name))
{
}

QString Device::DefaultName()
{
    return QStringLiteral("Pocket PC");
}

std::optional<Device> Device::Create(const QString& root, const QString& name, DeviceError& error)
{
    // The length counts UTF-16 units: 256 pass, 257 do not. Only new devices are held to this;
    // Open takes the name as it finds it.
    if (name.isEmpty() || name.size() > kMaxDeviceNameLength) {
        error = DeviceError::BadName;
        return std::nullopt;
    }
    const QString absolute = AbsoluteRoot(root);
    const QFileInfo info(absolute);
    if (info.exists() && (!info.isDir() || !IsEmptyFolder(absolute))) {
        error = DeviceError::NotEmpty;
        return std::nullopt;
    }
    // Must be noted before MakePrivateFolder runs, as afterwards the folder exists either way and
    // the clean-up could not tell whose it is.
    const bool madeRoot = !info.exists();
    Device device(absolute, QUuid::createUuid().toString(QUuid::WithoutBraces), name);
    IniDocument identity;
    identity.SetValue(kSection, kIdEntry, device.m_id);
    identity.SetValue(kSection, kNameEntry, name);
    identity.SetValue(kSection, kConnectedEntry, QStringLiteral("false"));
    const QString registry = absolute + u'/' + kRegistryFolder;
    // The chain stops at the first failure, and its order matters: each folder comes before what
    // it holds, and device.ini comes last, so Open does not take a half-made folder for a device.
    const bool made = MakePrivateFolder(absolute) && MakePrivateFolder(device.FileSystemRoot()) &&
                      MakePrivateFolder(registry) &&
                      MakeEmptyFile(device.HiveFile(DeviceHive::LocalMachine)) &&
                      MakeEmptyFile(device.HiveFile(DeviceHive::CurrentUser)) &&
                      WriteIdentity(absolute, identity);
    if (!made) {
        // Take away only what this call made.
        QFile::remove(IdentityPath(absolute));
        QFile::remove(device.HiveFile(DeviceHive::LocalMachine));
        QFile::remove(device.HiveFile(DeviceHive::CurrentUser));
        // rmdir removes only an empty folder, so the files go first and the root last. Removing
        // something that was never reached just fails, and those results are ignored.
        QDir().rmdir(registry);
        QDir().rmdir(device.FileSystemRoot());
        if (madeRoot)
            QDir().rmdir(absolute);
        error = DeviceError::AccessDenied;
        return std::nullopt;
    }
    error = DeviceError::None;
    return device;
}

std::optional<Device> Device::Open(const QString& root, DeviceError& error)
{
    const QString absolute = AbsoluteRoot(root);
    const auto identity = ReadIdentity(absolute, error);
    if (!identity)
        return std::nullopt;
    // A missing or undecodable Id arrives here as empty text and is reported as Damaged. A missing
    // Name is accepted and leaves the name empty.
    const QString id = EntryText(*identity, kIdEntry);
    if (!IsValidId(id)) {
        error = DeviceError::Damaged;
        return std::nullopt;
    }
    return Device(absolute, id, EntryText(*identity, kNameEntry));
}

QString Device::FileSystemRoot() const
{
    return m_root + u'/' + kFileSystemFolder;
}

QString Device::HiveFile(DeviceHive hive) const
{
    return m_root + u'/' + kRegistryFolder +
           (hive == DeviceHive::LocalMachine ? QStringLiteral("/HKLM.ini")
                                             : QStringLiteral("/HKCU.ini"));
}

RegistryStore Device::Hive(DeviceHive hive) const
{
    // A registry folder or hive that is a link leading out of the device is refused, as a
    // link in the file system is.
    return RegistryStore(HiveFile(hive), m_root);
}

std::optional<DevicePath> Device::MapPath(QStringView devicePath, DevicePathError& error) const
{
    return MapDevicePath(FileSystemRoot(), devicePath, error);
}

std::optional<bool> Device::IsConnected(DeviceError& error) const
{
    const auto identity = ReadIdentity(m_root, error);
    if (!identity)
        return std::nullopt;
    // The comparison is exact, so "TRUE" or "1" also reads as not connected.
    return EntryText(*identity, kConnectedEntry) == QLatin1String("true");
}

bool Device::SetConnected(bool connected, DeviceError& error) const
{
    // Held until the function returns, so it covers the read, the change and the write. Without it
    // two processes could start from the same text, and the later write would undo the earlier
    // one.
    QLockFile lock(IdentityPath(m_root) + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        error = DeviceError::AccessDenied;
        return false;
    }
    auto identity = ReadIdentity(m_root, error);
    if (!identity)
        return false;
    const QString text = connected ? QStringLiteral("true") : QStringLiteral("false");
    // Nothing is written when the text already matches. A missing entry reads as empty, which
    // differs from "false", so disconnecting then writes the entry.
    if (EntryText(*identity, kConnectedEntry) == text)
        return true;
    identity->SetValue(kSection, kConnectedEntry, text);
    if (!WriteIdentity(m_root, *identity)) {
        error = DeviceError::AccessDenied;
        return false;
    }
    return true;
}
