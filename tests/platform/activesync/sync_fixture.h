#pragma once

// Devices and databases for the link's tests: each test makes its own device, desktop database
// and device database, on the engine it runs on.

#include "data_access/data_source_locator.h"
#include "platform/activesync/sync_conflicts.h"
#include "platform/activesync/sync_engine.h"
#include "platform/activesync/table_list.h"
#include "platform/device/device.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scoped_env.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace synctest {

inline const QString kInstallFolder = QStringLiteral("\\Program Files\\Hourloom");
inline const QString kDeviceDatabase = QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb");
inline const QString kTimeTable = QStringLiteral("HLM_TIME_HOURLOOM");
inline const QString kExpenseTable = QStringLiteral("HLM_EXP_HOURLOOM");
inline const QString kDataSourceKey = QStringLiteral("Quillbrook\\HourloomKQ");

/// Two tables like the program's time and expense tables, as the table list names them.
QString TableListText();
QList<SyncTable> Tables();

/// A connected factory device with the handheld program installed in kInstallFolder (its
/// program stub and its install location).
Device MakeInstalledDevice(const QString& purpose = QStringLiteral("sync"));

/// Makes the two tables in the database `locator` describes, typed as the program makes them.
void CreateTables(const CVOLocator& locator);
/// Runs `sql` with `values` on the database; the test fails when it fails.
void Exec(const CVOLocator& locator, const QString& sql, const QVariantList& values = {});
/// A time row: identifier, client, hours, rate and note.
void InsertTime(const CVOLocator& locator, const QString& id, const QString& client, int hours,
                double rate, const QVariant& note = QVariant());
void InsertExpense(const CVOLocator& locator, const QString& id, const QString& description,
                   double amount);
/// Every row of a table: identifier → its listed values as texts joined by "|".
QMap<QString, QString> Snapshot(const CVOLocator& locator, const QString& table);
/// The connection text of a database file on the device.
CVOLocator DeviceLocator(const Device& device, const QString& devicePath = kDeviceDatabase);
/// Whether the SQLite database file passes SQLite's integrity check.
bool PassesIntegrityCheck(const CVOLocator& locator);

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
    void SetUp() override;

    /// Copies the desktop database onto the device and registers it, as the set-up does.
    void SetUpPartnership();
    /// Synchronises the device database with the desktop database.
    DatabaseSyncResult Sync(const DeviceWriteHook& hook = {});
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

} // namespace synctest
