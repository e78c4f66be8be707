/*
 * Exercises the event notifications a device keeps as keys in its local machine hive: registering,
 * listing, clearing and running them. The tests work on one hive from two sides, through
 * DeviceNotifications and by writing keys or raw text underneath it, so that damage can be set up
 * that registration would not produce. A damaged key is counted and passed over, whereas an
 * unreadable hive makes the whole call fail. The last test follows registrations through to
 * started processes and the lines their probe logs.
 */
#include "platform/device/device_notifications.h"
#include "tests/platform/device/device_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

const RegistryPath kNotificationKeys = RegistryPath::Parse(u"System\\Notifications");
const QString kSyncEnd = QStringLiteral("-syncend");

// Gives each test a factory device of its own, so handles and damaged keys do not carry over
// between tests.
class DeviceNotificationsTest : public testing::Test {
protected:
    DeviceNotificationsTest()
        : m_device(devicetest::MakeFactoryDevice(QStringLiteral("notifications")))
        , m_notifications(m_device)
    {
    }

    // Returns an empty list after recording a failure when the hive cannot be read, so a caller
    // can go on without testing an optional. Tests that expect an unreadable hive call List
    // themselves.
    QList<DeviceNotification> Listed() const
    {
        const auto list = m_notifications.List();
        EXPECT_TRUE(list);
        return list ? list->notifications : QList<DeviceNotification>();
    }

    // Declared before m_notifications, which is constructed from it; members are initialised in
    // the order of declaration.
    Device m_device;
    DeviceNotifications m_notifications;
};

TEST_F(DeviceNotificationsTest, RegisteringTheSameProgramAndArgumentsAgainKeepsOne)
{
    // The handle is the identity of a registration: registering the same event, program and
    // arguments again has to return this one and add no key.
    const auto handle = m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                             devicetest::kProgramPath, kSyncEnd);
    ASSERT_TRUE(handle);
    // Another process, another letter case and slashes name the same program.
    DeviceNotifications other(m_device);
    EXPECT_EQ(other.SetEventNotification(NotificationEvent::SyncEnd,
                                         QStringLiteral("/program files/hourloom/HOURLOOM.EXE"),
                                         kSyncEnd),
              handle);
    // The single entry keeps the spelling of the first registration, not that of the second.
    EXPECT_EQ(Listed(), (QList<DeviceNotification>{{*handle, NotificationEvent::SyncEnd,
                                                    devicetest::kProgramPath, kSyncEnd}}));

    // Other arguments make another registration for the same program, with a handle of its own.
    const auto otherArguments = m_notifications.SetEventNotification(
        NotificationEvent::SyncEnd, devicetest::kProgramPath, QStringLiteral("/syncend"));
    ASSERT_TRUE(otherArguments);
    EXPECT_NE(otherArguments, handle);
    EXPECT_EQ(Listed().size(), 2);

    EXPECT_TRUE(m_notifications.Clear(*handle));
    // Clearing twice is not a silent success: the second call finds no key under the handle and
    // reports NotFound.
    EXPECT_FALSE(m_notifications.Clear(*handle));
    EXPECT_EQ(m_notifications.LastError(), RegistryError::NotFound);
    EXPECT_EQ(Listed().size(), 1);
}

TEST_F(DeviceNotificationsTest, ClearingByArgumentsLeavesOtherProgramsAlone)
{
    const QString otherProgram = QStringLiteral("\\Windows\\other.exe");
    ASSERT_TRUE(m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                     devicetest::kProgramPath, kSyncEnd));
    ASSERT_TRUE(
        m_notifications.SetEventNotification(NotificationEvent::SyncEnd, otherProgram, kSyncEnd));
    const auto kept = m_notifications.SetEventNotification(NotificationEvent::SyncEnd, otherProgram,
                                                           QStringLiteral("-x"));
    ASSERT_TRUE(kept);

    // The match goes by arguments and not by program, so the -syncend registrations of both
    // programs go and only the one with -x stays.
    EXPECT_EQ(m_notifications.ClearWithArguments(kSyncEnd), 2);
    EXPECT_EQ(m_notifications.ClearWithArguments(QStringLiteral("-SYNCEND")), 0);
    const QList<DeviceNotification> left = Listed();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().handle, *kept);
}

/// Writes a sound notification's values under the key `name`.
void WriteNotificationKey(RegistryStore& hive, const QString& name)
{
    // Event 2 is read back as SyncEnd below. Arguments are left out, so the cases that need a bad
    // value add it themselves.
    hive.WriteDword(kNotificationKeys.Child(name), QStringLiteral("Event"), 2);
    hive.WriteString(kNotificationKeys.Child(name), QStringLiteral("Application"),
                     devicetest::kProgramPath);
}

TEST_F(DeviceNotificationsTest, DamagedKeysArePassedOverWithASoundDefaultForMissingArguments)
{
    RegistryStore hive = m_device.Hive(DeviceHive::LocalMachine);
    // One way to spoil a key. A null damage means that the key's name is the fault and its values
    // stay sound. The name +0000012 has the right length, and a number parser that allows a sign
    // would take it for handle 0x12.
    struct Damage {
        const char* what;
        QString key;
        std::function<void(const RegistryPath&)> damage;
    } const damages[] = {
        {"a name that is no handle", QStringLiteral("not-a-handle"), nullptr},
        {"handle zero", QStringLiteral("00000000"), nullptr},
        {"a handle with a sign", QStringLiteral("+0000012"), nullptr},
        {"no event", QStringLiteral("00000011"),
         [&](const RegistryPath& k) { hive.DeleteValue(k, QStringLiteral("Event")); }},
        {"an event as text", QStringLiteral("00000012"),
         [&](const RegistryPath& k) { hive.WriteString(k, QStringLiteral("Event"), "2"); }},
        {"no application", QStringLiteral("00000013"),
         [&](const RegistryPath& k) { hive.DeleteValue(k, QStringLiteral("Application")); }},
        {"an empty application", QStringLiteral("00000014"),
         [&](const RegistryPath& k) {
             hive.WriteString(k, QStringLiteral("Application"), QString());
         }},
        {"an application as bytes", QStringLiteral("00000015"),
         [&](const RegistryPath& k) {
             // The bytes spell a plausible path, so it is the value's type that makes this key
             // damaged.
             hive.WriteBinary(k, QStringLiteral("Application"), "\\x.exe");
         }},
        {"an application too long", QStringLiteral("00000016"),
         [&](const RegistryPath& k) {
             // One character past the limit, the shortest path that has to be refused.
             hive.WriteString(k, QStringLiteral("Application"),
                              QString(kMaxDevicePathLength + 1, u'a'));
         }},
        {"arguments as a number", QStringLiteral("00000017"),
         [&](const RegistryPath& k) { hive.WriteDword(k, QStringLiteral("Arguments"), 1); }},
        {"arguments too long", QStringLiteral("00000018"),
         [&](const RegistryPath& k) {
             hive.WriteString(k, QStringLiteral("Arguments"),
                              QString(kMaxNotificationArgumentsLength + 1, u'a'));
         }},
    };
    // Each key is written sound first and then spoiled, so it differs from a good one in a single
    // respect.
    for (const Damage& d : damages) {
        WriteNotificationKey(hive, d.key);
        if (d.damage)
            d.damage(kNotificationKeys.Child(d.key));
    }
    // A stored value that cannot be understood at all.
    WriteNotificationKey(hive, QStringLiteral("00000019"));
    QFile file(m_device.HiveFile(DeviceHive::LocalMachine));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The text goes into the file directly because the typed writes above cannot store a malformed
    // number: zz is not hexadecimal.
    file.write("\n[root.system.notifications.00000019]\nevent=dword:Event:zz\n");
    // Closing puts the buffered text into the file before the next key is written through the
    // store, which has to keep the unreadable value for the count below to come out.
    file.close();
    // Without arguments a notification runs its program with none.
    WriteNotificationKey(hive, QStringLiteral("00000020"));

    const auto list = m_notifications.List();
    ASSERT_TRUE(list);
    // The table has 11 cases and the unreadable value adds one, so 12 keys are counted as damaged.
    // They do not make the list itself fail.
    EXPECT_EQ(list->damaged, static_cast<int>(std::size(damages)) + 1);
    // Key names are hexadecimal, so 00000020 is handle 0x20, which is 32 and not 20.
    EXPECT_EQ(list->notifications,
              (QList<DeviceNotification>{
                  {0x20, NotificationEvent::SyncEnd, devicetest::kProgramPath, QString()}}));
    // A damaged key is still removed by its handle.
    EXPECT_TRUE(m_notifications.Clear(0x11));
}

TEST_F(DeviceNotificationsTest, ADamagedKeyOnItsHandleMovesARegistrationToTheNext)
{
    const auto first = m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                            devicetest::kProgramPath, kSyncEnd);
    ASSERT_TRUE(first);
    ASSERT_TRUE(m_notifications.Clear(*first));
    RegistryStore hive = m_device.Hive(DeviceHive::LocalMachine);
    // Builds the key name from the handle as eight hexadecimal digits with leading zeros; handle
    // 26 would give 0000001a.
    const QString name = QStringLiteral("%1").arg(*first, 8, 16, QLatin1Char('0'));
    // The freed handle's key exists again, but with a text where the event number belongs, so it
    // is occupied without being a registration.
    ASSERT_TRUE(hive.WriteString(kNotificationKeys.Child(name), QStringLiteral("Event"), "x"));

    const auto moved = m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                            devicetest::kProgramPath, kSyncEnd);
    ASSERT_TRUE(moved);
    // The damaged key is neither reused nor overwritten; the registration takes the next number.
    EXPECT_EQ(*moved, *first + 1);
    // Repeating the registration finds the moved one and does not step on to a third handle.
    EXPECT_EQ(m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                   devicetest::kProgramPath, kSyncEnd),
              moved);
    EXPECT_EQ(m_notifications.List()->damaged, 1);
}

TEST_F(DeviceNotificationsTest, AnUnreadableHiveGivesNoListAndTakesNoRegistration)
{
    const QString hive = m_device.HiveFile(DeviceHive::LocalMachine);
    // The error tells the two cases apart: Corrupt for text that cannot be parsed, TooLarge for a
    // 512 MiB file.
    struct Case {
        const char* what;
        std::function<void()> make;
        RegistryError error;
    } const cases[] = {
        {"damaged",
         [&] { devicetest::WriteDeviceFile(m_device, "registry/HKLM.ini", "[unclosed\n"); },
         RegistryError::Corrupt},
        {"huge", [&] { devicetest::MakeSparseFile(hive, 512 * 1024 * 1024); },
         RegistryError::TooLarge},
    };
    for (const Case& c : cases) {
        c.make();
        const QFileInfo before(hive);
        // Taken before the calls below, because QFileInfo may ask the file system only when a
        // property is first wanted.
        const QDateTime modified = before.lastModified();
        EXPECT_FALSE(m_notifications.List()) << c.what;
        // Checked straight after the call it belongs to, since the next operation sets an error of
        // its own.
        EXPECT_EQ(m_notifications.LastError(), c.error) << c.what;
        EXPECT_FALSE(m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                          devicetest::kProgramPath, kSyncEnd))
            << c.what;
        EXPECT_EQ(m_notifications.LastError(), c.error) << c.what;
        EXPECT_FALSE(m_notifications.ClearWithArguments(kSyncEnd)) << c.what;
        // A new QFileInfo is needed, as the earlier one caches what it has read. An unchanged size
        // and time show that the refused calls did not write to the hive.
        const QFileInfo after(hive);
        EXPECT_EQ(after.size(), before.size()) << c.what;
        EXPECT_EQ(after.lastModified(), modified) << c.what;
    }
    // A missing hive holds no notifications, and takes the first.
    ASSERT_TRUE(QFile::remove(hive));
    const auto list = m_notifications.List();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->notifications.isEmpty());
    EXPECT_TRUE(m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                     devicetest::kProgramPath, kSyncEnd));
}

TEST_F(DeviceNotificationsTest, RefusesTextsBeyondTheirBounds)
{
    EXPECT_FALSE(
        m_notifications.SetEventNotification(NotificationEvent::SyncEnd, QString(), kSyncEnd));
    // One character over the limit, with arguments that are accepted elsewhere, so the path alone
    // is the reason for the refusal.
    EXPECT_FALSE(m_notifications.SetEventNotification(
        NotificationEvent::SyncEnd, QString(kMaxDevicePathLength + 1, u'a'), kSyncEnd));
    EXPECT_FALSE(
        m_notifications.SetEventNotification(NotificationEvent::SyncEnd, devicetest::kProgramPath,
                                             QString(kMaxNotificationArgumentsLength + 1, u'a')));
    EXPECT_EQ(m_notifications.LastError(), RegistryError::InvalidName);
    // A refusal must come before anything is stored, so none of the three attempts may leave an
    // entry.
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(DeviceNotificationsTest, RunningAnEventStartsItsProgramsThroughTheDevice)
{
    devicetest::InstallProgramStub(m_device);
    // This program gets a well-formed stub too, so a missing file cannot be what keeps it from
    // starting.
    devicetest::InstallProgramStub(m_device, QStringLiteral("\\Windows\\evil.exe"));
    ASSERT_TRUE(m_notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                     devicetest::kProgramPath, kSyncEnd));
    ASSERT_TRUE(m_notifications.SetEventNotification(
        NotificationEvent::SyncEnd, devicetest::kProgramPath, QStringLiteral("a \"b c\"")));
    ASSERT_TRUE(m_notifications.SetEventNotification(
        NotificationEvent::SyncEnd, QStringLiteral("\\Windows\\evil.exe"), kSyncEnd));
    // A registration for another event number, with the same program, must not be run when SyncEnd
    // is.
    ASSERT_TRUE(m_notifications.SetEventNotification(static_cast<NotificationEvent>(9),
                                                     devicetest::kProgramPath,
                                                     QStringLiteral("-other-event")));

    DeviceProcess process(m_device, devicetest::MakeProbeFolder());
    const auto runs = RunEventNotifications(m_device, NotificationEvent::SyncEnd, process);
    ASSERT_TRUE(runs);
    // Three of the four registrations are for SyncEnd. The one that cannot start still has a run
    // in the result.
    ASSERT_EQ(runs->size(), 3);
    int started = 0;
    for (const NotificationRun& run : *runs) {
        const bool evil = run.notification.application.contains(QStringLiteral("evil"));
        // A run carries either a process id or an error text, and one failed start does not keep
        // the others from starting.
        EXPECT_EQ(run.processId.has_value(), !evil);
        EXPECT_EQ(run.error.isEmpty(), !evil) << run.error.toStdString();
        started += run.processId ? 1 : 0;
    }
    // Waits only for the programs that started, here two; waiting for three would run into the
    // time limit.
    QStringList lines = devicetest::WaitForProbeLines(m_device, started);
    // The processes run side by side and may log in either order, so the lines are sorted before
    // they are compared.
    lines.sort();
    // The arguments a "b c" reach the program as two, a and b c: the quotes hold the words
    // together and are then dropped.
    EXPECT_EQ(lines, (QStringList{devicetest::kProgramPath + QStringLiteral("|-syncend"),
                                  devicetest::kProgramPath + QStringLiteral("|a|b c")}));
}

} // namespace
