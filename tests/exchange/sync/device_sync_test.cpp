// The handheld link as the desktop's commands run it: the set-up wizard and its steps on a
// temporary device, the removal, the calls on the device and the sync manager with their
// failure texts, on both database engines.

#include "core/records/expense_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/property_sheet.h"
#include "exchange/sync/device_sync_setup.h"
#include "exchange/sync/remote_device_calls.h"
#include "exchange/sync/sync_manager_calls.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/manager/manager_channel.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/sync_all.h"
#include "platform/activesync/sync_manager_control.h"
#include "platform/activesync/table_list.h"
#include "platform/device/device_notifications.h"
#include "platform/device/device_process.h"
#include "platform/device/handheld_instance.h"
#include "platform/device/install_location.h"
#include "platform/instance_channel.h"
#include "platform/private_files.h"
#include "platform/registry_store.h"
#include "resources/string_ids.h"
#include "tests/platform/activesync/sync_scene.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/program_database.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_environment.h"
#include "tests/support/wizard_walk.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Handed to TableNameForKind for every table name here, so the set-up and the queries that check
// it address the same tables.
const QString kSuffix = QStringLiteral("HOURLOOM");

// Also passed as a function to SetupDeviceSync and BuildSyncTableList, which call it to turn a
// kind into a table name.
QString TableName(int kind)
{
    return table_names::TableNameForKind(kind, kSuffix);
}

/// A connected device with the handheld program installed, the desktop's settings and
/// synchronisation state of the test alone, and the device's programs played by the probe.
class DeviceWorld {
public:
    // The two environment variables are set in the initialiser list, before the body creates the
    // device, so whatever is looked up under the configuration and data folders from then on is
    // found in the scratch folders.
    DeviceWorld()
        : m_config("XDG_CONFIG_HOME", testenv::scratchDir(QStringLiteral("config")))
        , m_data("XDG_DATA_HOME", testenv::scratchDir(QStringLiteral("data")))
    {
        QString error;
        auto device = syncscene::MakeInstalledDevice(
            QDir(testenv::scratchDir(QStringLiteral("device"))).filePath(QStringLiteral("pda")),
            error);
        EXPECT_TRUE(device) << error.toStdString();
        m_device = std::move(device);
        // The device is published through this variable, not passed as an argument: calls such as
        // GetRemoteInstallLocation take no device. It can only be set now, because the root is
        // known once the device has been made.
        m_root.emplace(kDeviceRootVariable, m_device ? m_device->Root() : QString());
        // The setter returns the folder it replaces. The destructor puts that one back, so a test
        // that sets another folder in between, as the refused copy does, leaves nothing behind.
        m_previousFolder = SetDeviceProgramFolder(devicetest::MakeProbeFolder());
    }
    ~DeviceWorld() { SetDeviceProgramFolder(m_previousFolder); }
    // A copy would restore the program folder a second time when it is destroyed, so copying is
    // ruled out.
    DeviceWorld(const DeviceWorld&) = delete;
    DeviceWorld& operator=(const DeviceWorld&) = delete;

    const Device& device() const { return *m_device; }
    void SetConnected(bool connected)
    {
        DeviceError error = DeviceError::None;
        ASSERT_TRUE(m_device->SetConnected(connected, error));
    }
    bool DeviceDatabaseExists() const
    {
        return QFile::exists(m_device->FileSystemRoot() +
                             QStringLiteral("/Program Files/Hourloom/hourloom.cdb"));
    }

private:
    // Members are destroyed in reverse order: the root variable is restored first, then the device
    // goes, and the data and configuration folders are restored last.
    testsupport::ScopedEnv m_config;
    testsupport::ScopedEnv m_data;
    std::optional<Device> m_device;
    std::optional<testsupport::ScopedEnv> m_root;
    QString m_previousFolder;
};

// The desktop's own machine hive, a different store from the one `Device::Hive` gives for the
// handheld. The file is looked up on each call.
RegistryStore MachineHive()
{
    return RegistryStore(DesktopHiveFile(DesktopHive::LocalMachine));
}

/// Ends the sync manager that the set-up started with its window, once it listens.
bool EndLaunchedManager()
{
    // The manager is a separate process and may not be listening yet, so a refused request is
    // tried again after 100 ms. With 100 tries that gives it about ten seconds to start. Once a
    // request is accepted, the result is whether the process really ended.
    for (int tries = 0; tries < 100; ++tries) {
        if (ManagerChannel::Send(ManagerRequest::Quit))
            return ManagerChannel::WaitForEnd(10000);
        QTest::qWait(100);
    }
    return false;
}

QString Text(int id)
{
    return GetResString(id);
}

// ---- the wizard ---------------------------------------------------------------------------

TEST(SyncSetupWizard, ShowsItsTwoPagesWithTheirTextsAndPictures)
{
    const std::unique_ptr<PropertySheet> sheet = BuildSyncSetupWizard(nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Windows CE Synchronization"));
    ASSERT_EQ(sheet->PageCount(), 2);
    ASSERT_TRUE(sheet->SetActivePage(0));
    // Joins the text of all labels on a page, so the checks below don't depend on which label
    // holds a text or on how many labels there are.
    const auto texts = [&sheet](int page) {
        QStringList shown;
        for (const QLabel* label : sheet->Page(page)->findChildren<QLabel*>())
            shown << label->text();
        return shown.join(u'\n');
    };
    EXPECT_TRUE(texts(0).contains(Text(ids::IDS_SYNC_WIZARD_INTRO_HEADING)));
    // The resource text is trimmed before the search, so blanks or line breaks at its ends don't
    // decide whether it is found.
    EXPECT_TRUE(texts(0).contains(Text(ids::IDS_SYNC_WIZARD_INTRO_BODY_1).trimmed()));
    EXPECT_TRUE(texts(0).contains(Text(ids::IDS_SYNC_WIZARD_INTRO_BODY_3).trimmed()));
    // The second page is reached through Next and not through SetActivePage, so the move between
    // the pages is tested as well.
    ASSERT_TRUE(sheet->PressNext());
    EXPECT_TRUE(texts(1).contains(Text(ids::IDS_SYNC_WIZARD_COMPLETION_HEADING)));
    EXPECT_TRUE(texts(1).contains(QStringLiteral("YOUR EXISTING DATA ON YOUR DEVICE MIGHT BE")));
    EXPECT_FALSE(sheet->WatermarkArea()->pixmap().isNull());
    EXPECT_FALSE(sheet->HeaderBitmapArea()->pixmap().isNull());
}

TEST(SyncSetupWizard, KeepsItsSizeAndItsNextButtonFromItsFirstPageToItsLast)
{
    // The last page's long warning must not widen the wizard when Next shows it.
    const std::unique_ptr<PropertySheet> sheet = BuildSyncSetupWizard(nullptr);
    EXPECT_EQ(testsupport::WalkWizardKeepingItsSize(*sheet), 2);
}

// Runs the set-up three times against one device, each time with a different user at the wizard,
// and gathers the outcomes to compare them in one go.
TEST(SyncSetupWizard, CancelOnEitherPageChangesNothingAndFinishGoesOn)
{
    DeviceWorld world;
    RecordingMessageService messages;
    SilentProgressFactory progress;
    // The path can be a mere placeholder because none of the three runs gets as far as copying a
    // database.
    const SyncDesktopDatabase desktop{QStringLiteral("unused"), CVOLocator(), QString()};
    // Cancel on the first page, Cancel on the last, then Finish with the device gone.
    const QList<std::function<void(PropertySheet&)>> users{
        [](PropertySheet& sheet) { sheet.PressCancel(); },
        [](PropertySheet& sheet) {
            ASSERT_TRUE(sheet.PressNext());
            sheet.PressCancel();
        },
        [](PropertySheet& sheet) {
            ASSERT_TRUE(sheet.PressNext());
            EXPECT_TRUE(sheet.PressOk());
        },
    };
    QList<SyncSetupOutcome> outcomes;
    for (qsizetype user = 0; user < users.size(); ++user) {
        // The device goes away only for the third user. Finish then leads to NotLocated, which
        // shows that the set-up went on past the wizard without needing a whole copy.
        if (user == 2)
            world.SetConnected(false);
        // Has to be in place before SetupDeviceSync, since that call doesn't return until the
        // wizard is closed. The handler runs while the dialog is open and presses the buttons from
        // there.
        const testsupport::NextModalDialog wizard([&](QDialog* dialog) {
            auto* sheet = dynamic_cast<PropertySheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            users[user](*sheet);
        });
        outcomes << SetupDeviceSync(nullptr, desktop, TableName);
        // After a cancel there must be neither a message nor a progress window. The third run is
        // left out, as it goes beyond the wizard.
        if (user < 2) {
            EXPECT_TRUE(messages.Requests().isEmpty());
            EXPECT_TRUE(progress.Opened().empty());
        }
    }
    EXPECT_EQ(outcomes,
              (QList<SyncSetupOutcome>{SyncSetupOutcome::Cancelled, SyncSetupOutcome::Cancelled,
                                       SyncSetupOutcome::NotLocated}));
    // Nothing reached the device or the partnership before Finish.
    EXPECT_FALSE(world.DeviceDatabaseExists());
    // The probe writes this log when it is started on the device, so its absence shows that no
    // device program was run.
    EXPECT_FALSE(QFile::exists(world.device().FileSystemRoot() + QStringLiteral("/probe.log")));
    EXPECT_FALSE(PartnershipKeys().LastDevice());
}

TEST(SyncTableList, HoldsTheFourSynchronisedTablesEachEndedAndNoArchive)
{
    const QString list = BuildSyncTableList(TableName);
    // The list is read back with the parser, so the test covers the format and the content
    // together. On failure the parser's error says what was wrong with the list.
    TableListError error = TableListError::None;
    const auto tables = ParseTableList(list, error);
    ASSERT_TRUE(tables) << DescribeTableListError(error).toStdString();
    QStringList names;
    for (const SyncTable& table : *tables) {
        names << table.name;
        // The key field is an index into the fields of the table, so a negative value would mean a
        // table without a usable key.
        EXPECT_GE(table.keyField, 0) << table.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{TableName(table_names::kTime), TableName(table_names::kExpense),
                                  TableName(table_names::kPulldownItems),
                                  TableName(table_names::kDependencies)}));
    // Each table ends in two dots, so four tables give four pairs. The check on the end of the
    // list covers the last one, which a plain separator would leave out.
    EXPECT_EQ(list.count(QStringLiteral("..")), 4);
    EXPECT_TRUE(list.endsWith(QStringLiteral("..")));
    EXPECT_FALSE(list.contains(QStringLiteral("ARCH")));
    EXPECT_FALSE(list.contains(QStringLiteral("USERS")));
    // Every column of the record's schema, in schema order.
    CTRecord time;
    EXPECT_EQ(tables->first().fields.size(), time.GetSchemaSize());
    EXPECT_EQ(tables->first().fields.first(), QString::fromUtf8(time.GetSchema()[0].pszName));
}

// ---- the calls on the device and the sync manager ---------------------------------------

/// The two device programs the set-up starts, as the probe standing in for the handheld
/// program logged them. Both start at once on the device and the probe holds no lock for the
/// set-up to wait on, so which of the two writes its line first is not the program's order.
QStringList ShutdownAndRegistrationRuns(const Device& device)
{
    // Waits until both lines have been logged, because the programs run on their own after the
    // calls that start them have returned.
    QStringList lines = devicetest::WaitForProbeLines(device, 2);
    lines.sort();
    return lines;
}

QStringList ExpectedShutdownAndRegistration()
{
    // A log line is the program's path, a bar and its arguments. These lines are sorted just as
    // the logged ones are, so the two lists compare equal whichever program wrote first.
    QStringList lines{devicetest::kProgramPath + QStringLiteral("|-shutdown"),
                      devicetest::kProgramPath + QStringLiteral("|-regadosync")};
    lines.sort();
    return lines;
}

TEST(RemoteDeviceCalls, ReadTheInstallFolderAndStartTheProgramThere)
{
    const DeviceWorld world;
    QString folder;
    // Filled beforehand, so the check below proves that a successful call empties the error text
    // and doesn't merely leave it alone.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(GetRemoteInstallLocation(folder, &error));
    EXPECT_EQ(folder, syncscene::kInstallFolder);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(RunRemoteShutdown(folder));
    ASSERT_TRUE(RunRemoteRegAdoSync(folder));
    EXPECT_EQ(ShutdownAndRegistrationRuns(world.device()), ExpectedShutdownAndRegistration());
    // The folder exists as a notion on the device but holds no handheld program, so the start has
    // to report failure.
    EXPECT_FALSE(RunRemoteProgram(QStringLiteral("\\My Documents"), QStringLiteral("shutdown")));
}

TEST(RemoteDeviceCalls, FailuresCarryTheRemoteCallsText)
{
    DeviceWorld world;
    // Builds the expected message from the entry point, the code and the reason. With
    // "CeDeleteFile" and 2 it reads: function "CeDeleteFile", error code: [2], then the reason.
    // The code is a qint64, so that both small positive codes and negative results print as they
    // are.
    const auto rapiText = [](const char* entry, qint64 code, const QString& reason) {
        return QStringLiteral("RAPI: could not execute Microsoft ActiveSync library \"RAPI.DLL\" "
                              "function \"%1\", error code: [%2]. %3")
            .arg(QString::fromLatin1(entry))
            .arg(code)
            .arg(reason);
    };
    QString folder;
    QString error;
    // A file that is not there.
    EXPECT_FALSE(RemoveRemoteFile(QStringLiteral("\\My Documents\\none.cdb"), &error));
    EXPECT_EQ(error, rapiText("CeDeleteFile", 2,
                              QStringLiteral("The system cannot find the "
                                             "file specified.")));
    // The program is not installed: the key cannot be opened.
    RegistryStore machine = world.device().Hive(DeviceHive::LocalMachine);
    // Works on the device's machine hive and removes the key that the fixture's installation left
    // there, so the lookup already fails when it opens the key.
    ASSERT_TRUE(machine.DeleteKey(RegistryPath::Parse(kInstallLocationKeyPath)));
    EXPECT_FALSE(GetRemoteInstallLocation(folder, &error));
    EXPECT_EQ(error, rapiText("CeRegOpenKeyEx", 2,
                              QStringLiteral("The system cannot find the "
                                             "file specified.")));
    // The key without its value.
    ASSERT_TRUE(machine.CreateKey(RegistryPath::Parse(kInstallLocationKeyPath)));
    // The key can be opened again but has no value, so the failure moves one step on, from
    // CeRegOpenKeyEx to CeRegQueryValueEx, with the same code 2.
    EXPECT_FALSE(GetRemoteInstallLocation(folder, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("\"CeRegQueryValueEx\", error code: [2]")));
    // No device connected: every call fails at the start of its session.
    world.SetConnected(false);
    // The code is printed as a signed 32-bit number. 0x8007048F is 2147943567 unsigned, and less
    // 4294967296 that is -2147023729. Without the cast the positive number would be expected and
    // the comparison would fail.
    const QString notConnected = rapiText("CeRapiInit", static_cast<qint32>(0x8007048Fu),
                                          QStringLiteral("The device is not connected."));
    EXPECT_FALSE(GetRemoteInstallLocation(folder, &error));
    EXPECT_EQ(error, notConnected);
    EXPECT_FALSE(RemoveRemoteFile(syncscene::kDeviceDatabase, &error));
    EXPECT_EQ(error, notConnected);
    // This call has no error parameter, so its result is the only sign of the failure.
    EXPECT_FALSE(RunRemoteShutdown(syncscene::kInstallFolder));
}

TEST(AdoFiltrBridge, EachWayOfNotFindingTheFilterHasItsText)
{
    const DeviceWorld world;
    const QString key = QString::fromUtf16(kApplicationManagerAppPathKey);
    const RegistryPath path = RegistryPath::Parse(key);
    const SyncDesktopDatabase desktop{QStringLiteral("db"), CVOLocator(), QString()};
    struct Case {
        std::optional<QString> value; // nothing: no key at all
        QString entry;
        QString text;
        qint32 result;
    };
    // Two folders, for the last two cases: the program's own folder has the library but lacks the
    // function asked for, while the scratch folder has no library at all.
    const QString ownFolder = QFileInfo(OwnSyncManagerPath()).path();
    const QString otherFolder = testenv::scratchDir(QStringLiteral("elsewhere"));
    // The cases follow the lookup step by step, each getting one step further than the one before:
    // open the key, read its value, cut the file name off the path, load the library beside it,
    // find the function. Each step has its own text, and the result is 0 only where the path has
    // no folder part to cut at.
    const QList<Case> cases{
        {std::nullopt, QStringLiteral("DESKTOPTODEVICE"),
         QStringLiteral("CallAdoFiltrFunc: RegOpenKeyEx: could not open registry key \"%1\".")
             .arg(key),
         static_cast<qint32>(0x80070002u)},
        {QString(), QStringLiteral("DESKTOPTODEVICE"),
         QStringLiteral("CallAdoFiltrFunc: RegQueryValue: could not query registry key \"%1\".")
             .arg(key),
         static_cast<qint32>(0x80070002u)},
        {QStringLiteral("CEAPPMGR.EXE"), QStringLiteral("DESKTOPTODEVICE"),
         QStringLiteral("CallAdoFiltrFunc: _tcsrchr: could not parse registry key \"%1\", value: "
                        "\"CEAPPMGR.EXE\".")
             .arg(key),
         0},
        {otherFolder + QStringLiteral("/CEAPPMGR.EXE"), QStringLiteral("DESKTOPTODEVICE"),
         QStringLiteral(
             "CallAdoFiltrFunc: LoadLibrary: could not load library \"%1/adofiltr.dll\".")
             .arg(otherFolder),
         static_cast<qint32>(0x8007007Eu)},
        {ownFolder + QStringLiteral("/hl-ceappmgr"), QStringLiteral("DEVICETODESKTOP"),
         QStringLiteral("CallAdoFiltrFunc: GetProcAddress: could not locate function "
                        "\"DEVICETODESKTOP\" in library \"%1/adofiltr.dll\".")
             .arg(ownFolder),
         static_cast<qint32>(0x8007007Fu)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        RegistryStore machine = MachineHive();
        // Removes what the previous case wrote. Without this the first case, which needs a missing
        // key, would depend on its place in the list.
        machine.DeleteKey(path);
        // An absent value leaves the key missing, while an empty string is still written and so
        // creates the key. That is the difference between the first case and the second.
        if (test.value) {
            ASSERT_TRUE(machine.WriteString(path, QString(), *test.value));
        }
        // A new bridge for each case, so the text and the result checked below can only come from
        // this call.
        AdoFiltrBridge bridge;
        EXPECT_FALSE(bridge.CallAdoFiltrFunc(test.entry, desktop, QString(), 1, 1,
                                             syncscene::kDeviceDatabase));
        EXPECT_EQ(bridge.ErrorText, test.text);
        EXPECT_EQ(bridge.LastResult, test.result);
    }
    EXPECT_FALSE(world.DeviceDatabaseExists());
}

TEST(SyncManagerCalls, WithoutActiveSyncEveryCallFails)
{
    const DeviceWorld world;
    // Starts with a text so that the check after the failed query shows it was cleared.
    QString text = QStringLiteral("stale");
    EXPECT_FALSE(QuerySyncManagerPath(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(QuitSyncManager());
    EXPECT_FALSE(LaunchSyncManager(true));
    EXPECT_FALSE(SyncNow());
    EXPECT_FALSE(GetLastPartnerDevice(text));
    // No count of databases can be -1, so finding it unchanged shows that a failed removal doesn't
    // write to the output.
    int left = -1;
    EXPECT_FALSE(RemovePartnerSyncDatabases(&left));
    EXPECT_EQ(left, -1);
    EXPECT_FALSE(SetPartnerTableSync(true));
}

/// Registers device databases with a partnership with the test's device.
void RegisterDatabases(const Device& device, const QStringList& volumes)
{
    // The assertions here leave only this function, so a caller goes on after a failure unless it
    // checks for one. Only the volume differs between the entries; the table list, key and data
    // texts are fillers.
    PartnershipKeys keys;
    ASSERT_TRUE(keys.CreatePartnership(device));
    for (const QString& volume : volumes)
        ASSERT_TRUE(keys.RegisterDatabase(
            SyncDatabaseEntry{QString(), volume, QStringLiteral("T.FLD_GUID.."),
                              QStringLiteral("K"), QStringLiteral("D")}));
}

// No list at all is read as an empty one, so a missing partnership and one without databases look
// the same to the callers. `value_or` returns its list by value, which keeps it alive for the loop
// after the temporary PartnershipKeys is gone.
QStringList RegisteredVolumes()
{
    QStringList volumes;
    for (const SyncDatabaseEntry& entry :
         PartnershipKeys().SyncDatabases().value_or(QList<SyncDatabaseEntry>()))
        volumes << entry.deviceDatabase;
    return volumes;
}

TEST(SyncManagerCalls, OnlyTheProgramsDatabaseLeavesThePartnership)
{
    const DeviceWorld world;
    // The third path has the program's file name in another folder and in capitals. It must stay,
    // so a match on the file name alone would not be enough to pick the entry to remove.
    RegisterDatabases(world.device(),
                      {QStringLiteral("\\My Documents\\notes.cdb"), syncscene::kDeviceDatabase,
                       QStringLiteral("\\Storage\\HOURLOOM.CDB")});
    QString name;
    ASSERT_TRUE(GetLastPartnerDevice(name));
    EXPECT_EQ(name, world.device().Id());
    int left = 0;
    ASSERT_TRUE(RemovePartnerSyncDatabases(&left));
    // The count is of what remains, not of what was removed: three were registered and one went,
    // so 2 are left.
    EXPECT_EQ(left, 2);
    EXPECT_EQ(RegisteredVolumes(), (QStringList{QStringLiteral("\\My Documents\\notes.cdb"),
                                                QStringLiteral("\\Storage\\HOURLOOM.CDB")}));
}

// ---- removal --------------------------------------------------------------------------------

TEST(RemoveDeviceSync, ReportsItsRealResultAndTurnsTableSyncOffWithTheLastDatabase)
{
    const DeviceWorld world;
    RecordingMessageService messages;
    SilentProgressFactory progress;
    // Reads the partnership anew on every call, so it sees what RemoveDeviceSync has just stored.
    // It needs an existing partnership and is therefore called only after RegisterDatabases.
    const auto tableSync = [] { return PartnershipKeys().CurrentPartnership()->tableSyncEnabled; };

    // No partnership at all: nothing is registered, which is what was asked.
    EXPECT_TRUE(RemoveDeviceSync(nullptr));
    // Another database stays, and with it the table synchronisation.
    RegisterDatabases(world.device(),
                      {QStringLiteral("\\My Documents\\notes.cdb"), syncscene::kDeviceDatabase});
    EXPECT_TRUE(RemoveDeviceSync(nullptr));
    EXPECT_EQ(RegisteredVolumes(), QStringList{QStringLiteral("\\My Documents\\notes.cdb")});
    EXPECT_EQ(tableSync(), true);
    // The last one goes: the table synchronisation is turned off.
    RegisterDatabases(world.device(), {syncscene::kDeviceDatabase});
    // Takes the other database away directly, without RemoveDeviceSync, so that no message is
    // added and the program's own entry is the last one when the removal runs.
    ASSERT_TRUE(PartnershipKeys().RemoveSyncDatabases(QStringLiteral("notes.cdb")));
    EXPECT_TRUE(RemoveDeviceSync(nullptr));
    EXPECT_TRUE(RegisteredVolumes().isEmpty());
    EXPECT_EQ(tableSync(), false);

    // One message for each of the three removals, including the first, which had nothing to
    // remove.
    ASSERT_EQ(messages.Requests().size(), 3);
    for (const MessageRequest& request : messages.Requests()) {
        EXPECT_EQ(request.text, QStringLiteral("Windows CE device data synchronization removal "
                                               "succeeded."));
        EXPECT_EQ(request.caption, Text(ids::IDS_SYNC_MESSAGE_CAPTION));
        EXPECT_EQ(request.type & MB_ICONMASK, MB_ICONINFORMATION);
    }
    // The logs outlive their windows, so it can still be checked afterwards that each window was
    // closed and never offered a Cancel button.
    for (const auto& log : progress.Opened()) {
        EXPECT_FALSE(log->cancelButton);
        EXPECT_EQ(log->texts.first(),
                  QStringLiteral("Stopping ActiveSync manager...\nPlease wait."));
        EXPECT_TRUE(log->destroyed);
    }
}

// ---- set-up on the program's database, on both engines -----------------------------------------

class SyncSetupTest : public ProgramDatabaseTest {
protected:
    // The order matters: the base prepares the engine, then DeviceWorld redirects the
    // configuration and data folders, and only then is the database started, so that it already
    // runs under the test's settings. The four tables are the ones that the synchronisation list
    // names.
    void SetUpEngine() override
    {
        ProgramDatabaseTest::SetUpEngine();
        m_world = std::make_unique<DeviceWorld>();
        StartProgramDatabase({table_names::kTime, table_names::kExpense,
                              table_names::kPulldownItems, table_names::kDependencies});
    }
    // Undoes the set-up in reverse: the device and the redirected folders go before the base class
    // clears up the database.
    void TearDown() override
    {
        m_world.reset();
        ProgramDatabaseTest::TearDown();
    }

    // Runs the whole set-up on the database under test. The wizard is answered by `m_wizard`, so
    // no dialog has to be driven, unlike in the wizard tests above.
    SyncSetupOutcome RunSetup()
    {
        return SetupDeviceSync(nullptr, SyncDesktopOf(*m_manager), TableName);
    }

    // Gives the rows of a table keyed by identifier, so two databases can be compared with one
    // equality check whatever order their rows come in. A failed read records a test failure and
    // gives an empty map, so callers that compare two maps also check the size.
    QMap<QString, QString> Rows(const CVOLocator& locator, int kind) const
    {
        QString error;
        const auto rows = syncscene::ReadRows(locator, TableName(kind), error);
        EXPECT_TRUE(rows) << error.toStdString();
        return rows.value_or(QMap<QString, QString>());
    }
    // Taken from the open connection, so it names the database of whichever engine the test is
    // running on.
    CVOLocator Desktop() const
    {
        return CVOLocator(m_manager->GetConnection()->GetProvider(), m_manager->GetDbType());
    }

    /// A record made on the device, a copy of `time` under the identifier kMadeOnDevice, and
    /// `time` changed on the desktop.
    void ChangeBothSides(CTRecord& time)
    {
        // The column list comes from the schema, so the copy stays complete when the record gains
        // a column. FLD_GUID is taken out because the statement supplies a new identifier for it.
        QStringList columns;
        for (int i = 0; i < time.GetSchemaSize(); ++i)
            columns << QString::fromUtf8(time.GetSchema()[i].pszName);
        columns.removeAll(QStringLiteral("FLD_GUID"));
        QString error;
        // With the columns A and B this becomes INSERT INTO T (A,B, FLD_GUID) SELECT A,B, ? FROM T
        // WHERE FLD_GUID = ?. The first parameter is the new identifier, the second the record to
        // copy. The device must already hold `time`, so a set-up has to come first; otherwise
        // nothing would be selected and no row made.
        ASSERT_TRUE(syncscene::Exec(
            syncscene::DeviceLocator(m_world->device()),
            QStringLiteral("INSERT INTO %1 (%2, FLD_GUID) SELECT %2, ? FROM %1 WHERE FLD_GUID = ?")
                .arg(TableName(table_names::kTime), columns.join(u',')),
            {kMadeOnDevice, time.GetId()}, error))
            << error.toStdString();
        // The desktop changes the original and the device adds a copy, so the two changes concern
        // different rows and don't conflict.
        ASSERT_TRUE(
            syncscene::Exec(Desktop(),
                            QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = ?")
                                .arg(TableName(table_names::kTime)),
                            {QStringLiteral("Changed on the desktop"), time.GetId()}, error))
            << error.toStdString();
    }
    /// Both changes of ChangeBothSides reached the other side.
    void ExpectBothChangesOnBothSides(const CTRecord& time) const
    {
        // Two rows are expected: the original and its copy from the device. The size is checked
        // first, so that two empty maps can't pass as equal.
        const QMap<QString, QString> desktopRows = Rows(Desktop(), table_names::kTime);
        EXPECT_EQ(desktopRows.size(), 2);
        EXPECT_EQ(Rows(syncscene::DeviceLocator(m_world->device()), table_names::kTime),
                  desktopRows);
        EXPECT_TRUE(
            desktopRows.value(time.GetId()).contains(QStringLiteral("Changed on the desktop")));
        // The copy was made from the device's row, which still had the old client, so it keeps
        // "Ann". Callers must therefore have set that client in `time` before the set-up.
        EXPECT_TRUE(desktopRows.value(kMadeOnDevice).contains(QStringLiteral("Ann")));
    }

    // Fixed, unlike the identifiers from GenUnique, so the row made on the device can be found
    // again by name.
    static inline const QString kMadeOnDevice = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // Held by pointer because it is created in SetUpEngine and must be gone before the base
    // class's TearDown, not only when the fixture itself is destroyed.
    std::unique_ptr<DeviceWorld> m_world;
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
    /// The user goes through the wizard to Finish.
    testsupport::ScopedSlot<&SetSyncSetupWizard> m_wizard{[](QWidget*) { return true; }};
};

TEST_P(SyncSetupTest, CopiesTheDesktopsRecordsRegistersThemAndSaysSo)
{
    CTRecord time;
    time.GenUnique();
    time.m_strClient = QStringLiteral("Ann");
    CERecord expense;
    expense.GenUnique();
    // One row in each of two tables, inserted before the set-up, so that the copy has something to
    // carry over in both.
    InsertRows(*m_manager, table_names::kTime, {&time});
    InsertRows(*m_manager, table_names::kExpense, {&expense});

    ASSERT_EQ(RunSetup(), SyncSetupOutcome::Succeeded);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests().first().text, Text(ids::IDS_SYNC_SETUP_SUCCEEDED));
    EXPECT_EQ(m_messages.Requests().first().type & MB_ICONMASK, MB_ICONINFORMATION);
    ASSERT_EQ(m_progress.Opened().size(), 1);
    const ProgressLog& log = *m_progress.Opened().front();
    EXPECT_FALSE(log.cancelButton);
    EXPECT_EQ(log.title, QStringLiteral("Windows CE Synchronization"));
    // A window shows one text after another and the log keeps them all, so the count covers every
    // step. The last one belongs to the restart of the manager, which comes after the copy.
    EXPECT_EQ(log.texts.size(), 8);
    EXPECT_EQ(log.texts.last(), QStringLiteral("Restarting ActiveSync manager...\nPlease wait."));
    EXPECT_TRUE(log.destroyed);
    // The manager was started again, with its window; it ends with the test.
    EXPECT_TRUE(EndLaunchedManager());

    // The device holds the desktop's records, the partnership the database.
    const CVOLocator device = syncscene::DeviceLocator(m_world->device());
    for (const int kind : {table_names::kTime, table_names::kExpense})
        EXPECT_EQ(Rows(device, kind), Rows(Desktop(), kind)) << kind;
    // Equal maps alone would also be satisfied by two empty tables, so the number of rows is
    // checked as well.
    EXPECT_EQ(Rows(device, table_names::kTime).size(), 1);
    EXPECT_EQ(RegisteredVolumes(), QStringList{syncscene::kDeviceDatabase});
    EXPECT_EQ(PartnershipKeys().CurrentPartnership()->tableSyncEnabled, true);
    EXPECT_EQ(ShutdownAndRegistrationRuns(m_world->device()), ExpectedShutdownAndRegistration());

    // The sync manager's run reads and writes the same database through its data source: a
    // record made on the device reaches the desktop, one changed on the desktop the device.
    QString error;
    // The run below reaches the desktop's database through a data source, which has to be
    // described before SynchroniseAll is called.
    ASSERT_TRUE(syncscene::DescribeDataSource(Desktop(), error)) << error.toStdString();
    ChangeBothSides(time);
    SyncAllOptions options;
    options.hostProgramFolder = devicetest::MakeProbeFolder();
    // The synchronisation runs in this process and returns a report, so no sync manager has to be
    // started or waited for.
    const SyncAllReport report = SynchroniseAll(options);
    ASSERT_TRUE(report.Succeeded()) << report.Summary().toStdString();
    ExpectBothChangesOnBothSides(time);
}

TEST_P(SyncSetupTest, ARunningHandheldProgramRefusesTheCopyAndTheOldDatabaseStays)
{
    // A first, successful set-up provides the device database that the refused second one must
    // leave unchanged. Its manager is ended before the second attempt.
    ASSERT_EQ(RunSetup(), SyncSetupOutcome::Succeeded);
    ASSERT_TRUE(EndLaunchedManager());
    // The bytes are read once into a constant, and the file is closed again at the end of the
    // lambda, before the second set-up runs.
    const QByteArray before = [this] {
        QFile file(m_world->device().FileSystemRoot() +
                   QStringLiteral("/Program Files/Hourloom/hourloom.cdb"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The program holds its instance and does not answer the request to close: its host
    // program is missing, so the shutdown cannot even start.
    SetDeviceProgramFolder(testenv::scratchDir(QStringLiteral("no-programs")));
    // Taking the handheld's instance lock makes the program look as if it were running. The
    // pointer has to live until the end of the test, since letting it go would release the lock
    // and the copy would no longer be refused.
    LockOutcome outcome = LockOutcome::Taken;
    std::unique_ptr<ProcessLock> instance =
        TakeProcessLock(HandheldInstanceLockFile(m_world->device()), 0, outcome);
    ASSERT_TRUE(instance);
    CTRecord time;
    time.GenUnique();
    InsertRows(*m_manager, table_names::kTime, {&time});

    EXPECT_EQ(RunSetup(), SyncSetupOutcome::CopyFailed);
    // The first message is from the successful set-up and the second reports the failure, so the
    // last one is the one to examine.
    ASSERT_EQ(m_messages.Requests().size(), 2);
    const MessageRequest& failed = m_messages.Requests().last();
    EXPECT_EQ(failed.type & MB_ICONMASK, MB_ICONINFORMATION);
    // Both numbers are the same error: 0x80070005 is 2147942405 unsigned, and less 4294967296 it
    // is -2147024891. The beginning and the end of the text are compared exactly, while the part
    // between them is only searched for the failed request.
    EXPECT_TRUE(failed.text.startsWith(
        QStringLiteral("Windows CE device data synchronization setup failed with error "
                       "0x80070005 (-2147024891).\n\nDesktop database: %1\nDevice database: %2\n\n")
            .arg(m_manager->GetShownDbName(), syncscene::kDeviceDatabase)))
        << failed.text.toStdString();
    EXPECT_TRUE(failed.text.contains(QStringLiteral("ActiveSync request failed in library")));
    EXPECT_TRUE(failed.text.endsWith(
        QStringLiteral("Access is denied.\nPlease make sure that Hourloom is not currently running "
                       "on your device.\n\n")))
        << failed.text.toStdString();
    // The whole file is compared, so even a partly written copy would show.
    QFile file(m_world->device().FileSystemRoot() +
               QStringLiteral("/Program Files/Hourloom/hourloom.cdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The failed request left no registration behind.
    EXPECT_TRUE(RegisteredVolumes().isEmpty());
}

// Plays the complete use with three processes: this one stands in for the desktop program, the
// real handheld program runs on the device, and Sync Now starts the manager.
TEST_P(SyncSetupTest, SyncNowJoinsBothSidesAndBothRunningProgramsReload)
{
    CTRecord time;
    time.GenUnique();
    time.m_strClient = QStringLiteral("Ann");
    InsertRows(*m_manager, table_names::kTime, {&time});
    ASSERT_EQ(RunSetup(), SyncSetupOutcome::Succeeded);
    ASSERT_TRUE(EndLaunchedManager());
    QString error;
    ASSERT_TRUE(syncscene::DescribeDataSource(Desktop(), error)) << error.toStdString();
    // Polls every 50 ms for at most 30 seconds. QTest::qWait handles events meanwhile, which a
    // plain sleep would not, and the requests sent to `desktopProgram` arrive as signals that need
    // those events.
    const auto waitFor = [](const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(30000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    };

    // This process stands for the running desktop program; HourloomCE runs on the device and
    // says when it reloads.
    const auto desktopProgram =
        InstanceChannel::ForSession(QString::fromLatin1(kDesktopInstanceName));
    // This process has to own the channel before Sync Now runs, or the refresh request would find
    // no desktop program to receive it.
    ASSERT_TRUE(desktopProgram->Acquire());
    desktopProgram->SetAcceptedRequests({InstanceRequest::Activate, InstanceRequest::SyncRefresh});
    QList<InstanceRequest> desktopAsked;
    // Collects every request in order, so the check at the end also catches a repeated request or
    // one of the other accepted kind.
    QObject::connect(desktopProgram.get(), &InstanceChannel::requested,
                     [&desktopAsked](InstanceRequest request) { desktopAsked.append(request); });
    // Turns on the log category whose line the test waits for. Qt reads this variable when a
    // program starts, so it has to be set before the handheld program is launched.
    const testsupport::ScopedEnv logging("QT_LOGGING_RULES",
                                         QStringLiteral("hourloom.handheld.sync.info=true"));
    QProcess handheld;
    DeviceProcess launcher(m_world->device(), QStringLiteral(HOURLOOM_HOST_PROGRAMS));
    ASSERT_TRUE(
        launcher.Start(handheld, syncscene::kInstallFolder + QStringLiteral("\\Hourloom.exe"), {}))
        << launcher.ErrorText().toStdString();
    // Also runs when an assertion ends the test early, so the handheld program never outlives it.
    // It is declared after `handheld` and therefore runs while the process object still exists.
    const auto stopHandheld = qScopeGuard([&handheld] {
        handheld.kill();
        handheld.waitForFinished(5000);
    });
    // A registered notification is the sign that the handheld program is up. Synchronising earlier
    // could finish before it listens, and the reload waited for below would never come.
    ASSERT_TRUE(waitFor([this] {
        const auto list = DeviceNotifications(m_world->device()).List();
        return list && !list->notifications.isEmpty();
    })) << handheld.readAllStandardError().toStdString();

    // A record added on the device, one edited on the desktop; then File > Handheld > Sync Now.
    ChangeBothSides(time);
    ASSERT_TRUE(SyncNow());

    // Each read empties the process's buffer, so the pieces are joined here. The expected line may
    // arrive in two parts, and the collected text serves as the failure message.
    QByteArray handheldSaid;
    EXPECT_TRUE(waitFor([&] {
        handheldSaid += handheld.readAllStandardError();
        return handheldSaid.contains("reloaded after a synchronisation") && !desktopAsked.isEmpty();
    })) << handheldSaid.toStdString();
    // Exactly one request is expected, and it asks for a refresh; the desktop isn't asked to come
    // to the front.
    EXPECT_EQ(desktopAsked, QList<InstanceRequest>{InstanceRequest::SyncRefresh});
    // The handheld program has reloaded while running, and was not closed for the synchronisation.
    EXPECT_EQ(handheld.state(), QProcess::Running);
    ExpectBothChangesOnBothSides(time);
    // The manager that Sync Now started keeps its window with the result up until it is closed
    // or asked to end; it is the only one, so once it ends none is left.
    EXPECT_TRUE(EndLaunchedManager());
    EXPECT_FALSE(IsProcessLockHeld(PrivateRuntimeFolder() + QStringLiteral("/wcesmgr.lock")));
}

/// The device database opened as the handheld program opens it: from the program's folder.
std::unique_ptr<CVOSrcMgr> OpenAsTheHandheld(const Device& device, VOMessageSink& sink)
{
    // The manager keeps the address of `sink`, so the sink has to outlive what this function
    // returns.
    auto manager = std::make_unique<CVOSrcMgr>(QStringLiteral("hourloom"),
                                               QStringLiteral("Hourloom Data Source"));
    manager->SetMessageSink(&sink);
    // The database is found through this folder, so it must be set before InitDataSrc opens the
    // source.
    manager->SetModulePath(device.FileSystemRoot() + QStringLiteral("/Program Files/Hourloom"));
    CVOSrcMgr::eActionDisposition disposition = CVOSrcMgr::eActionUndetermined;
    CVOSrcMgr::eActionDisposition source = CVOSrcMgr::eActionUndetermined;
    EXPECT_EQ(manager->InitDataSrc(disposition, source), 1);
    return manager;
}

/// The expense record of identifier `id`, read through `manager`; an empty record when none.
CERecord ReadExpense(CVOSrcMgr& manager, const QString& id)
{
    // Three things have to hold: the query succeeds, fetching a record succeeds, and exactly one
    // was fetched. If no row matches, `got` stays at 0 and the test fails, with the identifier in
    // the message.
    CERecord record;
    EXPECT_EQ(manager.Query(QStringLiteral("SELECT * FROM %1 WHERE FLD_GUID = ?")
                                .arg(TableName(table_names::kExpense)),
                            0, {id}),
              1)
        << manager.GetLastErrorInfo().toStdString();
    int got = 0;
    EXPECT_EQ(manager.GetQueryRecord(record, got, 1), 1);
    EXPECT_EQ(got, 1) << id.toStdString();
    return record;
}

// Saving takes three steps in a fixed order: the query selects the row by its identifier, Modify
// puts the record's values in place, and Update writes them. The query's second argument is 1
// here, whereas ReadExpense, which changes nothing, passes 0. A failed step leaves only this
// function, so the caller checks HasFatalFailure.
void SaveExpense(CVOSrcMgr& manager, const CERecord& record)
{
    ASSERT_EQ(manager.Query(QStringLiteral("SELECT * FROM %1 WHERE FLD_GUID = ?")
                                .arg(TableName(table_names::kExpense)),
                            1, {record.GetId()}),
              1)
        << manager.GetLastErrorInfo().toStdString();
    ASSERT_EQ(manager.Modify(record), 1) << manager.GetLastErrorInfo().toStdString();
    ASSERT_EQ(manager.Update(), 1) << manager.GetLastErrorInfo().toStdString();
}

TEST_P(SyncSetupTest, OdometerReadingsOfADistanceExpenseCrossInBothDirections)
{
    // The desktop is still empty, so this set-up only creates the device database and its
    // registration. The records come from the device later.
    ASSERT_EQ(RunSetup(), SyncSetupOutcome::Succeeded);
    ASSERT_TRUE(EndLaunchedManager());
    QString error;
    ASSERT_TRUE(syncscene::DescribeDataSource(Desktop(), error)) << error.toStdString();
    SyncAllOptions options;
    options.hostProgramFolder = devicetest::MakeProbeFolder();
    // Called once for each direction. It reads `options` by reference, so both runs use the same
    // probe folder.
    const auto synchronise = [&options] {
        const SyncAllReport report = SynchroniseAll(options);
        EXPECT_TRUE(report.Succeeded()) << report.Summary().toStdString();
    };

    // Start and end readings as the distance form keeps them: whole numbers, a fraction, a
    // reading past a million, and an end without a start (the start was not known).
    struct Readings {
        // Kept as text, as in the record, so that a reading such as 45262.5 is compared character
        // by character and not as a rounded number.
        const char* start;
        const char* end;
        const char* distance;
    };
    // The distances match the readings: 12642 - 12500 = 142, 45262.5 - 45210 = 52.5 and 1000075 -
    // 999950 = 125. The last trip has no start, so its 14.00 cannot be worked out and has to cross
    // as it stands.
    const Readings onDevice[] = {{"12500", "12642", "142.00"},
                                 {"45210", "45262.5", "52.50"},
                                 {"999950", "1000075", "125.00"},
                                 {"", "8800", "14.00"}};
    // Created at its full size, because `rows` holds pointers into it. Adding records one by one
    // could move them and leave those pointers dangling.
    std::vector<CERecord> made(std::size(onDevice));
    std::vector<CVORec*> rows;
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i].GenUnique();
        made[i].m_strClient = QStringLiteral("Ann");
        made[i].m_bMileage = true;
        made[i].m_strStartMileage = QString::fromUtf8(onDevice[i].start);
        made[i].m_strEndMileage = QString::fromUtf8(onDevice[i].end);
        made[i].m_strMiles = QString::fromUtf8(onDevice[i].distance);
        rows.push_back(&made[i]);
    }
    // The handheld program stores them and is closed when the device synchronises.
    InsertRows(*OpenAsTheHandheld(m_world->device(), m_sink), table_names::kExpense, rows);
    // Assertions inside a helper end only that helper, so the test stops here itself if storing
    // the records failed.
    ASSERT_FALSE(HasFatalFailure());

    synchronise();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(onDevice[i].end);
        // Read through the desktop's own manager, so the check covers what the desktop program
        // would see and not just the raw row.
        const CERecord desktop = ReadExpense(*m_manager, made[i].GetId());
        EXPECT_TRUE(desktop.m_bMileage);
        EXPECT_EQ(desktop.m_strStartMileage, made[i].m_strStartMileage);
        EXPECT_EQ(desktop.m_strEndMileage, made[i].m_strEndMileage);
        EXPECT_EQ(desktop.m_strMiles, made[i].m_strMiles);
    }

    // The desktop corrects the first trip's readings; the device gets both.
    CERecord corrected = ReadExpense(*m_manager, made[0].GetId());
    // The three values are changed together so that they still agree: 12660 - 12510 = 150.
    corrected.m_strStartMileage = QStringLiteral("12510");
    corrected.m_strEndMileage = QStringLiteral("12660");
    corrected.m_strMiles = QStringLiteral("150.00");
    SaveExpense(*m_manager, corrected);
    ASSERT_FALSE(HasFatalFailure());
    synchronise();
    // Opened only after the second synchronisation, so the handheld's database is not in use while
    // the run writes to it.
    const std::unique_ptr<CVOSrcMgr> handheld = OpenAsTheHandheld(m_world->device(), m_sink);
    const CERecord back = ReadExpense(*handheld, made[0].GetId());
    EXPECT_EQ(back.m_strStartMileage, QStringLiteral("12510"));
    EXPECT_EQ(back.m_strEndMileage, QStringLiteral("12660"));
    EXPECT_EQ(back.m_strMiles, QStringLiteral("150.00"));
    // The trip without a start was not edited, so it must come through the second run unchanged.
    // QString treats null and empty as equal, so either passes for the missing start, but a 0
    // would not.
    const CERecord untouched = ReadExpense(*handheld, made[3].GetId());
    EXPECT_EQ(untouched.m_strStartMileage, QString());
    EXPECT_EQ(untouched.m_strEndMileage, QStringLiteral("8800"));
}

// Tests written with TEST_P run only once they are instantiated. This has to follow the fixture
// and gives each of them a run on either engine.
HOURLOOM_BOTH_ENGINES(SyncSetupTest);

} // namespace
