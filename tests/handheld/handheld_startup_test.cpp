/*
 * Checks what the handheld program does before its window opens: picking the honoured command-line
 * switch, confirming that it runs from its install folder, keeping a single end-of-sync
 * notification, registering the sync provider and opening the database. The switch and install
 * checks are calls on values built in the test, while the others work on simulated devices from
 * the fixture helpers. Device state outlives a single call, so those tests register, clear or
 * damage something and then read the device again. The database tests share a fixture whose
 * manager reports to a recording sink, and they inspect the resulting file on the host directly.
 */
#include "handheld/handheld_startup.h"

#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "platform/device/device_components.h"
#include "platform/device/device_notifications.h"
#include "platform/device/device_stub.h"
#include "platform/file_writing.h"
#include "resources/string_ids.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/qt_print.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

using handheldtest::kInstallFolder;
using handheldtest::kProgram;

// The opening that refusals share, ahead of any detail. It comes from the string resources and so
// follows a change of wording; the test of a copy in another folder spells the text out and pins
// it.
QString Refused()
{
    return GetResString(ids::IDS_UNABLE_TO_OBTAIN_CRITICAL_APPLICATION);
}

// ---- switches -------------------------------------------------------------------------------

struct SwitchCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    QStringList arguments;
    HandheldSwitch expected;
};

class Switches : public testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, OnlyTheFirstInPrecedenceIsHonoured)
{
    EXPECT_EQ(FindHandheldSwitch(GetParam().arguments), GetParam().expected);
}

// Precedence is Shutdown, then SyncEnd, then RegAdoSync, whatever the order typed: /regadosync
// -syncend /shutdown gives Shutdown although it stands last. A switch needs one hyphen or slash,
// its exact letter case and nothing after it; other arguments, such as extra, are passed over.
INSTANTIATE_TEST_SUITE_P(
    HandheldStartup, Switches,
    testing::Values(
        SwitchCase{"hyphen", {QStringLiteral("-shutdown")}, HandheldSwitch::Shutdown},
        SwitchCase{"slash", {QStringLiteral("/syncend")}, HandheldSwitch::SyncEnd},
        SwitchCase{"regadosync", {QStringLiteral("-regadosync")}, HandheldSwitch::RegAdoSync},
        SwitchCase{"capitalised", {QStringLiteral("-Syncend")}, HandheldSwitch::None},
        SwitchCase{"no_prefix", {QStringLiteral("syncend")}, HandheldSwitch::None},
        SwitchCase{"double_hyphen", {QStringLiteral("--syncend")}, HandheldSwitch::None},
        SwitchCase{"trailing_blank", {QStringLiteral("-syncend ")}, HandheldSwitch::None},
        SwitchCase{
            "prefix_alone", {QStringLiteral("-"), QStringLiteral("/")}, HandheldSwitch::None},
        SwitchCase{"none", {}, HandheldSwitch::None},
        SwitchCase{"shutdown_first",
                   {QStringLiteral("/regadosync"), QStringLiteral("-syncend"),
                    QStringLiteral("/shutdown")},
                   HandheldSwitch::Shutdown},
        SwitchCase{
            "syncend_before_regadosync",
            {QStringLiteral("-regadosync"), QStringLiteral("extra"), QStringLiteral("/syncend")},
            HandheldSwitch::SyncEnd}),
    [](const testing::TestParamInfo<SwitchCase>& param) { return std::string(param.param.name); });

// ---- install location -----------------------------------------------------------------------

InstallLocation Read(const QString& folder)
{
    // The failure member keeps its default, which stands for a folder that was read.
    InstallLocation location;
    location.folder = folder;
    return location;
}

InstallLocation Failed(InstallLocationFailure failure)
{
    InstallLocation location;
    location.failure = failure;
    return location;
}

TEST(HandheldStartup, TheProgramFolderMustBeTheInstallFolderInAnyLetterCase)
{
    // Letter case and the direction of the slashes may differ between the two paths. What comes
    // back is the folder as the install record spells it, not as the program path does.
    for (const QString& module :
         {kProgram, QStringLiteral("\\program files\\HOURLOOM\\Hourloom.exe"),
          QStringLiteral("/Program Files/Hourloom/Hourloom.exe")}) {
        const InstallCheck check = CheckInstallLocation(Read(kInstallFolder), module);
        EXPECT_EQ(check.installFolder, kInstallFolder) << module.toStdString();
        EXPECT_EQ(check.message, QString());
    }
}

TEST(HandheldStartup, ACopyInAnotherFolderNamesBothFolders)
{
    // The installed folder is quoted first, the program's own second, without its file name.
    const InstallCheck check =
        CheckInstallLocation(Read(kInstallFolder), QStringLiteral("\\Temp\\Copy\\Hourloom.exe"));
    EXPECT_EQ(check.installFolder, std::nullopt);
    EXPECT_EQ(
        check.message,
        QStringLiteral("Unable to obtain critical application installation information.\n\n"
                       "Hourloom will now exit. If the problem persists, please reinstall "
                       "the application.\n\n\"\\Program Files\\Hourloom\"\n\"\\Temp\\Copy\""));
}

TEST(HandheldStartup, AProgramPathWithoutAFolderIsAMismatch)
{
    // Neither path has text before a last backslash, so the program's folder comes out empty. Even
    // an install folder of a lone backslash doesn't match that, and the message ends with the
    // backslash in quotes over an empty pair of quotes.
    for (const QString& module :
         {QStringLiteral("\\Hourloom.exe"), QStringLiteral("Hourloom.exe")}) {
        const InstallCheck check = CheckInstallLocation(Read(QStringLiteral("\\")), module);
        EXPECT_EQ(check.installFolder, std::nullopt) << module.toStdString();
        EXPECT_EQ(check.message, Refused() + QStringLiteral("\n\n\"\\\"\n\"\""));
    }
}

TEST(HandheldStartup, AnUnreadableInstallLocationNamesTheFailedStep)
{
    // Each detail brings its own blank line, so it can be appended to the common text as it is.
    // The registry call it names tells a missing key, which fails on opening, from trouble with
    // the value.
    const struct {
        InstallLocationFailure failure;
        QString detail;
    } cases[] = {
        {InstallLocationFailure::KeyMissing,
         QStringLiteral("\n\nRegOpenKeyEx: No program is installed on the device.")},
        {InstallLocationFailure::ValueMissing,
         QStringLiteral("\n\nRegQueryValueEx: The device's install record has no install folder.")},
        {InstallLocationFailure::WrongType,
         QStringLiteral(
             "\n\nRegQueryValueEx: The device's install folder is not a readable text.")},
        {InstallLocationFailure::TooLong,
         QStringLiteral("\n\nRegQueryValueEx: The device's install folder is longer than 1040 "
                        "characters.")},
        // Read, but empty: nothing more to say than the message.
        {InstallLocationFailure::Empty, QString()},
    };
    for (const auto& c : cases) {
        const InstallCheck check = CheckInstallLocation(Failed(c.failure), kProgram);
        EXPECT_EQ(check.installFolder, std::nullopt);
        EXPECT_EQ(check.message, Refused() + c.detail);
    }
}

TEST(HandheldStartup, AProgramNotStartedOnADeviceIsRefused)
{
    // An empty program path stands for a process started outside a device. It is refused although
    // the install folder was read, with a sentence of its own instead of the two quoted folders.
    const InstallCheck check = CheckInstallLocation(Read(kInstallFolder), QString());
    EXPECT_EQ(check.installFolder, std::nullopt);
    EXPECT_EQ(check.message,
              Refused() + QStringLiteral("\n\nThe program was not started on a device."));
}

// ---- end-of-sync notification ---------------------------------------------------------------

TEST(HandheldStartup, RepeatedRunsLeaveOneSyncEndNotificationAndNoneAfterTheEnd)
{
    const Device device = handheldtest::MakeFactoryDevice(QStringLiteral("notification"));
    DeviceNotifications notifications(device);
    // Left by another program with the same command line, and one of another command line.
    ASSERT_TRUE(notifications.SetEventNotification(NotificationEvent::SyncEnd,
                                                   QStringLiteral("\\Windows\\Other.exe"),
                                                   QStringLiteral("-syncend")));
    // Shares the program with the sync-end entry but not the command line, so it must outlive both
    // registering and clearing. Its handle is kept to recognise it at the end.
    const std::optional<quint32> unrelated = notifications.SetEventNotification(
        NotificationEvent::SyncEnd, kProgram, QStringLiteral("-refresh"));
    ASSERT_TRUE(unrelated);

    // Registering takes away the notifications with the -syncend command line, whichever program
    // they name. Two runs after the foreign entry therefore leave one, not three, and it carries
    // the second handle.
    const std::optional<quint32> first = RegisterSyncEndNotification(device, kProgram);
    const std::optional<quint32> second = RegisterSyncEndNotification(device, kProgram);
    ASSERT_TRUE(first && second);

    // Lists afresh on each call, since registering and clearing change the device, and matches by
    // command line alone so that another program's leftover would be counted too.
    const auto syncEnds = [&] {
        QList<DeviceNotification> found;
        const std::optional<DeviceNotificationList> list = notifications.List();
        for (const DeviceNotification& n : list->notifications) {
            if (n.arguments == QStringLiteral("-syncend"))
                found.append(n);
        }
        return found;
    };
    ASSERT_EQ(syncEnds().size(), 1);
    EXPECT_EQ(syncEnds().front().application, kProgram);
    EXPECT_EQ(syncEnds().front().handle, *second);

    ClearSyncEndNotification(device, *second);
    EXPECT_TRUE(syncEnds().isEmpty());
    ASSERT_EQ(notifications.List()->notifications.size(), 1);
    EXPECT_EQ(notifications.List()->notifications.front().handle, *unrelated);
}

TEST(HandheldStartup, ANotificationAnEndCouldNotClearIsGoneAfterTheNextStartAndEnd)
{
    const Device device = handheldtest::MakeFactoryDevice(QStringLiteral("stale-notification"));
    DeviceNotifications notifications(device);
    // Gives the number of -syncend entries, or -1 when the list can't be read, so that a failed
    // read can't pass for zero at the end.
    const auto syncEnds = [&] {
        const std::optional<DeviceNotificationList> list = notifications.List();
        return list ? std::count_if(list->notifications.begin(), list->notifications.end(),
                                    [](const DeviceNotification& n) {
                                        return n.arguments == QStringLiteral("-syncend");
                                    })
                    : -1;
    };
    // The program as it was installed before, in another folder.
    const QString earlier = QStringLiteral("\\Storage Card\\Hourloom\\Hourloom.exe");
    const std::optional<quint32> registered = RegisterSyncEndNotification(device, earlier);
    ASSERT_TRUE(registered);
    // The end's save of the machine hive fails (its registry folder full): the notification
    // stays behind.
    SetFileStepFault([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
    ClearSyncEndNotification(device, *registered);
    // The fault hits write steps for as long as it is set, so it is lifted before the next
    // registration has to save.
    SetFileStepFault({});
    ASSERT_EQ(syncEnds(), 1);

    // The stale entry names the program in the old folder and its handle is not passed on, so the
    // new start has to find it by its command line.
    const std::optional<quint32> next = RegisterSyncEndNotification(device, kProgram);
    ASSERT_TRUE(next);
    ASSERT_EQ(syncEnds(), 1) << "the stale one is taken away, not added to";
    EXPECT_EQ(notifications.List()->notifications.front().application, kProgram);
    ClearSyncEndNotification(device, *next);
    EXPECT_EQ(syncEnds(), 0);
}

TEST(HandheldStartup, RegisteringTheSyncProviderNeedsItOnTheDevice)
{
    const Device factory = handheldtest::MakeFactoryDevice(QStringLiteral("adosync"));
    EXPECT_TRUE(RegisterAdoSync(factory));
    EXPECT_TRUE(IsComponentRegistered(factory, DeviceComponent::AdoSync));

    EXPECT_FALSE(RegisterAdoSync(handheldtest::MakeBareDevice(QStringLiteral("adosync-bare"))));
}

// ---- the database in the install folder -----------------------------------------------------

class DeviceDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        m_manager.SetMessageSink(&m_sink);
        // The installer made the install folder with the program in it.
        QString error;
        ASSERT_TRUE(WriteDeviceStub(
            m_device, kProgram, DeviceStub{DeviceStubKind::Program, QStringLiteral("HourloomCE")},
            error));
    }

    QString DatabaseFile() const
    {
        DevicePathError error = DevicePathError::None;
        return m_device.MapPath(kInstallFolder, error)->host + QStringLiteral("/hourloom.cdb");
    }

    /// The tables of the database file, as the engine lists them.
    QStringList Tables() const
    {
        // Uses a connection of its own, apart from the manager's, so the answer is what the file
        // holds. The inner braces end the QSqlDatabase object before removeDatabase(), which would
        // otherwise warn that the connection is still in use.
        QStringList tables;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("device-tables"));
            db.setDatabaseName(DatabaseFile());
            if (db.open())
                tables = db.tables();
            tables.sort();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("device-tables"));
        return tables;
    }

    Device m_device = handheldtest::MakeFactoryDevice(QStringLiteral("database"));
    // Declared before the manager, so it is destroyed after the manager that was given its
    // address.
    dbtest::RecordingSink m_sink;
    CVOSrcMgr m_manager;
};

TEST_F(DeviceDatabase, IsMadeInTheInstallFolderWithItsFourTables)
{
    QString message;
    ASSERT_TRUE(OpenDeviceDataSource(m_manager, m_device, kInstallFolder, message))
        << message.toStdString();
    // Asked before Tables(), since opening a missing file through SQLite would itself create it.
    EXPECT_TRUE(QFileInfo::exists(DatabaseFile()));
    // Beside them, the identity that tells this database from one made before it.
    EXPECT_EQ(Tables(),
              (QStringList{QStringLiteral("HLM_CFG_HOURLOOM"), QStringLiteral("HLM_DATABASE_ID"),
                           QStringLiteral("HLM_DEP_HOURLOOM"), QStringLiteral("HLM_EXP_HOURLOOM"),
                           QStringLiteral("HLM_TIME_HOURLOOM")}));
    EXPECT_TRUE(m_sink.messages.isEmpty());
}

TEST_F(DeviceDatabase, ATableThatWentMissingIsMadeAgain)
{
    QString message;
    ASSERT_TRUE(OpenDeviceDataSource(m_manager, m_device, kInstallFolder, message));
    ASSERT_EQ(m_manager.Query(QStringLiteral("DROP TABLE HLM_EXP_HOURLOOM"), 0), 1);

    // A second manager plays the next start. It finds the file present but one table short, so
    // making tables can't depend on the file being new.
    CVOSrcMgr again;
    again.SetMessageSink(&m_sink);
    ASSERT_TRUE(OpenDeviceDataSource(again, m_device, kInstallFolder, message));
    EXPECT_TRUE(Tables().contains(QStringLiteral("HLM_EXP_HOURLOOM")));
}

TEST_F(DeviceDatabase, AFileThatIsNoDatabaseIsReportedAndKept)
{
    DevicePathError pathError = DevicePathError::None;
    ASSERT_TRUE(m_device.MapPath(kInstallFolder, pathError));
    QFile file(DatabaseFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A run of x lacks the header an SQLite file starts with, so the engine rejects it. The known
    // filler lets the last check notice a file that was replaced, cut or rewritten.
    file.write(QByteArray(4096, 'x'));
    file.close();

    QString message;
    EXPECT_FALSE(OpenDeviceDataSource(m_manager, m_device, kInstallFolder, message));
    EXPECT_EQ(m_sink.messages.size(), 1);
    EXPECT_EQ(testenv::fileBytes(DatabaseFile()), QByteArray(4096, 'x'));
}

TEST_F(DeviceDatabase, AMissingDatabaseProviderGivesMessage23636AndMakesNothing)
{
    // The cause is told through the message argument, and the empty module path shows that the
    // manager was left without a database.
    const Device bare = handheldtest::MakeBareDevice(QStringLiteral("database-bare"));
    QString message;
    EXPECT_FALSE(OpenDeviceDataSource(m_manager, bare, kInstallFolder, message));
    EXPECT_EQ(message, GetResString(ids::IDS_A_PROBLEM_WITH_YOUR_DEVICE));
    EXPECT_TRUE(message.startsWith(QStringLiteral("A problem with your device data subsystem")));
    EXPECT_TRUE(m_manager.GetModulePath().isEmpty());
}

} // namespace
