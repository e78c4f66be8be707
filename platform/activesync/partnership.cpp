/*
 * Keeps the desktop side of the device link in two registry hives: the sync manager's path in the
 * machine hive, everything else in the user's. "Last Device" names the current partnership, and
 * PartnerKey turns that name into the key below "Partners" on which the methods for databases,
 * table synchronisation and sync results build. Creating or removing a partnership and recording a
 * result change several values, so each runs in a RegistryBatch whose Commit decides the answer.
 * Outcomes are kept in m_lastError, which the next call overwrites.
 */
#include "platform/activesync/partnership.h"

#include "platform/activesync/activesync_places.h"
#include "platform/device/device_path.h"

namespace {

const QString kDeviceIdValue = QStringLiteral("Device Id");
const QString kDisplayNameValue = QStringLiteral("Display Name");
const QString kLastSyncTimeValue = QStringLiteral("Last Sync Time");
const QString kLastSyncResultValue = QStringLiteral("Last Sync Result");
const QString kTablesValue = QStringLiteral("Tables");
const QString kDataSourceKeyValue = QStringLiteral("Data Source Key");
const QString kDesktopDatabaseValue = QStringLiteral("Desktop Database");
/// A "DBVolume" longer than this does not fit the buffer it is read into, and is passed over.
constexpr qsizetype kMaxDbVolumeLength = 259;

RegistryPath ServicesKey()
{
    return RegistryPath::Parse(kWindowsCeServicesKey);
}

RegistryPath DatabasesKey(const RegistryPath& partner)
{
    return partner.Child(QStringLiteral("SyncDatabases"));
}

RegistryPath TableSyncKey(const RegistryPath& partner)
{
    // The suffix adds four levels below the partner key at once, by parsing the joined text.
    return RegistryPath::Parse(
        partner.ToString() +
        QStringLiteral("\\Services\\Synchronization\\Objects\\MicrosoftTable"));
}

QString Text(const RegistryStore& store, const RegistryPath& key, const QString& name)
{
    // A read that gives nothing becomes an empty text and its error is dropped, so one missing
    // value does not make a whole partnership or database entry unreadable.
    return store.ReadString(key, name).value_or(QString());
}

} // namespace

bool SyncDatabaseEntry::IsComplete() const
{
    // The key name is not tested: an entry that is about to be registered has none yet and can
    // still be complete.
    return !deviceDatabase.isEmpty() && !tables.isEmpty() && !dataSourceKey.isEmpty() &&
           !desktopDatabase.isEmpty();
}

PartnershipKeys::PartnershipKeys()
    : PartnershipKeys(DesktopHiveFile(DesktopHive::CurrentUser),
                      DesktopHiveFile(DesktopHive::LocalMachine))
{
}

PartnershipKeys::PartnershipKeys(QString userFile, QString machineFile)
    : m_user(std::move(userFile))
    , m_machine(std::move(machineFile))
{
}

bool PartnershipKeys::Fail(RegistryError error) const
{
    // KeyExists can answer no without an error. Such a failure is kept as NotFound, so that a
    // failed lookup does not leave LastError at None.
    m_lastError = error == RegistryError::None ? RegistryError::NotFound : error;
    return false;
}

bool PartnershipKeys::Take(bool done, const RegistryStore& store) const
{
    m_lastError = done ? RegistryError::None : store.LastError();
    return done;
}

std::optional<QString> PartnershipKeys::SyncManagerPath() const
{
    const auto path = m_machine.ReadString(RegistryPath::Parse(kSyncManagerAppPathKey), QString());
    Take(path.has_value(), m_machine);
    // An empty path was still read successfully, so the caller gets nothing while LastError is
    // None.
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

bool PartnershipKeys::SetSyncManagerPath(const QString& path)
{
    return Take(m_machine.WriteString(RegistryPath::Parse(kSyncManagerAppPathKey), QString(), path),
                m_machine);
}

std::optional<QString> PartnershipKeys::LastDevice() const
{
    const auto name = m_user.ReadString(ServicesKey(), QString::fromUtf16(kLastDeviceValue));
    Take(name.has_value(), m_user);
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

std::optional<RegistryPath> PartnershipKeys::PartnerKey() const
{
    // LastDevice has already kept the error, or None when the name is empty, so a missing name
    // needs no Fail here.
    const auto name = LastDevice();
    if (!name)
        return std::nullopt;
    const RegistryPath key = ServicesKey().Child(QStringLiteral("Partners")).Child(*name);
    if (!m_user.KeyExists(key)) {
        Fail(m_user.LastError());
        return std::nullopt;
    }
    return key;
}

std::optional<PartnershipInfo> PartnershipKeys::CurrentPartnership() const
{
    const auto key = PartnerKey();
    if (!key)
        return std::nullopt;
    PartnershipInfo info;
    info.name = key->Name();
    info.deviceId = Text(m_user, *key, kDeviceIdValue);
    info.displayName = Text(m_user, *key, kDisplayNameValue);
    // A missing or malformed time does not fail the call; it gives an invalid QDateTime.
    info.lastSyncTime = QDateTime::fromString(Text(m_user, *key, kLastSyncTimeValue), Qt::ISODate);
    info.lastSyncResult = Text(m_user, *key, kLastSyncResultValue);
    const auto disabled =
        m_user.ReadDword(TableSyncKey(*key), QString::fromUtf16(kTableSyncDisabledValue));
    // The stored number is the opposite of the flag: 0 gives true, and any other number, such as 1
    // or 2, gives false. Without a number the flag stays unset.
    if (disabled)
        info.tableSyncEnabled = *disabled == 0;
    // The optional values above may be missing without harm, so finding the partner key is enough
    // for success.
    m_lastError = RegistryError::None;
    return info;
}

bool PartnershipKeys::CreatePartnership(const Device& device)
{
    const RegistryPath key = ServicesKey().Child(QStringLiteral("Partners")).Child(device.Id());
    // The results of the single writes are not looked at; Commit answers for the whole group. An
    // existing "SyncDatabases" key is not touched, but "Disabled" goes back to 0 even if it was 1.
    RegistryBatch batch(m_user);
    m_user.WriteString(key, kDeviceIdValue, device.Id());
    m_user.WriteString(key, kDisplayNameValue, device.Name());
    m_user.WriteDword(TableSyncKey(key), QString::fromUtf16(kTableSyncDisabledValue), 0);
    m_user.WriteString(ServicesKey(), QString::fromUtf16(kLastDeviceValue), device.Id());
    return Take(batch.Commit(), m_user);
}

bool PartnershipKeys::RemovePartnership()
{
    const auto key = PartnerKey();
    // Without a partner key, "Last Device" may still name a partnership whose key is gone. Then
    // only that value is deleted; with no name there is nothing to remove and the answer is true.
    if (!key)
        return LastDevice().has_value()
                   ? Take(m_user.DeleteValue(ServicesKey(), QString::fromUtf16(kLastDeviceValue)),
                          m_user)
                   : true;
    RegistryBatch batch(m_user);
    m_user.DeleteKey(*key);
    m_user.DeleteValue(ServicesKey(), QString::fromUtf16(kLastDeviceValue));
    return Take(batch.Commit(), m_user);
}

std::optional<QList<SyncDatabaseEntry>> PartnershipKeys::SyncDatabases() const
{
    const auto partner = PartnerKey();
    if (!partner)
        return std::nullopt;
    const RegistryPath databases = DatabasesKey(*partner);
    QList<SyncDatabaseEntry> entries;
    if (!m_user.KeyExists(databases)) {
        // A missing "SyncDatabases" key means no databases and gives an empty list. Another error
        // must not look like that, because RegisterDatabase would then number its key as if none
        // were taken.
        if (m_user.LastError() != RegistryError::None &&
            m_user.LastError() != RegistryError::NotFound) {
            Fail(m_user.LastError());
            return std::nullopt;
        }
        return entries;
    }
    const auto names = m_user.SubkeyNames(databases);
    if (!names) {
        Fail(m_user.LastError());
        return std::nullopt;
    }
    for (const QString& name : *names) {
        const RegistryPath key = databases.Child(name);
        entries.append(SyncDatabaseEntry{
            name, Text(m_user, key, QString::fromUtf16(kDbVolumeValue)),
            Text(m_user, key, kTablesValue), Text(m_user, key, kDataSourceKeyValue),
            Text(m_user, key, kDesktopDatabaseValue)});
    }
    m_lastError = RegistryError::None;
    return entries;
}

bool PartnershipKeys::RegisterDatabase(const SyncDatabaseEntry& entry)
{
    const auto partner = PartnerKey();
    // Both lookups keep their own error, so the early return below adds none.
    const auto entries = partner ? SyncDatabases() : std::nullopt;
    if (!entries)
        return false;
    QString keyName;
    for (const SyncDatabaseEntry& existing : *entries) {
        // The search does not stop at the first match: if two keys hold the same device path, the
        // later one is replaced.
        if (SameDevicePath(existing.deviceDatabase, entry.deviceDatabase))
            keyName = existing.keyName;
    }
    // Runs only when no registration matched, and takes the lowest free number: with keys "1" and
    // "3" the new key is "2". The loop ends because the list of used names is finite.
    for (int n = 1; keyName.isEmpty(); ++n) {
        const QString candidate = QString::number(n);
        if (std::none_of(entries->begin(), entries->end(), [&](const SyncDatabaseEntry& e) {
                return e.keyName.compare(candidate, Qt::CaseInsensitive) == 0;
            }))
            keyName = candidate;
    }
    const QList<std::pair<QString, RegistryValue>> values{
        {QString::fromUtf16(kDbVolumeValue), entry.deviceDatabase},
        {kTablesValue, entry.tables},
        {kDataSourceKeyValue, entry.dataSourceKey},
        {kDesktopDatabaseValue, entry.desktopDatabase}};
    // The key name comes from the search above; entry.keyName is not used.
    return Take(m_user.ReplaceValues(DatabasesKey(*partner).Child(keyName), values), m_user);
}

std::optional<int> PartnershipKeys::RemoveSyncDatabases(const QString& name)
{
    const auto partner = PartnerKey();
    if (!partner)
        return std::nullopt;
    const RegistryPath databases = DatabasesKey(*partner);
    const auto names = m_user.SubkeyNames(databases);
    if (!names) {
        Fail(m_user.LastError());
        return std::nullopt;
    }
    // Counts down from all registrations, and only after a successful deletion: with three keys,
    // two matches and one failed deletion, 2 are left.
    int left = static_cast<int>(names->size());
    for (const QString& keyName : *names) {
        const RegistryPath key = databases.Child(keyName);
        const auto volume = m_user.ReadString(key, QString::fromUtf16(kDbVolumeValue));
        // A path of 259 characters is still compared, one of 260 is skipped. The value is read
        // directly rather than through Text, so that an unreadable one is not taken for an empty
        // path. An empty `name` is contained in every path.
        if (!volume || volume->size() > kMaxDbVolumeLength || !volume->contains(name))
            continue;
        if (m_user.DeleteKey(key))
            --left;
    }
    m_lastError = RegistryError::None;
    return left;
}

bool PartnershipKeys::SetTableSync(bool enable)
{
    const auto partner = PartnerKey();
    if (!partner)
        return false;
    // The value says "disabled", so the flag is turned round: enabling writes 0.
    return Take(m_user.WriteDword(TableSyncKey(*partner),
                                  QString::fromUtf16(kTableSyncDisabledValue), enable ? 0 : 1),
                m_user);
}

bool PartnershipKeys::RecordSyncResult(const QDateTime& time, const QString& result)
{
    const auto partner = PartnerKey();
    if (!partner)
        return false;
    // Time and result are committed together, since they describe the same synchronisation.
    RegistryBatch batch(m_user);
    // Converted to UTC so that the text does not depend on the desktop's time zone: 14:30 at UTC+2
    // is stored as 12:30 with a "Z".
    m_user.WriteString(*partner, kLastSyncTimeValue, time.toUTC().toString(Qt::ISODate));
    m_user.WriteString(*partner, kLastSyncResultValue, result);
    return Take(batch.Commit(), m_user);
}
