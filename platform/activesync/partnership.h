#pragma once

// The desktop's keys of the link: where the sync manager is, and the current partnership with
// the device with its synchronised databases.
//
// HKEY_LOCAL_MACHINE (the desktop's machine hive, activesync_places.h):
//   Software\Microsoft\Windows\CurrentVersion\App Paths\WCESMGR.EXE
//       (default)          text: the sync manager's path
//
// HKEY_CURRENT_USER (the user's hive):
//   Software\Microsoft\Windows CE Services
//       Last Device        text: the name of the current partnership
//   ...\Partners\<name>
//       Device Id          text: the id of the partnership's device
//       Display Name       text: the device's name, for people
//       Last Sync Time     text: when it was last synchronised, ISO 8601 UTC
//       Last Sync Result   text: what that synchronisation did, in a sentence
//   ...\Partners\<name>\SyncDatabases\<n>         one key per synchronised database
//       DBVolume           text: the device database's device path
//       Tables             text: its table list (table_list.h)
//       Data Source Key    text: the program key below "Software" whose "DataSources"
//                          section describes the desktop database
//       Desktop Database   text: the desktop database's connection text, password masked,
//                          as it was when the database was registered
//   ...\Partners\<name>\Services\Synchronization\Objects\MicrosoftTable
//       Disabled           number: 0 synchronises database tables, 1 does not
//
// A partnership is named after its device's id. Reads never create keys; every write reports
// whether the hive took it.

#include "platform/device/device.h"
#include "platform/registry_store.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

inline constexpr char16_t kSyncManagerAppPathKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WCESMGR.EXE";
inline constexpr char16_t kLastDeviceValue[] = u"Last Device";
inline constexpr char16_t kDbVolumeValue[] = u"DBVolume";
inline constexpr char16_t kTableSyncDisabledValue[] = u"Disabled";

/// A synchronised database as its key holds it; an entry missing a value holds an empty text.
struct SyncDatabaseEntry {
    QString keyName;
    QString deviceDatabase;
    QString tables;
    QString dataSourceKey;
    QString desktopDatabase;

    /// Whether every value the synchronisation needs is there.
    bool IsComplete() const;
    bool operator==(const SyncDatabaseEntry&) const = default;
};

struct PartnershipInfo {
    QString name;
    QString deviceId;
    QString displayName;
    /// Nothing when the "Disabled" value is missing or not a number.
    std::optional<bool> tableSyncEnabled;
    QDateTime lastSyncTime;
    QString lastSyncResult;
};

class PartnershipKeys {
public:
    /// The desktop's hives.
    PartnershipKeys();
    PartnershipKeys(QString userFile, QString machineFile);

    /// The sync manager's registered path; nothing when it is not registered or empty.
    std::optional<QString> SyncManagerPath() const;
    bool SetSyncManagerPath(const QString& path);

    /// The current partnership's name; nothing when "Last Device" is missing or empty.
    std::optional<QString> LastDevice() const;
    /// The current partnership; nothing when there is none or its key is missing.
    std::optional<PartnershipInfo> CurrentPartnership() const;
    /// Makes a partnership with `device` the current one, with table synchronisation on. A
    /// partnership that exists with it keeps its databases.
    bool CreatePartnership(const Device& device);
    /// Removes the current partnership with its databases. True also when there was none.
    bool RemovePartnership();

    /// The current partnership's synchronised databases, in key order; nothing when there is
    /// no partnership or its keys cannot be read. A partnership without the key has none.
    std::optional<QList<SyncDatabaseEntry>> SyncDatabases() const;
    /// Registers a database with the current partnership, replacing the registration of the
    /// same device database (any spelling of its path). False when there is no partnership.
    bool RegisterDatabase(const SyncDatabaseEntry& entry);
    /// Removes the registrations whose device database path contains `name` (letter case
    /// counts) and gives how many registrations are left; keys that cannot be read are left.
    /// Nothing when there is no partnership or its databases cannot be listed.
    std::optional<int> RemoveSyncDatabases(const QString& name);

    /// Sets "Disabled" to 0 (enable) or 1; false when there is no partnership.
    bool SetTableSync(bool enable);
    /// Stores when the current partnership was last synchronised and how that went.
    bool RecordSyncResult(const QDateTime& time, const QString& result);

    RegistryError LastError() const { return m_lastError; }

private:
    std::optional<RegistryPath> PartnerKey() const;
    bool Fail(RegistryError error) const;
    bool Take(bool done, const RegistryStore& store) const;

    mutable RegistryStore m_user;
    mutable RegistryStore m_machine;
    mutable RegistryError m_lastError = RegistryError::None;
};
