// The setup library's work on a temporary device: closing a running handheld program, the
// install record and registrations, and what a removal takes away and what it leaves.

#include "install/device_setup.h"
#include "install/setup_hooks.h"
#include "platform/device/device_components.h"
#include "platform/device/device_notifications.h"
#include "platform/device/handheld_instance.h"
#include "platform/device/install_location.h"
#include "tests/install/install_fixture.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

using installtest::HostPath;
using installtest::kInstallFolder;
using installtest::kProgram;
using installtest::Probe;

// The database's path on the device; tests add suffixes to it for the companion files.
const QString kDatabase = kInstallFolder + QStringLiteral("\\hourloom.cdb");
// Given to the setup as its longest wait. It has to stay well above the 400 ms for which one test
// holds a lock, and low enough that the tests that run into it end soon.
constexpr int kShortWaitMs = 1500;

// Caption and text are kept apart because the caption names the hook that spoke, such as "Install
// Init" or "Uninstall Exit".
struct Message {
    QString caption;
    QString text;
};

// Calls the setup hooks directly on a temporary device, without the application manager in
// between. What the hooks tell the user collects in m_messages.
class DeviceSetupTest : public testing::Test {
protected:
    DeviceSetup MakeSetup()
    {
        // Each call builds a new setup object, so nothing passes from one hook to the next except
        // through the device's files and registry.
        return DeviceSetup(
            m_device,
            [this](const QString& caption, const QString& text) {
                m_messages.append({caption, text});
            },
            kShortWaitMs);
    }

    RegistryStore Machine() const { return m_device.Hive(DeviceHive::LocalMachine); }
    RegistryStore User() const { return m_device.Hive(DeviceHive::CurrentUser); }

    bool Exists(const QString& devicePath) const
    {
        return QFileInfo::exists(HostPath(m_device, devicePath));
    }

    /// The program installed as the installer leaves it, with its settings in both hives.
    void Install()
    {
        // The hook only records and registers; copying is the installer's part, so the program
        // file is placed here by hand.
        installtest::WriteDeviceFile(m_device, kProgram, "stub");
        ASSERT_EQ(MakeSetup().InstallExit(kInstallFolder), kSetupContinue);
        // A setting under the program's user key gives the removal something to delete there, and
        // lets tests see whether it was kept.
        ASSERT_TRUE(User().WriteDword(RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ\\"
                                                          u"CoreRuntime"),
                                      QStringLiteral("VirtualCfgObj0001"), 1));
    }

    Device m_device = installtest::MakeConnectedDevice(QStringLiteral("setup"));
    QList<Message> m_messages;
};

// Checks what the hook leaves on the device: the install folder in the record and the database
// providers registered.
TEST_F(DeviceSetupTest, InstallExitRecordsTheFolderAndRegistersTheProviders)
{
    EXPECT_EQ(MakeSetup().InstallExit(kInstallFolder), kSetupContinue);
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
    // The factory device leaves the synchronisation provider unregistered.
    EXPECT_TRUE(IsComponentRegistered(m_device, DeviceComponent::AdoSync));
    // The list names providers that are missing, so an empty one means the program would find all
    // it needs.
    EXPECT_TRUE(MissingDatabaseProvider(m_device).isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());

    // A reinstall elsewhere overwrites the record.
    EXPECT_EQ(MakeSetup().InstallExit(QStringLiteral("\\Storage Card\\Hourloom")), kSetupContinue);
    EXPECT_EQ(ReadInstallLocation(m_device).folder, QStringLiteral("\\Storage Card\\Hourloom"));
}

// Sets two troubles side by side: a missing provider file is passed over, while a machine hive
// that cannot be read stops the install.
TEST_F(DeviceSetupTest, InstallExitPassesOverMissingProvidersButNotAnUnwritableRecord)
{
    QFile::remove(HostPath(m_device, QStringLiteral("\\Windows\\adosync.dll")));
    EXPECT_EQ(MakeSetup().InstallExit(kInstallFolder), kSetupContinue);
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);

    // Opening for writing empties the hive, so the line below becomes its whole content and the
    // hive can no longer be read as one.
    QFile hive(m_device.HiveFile(DeviceHive::LocalMachine));
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    hive.write("this line is no entry\n");
    // Closed before the hook runs, so the hook reads the damaged line and not a half-written file.
    hive.close();
    EXPECT_EQ(MakeSetup().InstallExit(kInstallFolder), kSetupCancel);
    // Exactly one message in all, which also shows that the missing provider above was passed over
    // without a word.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("Install Exit"));
}

// Goes through the file steps of writing the hive as if the disk were full at each in turn. The
// old hive must stay whole, so a new one may take its place only once it is completely written.
TEST_F(DeviceSetupTest, InstallExitThatCannotWriteTheHiveKeepsItAndSaysWhy)
{
    const QString hive = m_device.HiveFile(DeviceHive::LocalMachine);
    const QByteArray before = testenv::fileBytes(hive);
    // Starts as a refusal, so the last check can pass only if a run really set it to success.
    int result = kSetupCancel;
    filefaults::ForEachFailingStep(
        [&] {
            m_messages.clear();
            result = MakeSetup().InstallExit(kInstallFolder);
        },
        [&](const filefaults::InjectedFault& fault) {
            EXPECT_EQ(result, kSetupCancel) << fault.at;
            EXPECT_EQ(testenv::fileBytes(hive), before) << fault.at;
            ASSERT_EQ(m_messages.size(), 1) << fault.at;
            EXPECT_TRUE(m_messages[0].text.contains(qt_error_string(ENOSPC)))
                << m_messages[0].text.toStdString();
        },
        ENOSPC);
    // The last run has no fault in it and shows that the failed ones left nothing in the way.
    EXPECT_EQ(result, kSetupContinue);
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
}

// Both hooks that come before files are touched have to close the program, so the same steps run
// once for each.
TEST_F(DeviceSetupTest, InitHooksCloseARunningProgramFirst)
{
    for (const bool uninstall : {false, true}) {
        // The probe is a separate process that plays the handheld program and, with "obey", ends
        // when asked to.
        Probe program({QStringLiteral("instance"), m_device.Id(), QStringLiteral("obey")});
        ASSERT_TRUE(program.Ready());
        // Makes sure the probe is seen as running. Otherwise the hook could succeed without having
        // closed anything.
        ASSERT_TRUE(IsHandheldInstanceRunning(m_device));
        const int result =
            uninstall ? MakeSetup().UninstallInit(kInstallFolder) : MakeSetup().InstallInit();
        EXPECT_EQ(result, kSetupContinue) << uninstall;
        // Waits for the process itself to end, not just for the device to stop reporting it as
        // running.
        EXPECT_TRUE(program.WaitForEnd(5000)) << uninstall;
        EXPECT_FALSE(IsHandheldInstanceRunning(m_device));
    }
    EXPECT_TRUE(m_messages.isEmpty());
    // With nothing running there is nothing to wait for.
    EXPECT_EQ(CloseRunningHandheld(m_device, kShortWaitMs), HandheldCloseOutcome::NotRunning);
}

// With "ignore" the probe stays open whatever it is asked, so the hook has to give up by itself.
TEST_F(DeviceSetupTest, AProgramThatDoesNotCloseEndsTheWaitWithAMessage)
{
    Install();
    installtest::WriteDeviceFile(m_device, kDatabase, "records");
    Probe program({QStringLiteral("instance"), m_device.Id(), QStringLiteral("ignore")});
    ASSERT_TRUE(program.Ready());

    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(MakeSetup().InstallInit(), kSetupCancel);
    // The setup waits up to 1500 ms. The 2000 ms on top leave room for a slow machine, so the
    // limit is 3500 ms.
    EXPECT_LT(waited.elapsed(), kShortWaitMs + 2000);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("Install Init"));

    // Its database is in use: the removal stops and nothing is taken away.
    EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupCancel);
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1].caption, QStringLiteral("Uninstall Init"));
    EXPECT_EQ(m_messages[1].text, QStringLiteral("Failed to clean up database file. Please "
                                                 "soft-reset your device and try again."));
    // The program is asked, not killed: after both refusals it is still running.
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(Exists(kDatabase));
    EXPECT_EQ(ReadInstallLocation(m_device).folder, kInstallFolder);
}

// The database file itself is free here; only its companion is held. The removal must look at the
// whole set before deleting any of it.
TEST_F(DeviceSetupTest, RemovalStopsWhileAnotherProcessHoldsTheDatabase)
{
    Install();
    installtest::WriteDeviceFile(m_device, kDatabase, "records");
    installtest::WriteDeviceFile(m_device, kDatabase + QStringLiteral("-wal"), "pages");
    // A lock on a companion file counts as the database in use.
    Probe holder({QStringLiteral("lock"), HostPath(m_device, kDatabase + QStringLiteral("-wal"))});
    ASSERT_TRUE(holder.Ready());

    EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupCancel);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("Uninstall Init"));
    EXPECT_TRUE(Exists(kDatabase));
    EXPECT_TRUE(Exists(kDatabase + QStringLiteral("-wal")));
    // The settings survive as well, so a stopped removal leaves a program that still works.
    EXPECT_TRUE(User().KeyExists(RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ")));
}

// A lock that goes away within the wait must delay the removal, not stop it. The probe lets go
// after 400 ms and the setup waits up to 1500 ms.
TEST_F(DeviceSetupTest, RemovalWaitsForTheDatabaseToBeLetGo)
{
    Install();
    installtest::WriteDeviceFile(m_device, kDatabase, "records");
    installtest::WriteDeviceFile(m_device, kDatabase + QStringLiteral("-journal"), "pages");
    // A sync manager that holds the journal for a moment after its run.
    Probe manager({QStringLiteral("lock"),
                   HostPath(m_device, kDatabase + QStringLiteral("-journal")),
                   QStringLiteral("400")});
    ASSERT_TRUE(manager.Ready());
    // Confirms that the lock is seen before the removal starts; without it the test would pass
    // with no waiting at all.
    ASSERT_TRUE(IsDatabaseLockedElsewhere(m_device, kDatabase));

    EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupContinue);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(Exists(kDatabase));
    EXPECT_FALSE(Exists(kDatabase + QStringLiteral("-journal")));
    EXPECT_FALSE(User().KeyExists(RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ")));
}

// SQLite keeps its journal, write-ahead log and shared memory in files named after the database.
// One left behind could be taken for part of a later database of the same name.
TEST_F(DeviceSetupTest, RemovalTakesTheDatabaseWithItsCompanionFiles)
{
    Install();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        installtest::WriteDeviceFile(m_device, kDatabase + QLatin1String(suffix), "x");
    EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupContinue);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(Exists(kDatabase + QLatin1String(suffix))) << suffix;
    EXPECT_TRUE(m_messages.isEmpty());
}

// A program that was installed but never run has no database. That is no failure, and the install
// record is still cleared.
TEST_F(DeviceSetupTest, RemovalWithoutADatabaseProceeds)
{
    Install();
    EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupContinue);
    EXPECT_FALSE(ReadInstallLocation(m_device).folder);
    EXPECT_TRUE(m_messages.isEmpty());
}

// A notification goes when it starts this program with exactly "-syncend"; the rest belong to
// others and must stay.
TEST_F(DeviceSetupTest, RemovalClearsOnlyThisProgramsSyncEndNotifications)
{
    Install();
    DeviceNotifications notifications(m_device);
    const auto add = [&](const QString& application, const QString& arguments) {
        // Returns the handle, the only thing by which the test tells the entries apart later. The
        // dereference expects the notification to have been stored.
        return *notifications.SetEventNotification(NotificationEvent::SyncEnd, application,
                                                   arguments);
    };
    add(kProgram, QStringLiteral("-syncend"));
    // The same program written with other capitals and a forward slash. It has to be recognised
    // and removed, so its handle is not kept.
    add(QStringLiteral("\\program files\\HOURLOOM/Hourloom.exe"), QStringLiteral("-syncend"));
    const quint32 otherProgram =
        add(QStringLiteral("\\Windows\\other.exe"), QStringLiteral("-syncend"));
    // Paths are compared loosely but arguments exactly: other capitals here, and a trailing blank
    // in the next one, make them different notifications.
    const quint32 capitals = add(kProgram, QStringLiteral("-SyncEnd"));
    const quint32 blank = add(kProgram, QStringLiteral("-syncend "));

    EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupContinue);
    const std::optional<DeviceNotificationList> list = notifications.List();
    ASSERT_TRUE(list);
    QList<quint32> left;
    for (const DeviceNotification& n : list->notifications)
        left.append(n.handle);
    // Both lists are sorted, so the check does not depend on the order in which notifications are
    // listed.
    std::sort(left.begin(), left.end());
    QList<quint32> expected{otherProgram, capitals, blank};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// The maker's key is shared between products. It goes with the last of them and stays while
// another has a key below it, in the machine hive and the user hive alike.
TEST_F(DeviceSetupTest, RemovalDeletesTheKeysAndKeepsTheMakersKeyWhileAnotherProductUsesIt)
{
    // The round without the other product has to come first, because the "Ledgerly" keys made in
    // the second are never taken away.
    for (const bool otherProduct : {false, true}) {
        Install();
        if (otherProduct) {
            ASSERT_TRUE(
                Machine().CreateKey(RegistryPath::Parse(u"Software\\Quillbrook\\Ledgerly")));
            ASSERT_TRUE(User().CreateKey(RegistryPath::Parse(u"Software\\Quillbrook\\Ledgerly")));
        }
        EXPECT_EQ(MakeSetup().UninstallInit(kInstallFolder), kSetupContinue);
        for (const RegistryStore& hive : {Machine(), User()}) {
            EXPECT_FALSE(hive.KeyExists(RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ")));
            // The key must exist exactly when the other product does, so this one line checks both
            // rounds.
            EXPECT_EQ(hive.KeyExists(RegistryPath::Parse(u"Software\\Quillbrook")), otherProduct);
        }
    }
    // What else the device keeps in its machine hive stays.
    EXPECT_TRUE(IsComponentRegistered(m_device, DeviceComponent::AdoCe));
}

// A file the installer does not know may be the user's own. It keeps the folder alive, and the
// hook still reports success.
TEST_F(DeviceSetupTest, UninstallExitRemovesTheFolderOnlyWhenEmpty)
{
    installtest::WriteDeviceFile(m_device, kInstallFolder + QStringLiteral("\\notes.txt"), "mine");
    EXPECT_EQ(MakeSetup().UninstallExit(kInstallFolder), kSetupContinue);
    EXPECT_TRUE(Exists(kInstallFolder + QStringLiteral("\\notes.txt")));
    QFile::remove(HostPath(m_device, kInstallFolder + QStringLiteral("\\notes.txt")));
    // The same call on the now empty folder removes it, while the shared parent stays.
    EXPECT_EQ(MakeSetup().UninstallExit(kInstallFolder), kSetupContinue);
    EXPECT_FALSE(Exists(kInstallFolder));
    EXPECT_TRUE(Exists(QStringLiteral("\\Program Files")));
}

// The answer decides whether a shared key may be deleted, so any doubt has to count as "has
// subkeys". Only a key that is found and has none gives false.
TEST_F(DeviceSetupTest, SharedKeyIsKeptUnlessItSurelyHasNoSubkeys)
{
    RegistryStore hive = Machine();
    ASSERT_TRUE(hive.CreateKey(RegistryPath::Parse(u"Software\\Empty")));
    ASSERT_TRUE(hive.CreateKey(RegistryPath::Parse(u"Software\\Full\\Child")));
    EXPECT_FALSE(RegKeyHasSubkeys(hive, QStringLiteral("Software\\Empty")));
    EXPECT_TRUE(RegKeyHasSubkeys(hive, QStringLiteral("Software\\Full")));
    EXPECT_TRUE(RegKeyHasSubkeys(hive, QString()));
    // A key that is not there cannot be shown to be empty, so it is treated as in use.
    EXPECT_TRUE(RegKeyHasSubkeys(hive, QStringLiteral("Software\\Missing")));
    // Replaces the whole hive with a line that is no entry. "Software\Empty" gave false above and
    // must give true now, because the hive can no longer be read.
    QFile file(hive.FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("damaged line\n");
    file.close();
    EXPECT_TRUE(
        RegKeyHasSubkeys(RegistryStore(hive.FilePath()), QStringLiteral("Software\\Empty")));
}

} // namespace
