#include "tests/platform/activesync/sync_fixture.h"

#include "platform/activesync/ado_filter.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/device_process.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace synctest {

Device MakeInstalledDevice(const QString& purpose)
{
    QString error;
    auto device = syncscene::MakeInstalledDevice(
        testenv::scratchDir(purpose) + QStringLiteral("/device"), error);
    if (!device) {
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
    return rows.value_or(QMap<QString, QString>());
}

bool MemorySink::Keep(const QString&, const QList<SyncConflict>& conflicts, QString& error)
{
    if (fail) {
        error = QStringLiteral("the conflict file cannot be written");
        return false;
    }
    kept.append(conflicts);
    return true;
}

void SyncTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    m_device = MakeInstalledDevice();
    m_desktop = CreatedLocator();
    CreateTables(m_desktop);
    // A test that sets itself up again restores the variables before setting them anew.
    m_deviceRoot.reset();
    m_configHome.reset();
    m_dataHome.reset();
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
    ASSERT_EQ(DesktopToDevice(request, error), 0) << error.toStdString();
}

DatabaseSyncResult SyncTest::Sync(const DeviceWriteHook& hook)
{
    const DatabaseSyncRequest request{*m_device,
                                      kDeviceDatabase,
                                      Tables(),
                                      m_desktop,
                                      MaskLocatorPassword(m_desktop.GetLocator()),
                                      SyncRecordFile(m_device->Id(), kDeviceDatabase)};
    const SyncOptions options{&m_sink, hook, {}};
    return SynchroniseDatabase(request, options);
}

void SyncTest::ExpectSidesEqual()
{
    for (const QString& table : {kTimeTable, kExpenseTable})
        EXPECT_EQ(DesktopRows(table), DeviceRows(table)) << table.toStdString();
}

} // namespace synctest
