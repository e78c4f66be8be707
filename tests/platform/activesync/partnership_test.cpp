/*
 * Checks the registry keys that describe the desktop's partnership with a device, and the setting
 * that says where the device is. The fixture gives PartnershipKeys two files in a scratch folder,
 * one for the user and one for the machine, and tests open the same files through a RegistryStore
 * of their own to read or damage what was written. Most calls answer with nothing until
 * CreatePartnership has run, so the tests begin with it unless they are about its absence or about
 * the machine-wide path. The last test works on the desktop's own settings and puts back what it
 * changed.
 */
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/partnership.h"
#include "platform/device/device_process.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_environment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class PartnershipTest : public testing::Test {
protected:
    PartnershipTest()
        : m_folder(testenv::scratchDir(QStringLiteral("partnership")))
        , m_keys(m_folder + QStringLiteral("/user.ini"), m_folder + QStringLiteral("/machine.ini"))
        , m_device(synctest::MakeInstalledDevice(QStringLiteral("partner")))
    {
    }

    // A second store on the file that m_keys uses, so a test can see and alter the values without
    // going through PartnershipKeys.
    RegistryStore User() const { return RegistryStore(m_folder + QStringLiteral("/user.ini")); }

    RegistryPath PartnerKey() const
    {
        return RegistryPath::Parse(u"Software\\Microsoft\\Windows CE Services\\Partners")
            .Child(m_device.Id());
    }

    // Needs a partnership, since RegisterDatabase fails without one. The entries differ only in
    // the volume, which is why Volumes() is enough to tell them apart.
    void Register(const QString& volume)
    {
        ASSERT_TRUE(m_keys.RegisterDatabase(SyncDatabaseEntry{
            QString(), volume, synctest::TableListText(), synctest::kDataSourceKey,
            QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = /x.mdb;")}));
    }

    // Lists the device databases in the order the keys give them, which the tests compare as well.
    // Call it only with a partnership, as otherwise there is no list to take.
    QStringList Volumes() const
    {
        QStringList volumes;
        // Held in a local because a loop straight over value() would, before C++23, walk a list
        // whose temporary owner is already gone.
        const QList<SyncDatabaseEntry> entries = m_keys.SyncDatabases().value();
        for (const SyncDatabaseEntry& entry : entries)
            volumes.append(entry.deviceDatabase);
        return volumes;
    }

    // Members are built in the order of declaration, and m_keys takes its two file names from
    // m_folder, so the folder has to stay first.
    QString m_folder;
    PartnershipKeys m_keys;
    Device m_device;
};

TEST_F(PartnershipTest, WithoutAPartnershipEveryCallSaysSo)
{
    EXPECT_FALSE(m_keys.LastDevice());
    EXPECT_FALSE(m_keys.CurrentPartnership());
    EXPECT_FALSE(m_keys.SyncDatabases());
    EXPECT_FALSE(m_keys.RemoveSyncDatabases(QStringLiteral("hourloom.cdb")));
    EXPECT_FALSE(m_keys.SetTableSync(true));
    EXPECT_FALSE(m_keys.RegisterDatabase(SyncDatabaseEntry{}));
    EXPECT_FALSE(m_keys.SyncManagerPath());
    // Removing what is not there counts as success, unlike the other calls here.
    EXPECT_TRUE(m_keys.RemovePartnership());
    // Nothing was written while asking.
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/user.ini")));
}

TEST_F(PartnershipTest, ANewPartnershipIsTheCurrentOneWithTableSynchronisationOn)
{
    ASSERT_TRUE(m_keys.CreatePartnership(m_device));
    EXPECT_EQ(m_keys.LastDevice(), m_device.Id());
    const auto info = m_keys.CurrentPartnership();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->deviceId, m_device.Id());
    EXPECT_EQ(info->displayName, QStringLiteral("Test PDA"));
    EXPECT_EQ(info->tableSyncEnabled, true);
    EXPECT_EQ(m_keys.SyncDatabases()->size(), 0);
    // A whole number of seconds, so the comparison below does not depend on whether milliseconds
    // are kept.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1052827200000LL, Qt::UTC);
    ASSERT_TRUE(m_keys.RecordSyncResult(when, QStringLiteral("done")));
    EXPECT_EQ(m_keys.CurrentPartnership()->lastSyncTime, when);
    EXPECT_EQ(m_keys.CurrentPartnership()->lastSyncResult, QStringLiteral("done"));
}

TEST_F(PartnershipTest, RemovingOnlyTheProgramsDatabaseLeavesTheOthers)
{
    ASSERT_TRUE(m_keys.CreatePartnership(m_device));
    Register(QStringLiteral("\\My Documents\\contacts.cdb"));
    Register(synctest::kDeviceDatabase);
    Register(QStringLiteral("\\Program Files\\Other\\HOURLOOM.CDB"));
    Register(QStringLiteral("\\My Documents\\tasks.cdb"));
    // The result is the number of databases left, not the number removed: four were registered,
    // one matched by its file name, three remain.
    EXPECT_EQ(m_keys.RemoveSyncDatabases(QStringLiteral("hourloom.cdb")), 3);
    // The name in capitals is another name: letter case counts.
    EXPECT_EQ(Volumes(), QStringList({QStringLiteral("\\My Documents\\contacts.cdb"),
                                      QStringLiteral("\\Program Files\\Other\\HOURLOOM.CDB"),
                                      QStringLiteral("\\My Documents\\tasks.cdb")}));
}

TEST_F(PartnershipTest, KeysThatCannotBeReadAreLeftAndCounted)
{
    ASSERT_TRUE(m_keys.CreatePartnership(m_device));
    Register(synctest::kDeviceDatabase);
    RegistryStore user = User();
    const RegistryPath databases = PartnerKey().Child(QStringLiteral("SyncDatabases"));
    // Two entries that cannot match: a volume stored as a number, and a text of 312 characters
    // that does end in the name searched for. Both stay and make up the 2, while the ordinary
    // entry registered above is removed.
    ASSERT_TRUE(
        user.WriteDword(databases.Child(QStringLiteral("numeric")), QStringLiteral("DBVolume"), 7));
    ASSERT_TRUE(user.WriteString(databases.Child(QStringLiteral("long")),
                                 QStringLiteral("DBVolume"),
                                 QString(300, u'x') + QStringLiteral("hourloom.cdb")));
    EXPECT_EQ(m_keys.RemoveSyncDatabases(QStringLiteral("hourloom.cdb")), 2);
}

TEST_F(PartnershipTest, RegisteringTheSameDeviceDatabaseAgainReplacesIt)
{
    ASSERT_TRUE(m_keys.CreatePartnership(m_device));
    Register(synctest::kDeviceDatabase);
    Register(QStringLiteral("\\My Documents\\tasks.cdb"));
    // The same path as the first entry but with other slashes and letter case. Registering treats
    // them as equal, whereas removal by name minds the case. The new spelling takes over the old
    // entry's place at the front of the list.
    Register(QStringLiteral("/program files/hourloom/HOURLOOM.cdb"));
    EXPECT_EQ(Volumes(), QStringList({QStringLiteral("/program files/hourloom/HOURLOOM.cdb"),
                                      QStringLiteral("\\My Documents\\tasks.cdb")}));
    const SyncDatabaseEntry entry = m_keys.SyncDatabases()->first();
    EXPECT_TRUE(entry.IsComplete());
    EXPECT_EQ(entry.tables, synctest::TableListText());
}

TEST_F(PartnershipTest, DisablingSetsTheValueEvenWhenItWasMissing)
{
    ASSERT_TRUE(m_keys.CreatePartnership(m_device));
    RegistryStore user = User();
    const RegistryPath objects =
        RegistryPath::Parse(PartnerKey().ToString() +
                            QStringLiteral("\\Services\\Synchronization\\Objects\\MicrosoftTable"));
    // A missing value reads as switched off, so it is not the same as a stored 0.
    ASSERT_TRUE(user.DeleteValue(objects, QStringLiteral("Disabled")));
    EXPECT_FALSE(m_keys.CurrentPartnership()->tableSyncEnabled);
    ASSERT_TRUE(m_keys.SetTableSync(false));
    // The stored value is the reverse of the argument: false writes 1 and true writes 0.
    EXPECT_EQ(user.ReadDword(objects, QStringLiteral("Disabled")), 1u);
    ASSERT_TRUE(m_keys.SetTableSync(true));
    EXPECT_EQ(user.ReadDword(objects, QStringLiteral("Disabled")), 0u);
}

TEST_F(PartnershipTest, RemovalTakesThePartnershipWithItsDatabases)
{
    ASSERT_TRUE(m_keys.CreatePartnership(m_device));
    Register(synctest::kDeviceDatabase);
    ASSERT_TRUE(m_keys.RemovePartnership());
    EXPECT_FALSE(m_keys.LastDevice());
    // The whole key of the device is gone, and with it the databases registered beneath it.
    EXPECT_FALSE(User().KeyExists(PartnerKey()));
}

TEST_F(PartnershipTest, TheManagersPathIsAMachineWideValue)
{
    // Works without a partnership, because the path belongs to the machine and not to a device.
    ASSERT_TRUE(m_keys.SetSyncManagerPath(QStringLiteral("/opt/hourloom/hl-wcesmgr")));
    EXPECT_EQ(m_keys.SyncManagerPath(), QStringLiteral("/opt/hourloom/hl-wcesmgr"));
    // Read straight from the machine's file, which shows that the value did not go to the user's.
    EXPECT_EQ(RegistryStore(m_folder + QStringLiteral("/machine.ini"))
                  .ReadString(RegistryPath::Parse(kSyncManagerAppPathKey), QString()),
              QStringLiteral("/opt/hourloom/hl-wcesmgr"));
}

TEST(ActiveSyncPlaces, TheDesktopsDeviceComesFromTheEnvironmentOrTheUsersSetting)
{
    // Keeps a variable set in the shell that runs the tests from answering in place of the
    // setting.
    const testsupport::ScopedEnv none(kDeviceRootVariable, std::nullopt);
    EXPECT_FALSE(ConfiguredDeviceRoot());
    ASSERT_TRUE(SetConfiguredDeviceRoot(QStringLiteral("/media/pda")));
    EXPECT_EQ(ConfiguredDeviceRoot(), QStringLiteral("/media/pda"));
    {
        // The setting still holds /media/pda here, so this shows that the environment wins over
        // it.
        const testsupport::ScopedEnv set(kDeviceRootVariable, QStringLiteral("/tmp/other"));
        EXPECT_EQ(ConfiguredDeviceRoot(), QStringLiteral("/tmp/other"));
    }
    // An empty path clears the setting, which also keeps it from reaching later tests.
    ASSERT_TRUE(SetConfiguredDeviceRoot(QString()));
    EXPECT_FALSE(ConfiguredDeviceRoot());
    // The machine-wide hive is a file of its own beside the user's settings.
    EXPECT_EQ(QFileInfo(DesktopHiveFile(DesktopHive::LocalMachine)).path(),
              QFileInfo(RegistryStore::DefaultUserFile()).path());
    EXPECT_NE(DesktopHiveFile(DesktopHive::LocalMachine), RegistryStore::DefaultUserFile());
}

} // namespace
