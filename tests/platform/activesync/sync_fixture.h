#pragma once

// Devices and databases for the link's tests: each test makes its own device, desktop database
// and device database, on the engine it runs on.

#include "data_access/data_source_locator.h"
#include "platform/activesync/sync_conflicts.h"
#include "platform/activesync/sync_engine.h"
#include "platform/activesync/table_list.h"
#include "platform/device/device.h"
#include "tests/platform/activesync/sync_scene.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_env.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace synctest {

using syncscene::DeviceLocator;
using syncscene::kDataSourceKey;
using syncscene::kDeviceDatabase;
using syncscene::kExpenseTable;
using syncscene::kInstallFolder;
using syncscene::kTimeTable;
using syncscene::PassesIntegrityCheck;
using syncscene::TableListText;
using syncscene::Tables;

/// The scene's calls, failing the test when they fail.
Device MakeInstalledDevice(const QString& purpose = QStringLiteral("sync"));
void CreateTables(const CVOLocator& locator);
void Exec(const CVOLocator& locator, const QString& sql, const QVariantList& values = {});
void InsertTime(const CVOLocator& locator, const QString& id, const QString& client, int hours,
                double rate, const QVariant& note = QVariant());
void InsertExpense(const CVOLocator& locator, const QString& id, const QString& description,
                   double amount);
QMap<QString, QString> Snapshot(const CVOLocator& locator, const QString& table);

/// Keeps conflicts in memory; fails when told to.
class MemorySink : public SyncConflictSink {
public:
    bool Keep(const QString& deviceDatabase, const QList<SyncConflict>& conflicts,
              QString& error) override;

    QList<SyncConflict> kept;
    bool fail = false;
};

/// A desktop database of the test's engine, a device, and the desktop's device set to it.
class SyncTest : public dbtest::EngineTest {
protected:
    void SetUpEngine() override;

    /// Copies the desktop database onto the device and registers it, as the set-up does.
    void SetUpPartnership();
    /// Six time rows and two expenses on both sides, as the set-up leaves them.
    void StartWithRows();
    /// Makes the desktop database the program's data source, stores one time record in it
    /// (T1, Ann) and sets up the partnership.
    void SetUpPartnershipOfOneRecord();
    /// What Sync asks for: the device database with the desktop database, named as the set-up
    /// names it.
    DatabaseSyncRequest Request() const;
    /// Synchronises the device database with the desktop database; `progress` is told each
    /// step as it begins.
    DatabaseSyncResult Sync(const DeviceWriteHook& hook = {},
                            const std::function<void(const QString&)>& progress = {});
    /// The test fails when the two sides differ.
    void ExpectSidesEqual();

    QMap<QString, QString> DesktopRows(const QString& table = kTimeTable) const
    {
        return Snapshot(m_desktop, table);
    }
    QMap<QString, QString> DeviceRows(const QString& table = kTimeTable) const
    {
        return Snapshot(DeviceLocator(*m_device), table);
    }

    std::optional<Device> m_device;
    CVOLocator m_desktop;
    MemorySink m_sink;
    std::unique_ptr<testsupport::ScopedEnv> m_deviceRoot;
    /// The desktop's settings and synchronisation records of this test alone.
    std::unique_ptr<testsupport::ScopedEnv> m_configHome;
    std::unique_ptr<testsupport::ScopedEnv> m_dataHome;
};

/// A device folder that cannot be written while this lives: a read-only mount over it where
/// this process may mount (as root, whom permission bits do not stop), else its permission
/// bits. Made() is false, with the reason in Why(), when neither works.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Made() const { return m_mounted || m_locked; }
    const QString& Why() const { return m_why; }

private:
    void Undo();

    QString m_folder;
    bool m_mounted = false;
    bool m_locked = false;
    QString m_why;
};

} // namespace synctest
