#include "tests/platform/activesync/sync_fixture.h"

#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "platform/activesync/ado_filter.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/device_process.h"
#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "platform/device/install_location.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace synctest {

namespace {

QString ValueText(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

} // namespace

QString TableListText()
{
    return kTimeTable +
           QStringLiteral(".FLD_GUID.FLD_CLIENT.FLD_DURATION_HRS.FLD_RATE.FLD_NOTE..") +
           kExpenseTable + QStringLiteral(".FLD_DESCRIPTION.FLD_AMOUNT.FLD_GUID..");
}

QList<SyncTable> Tables()
{
    TableListError error = TableListError::None;
    return ParseTableList(TableListText(), error).value();
}

Device MakeInstalledDevice(const QString& purpose)
{
    QString error;
    auto device = CreateFactoryDevice(testenv::scratchDir(purpose) + QStringLiteral("/device"),
                                      QStringLiteral("Test PDA"), error);
    if (!device) {
        ADD_FAILURE() << "no factory device: " << error.toStdString();
        std::abort();
    }
    DeviceError deviceError = DeviceError::None;
    EXPECT_TRUE(device->SetConnected(true, deviceError));
    EXPECT_TRUE(WriteDeviceStub(*device, kInstallFolder + QStringLiteral("\\Hourloom.exe"),
                                DeviceStub{DeviceStubKind::Program, QStringLiteral("HourloomCE")},
                                error))
        << error.toStdString();
    RegistryStore machine = device->Hive(DeviceHive::LocalMachine);
    EXPECT_TRUE(machine.WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                                    QString::fromUtf16(kInstallLocationValueName), kInstallFolder));
    return *device;
}

void Exec(const CVOLocator& locator, const QString& sql, const QVariantList& values)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    ASSERT_TRUE(connection.Execute(sql, adOpenForwardOnly, adLockReadOnly, values))
        << sql.toStdString() << ": " << connection.GetLastErrorInfo().toStdString();
}

void CreateTables(const CVOLocator& locator)
{
    Exec(locator, QStringLiteral("CREATE TABLE %1 (FLD_CLIENT VARCHAR(255) NULL, "
                                 "FLD_DURATION_HRS SMALLINT NULL, FLD_RATE FLOAT NULL, "
                                 "FLD_NOTE TEXT NULL, FLD_GUID VARCHAR(32) NOT NULL PRIMARY KEY)")
                      .arg(kTimeTable));
    Exec(locator,
         QStringLiteral("CREATE TABLE %1 (FLD_DESCRIPTION VARCHAR(255) NULL, "
                        "FLD_AMOUNT FLOAT NULL, FLD_GUID VARCHAR(32) NOT NULL PRIMARY KEY)")
             .arg(kExpenseTable));
}

void InsertTime(const CVOLocator& locator, const QString& id, const QString& client, int hours,
                double rate, const QVariant& note)
{
    Exec(locator,
         QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_CLIENT, FLD_DURATION_HRS, FLD_RATE, "
                        "FLD_NOTE) VALUES (?, ?, ?, ?, ?)")
             .arg(kTimeTable),
         {id, client, hours, rate, note});
}

void InsertExpense(const CVOLocator& locator, const QString& id, const QString& description,
                   double amount)
{
    Exec(locator,
         QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_DESCRIPTION, FLD_AMOUNT) VALUES (?, ?, ?)")
             .arg(kExpenseTable),
         {id, description, amount});
}

QMap<QString, QString> Snapshot(const CVOLocator& locator, const QString& table)
{
    QMap<QString, QString> rows;
    for (const SyncTable& listed : Tables()) {
        if (listed.name != table)
            continue;
        CVOLocator copy = locator;
        CVOConnection connection(copy);
        CVORecordset set(connection);
        if (!set.Open(QStringLiteral("SELECT %1 FROM %2").arg(listed.fields.join(u','), table),
                      adOpenForwardOnly, adLockReadOnly, adCmdText)) {
            ADD_FAILURE() << "cannot read " << table.toStdString() << ": "
                          << set.GetLastErrorInfo().toStdString();
            return rows;
        }
        for (; !set.IsEOF(); set.MoveNext()) {
            QStringList values;
            for (int i = 0; i < listed.fields.size(); ++i)
                values.append(ValueText(set.GetFieldValue(i)));
            rows.insert(values.at(listed.keyField), values.join(u'|'));
        }
    }
    return rows;
}

CVOLocator DeviceLocator(const Device& device, const QString& devicePath)
{
    DevicePathError error = DevicePathError::None;
    const auto mapped = device.MapPath(devicePath, error);
    return CVOLocator(CVOLocator::AccessLocatorText(mapped ? mapped->host : QString()),
                      eADODbAccess2000);
}

bool PassesIntegrityCheck(const CVOLocator& locator)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    CVORecordset set(connection);
    return set.Open(QStringLiteral("PRAGMA integrity_check"), adOpenForwardOnly, adLockReadOnly,
                    adCmdText) &&
           !set.IsEOF() && set.GetFieldValue(0).toString() == QLatin1StringView("ok");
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
