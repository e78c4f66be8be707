/*
 * Drives SynchroniseAll from its registry settings to its report, and checks the outcome on both
 * databases, in the registry, in the log and in the programs started on the device. The fixture
 * leaves one row, T1, on both sides and a registered partnership; a test then adds rows or breaks
 * a setting, runs SyncAllNow and compares the sides. Runs that must not synchronise are judged by
 * two things: the rows stay as they were, and the report carries a failure. A separate test
 * without a fixture covers how failure texts are shortened for the user.
 */
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/ado_filter.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sync_all.h"
#include "platform/device/device_notifications.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace synctest;

class SyncAllTest : public SyncTest {
protected:
    // The order counts: T1 is in the desktop before the partnership is set up, so each test starts
    // with that row on the device too, and rows inserted afterwards are the ones left to
    // synchronise.
    void SetUpEngine() override
    {
        SyncTest::SetUpEngine();
        DescribeDataSource(m_desktop);
        InsertTime(m_desktop, QStringLiteral("T1"), QStringLiteral("Ann"), 2, 45.5);
        SetUpPartnership();
        m_probeFolder = devicetest::MakeProbeFolder();
    }

    // A wrapper of its own because ASSERT_TRUE returns from the function it stands in: a failure
    // here is recorded, but the caller goes on unless it checks for it.
    void DescribeDataSource(const CVOLocator& locator)
    {
        QString error;
        ASSERT_TRUE(syncscene::DescribeDataSource(locator, error)) << error.toStdString();
    }

    // Failures of the run go to m_sink's options and the returned report, not to an assertion, so
    // that tests can expect them.
    SyncAllReport SyncAllNow()
    {
        SyncAllOptions options;
        options.conflicts = &m_sink;
        options.hostProgramFolder = m_probeFolder;
        return SynchroniseAll(options);
    }

    // Opens the store anew from the hive file at each call, so no test holds on to one while a
    // synchronisation or a restored file changes the hive.
    RegistryStore User() const { return RegistryStore(DesktopHiveFile(DesktopHive::CurrentUser)); }

    // The registration of the first database, which is the one reported at index 0 when a second
    // is registered.
    RegistryPath DatabaseKey() const
    {
        return RegistryPath::Parse(u"Software\\Microsoft\\Windows CE Services\\Partners")
            .Child(m_device->Id())
            .Child(QStringLiteral("SyncDatabases"))
            .Child(QStringLiteral("1"));
    }

    // Passed as the host program folder, so that a program the device is told to start leaves a
    // line that WaitForProbeLines can read.
    QString m_probeFolder;
};

// T1 is on both sides already, so inserting T2 alone must give a count of exactly 1 and the
// singular "1 record" in the summary.
TEST_P(SyncAllTest, SynchronisesEachDatabaseAndThenTellsTheDevice)
{
    DeviceNotifications notifications(*m_device);
    ASSERT_TRUE(notifications.SetEventNotification(
        NotificationEvent::SyncEnd, kInstallFolder + QStringLiteral("\\Hourloom.exe"),
        QStringLiteral("-syncend")));
    InsertTime(m_desktop, QStringLiteral("T2"), QStringLiteral("Bob"), 1, 1);
    const SyncAllReport report = SyncAllNow();
    ASSERT_TRUE(report.Succeeded()) << report.Summary().toStdString();
    ASSERT_EQ(report.databases.size(), 1);
    EXPECT_EQ(report.databases.first().result.counts.toDevice, 1);
    ExpectSidesEqual();
    EXPECT_EQ(report.Summary(),
              kDeviceDatabase + QStringLiteral(": 1 record copied to the device."));
    ASSERT_TRUE(report.notifications);
    ASSERT_EQ(report.notifications->size(), 1);
    // The probe line joins the program's device path and its arguments with a bar. It is waited
    // for rather than read at once, as the program need not have finished when the report is
    // returned.
    EXPECT_EQ(devicetest::WaitForProbeLines(*m_device, 1),
              QStringList{kInstallFolder + QStringLiteral("\\Hourloom.exe|-syncend")});
    // The partnership is read back from the registry, so this checks what was stored: the same
    // words as the report's summary.
    const auto partnership = PartnershipKeys().CurrentPartnership();
    EXPECT_TRUE(partnership->lastSyncTime.isValid());
    EXPECT_EQ(partnership->lastSyncResult, report.Summary());
}

TEST_P(SyncAllTest, AnIncompleteRegistrationIsPassedOverAndTheOthersGoAhead)
{
    // A second database of the same desktop, registered in full.
    const QString second = QStringLiteral("\\My Documents\\second.cdb");
    // Registering the second database copies the desktop's rows as they are now, T1 alone. T2 is
    // inserted after this, so it can reach the second database only through the synchronisation.
    DesktopToDeviceRequest request{m_desktop, kDataSourceKey, TableListText(), true, true, second};
    QString error;
    ASSERT_EQ(DesktopToDevice(request, error), 0) << error.toStdString();
    // Takes one value from the first registration, so the failure comes before the good one in the
    // order of work and would stop it if failures ended the run.
    ASSERT_TRUE(User().DeleteValue(DatabaseKey(), QStringLiteral("Tables")));
    InsertTime(m_desktop, QStringLiteral("T2"), QStringLiteral("Bob"), 1, 1);
    const SyncAllReport report = SyncAllNow();
    EXPECT_FALSE(report.Succeeded());
    ASSERT_EQ(report.databases.size(), 2);
    EXPECT_FALSE(report.databases[0].result.Succeeded());
    EXPECT_TRUE(report.databases[0].result.errorText.contains(QStringLiteral("lacks")));
    EXPECT_TRUE(report.databases[1].result.Succeeded());
    EXPECT_EQ(Snapshot(DeviceLocator(*m_device, second), kTimeTable), DesktopRows());
    // The first device database still holds T1 alone, while the second has received T2 as well.
    EXPECT_EQ(DeviceRows().size(), 1);
    // The failure is kept in the log too, which the user alone can read.
    EXPECT_TRUE(testenv::fileBytes(SyncLogFile()).contains("lacks a value"));
    // The comparison is for equality, so any group or other permission fails it. Qt reports the
    // owner's rights and the current user's separately, hence both pairs.
    EXPECT_EQ(QFile::permissions(SyncLogFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser);
}

// The description is preferred, and the message stands in when the description is empty, as in the
// third case. A table name before the report is kept, and the sentence after it then starts in
// lower case; alone it starts with a capital. Text without such a report passes unchanged.
TEST(SyncFailureInWords, TheDataAccessLibrarysCodesAndEngineAreLeftToTheLog)
{
    const QString report =
        QStringLiteral("error: -2147467259 (80004005)\nmessage: Unspecified error\nsource: "
                       "QSQLITE\ndescription: unable to open database file");
    const struct {
        QString text;
        QString words;
    } cases[] = {
        {report, QStringLiteral("Unable to open database file.")},
        {QStringLiteral("HLM_TIME_HOURLOOM: ") + report,
         QStringLiteral("HLM_TIME_HOURLOOM: unable to open database file.")},
        {QStringLiteral("error: -2147467259 (80004005)\nmessage: Unspecified error\nsource: "
                        "QPSQL\ndescription: "),
         QStringLiteral("Unspecified error.")},
        {QStringLiteral("The desktop database has no table X."),
         QStringLiteral("The desktop database has no table X.")},
    };
    for (const auto& [text, words] : cases) {
        EXPECT_EQ(SyncFailureInWords(text), words) << text.toStdString();
        DatabaseSyncResult failed;
        // The result has to be a failure for the description to take the "not synchronised" form;
        // the error text alone is not relied on.
        failed.result = rapi::kFail;
        failed.errorText = text;
        failed.deviceDatabase = QStringLiteral("\\x.cdb");
        EXPECT_EQ(DescribeDatabaseSync(failed),
                  QStringLiteral("\\x.cdb: not synchronised. ") + words);
    }
}

// T2 waits on the desktop through all five runs, so the single device row counted at the end shows
// that none of them copied it. The device is connected again after the first run, so the later
// ones fail for their own reasons.
TEST_P(SyncAllTest, NothingIsSynchronisedWithoutAConnectedPartner)
{
    InsertTime(m_desktop, QStringLiteral("T2"), QStringLiteral("Bob"), 1, 1);
    DeviceError error = DeviceError::None;
    ASSERT_TRUE(m_device->SetConnected(false, error));
    SyncAllReport report = SyncAllNow();
    EXPECT_EQ(report.result, rapi::kNotConnected);
    EXPECT_FALSE(report.notifications);
    ASSERT_TRUE(m_device->SetConnected(true, error));

    // Another device is connected than the partnership's.
    const Device other = MakeInstalledDevice(QStringLiteral("other"));
    {
        // The override ends with the block, so the steps after it see the fixture's device again.
        const testsupport::ScopedEnv root(kDeviceRootVariable, other.Root());
        report = SyncAllNow();
        EXPECT_FALSE(report.Succeeded());
        EXPECT_TRUE(report.databases.isEmpty());
    }
    // The device's folder is gone: the summary names it.
    {
        const QString gone =
            testenv::scratchDir(QStringLiteral("gone")) + QStringLiteral("/no-such-device");
        const testsupport::ScopedEnv root(kDeviceRootVariable, gone);
        report = SyncAllNow();
        EXPECT_EQ(report.result, rapi::kNotConnected);
        EXPECT_EQ(report.Summary(), QStringLiteral("There is no device folder at %1.").arg(gone));
    }
    // Table synchronisation is off.
    ASSERT_TRUE(PartnershipKeys().SetTableSync(false));
    report = SyncAllNow();
    EXPECT_TRUE(report.databases.isEmpty());
    EXPECT_FALSE(report.errorText.isEmpty());
    // No partnership at all.
    ASSERT_TRUE(PartnershipKeys().RemovePartnership());
    report = SyncAllNow();
    EXPECT_FALSE(report.Succeeded());
    EXPECT_EQ(DeviceRows().size(), 1);
}

TEST_P(SyncAllTest, ADesktopDataSourceThatChangedIsNotSynchronised)
{
    // This database has the tables but no rows. Matched against the device, it would make T1 look
    // deleted on the desktop.
    const CVOLocator other = CreatedLocator();
    CreateTables(other);
    DescribeDataSource(other);
    const SyncAllReport report = SyncAllNow();
    ASSERT_EQ(report.databases.size(), 1);
    EXPECT_FALSE(report.databases.first().result.Succeeded());
    // The device's row is not taken for one the desktop deleted, nor copied to another database.
    EXPECT_EQ(DeviceRows().size(), 1);
    EXPECT_TRUE(Snapshot(other, kTimeTable).isEmpty());

    // With the data source's description gone, the database is still listed in the report, with
    // its own error, rather than left out.
    ASSERT_TRUE(
        User().DeleteKey(RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ\\DataSources")));
    const SyncAllReport unset = SyncAllNow();
    ASSERT_EQ(unset.databases.size(), 1);
    EXPECT_TRUE(unset.databases.first().result.errorText.contains(QStringLiteral("not set up")));
}

// Each case adds a row to both sides, damages the keys, expects no change, then restores the keys
// and expects both rows to cross. The cases share one pair of databases, so rows add up from case
// to case.
TEST_P(SyncAllTest, PartnershipKeysMissingOrPartialChangeNothingUntilTheyAreWhole)
{
    const RegistryPath services = RegistryPath::Parse(u"Software\\Microsoft\\Windows CE Services");
    const RegistryPath partner = services.Child(QStringLiteral("Partners")).Child(m_device->Id());
    const struct {
        const char* what;
        std::function<bool(RegistryStore&)> damage;
    } cases[] = {
        {"no current partnership",
         [&](RegistryStore& user) {
             return user.DeleteValue(services, QStringLiteral("Last Device"));
         }},
        {"the partnership's key gone",
         [&](RegistryStore& user) { return user.DeleteKey(partner); }},
        {"no device id",
         [&](RegistryStore& user) {
             return user.DeleteValue(partner, QStringLiteral("Device Id"));
         }},
        {"no databases",
         [&](RegistryStore& user) {
             return user.DeleteKey(partner.Child(QStringLiteral("SyncDatabases")));
         }},
        {"no device database path",
         [&](RegistryStore& user) {
             return user.DeleteValue(DatabaseKey(), QStringLiteral("DBVolume"));
         }},
        {"no desktop database",
         [&](RegistryStore& user) {
             return user.DeleteValue(DatabaseKey(), QStringLiteral("Desktop Database"));
         }},
        {"no data source key",
         [&](RegistryStore& user) {
             return user.DeleteValue(DatabaseKey(), QStringLiteral("Data Source Key"));
         }},
        {"a table list that is none",
         [&](RegistryStore& user) {
             // Here the value is present but is no usable table list, unlike the cases above,
             // which delete something.
             return user.WriteString(DatabaseKey(), QStringLiteral("Tables"),
                                     QStringLiteral("HLM_TIME_HOURLOOM.FLD_CLIENT"));
         }},
    };
    const QString hive = DesktopHiveFile(DesktopHive::CurrentUser);
    const CVOLocator device = DeviceLocator(*m_device);
    int added = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The keys differ by side and by case, D0 and V0 first, so the rows never collide and each
        // must be copied the other way.
        InsertTime(m_desktop, QStringLiteral("D%1").arg(added), QStringLiteral("Desk"), 1, 1);
        InsertTime(device, QStringLiteral("V%1").arg(added), QStringLiteral("Dev"), 2, 2);
        ++added;
        const auto desktopRows = DesktopRows();
        const auto deviceRows = DeviceRows();
        // Taken before the damage and written back whole afterwards, which also undoes whatever
        // the failed run wrote to the hive.
        const QByteArray whole = testenv::fileBytes(hive);
        // A named store, because the damage functions take a non-const reference, to which the
        // temporary from User() cannot bind.
        RegistryStore user = User();
        ASSERT_TRUE(test.damage(user));

        const SyncAllReport report = SyncAllNow();
        // Nothing is synchronised, and the summary says why.
        for (const DatabaseSyncReport& database : report.databases)
            EXPECT_FALSE(database.result.Succeeded());
        // The list of databases may be empty, in which case the loop above checks nothing; the
        // summary has to explain the failure either way.
        EXPECT_FALSE(report.Summary().isEmpty());
        EXPECT_EQ(DesktopRows(), desktopRows);
        EXPECT_EQ(DeviceRows(), deviceRows);
        if (!IsServer()) {
            EXPECT_TRUE(PassesIntegrityCheck(m_desktop));
        }

        // Once the keys are whole again, the next synchronisation joins both sides.
        QFile file(hive);
        // Closed before the next run, so that the bytes are out of the buffer when the hive is
        // read again.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole);
        file.close();
        const SyncAllReport next = SyncAllNow();
        ASSERT_TRUE(next.Succeeded()) << next.Summary().toStdString();
        ExpectSidesEqual();
        // T1 and two rows for each case so far: 3 after the first case, 17 after the eighth.
        EXPECT_EQ(DesktopRows().size(), 1 + 2 * added);
    }
}

// Applies to the TEST_P cases; the plain TEST above takes no engine and runs once.
HOURLOOM_BOTH_ENGINES(SyncAllTest);

} // namespace
