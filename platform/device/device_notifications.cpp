/*
 * Keeps in the machine hive which program to start on which event, and starts those programs when
 * the event comes. Each notification is a subkey named by its handle, and the handle starts from a
 * digest of the notification's own content, so setting the same one again can find the key already
 * there. List turns the subkeys back into notifications and counts those that Read refuses;
 * ClearWithArguments and RunEventNotifications both work from that list. The public methods leave
 * their outcome in m_lastError, apart from the hive's own last error, which the next hive call may
 * change.
 */
#include "platform/device/device_notifications.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

const RegistryPath kNotificationsKey = RegistryPath::Parse(u"System\\Notifications");
const QString kEventValue = QStringLiteral("Event");
const QString kApplicationValue = QStringLiteral("Application");
const QString kArgumentsValue = QStringLiteral("Arguments");
/// How many handles after its digest a notification may take when those before are used by
/// others or damaged.
constexpr quint32 kHandleProbes = 16;

QString HandleName(quint32 handle)
{
    // Padded to eight lower-case hex digits, the length ParseHandle insists on: 0x1A becomes
    // "0000001a".
    return QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0'));
}

std::optional<quint32> ParseHandle(const QString& name)
{
    const bool hex = std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    // An empty name passes the digit test, so the length test is what refuses it. Zero stands for
    // "no handle", which makes a key named "00000000" damaged as well.
    const quint32 handle = hex && name.size() == 8 ? name.toUInt(nullptr, 16) : 0;
    return handle == 0 ? std::nullopt : std::optional<quint32>(handle);
}

QString NormalisedApplication(const QString& application)
{
    // Spellings of one path must give one digest: "/Windows/App.exe" and "\windows\app.exe" both
    // become "\windows\app.exe".
    QString normalised = application.toCaseFolded();
    normalised.replace(u'/', u'\\');
    return normalised;
}

quint32 DigestHandle(NotificationEvent event, const QString& application, const QString& arguments)
{
    // The line breaks keep the fields apart, so "ab" with "c" does not give the same text as "a"
    // with "bc". Changing this layout would move the handles, and setting a stored notification
    // again could then add a second key for it.
    const QByteArray identity = QByteArray::number(static_cast<quint32>(event)) + '\n' +
                                NormalisedApplication(application).toUtf8() + '\n' +
                                arguments.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha1);
    quint32 handle = 0;
    // Takes the first four bytes, highest first: 12 34 56 78 gives 0x12345678. The cast matters
    // where char is signed, since a byte such as 0x9A would otherwise set all the bits above it.
    for (int i = 0; i < 4; ++i)
        handle = (handle << 8) | static_cast<unsigned char>(digest[i]);
    return handle;
}

bool SameNotification(const DeviceNotification& notification, NotificationEvent event,
                      const QString& application, const QString& arguments)
{
    // Arguments must match exactly, letter case included, while the application is compared as a
    // device path.
    return notification.event == event && notification.arguments == arguments &&
           SameDevicePath(notification.application, application);
}

bool IsValidApplication(const QString& application)
{
    return !application.isEmpty() && application.size() <= kMaxDevicePathLength;
}

} // namespace

DeviceNotifications::DeviceNotifications(const Device& device)
    : m_hive(device.Hive(DeviceHive::LocalMachine))
{
}

bool DeviceNotifications::Fail(RegistryError error) const
{
    m_lastError = error;
    return false;
}

std::optional<DeviceNotification> DeviceNotifications::Read(const QString& keyName) const
{
    const auto handle = ParseHandle(keyName);
    if (!handle)
        return std::nullopt;
    const RegistryPath key = kNotificationsKey.Child(keyName);
    const auto event = m_hive.ReadDword(key, kEventValue);
    const auto application = m_hive.ReadString(key, kApplicationValue);
    auto arguments = m_hive.ReadString(key, kArgumentsValue);
    // Only an absent value counts as empty arguments; any other failure leaves the notification
    // unreadable. The test must directly follow its read, because LastError speaks of the latest
    // hive call.
    if (!arguments && m_hive.LastError() == RegistryError::NotFound)
        arguments = QString();
    // The limits that SetEventNotification applies are checked again here, since the hive can also
    // be written by others. The refusal leaves m_lastError alone; the caller decides what it
    // means.
    if (!event || !application || !IsValidApplication(*application) || !arguments ||
        arguments->size() > kMaxNotificationArgumentsLength)
        return std::nullopt;
    return DeviceNotification{*handle, static_cast<NotificationEvent>(*event), *application,
                              *arguments};
}

std::optional<DeviceNotificationList> DeviceNotifications::List() const
{
    const auto names = m_hive.SubkeyNames(kNotificationsKey);
    if (!names) {
        // A missing parent key just means that nothing has been set yet, so it gives an empty list
        // and no error.
        if (m_hive.LastError() != RegistryError::NotFound) {
            Fail(m_hive.LastError());
            return std::nullopt;
        }
        m_lastError = RegistryError::None;
        return DeviceNotificationList{};
    }
    DeviceNotificationList list;
    for (const QString& name : *names) {
        if (auto notification = Read(name))
            list.notifications.append(std::move(*notification));
        else
            ++list.damaged;
    }
    // Sorting by handle makes the result independent of the order in which the hive names its
    // keys; RunEventNotifications starts programs in this order.
    std::sort(list.notifications.begin(), list.notifications.end(),
              [](const auto& a, const auto& b) { return a.handle < b.handle; });
    m_lastError = RegistryError::None;
    return list;
}

std::optional<quint32> DeviceNotifications::SetEventNotification(NotificationEvent event,
                                                                 const QString& application,
                                                                 const QString& arguments)
{
    if (!IsValidApplication(application) || arguments.size() > kMaxNotificationArgumentsLength) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    const quint32 first = DigestHandle(event, application, arguments);
    // Tries up to 16 neighbouring handles, starting at the digest. The sum wraps round: from
    // 0xFFFFFFFF the next is 0, which is skipped but uses up a try, and then 1.
    for (quint32 probe = 0; probe < kHandleProbes; ++probe) {
        const quint32 handle = first + probe;
        if (handle == 0)
            continue;
        const RegistryPath key = kNotificationsKey.Child(HandleName(handle));
        // A handle in use is returned only when its key holds this very notification. One that
        // holds something else, or cannot be read, is never overwritten.
        if (m_hive.KeyExists(key)) {
            const auto existing = Read(HandleName(handle));
            if (existing && SameNotification(*existing, event, application, arguments)) {
                m_lastError = RegistryError::None;
                return handle;
            }
            continue; // another notification, or a damaged one, holds this handle
        }
        // KeyExists is false both for a free handle and for a failed look-up, and only NotFound
        // means free. No other hive call may come between the two, or the error tested would be
        // the wrong one.
        if (m_hive.LastError() != RegistryError::NotFound ||
            !m_hive.ReplaceValues(key, {{kEventValue, static_cast<quint32>(event)},
                                        {kApplicationValue, application},
                                        {kArgumentsValue, arguments}})) {
            Fail(m_hive.LastError());
            return std::nullopt;
        }
        m_lastError = RegistryError::None;
        return handle;
    }
    // All the handles tried were taken by others, so nothing was written.
    Fail(RegistryError::AlreadyExists);
    return std::nullopt;
}

bool DeviceNotifications::Clear(quint32 handle)
{
    const bool cleared = m_hive.DeleteKey(kNotificationsKey.Child(HandleName(handle)));
    // Copied on success and failure alike, so LastError also tells why a handle could not be
    // cleared.
    m_lastError = m_hive.LastError();
    return cleared;
}

std::optional<int> DeviceNotifications::ClearWithArguments(const QString& arguments)
{
    const auto list = List();
    if (!list)
        return std::nullopt;
    int cleared = 0;
    // Groups the deletions, so Commit decides the outcome: when it fails, the count is dropped and
    // the caller gets nothing.
    RegistryBatch batch(m_hive);
    for (const DeviceNotification& notification : list->notifications) {
        // The arguments are compared first, so other notifications are not touched. A key that
        // cannot be deleted, for example because it has gone since the list was read, is not
        // counted.
        if (notification.arguments == arguments &&
            m_hive.DeleteKey(kNotificationsKey.Child(HandleName(notification.handle))))
            ++cleared;
    }
    if (!batch.Commit()) {
        Fail(m_hive.LastError());
        return std::nullopt;
    }
    m_lastError = RegistryError::None;
    return cleared;
}

std::optional<QList<NotificationRun>>
RunEventNotifications(const Device& device, NotificationEvent event, DeviceProcess& process)
{
    // The list is a copy taken before the first start, so a program that sets or clears
    // notifications does not disturb this loop. No result means the hive could not be read; an
    // empty one means nothing waits for the event.
    const auto list = DeviceNotifications(device).List();
    if (!list)
        return std::nullopt;
    QList<NotificationRun> runs;
    for (const DeviceNotification& notification : list->notifications) {
        if (notification.event != event)
            continue;
        const auto processId = process.StartDetached(
            notification.application, SplitDeviceCommandLine(notification.arguments));
        // A failed start is recorded with its reason and the remaining programs still get their
        // turn. The error text is fetched at once, before the next start on the same process
        // object.
        runs.append({notification, processId, processId ? QString() : process.ErrorText()});
    }
    return runs;
}
