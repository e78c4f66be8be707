/*
 * Turns the error texts of the syncscene calls into test failures and builds on them a fixture
 * with a desktop database, a device and a partnership between them. SetUpEngine comes first,
 * because the other fixture methods use the device and locator it stores; the set-up of the
 * partnership then copies the desktop rows across, and Sync runs the engine on a request built
 * anew. ReadOnlyFolder stands apart: it blocks writes to a folder for as long as it lives.
 */
#include "tests/platform/activesync/sync_fixture.h"

#include "platform/activesync/ado_filter.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/device_process.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace synctest {

Device MakeInstalledDevice(const QString& purpose)
{
    QString error;
    auto device = syncscene::MakeInstalledDevice(
        testenv::scratchDir(purpose) + QStringLiteral("/device"), error);
    if (!device) {
        // ADD_FAILURE only records the failure and does not leave the function. With no Device to
        // return, the process has to end here.
        ADD_FAILURE() << "no device: " << error.toStdString();
        std::abort();
    }
    return *device;
}

void Exec(const CVOLocator& locator, const QString& sql, const QVariantList& values)
{
    QString error;
    EXPECT_TRUE(syncscene::Exec(locator, sql, values, error)) << error.toStdString();
}

void CreateTables(const CVOLocator& locator)
{
    QString error;
    EXPECT_TRUE(syncscene::CreateTables(locator, error)) << error.toStdString();
}

void InsertTime(const CVOLocator& locator, const QString& id, const QString& client, int hours,
                double rate, const QVariant& note)
{
    QString error;
    EXPECT_TRUE(syncscene::InsertTime(locator, id, client, hours, rate, note, error))
        << error.toStdString();
}

void InsertExpense(const CVOLocator& locator, const QString& id, const QString& description,
                   double amount)
{
    QString error;
    EXPECT_TRUE(syncscene::InsertExpense(locator, id, description, amount, error))
        << error.toStdString();
}

QMap<QString, QString> Snapshot(const CVOLocator& locator, const QString& table)
{
    QString error;
    const auto rows = syncscene::ReadRows(locator, table, error);
    EXPECT_TRUE(rows) << "cannot read " << table.toStdString() << ": " << error.toStdString();
    // A failed read gives an empty map, which looks like an empty table to the caller; only the
    // failure recorded above tells them apart.
    return rows.value_or(QMap<QString, QString>());
}

bool MemorySink::Keep(const QString&, const QList<SyncConflict>& conflicts, QString& error)
{
    // A refused call leaves `kept` as it was, so it holds only conflicts from calls that
    // succeeded.
    if (fail) {
        error = QStringLiteral("the conflict file cannot be written");
        return false;
    }
    kept.append(conflicts);
    return true;
}

void SyncTest::SetUpEngine()
{
    EngineTest::SetUpEngine();
    m_device = MakeInstalledDevice();
    m_desktop = CreatedLocator();
    CreateTables(m_desktop);
    // A test that sets itself up again restores the variables before setting them anew.
    m_deviceRoot.reset();
    m_configHome.reset();
    m_dataHome.reset();
    // Assigning over a live ScopedEnv would build the new one first and destroy the old one
    // afterwards, and the old one's restore would then overwrite the new value. Hence the resets
    // above.
    m_deviceRoot = std::make_unique<testsupport::ScopedEnv>(kDeviceRootVariable, m_device->Root());
    m_configHome = std::make_unique<testsupport::ScopedEnv>(
        "XDG_CONFIG_HOME", testenv::scratchDir(QStringLiteral("config")));
    m_dataHome = std::make_unique<testsupport::ScopedEnv>(
        "XDG_DATA_HOME", testenv::scratchDir(QStringLiteral("data")));
}

void SyncTest::SetUpPartnership()
{
    DesktopToDeviceRequest request{m_desktop, kDataSourceKey, TableListText(),
                                   true,      true,           kDeviceDatabase};
    QString error;
    // A failed ASSERT leaves this method only; a calling helper or test carries on unless it
    // checks for the failure itself.
    ASSERT_EQ(DesktopToDevice(request, error), 0) << error.toStdString();
}

void SyncTest::StartWithRows()
{
    // The index drives every column: i = 2 gives T2, Client 2, 2 hours, rate 21 and "note 2", so a
    // mixed-up row shows in a comparison.
    for (int i = 1; i <= 6; ++i)
        InsertTime(m_desktop, QStringLiteral("T%1").arg(i), QStringLiteral("Client %1").arg(i), i,
                   10.5 * i, QStringLiteral("note %1").arg(i));
    InsertExpense(m_desktop, QStringLiteral("E1"), QStringLiteral("Taxi"), 12.25);
    InsertExpense(m_desktop, QStringLiteral("E2"), QStringLiteral("Hotel"), 80);
    // Must follow the inserts: the set-up copies the database as it stands, so rows added later
    // would be on the desktop only.
    SetUpPartnership();
}

void SyncTest::SetUpPartnershipOfOneRecord()
{
    QString error;
    ASSERT_TRUE(syncscene::DescribeDataSource(m_desktop, error)) << error.toStdString();
    InsertTime(m_desktop, QStringLiteral("T1"), QStringLiteral("Ann"), 2, 45.5);
    SetUpPartnership();
}

DatabaseSyncRequest SyncTest::Request() const
{
    // Dereferences m_device, so SetUpEngine must have filled it. The record file is found by
    // device id and database name, so repeated requests for the same device lead to the same
    // record.
    return DatabaseSyncRequest{*m_device,
                               kDeviceDatabase,
                               Tables(),
                               m_desktop,
                               MaskLocatorPassword(m_desktop.GetLocator()),
                               SyncRecordFile(m_device->Id(), kDeviceDatabase)};
}

DatabaseSyncResult SyncTest::Sync(const DeviceWriteHook& hook,
                                  const std::function<void(const QString&)>& progress)
{
    const DatabaseSyncRequest request = Request();
    // The options point at the fixture's own sink, so conflicts of several runs in one test add up
    // in m_sink.kept.
    const SyncOptions options{&m_sink, hook, progress};
    return SynchroniseDatabase(request, options);
}

void SyncTest::ExpectSidesEqual()
{
    for (const QString& table : {kTimeTable, kExpenseTable})
        EXPECT_EQ(DesktopRows(table), DeviceRows(table)) << table.toStdString();
}

namespace {

/// Runs `program` with `arguments`; its error output when it fails, else nothing.
std::optional<QString> Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False both when the program cannot start and when it is still running after 30 seconds.
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(" did not run: ") + process.errorString();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return std::nullopt;
    return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
           QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
}

/// Whether a file can be made in `folder`.
bool CanWriteIn(const QString& folder)
{
    // Tries a real write instead of reading permission bits, which say nothing about a read-only
    // mount or about root.
    QFile probe(folder + QStringLiteral("/.write-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

void Unmount(const QString& folder)
{
    // Run returns a text on failure, so the branch is taken when the plain unmount fails, for
    // instance because the folder is busy. The lazy unmount then detaches it at once, and its own
    // result is ignored.
    if (Run(QStringLiteral("umount"), {folder}))
        Run(QStringLiteral("umount"), {QStringLiteral("-l"), folder});
}

/// Sets the write permission of `folder` and of the files in it.
void SetWritable(const QString& folder, bool writable)
{
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Without the Subdirectories flag the iterator stays in the folder itself, so files in nested
    // folders keep their permissions.
    QDirIterator files(folder, QDir::Files | QDir::Hidden);
    QStringList paths{folder};
    while (files.hasNext())
        paths.append(files.next());
    for (const QString& path : paths) {
        QFile file(path);
        file.setPermissions(writable ? file.permissions() | write : file.permissions() & ~write);
    }
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : m_folder(folder)
{
    if (::geteuid() == 0) {
        // Permission bits do not stop root: a read-only mount does.
        if (const auto failed =
                Run(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder})) {
            m_why = *failed;
            return;
        }
        // Set between the two mounts, so that Undo removes the bind mount if the remount fails.
        // Binding the folder onto itself first makes it a mount point of its own, which lets the
        // remount turn just this folder read-only and not the whole file system.
        m_mounted = true;
        if (const auto failed =
                Run(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder})) {
            m_why = *failed;
            Undo();
            return;
        }
    } else {
        SetWritable(folder, false);
        m_locked = true;
    }
    // Neither way is taken at its word. If the probe file can still be made, Undo clears both
    // flags, so Made() turns false while Why() keeps the reason.
    if (CanWriteIn(folder)) {
        m_why = QStringLiteral("%1 can still be written").arg(folder);
        Undo();
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    Undo();
}

void ReadOnlyFolder::Undo()
{
    if (m_mounted)
        Unmount(m_folder);
    if (m_locked)
        SetWritable(m_folder, true);
    // Cleared flags make a second call do nothing, as when the destructor runs after the
    // constructor has already undone its work.
    m_mounted = false;
    m_locked = false;
}

} // namespace synctest
