/*
 * Carries out the desktop's registry, file and program calls on one device, held from CeRapiInit
 * to CeRapiUninit. Calls that reach the device first pass Ready, which checks the session and
 * reads the connection anew; paths then go through the device's mapping before the host's file
 * system is touched. Registry handles are numbers in m_keys that stand for a hive and a path, and
 * the store is fetched from the device again for each call. Fail, Succeed, Take and Result keep
 * the outcome in m_lastError for CeGetLastError.
 */
#include "platform/activesync/remote_api.h"

#include "platform/activesync/activesync_places.h"
#include "platform/activesync/database_files.h"
#include "platform/activesync/remote_result.h"
#include "platform/device/device_process.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

quint32 ValueSize(const RegistryValue& value)
{
    // A text counts two bytes for each UTF-16 unit plus a terminating zero, so "abc" takes (3 + 1)
    // * 2 = 8 bytes.
    if (const auto* text = std::get_if<QString>(&value))
        return static_cast<quint32>((text->size() + 1) * 2);
    if (std::holds_alternative<quint32>(value))
        return 4;
    return static_cast<quint32>(std::get<QByteArray>(value).size());
}

quint32 ProcessError(DeviceProcessError error)
{
    // Several causes share one number, so the caller cannot tell, for example, a missing device
    // program from a missing host program. The return after the switch covers a value outside the
    // enumerators.
    switch (error) {
    case DeviceProcessError::None:
        return rapi::kErrorSuccess;
    case DeviceProcessError::BadPath:
        return rapi::kErrorBadPathName;
    case DeviceProcessError::NotFound:
    case DeviceProcessError::HostProgramMissing:
        return rapi::kErrorFileNotFound;
    case DeviceProcessError::NotInTable:
    case DeviceProcessError::NotAStub:
    case DeviceProcessError::StubMismatch:
        return rapi::kErrorBadExeFormat;
    case DeviceProcessError::StartFailed:
        return rapi::kErrorAccessDenied;
    }
    return rapi::kErrorAccessDenied;
}

quint32 Attributes(const QFileInfo& info)
{
    // Folders are tested first, so a read-only folder is reported as a directory only; exactly one
    // attribute is returned.
    if (info.isDir())
        return rapi::kFileAttributeDirectory;
    return info.isWritable() ? rapi::kFileAttributeNormal : rapi::kFileAttributeReadOnly;
}

/// The folder part and the last name of a device path, at its last separator of either kind.
std::pair<QString, QString> SplitLastName(const QString& path)
{
    const qsizetype at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (at < 0)
        return {QString(), path};
    // A separator at position 0 is kept as the folder, or the root would become an empty text:
    // "\*.cdb" gives "\" and "*.cdb", while "\Temp\*.cdb" gives "\Temp" and "*.cdb".
    return {at == 0 ? QStringLiteral("\\") : path.left(at), path.mid(at + 1)};
}

} // namespace

RemoteApi::RemoteApi()
    : RemoteApi(QString())
{
}

RemoteApi::RemoteApi(QString deviceRoot, QString hostProgramFolder)
    : m_deviceRoot(std::move(deviceRoot))
    , m_hostProgramFolder(std::move(hostProgramFolder))
{
}

qint32 RemoteApi::CeRapiInit()
{
    // A second call starts afresh: the old device and its keys are dropped even if the new
    // connection fails. m_nextKey is not set back, so a handle from an earlier session does not
    // come to mean a new key.
    m_device.reset();
    m_keys.clear();
    const std::optional<QString> root =
        m_deviceRoot.isEmpty() ? ConfiguredDeviceRoot() : std::optional<QString>(m_deviceRoot);
    DeviceError error = DeviceError::None;
    std::optional<Device> device = root ? Device::Open(*root, error) : std::nullopt;
    // A connection state that cannot be read counts as not connected. m_device is set only after
    // this test, so a failed start leaves no session.
    if (!device || !device->IsConnected(error).value_or(false)) {
        Fail(rapi::kErrorDeviceNotConnected);
        return rapi::kNotConnected;
    }
    m_device = std::move(device);
    Succeed();
    return rapi::kOk;
}

qint32 RemoteApi::CeRapiUninit()
{
    // Succeeds without a session too, and does not ask whether the device is still connected.
    m_keys.clear();
    m_device.reset();
    Succeed();
    return rapi::kOk;
}

bool RemoteApi::Fail(quint32 error)
{
    m_lastError = error;
    return false;
}

bool RemoteApi::Succeed()
{
    m_lastError = rapi::kErrorSuccess;
    return true;
}

long RemoteApi::Result(long error)
{
    // The registry calls return their error directly; keeping it here as well makes CeGetLastError
    // agree with the returned number.
    m_lastError = static_cast<quint32>(error);
    return error;
}

bool RemoteApi::Take(const DatabaseFilesResult& result)
{
    return result ? Succeed() : Fail(result.error);
}

bool RemoteApi::Ready()
{
    // Must come before any use of m_device, which is empty outside a session. On success
    // m_lastError is left as it was, so the calling method has to set the final outcome.
    if (!m_device)
        return Fail(rapi::kErrorNotReady);
    DeviceError error = DeviceError::None;
    if (!m_device->IsConnected(error).value_or(false))
        return Fail(rapi::kErrorDeviceNotConnected);
    return true;
}

const RemoteApi::OpenKey* RemoteApi::ReadyKey(RemoteKey key, long& error)
{
    // The session is checked before the handle, so a lost connection is reported as such even for
    // an unknown key.
    if (!Ready()) {
        error = static_cast<long>(m_lastError);
        return nullptr;
    }
    const auto found = m_keys.constFind(key);
    if (found == m_keys.constEnd()) {
        error = Result(rapi::kErrorInvalidHandle);
        return nullptr;
    }
    // Points into m_keys and holds only until that table changes; callers must finish with it
    // before adding, removing or clearing keys.
    return &found.value();
}

RemoteKey RemoteApi::AddKey(DeviceHive hive, const RegistryPath& path)
{
    // Handles count up from 1, which leaves 0 free to mean no key.
    const RemoteKey key = m_nextKey++;
    m_keys.insert(key, OpenKey{hive, path});
    return key;
}

std::optional<QFileInfo> RemoteApi::Entry(const QString& path)
{
    // Map dereferences m_device, so Ready has to succeed first. Whichever of the two fails has
    // already kept the reason.
    if (!Ready())
        return std::nullopt;
    const auto host = Map(path);
    return host ? std::optional<QFileInfo>(QFileInfo(*host)) : std::nullopt;
}

std::optional<QString> RemoteApi::Map(const QString& path)
{
    DatabaseFilesResult result;
    const auto host = HostPathOf(*m_device, path, result);
    if (!host)
        Fail(result.error);
    return host;
}

// ---- registry ---------------------------------------------------------------------------------

long RemoteApi::CeRegOpenKeyEx(DeviceHive hive, const QString& subKey, RemoteKey& key)
{
    // Cleared first, so that a failed call does not leave the caller with an older handle.
    key = 0;
    if (!Ready())
        return static_cast<long>(m_lastError);
    const RegistryPath path = RegistryPath::Parse(subKey);
    if (!path.IsValid())
        return Result(static_cast<long>(RegistryError::InvalidName));
    const RegistryStore store = m_device->Hive(hive);
    if (!store.KeyExists(path)) {
        // The store may report a missing key without an error. Returning that as 0 would look like
        // success, so it becomes NotFound.
        const RegistryError error = store.LastError();
        return Result(
            static_cast<long>(error == RegistryError::None ? RegistryError::NotFound : error));
    }
    key = AddKey(hive, path);
    return Result(0);
}

long RemoteApi::CeRegCreateKeyEx(DeviceHive hive, const QString& subKey, RemoteKey& key,
                                 bool* created)
{
    key = 0;
    if (!Ready())
        return static_cast<long>(m_lastError);
    const RegistryPath path = RegistryPath::Parse(subKey);
    RegistryStore store = m_device->Hive(hive);
    // The handle is added only once the store has the key, so a failed creation uses up no number.
    if (!store.CreateKey(path, created))
        return Result(static_cast<long>(store.LastError()));
    key = AddKey(hive, path);
    return Result(0);
}

long RemoteApi::CeRegQueryValueEx(RemoteKey key, const QString& name, RegistryValue& value,
                                  quint32* bytes)
{
    long error = 0;
    const OpenKey* open = ReadyKey(key, error);
    if (!open)
        return error;
    const RegistryStore store = m_device->Hive(open->hive);
    const auto read = store.ReadValue(open->path, name);
    if (!read)
        return Result(static_cast<long>(store.LastError()));
    const quint32 size = ValueSize(*read);
    if (bytes) {
        // The needed size is handed back before the comparison, so a caller with too little room
        // learns how much to provide: for "abc" and a room of 6, `bytes` becomes 8 and `value`
        // stays untouched.
        const quint32 room = *bytes;
        *bytes = size;
        if (size > room)
            return Result(rapi::kErrorMoreData);
    }
    value = *read;
    return Result(0);
}

long RemoteApi::CeRegSetValueEx(RemoteKey key, const QString& name, const RegistryValue& value)
{
    long error = 0;
    const OpenKey* open = ReadyKey(key, error);
    if (!open)
        return error;
    RegistryStore store = m_device->Hive(open->hive);
    return Result(store.WriteValue(open->path, name, value) ? 0
                                                            : static_cast<long>(store.LastError()));
}

long RemoteApi::CeRegDeleteValue(RemoteKey key, const QString& name)
{
    long error = 0;
    const OpenKey* open = ReadyKey(key, error);
    if (!open)
        return error;
    RegistryStore store = m_device->Hive(open->hive);
    return Result(store.DeleteValue(open->path, name) ? 0 : static_cast<long>(store.LastError()));
}

long RemoteApi::CeRegEnumKeyEx(RemoteKey key, quint32 index, QString& name)
{
    long error = 0;
    const OpenKey* open = ReadyKey(key, error);
    if (!open)
        return error;
    const RegistryStore store = m_device->Hive(open->hive);
    // The names are listed anew at each call, so adding or deleting subkeys between calls can
    // shift the indexes. A caller that deletes while counting upwards may skip some.
    const auto names = store.SubkeyNames(open->path);
    if (!names)
        return Result(static_cast<long>(store.LastError()));
    if (index >= static_cast<quint32>(names->size()))
        return Result(rapi::kErrorNoMoreItems);
    name = names->at(index);
    return Result(0);
}

long RemoteApi::CeRegDeleteKey(DeviceHive hive, const QString& subKey)
{
    if (!Ready())
        return static_cast<long>(m_lastError);
    RegistryStore store = m_device->Hive(hive);
    // Handles already open on this key stay in m_keys until they are closed; they hold only a
    // path, which the store looks up again at the next use.
    return Result(
        store.DeleteKey(RegistryPath::Parse(subKey)) ? 0 : static_cast<long>(store.LastError()));
}

long RemoteApi::CeRegCloseKey(RemoteKey key)
{
    // Needs no connected device, because closing only forgets the number. Closing twice, or after
    // the session has ended, gives the invalid handle error.
    if (!m_keys.remove(key))
        return Result(rapi::kErrorInvalidHandle);
    return Result(0);
}

// ---- files and folders ------------------------------------------------------------------------

quint32 RemoteApi::CeGetFileAttributes(const QString& path)
{
    const auto info = Entry(path);
    if (!info)
        return rapi::kInvalidFileAttributes;
    if (!info->exists()) {
        // Tells a missing name in an existing folder from a missing folder.
        Fail(info->dir().exists() ? rapi::kErrorFileNotFound : rapi::kErrorPathNotFound);
        return rapi::kInvalidFileAttributes;
    }
    Succeed();
    return Attributes(*info);
}

bool RemoteApi::CeDeleteFile(const QString& path)
{
    // Ready guards the dereference of m_device; when it fails, its error stays and the file step
    // is not run.
    return Ready() && Take(RemoveDatabaseFiles(*m_device, path, true));
}

bool RemoteApi::CeMoveFile(const QString& from, const QString& to)
{
    return Ready() && Take(MoveDatabaseFiles(*m_device, from, to));
}

bool RemoteApi::CeCopyFile(const QString& from, const QString& to, bool failIfExists)
{
    // The flag is passed on reversed: failIfExists true becomes false for CopyDatabaseFiles.
    return Ready() && Take(CopyDatabaseFiles(*m_device, from, to, !failIfExists));
}

bool RemoteApi::CeCreateDirectory(const QString& path)
{
    const auto info = Entry(path);
    if (!info)
        return false;
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // tested too; its name is taken all the same.
    if (info->exists() || info->isSymLink())
        return Fail(rapi::kErrorAlreadyExists);
    // Checked beforehand because mkdir creates only the last folder and tells no reason; without
    // this a missing parent would be reported as access denied.
    if (!info->dir().exists())
        return Fail(rapi::kErrorPathNotFound);
    return QDir().mkdir(info->filePath()) ? Succeed() : Fail(rapi::kErrorAccessDenied);
}

bool RemoteApi::CeRemoveDirectory(const QString& path)
{
    const auto info = Entry(path);
    if (!info)
        return false;
    // isDir() follows links, so a link to a folder has to be refused separately. A file or such a
    // link gives an invalid parameter, a missing name gives file not found.
    if (!info->isDir() || info->isSymLink())
        return Fail(info->exists() ? rapi::kErrorInvalidParameter : rapi::kErrorFileNotFound);
    // Hidden and system entries are included, because a folder holding only those is not empty and
    // rmdir would fail with the less exact access denied.
    if (!QDir(info->filePath())
             .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return Fail(rapi::kErrorDirNotEmpty);
    return QDir().rmdir(info->filePath()) ? Succeed() : Fail(rapi::kErrorAccessDenied);
}

bool RemoteApi::CeFindAllFiles(const QString& pattern, QList<RemoteFindData>& found)
{
    // Emptied before the first check, so a failed call leaves no results of an earlier search.
    found.clear();
    if (!Ready())
        return false;
    // Only the last name may hold wildcards; the folder part is mapped as it stands. A pattern
    // ending in a separator has an empty last name, which matches no entry.
    const auto [folder, namePattern] = SplitLastName(pattern);
    const auto host = Map(folder);
    if (!host)
        return false;
    if (!QFileInfo(*host).isDir())
        return Fail(rapi::kErrorPathNotFound);
    // The converted expression is anchored at both ends, so "*.cdb" does not match "a.cdb.bak".
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(namePattern),
                                   QRegularExpression::CaseInsensitiveOption);
    // The root folder "\" already ends in a separator and "\Temp" does not; adding one only where
    // needed gives a well-formed device path for each entry.
    const QString prefix =
        folder.endsWith(u'\\') || folder.endsWith(u'/') ? folder : folder + u'\\';
    for (const QFileInfo& entry : QDir(*host).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot,
                                                            QDir::Name | QDir::IgnoreCase)) {
        // A link that leads out of the device is not shown: nothing of the host is told.
        DevicePathError error = DevicePathError::None;
        // The name is tested first, so only matching entries are mapped through the device.
        if (!match.match(entry.fileName()).hasMatch() ||
            !m_device->MapPath(prefix + entry.fileName(), error))
            continue;
        found.append(RemoteFindData{Attributes(entry), entry.fileName(),
                                    entry.isDir() ? 0 : entry.size(), entry.lastModified()});
    }
    // Finding nothing is a success with an empty list, not an error.
    return Succeed();
}

bool RemoteApi::CeCreateProcess(const QString& program, const QString& commandLine,
                                RemoteProcessInformation* information)
{
    if (!Ready())
        return false;
    DeviceProcess process = m_hostProgramFolder.isEmpty()
                                ? DeviceProcess(*m_device)
                                : DeviceProcess(*m_device, m_hostProgramFolder);
    // The process object is local to this call; only the process id outlives it, and only if the
    // caller passed `information`, which stays unchanged when the start fails.
    const auto pid = process.StartDetached(program, SplitDeviceCommandLine(commandLine));
    if (!pid)
        return Fail(ProcessError(process.LastError()));
    if (information)
        information->processId = *pid;
    return Succeed();
}
