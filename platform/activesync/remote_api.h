#pragma once

// The desktop's remote calls to the device, shaped like the remote API of the desktop link.
// A session begins with CeRapiInit and ends with CeRapiUninit; in between the calls reach the
// device's two hives, its files and folders, and its programs:
//
// - every call fails with the not-connected result (rapi::kErrorDeviceNotConnected, or
//   rapi::kNotConnected for CeRapiInit) while the device is not connected, which is read from
//   the device at each call; a call outside a session fails with rapi::kErrorNotReady;
// - every path is a device path and passes through the device's path mapper, so nothing
//   outside the device's file system is ever named (host paths, "..", links leading out are
//   refused with rapi::kErrorBadPathName);
// - a database file's companions go with it when it is deleted, moved or copied
//   (database_files.h);
// - programs start only through DeviceProcess: only the device programs of its table, never a
//   host program named by device data.
//
// The registry calls answer with an error number (0 when done), the file calls with true or
// false and the error number in CeGetLastError, as the remote API does.

#include "platform/activesync/database_files.h"
#include "platform/device/device.h"
#include "platform/registry_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

/// An open key of a session; 0 is no key.
using RemoteKey = quint32;

struct RemoteFindData {
    quint32 attributes = 0;
    QString fileName;
    qint64 size = 0;
    QDateTime lastWriteTime;
};

struct RemoteProcessInformation {
    qint64 processId = 0;
};

class RemoteApi {
public:
    /// The desktop's device (ConfiguredDeviceRoot); device programs are taken from below the
    /// running program's folder.
    RemoteApi();
    /// The device at `deviceRoot`; device programs from below `hostProgramFolder` (the
    /// running program's folder when empty).
    explicit RemoteApi(QString deviceRoot, QString hostProgramFolder = QString());

    /// Starts a session: 0 when the device is there and connected, else rapi::kNotConnected.
    qint32 CeRapiInit();
    /// Ends the session and closes its keys.
    qint32 CeRapiUninit();
    /// The error number of the last call: 0 after a success.
    quint32 CeGetLastError() const { return m_lastError; }
    /// The device of the session; nothing outside one.
    const std::optional<Device>& SessionDevice() const { return m_device; }

    long CeRegOpenKeyEx(DeviceHive hive, const QString& subKey, RemoteKey& key);
    /// Opens the key, creating it and the keys above it when missing.
    long CeRegCreateKeyEx(DeviceHive hive, const QString& subKey, RemoteKey& key,
                          bool* created = nullptr);
    /// Reads a value. With `bytes`, it gives the size of the buffer the caller has and
    /// receives the value's size (a text counts as UTF-16 with its terminating zero); a value
    /// larger than the buffer gives rapi::kErrorMoreData and is not read.
    long CeRegQueryValueEx(RemoteKey key, const QString& name, RegistryValue& value,
                           quint32* bytes = nullptr);
    long CeRegSetValueEx(RemoteKey key, const QString& name, const RegistryValue& value);
    long CeRegDeleteValue(RemoteKey key, const QString& name);
    /// The name of the subkey at `index` (in the hive's order); rapi::kErrorNoMoreItems past
    /// the last.
    long CeRegEnumKeyEx(RemoteKey key, quint32 index, QString& name);
    /// Deletes the key with its subkeys and values.
    long CeRegDeleteKey(DeviceHive hive, const QString& subKey);
    long CeRegCloseKey(RemoteKey key);

    /// rapi::kInvalidFileAttributes when the path names nothing.
    quint32 CeGetFileAttributes(const QString& path);
    bool CeDeleteFile(const QString& path);
    /// Fails when anything is at `to` already.
    bool CeMoveFile(const QString& from, const QString& to);
    bool CeCopyFile(const QString& from, const QString& to, bool failIfExists);
    /// The folder above must exist.
    bool CeCreateDirectory(const QString& path);
    /// The folder must be empty.
    bool CeRemoveDirectory(const QString& path);
    /// The files and folders of one folder whose names match the last name of `pattern`,
    /// with "*" and "?" as wildcards, without regard to case, in name order.
    bool CeFindAllFiles(const QString& pattern, QList<RemoteFindData>& found);
    /// Starts the device program `program` with `commandLine` split into arguments the
    /// device's way, and returns once it has started; it does not wait for the program.
    bool CeCreateProcess(const QString& program, const QString& commandLine,
                         RemoteProcessInformation* information = nullptr);

private:
    struct OpenKey {
        DeviceHive hive = DeviceHive::LocalMachine;
        RegistryPath path;
    };

    /// True in a session with the device connected; else false with the reason kept.
    bool Ready();
    bool Fail(quint32 error);
    bool Succeed();
    /// Keeps the outcome of a step on files.
    bool Take(const DatabaseFilesResult& result);
    long Result(long error);
    /// The open key `key` in a session with the device connected; null, with the error number
    /// in `error`, when there is none.
    const OpenKey* ReadyKey(RemoteKey key, long& error);
    RemoteKey AddKey(DeviceHive hive, const RegistryPath& path);
    std::optional<QString> Map(const QString& path);
    /// What `path` names, in a session with the device connected; nothing, with the reason
    /// kept, when there is no session or the device refuses the path.
    std::optional<QFileInfo> Entry(const QString& path);

    QString m_deviceRoot;
    QString m_hostProgramFolder;
    std::optional<Device> m_device;
    QHash<RemoteKey, OpenKey> m_keys;
    RemoteKey m_nextKey = 1;
    quint32 m_lastError = 0;
};
