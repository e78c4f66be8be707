/*
 * Builds and reads the scenes that the synchronisation tests work on: a connected device with the
 * program installed, databases with a time and an expense table, and the registry entry for the
 * desktop's data source. One table list decides which fields are read and in what order, so row
 * texts from either side can be compared directly. Nothing is kept between calls; the database
 * helpers each open a connection of their own from the locator they are given. Tables have to be
 * created before rows can be put in or read.
 */
#include "tests/platform/activesync/sync_scene.h"

#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "platform/activesync/activesync_places.h"
#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "platform/device/install_location.h"
#include "platform/registry_profile.h"

namespace syncscene {

// A dot leads each field and two dots close a table. The order matters to callers: the identifier
// is first for time records but last for expenses, and the scenario tool takes the client from the
// second place.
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

// The program file and the registry value must name the same folder, hence kInstallFolder in both.
// A failure at any step returns nothing but leaves the folder as far as it was made.
std::optional<Device> MakeInstalledDevice(const QString& root, QString& error)
{
    auto device = CreateFactoryDevice(root, QStringLiteral("Test PDA"), error);
    DeviceError deviceError = DeviceError::None;
    if (!device)
        return std::nullopt;
    if (!device->SetConnected(true, deviceError)) {
        error = DescribeDeviceError(deviceError);
        return std::nullopt;
    }
    if (!WriteDeviceStub(*device, kInstallFolder + QStringLiteral("\\Hourloom.exe"),
                         DeviceStub{DeviceStubKind::Program, QStringLiteral("HourloomCE")}, error))
        return std::nullopt;
    RegistryStore machine = device->Hive(DeviceHive::LocalMachine);
    if (!machine.WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                             QString::fromUtf16(kInstallLocationValueName), kInstallFolder)) {
        error = DescribeHiveError(DeviceHive::LocalMachine, machine.LastError());
        return std::nullopt;
    }
    return device;
}

// Each call stands alone, without a transaction around several calls. The error is set only on
// failure and names the statement along with the reason.
bool Exec(const CVOLocator& locator, const QString& sql, const QVariantList& values, QString& error)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    if (connection.Execute(sql, adOpenForwardOnly, adLockReadOnly, values))
        return true;
    error = sql + QStringLiteral(": ") + connection.GetLastErrorInfo();
    return false;
}

bool CreateTables(const CVOLocator& locator, QString& error)
{
    // The columns stand in another order than in the table list, which does no harm because
    // ReadRows and the inserts name them. The primary key makes a repeated identifier fail.
    return Exec(locator,
                QStringLiteral("CREATE TABLE %1 (FLD_CLIENT VARCHAR(255) NULL, "
                               "FLD_DURATION_HRS SMALLINT NULL, FLD_RATE FLOAT NULL, "
                               "FLD_NOTE TEXT NULL, FLD_GUID VARCHAR(32) NOT NULL PRIMARY KEY)")
                    .arg(kTimeTable),
                {}, error) &&
           Exec(locator,
                QStringLiteral("CREATE TABLE %1 (FLD_DESCRIPTION VARCHAR(255) NULL, "
                               "FLD_AMOUNT FLOAT NULL, FLD_GUID VARCHAR(32) NOT NULL PRIMARY KEY)")
                    .arg(kExpenseTable),
                {}, error);
}

bool InsertTime(const CVOLocator& locator, const QString& id, const QString& client, int hours,
                double rate, const QVariant& note, QString& error)
{
    return Exec(locator,
                QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_CLIENT, FLD_DURATION_HRS, FLD_RATE, "
                               "FLD_NOTE) VALUES (?, ?, ?, ?, ?)")
                    .arg(kTimeTable),
                {id, client, hours, rate, note}, error);
}

bool InsertExpense(const CVOLocator& locator, const QString& id, const QString& description,
                   double amount, QString& error)
{
    return Exec(
        locator,
        QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_DESCRIPTION, FLD_AMOUNT) VALUES (?, ?, ?)")
            .arg(kExpenseTable),
        {id, description, amount}, error);
}

// Reads only tables of the scene's list and returns identifier to row text, such as E1 to
// "Taxi|12.25|E1". An empty table gives an empty map, while an empty result means failure.
std::optional<QMap<QString, QString>> ReadRows(const CVOLocator& locator, const QString& table,
                                               QString& error)
{
    for (const SyncTable& listed : Tables()) {
        if (listed.name != table)
            continue;
        CVOLocator copy = locator;
        CVOConnection connection(copy);
        CVORecordset set(connection);
        if (!set.Open(QStringLiteral("SELECT %1 FROM %2").arg(listed.fields.join(u','), table),
                      adOpenForwardOnly, adLockReadOnly, adCmdText)) {
            error = set.GetLastErrorInfo();
            return std::nullopt;
        }
        QMap<QString, QString> rows;
        for (; !set.IsEOF(); set.MoveNext()) {
            QStringList values;
            for (int i = 0; i < listed.fields.size(); ++i) {
                const QVariant& value = set.GetFieldValue(i);
                // Keeps NULL apart from an empty text, which would otherwise look the same in a
                // comparison.
                values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
            }
            rows.insert(values.at(listed.keyField), values.join(u'|'));
        }
        // The loop also ends when reading breaks off, so the error is asked for afterwards; a
        // partial map would make the remaining rows look lost.
        if (set.GetLastError() != 0) {
            error = set.GetLastErrorInfo();
            return std::nullopt;
        }
        return rows;
    }
    error = QStringLiteral("no table %1 in the scene").arg(table);
    return std::nullopt;
}

// A path the device cannot map still gives a locator, built on an empty file name, and the mapping
// error is not passed on.
CVOLocator DeviceLocator(const Device& device, const QString& devicePath)
{
    DevicePathError error = DevicePathError::None;
    const auto mapped = device.MapPath(devicePath, error);
    return CVOLocator(CVOLocator::AccessLocatorText(mapped ? mapped->host : QString()),
                      eADODbAccess2000);
}

// SQLite answers with the single row "ok" or with rows describing problems, so the first row
// decides. A database that cannot be opened or queried counts as not whole.
bool PassesIntegrityCheck(const CVOLocator& locator)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    CVORecordset set(connection);
    return set.Open(QStringLiteral("PRAGMA integrity_check"), adOpenForwardOnly, adLockReadOnly,
                    adCmdText) &&
           !set.IsEOF() && set.GetFieldValue(0).toString() == QLatin1StringView("ok");
}

bool DescribeDataSource(const CVOLocator& locator, QString& error)
{
    RegistryProfile profile(RegistryStore(DesktopHiveFile(DesktopHive::CurrentUser)),
                            kDataSourceKey);
    const QString section = QStringLiteral("DataSources");
    // Any type other than SQL Server is written as Access.
    const QString type = locator.GetDbType() == eADODbSQLServer
                             ? QStringLiteral("Microsoft SQL Server 7.x/2000")
                             : QStringLiteral("Microsoft Access 2000 (Jet 4.0)");
    if (profile.WriteProfileString(section, QStringLiteral("MasterDbLocator"),
                                   locator.GetLocator()) &&
        profile.WriteProfileString(section, QStringLiteral("MasterDbType"), type))
        return true;
    error =
        QStringLiteral("the data source cannot be written to %1").arg(profile.Store().FilePath());
    return false;
}

} // namespace syncscene
