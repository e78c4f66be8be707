#pragma once

// The scene the link's tests and scripts work in, without a test framework: a device with the
// handheld program installed, and databases holding two tables like the program's time and
// expense tables.

#include "data_access/data_source_locator.h"
#include "platform/activesync/table_list.h"
#include "platform/device/device.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace syncscene {

inline const QString kInstallFolder = QStringLiteral("\\Program Files\\Hourloom");
inline const QString kDeviceDatabase = QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb");
inline const QString kTimeTable = QStringLiteral("HLM_TIME_HOURLOOM");
inline const QString kExpenseTable = QStringLiteral("HLM_EXP_HOURLOOM");
inline const QString kDataSourceKey = QStringLiteral("Quillbrook\\HourloomKQ");

/// The two tables as the table list names them.
QString TableListText();
QList<SyncTable> Tables();

/// A connected factory device at `root` with the handheld program installed in kInstallFolder:
/// its program stub and its install location. Nothing, with the reason, when it cannot be made.
std::optional<Device> MakeInstalledDevice(const QString& root, QString& error);

/// Runs `sql` with `values`; false with the reason in `error`.
bool Exec(const CVOLocator& locator, const QString& sql, const QVariantList& values,
          QString& error);
/// Makes the two tables, typed as the program makes them.
bool CreateTables(const CVOLocator& locator, QString& error);
bool InsertTime(const CVOLocator& locator, const QString& id, const QString& client, int hours,
                double rate, const QVariant& note, QString& error);
bool InsertExpense(const CVOLocator& locator, const QString& id, const QString& description,
                   double amount, QString& error);

/// Every row of a table: identifier → its listed values as texts joined by "|"; nothing when
/// the table cannot be read.
std::optional<QMap<QString, QString>> ReadRows(const CVOLocator& locator, const QString& table,
                                               QString& error);
/// The connection text of a database file on the device.
CVOLocator DeviceLocator(const Device& device, const QString& devicePath = kDeviceDatabase);
/// Whether the SQLite database passes SQLite's whole integrity check.
bool PassesIntegrityCheck(const CVOLocator& locator);

/// Describes `locator` as the desktop's data source under kDataSourceKey in the user's hive,
/// as the program stores it.
bool DescribeDataSource(const CVOLocator& locator, QString& error);

} // namespace syncscene
