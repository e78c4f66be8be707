#pragma once

// The device's user notifications of the event kind: "when this event happens, run this
// program with this command line". Each is one key of the machine hive:
//
//   HKLM\System\Notifications\<handle: 8 hexadecimal digits>
//       Event        number: the event (NotificationEvent)
//       Application  text: the program's device path
//       Arguments    text: its command line (may be empty)
//
// A notification's handle is drawn from a digest of its event, its application (without regard
// to case and to the kind of separator) and its arguments, so registering the same one again,
// from any process, finds the same key instead of adding a second. A key that cannot be read
// as a notification (a name that is no handle, a value missing or of another kind, a text
// beyond its bound) is damaged: it is passed over, counted, and never run.

#include "platform/device/device.h"
#include "platform/device/device_process.h"

#include <QList>
#include <QString>

#include <optional>

/// Events that run notifications. The numbers are the stored ones.
enum class NotificationEvent : quint32 {
    SyncEnd = 2, // a synchronisation with the desktop has ended
};

inline constexpr qsizetype kMaxNotificationArgumentsLength = 1024;

struct DeviceNotification {
    quint32 handle = 0;
    NotificationEvent event = NotificationEvent::SyncEnd;
    QString application;
    QString arguments;

    bool operator==(const DeviceNotification&) const = default;
};

struct DeviceNotificationList {
    /// The readable notifications, in handle order.
    QList<DeviceNotification> notifications;
    /// How many damaged keys were passed over.
    int damaged = 0;
};

class DeviceNotifications {
public:
    explicit DeviceNotifications(const Device& device);

    /// Every readable notification; nothing when the hive cannot be read (LastError says why).
    std::optional<DeviceNotificationList> List() const;

    /// Registers `application` (a device path of 1 to kMaxDevicePathLength characters) to run
    /// with `arguments` at `event`, and gives its handle. When the same event, application and
    /// arguments are registered already, gives that handle and writes nothing. Nothing, with
    /// LastError set, when the hive refuses or the texts are beyond their bounds (InvalidName).
    std::optional<quint32> SetEventNotification(NotificationEvent event, const QString& application,
                                                const QString& arguments);

    /// Removes the notification `handle`, damaged or not. False when there is none.
    bool Clear(quint32 handle);
    /// Removes every readable notification whose arguments equal `arguments` exactly, of any
    /// application, in one write; gives how many. Nothing when the hive cannot be read or
    /// written.
    std::optional<int> ClearWithArguments(const QString& arguments);

    /// What the last call gave; None after a success.
    RegistryError LastError() const { return m_lastError; }

private:
    std::optional<DeviceNotification> Read(const QString& keyName) const;
    bool Fail(RegistryError error) const;

    RegistryStore m_hive;
    mutable RegistryError m_lastError = RegistryError::None;
};

/// What became of one notification when its event was run.
struct NotificationRun {
    DeviceNotification notification;
    /// The started process's id; nothing when it was refused or did not start.
    std::optional<qint64> processId;
    /// Why it did not start.
    QString error;
};

/// Starts, each on its own and without waiting, the program of every readable notification of
/// `event`, with its command line split into arguments (SplitDeviceCommandLine), through
/// `process`, which refuses anything that is not a device program. Nothing when the hive
/// cannot be read.
std::optional<QList<NotificationRun>>
RunEventNotifications(const Device& device, NotificationEvent event, DeviceProcess& process);
