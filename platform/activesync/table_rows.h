#pragma once

// Reading and writing the rows of a synchronised table through the data-access library, so the
// desktop's side works the same on either of its engines and the device's side is an SQLite
// database reached the same way. Only the listed fields are read and written; every value
// reaches the database as a bound parameter, and table and field names are plain identifiers
// (table_list.h).

#include "platform/activesync/device_write_gate.h"
#include "platform/activesync/row_digest.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_list.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class CVOConnection;
class CVORecordset;
struct sqlite3;

/// The rows of one table as one side holds them: each identifier with its row's digest, found
/// by identifier, and the rows' values when they were asked for.
struct TableRows {
    QList<QString> keys;
    QList<RowDigest> digests;
    QHash<QString, qsizetype> byKey;
    /// The values, in the order of `keys`; empty unless kept.
    QList<QVariantList> rows;
    /// Rows without an identifier (NULL), which cannot be matched and are passed over.
    int keyless = 0;

    qsizetype Find(const QString& key) const { return byKey.value(key, -1); }
    /// Takes the row `key` with its digest; false for a key seen before, which keeps its
    /// first row.
    bool Add(const QString& key, const RowDigest& digest);
};

/// Gets each row of a table in turn: its identifier, its values (the listed fields in order,
/// valid during the call) and its digest. False stops the reading as a failure.
using RowVisitor =
    std::function<bool(const QString& key, const QVariant* values, const RowDigest& digest)>;

/// What a side's table looks like against the list.
struct TableShape {
    bool exists = false;
    /// Listed fields the table does not have.
    QStringList missingFields;
};

/// The shape of `table` on `connection`; nothing, with the reason in `error`, when it cannot be
/// told (the database cannot be read).
std::optional<TableShape> ReadTableShape(CVOConnection& connection, const SyncTable& table,
                                         QString& error);

/// Reads every row of `table` with an identifier, passing each to `visit`; rows without one
/// are counted in `keyless`. False, with the reason in `error`, when the rows cannot all be
/// read or `visit` stops.
bool ScanTable(CVOConnection& connection, const SyncTable& table, RowDigester& digester,
               const RowVisitor& visit, QString& error, int* keyless = nullptr);

/// Reads the identifiers and digests of every row of `table`, and with `keepValues` the rows
/// too. False, with the reason in `error`, when the rows cannot all be read; with
/// `keepPartial` what was read before the failure stays in `rows`. `expected` is how many rows
/// there are likely to be, room for which is made at once; identifiers among the keys of
/// `known` (the last record's) are kept as those keys. Identifiers and digests alone of an
/// SQLite database are read straight through SQLite (sqlite_rows.h).
bool ReadTableRows(CVOConnection& connection, const SyncTable& table, RowDigester& digester,
                   TableRows& rows, QString& error, bool keepValues = false,
                   bool keepPartial = false, qsizetype expected = 0,
                   const SyncRecordTable* known = nullptr);

/// ReadTableRows of identifiers and digests alone, straight through the handle of an SQLite
/// database. It touches nothing of the data-access library, so it may run on a thread of its
/// own while no other thread uses the handle.
bool ReadSQLiteTableRows(sqlite3* db, const SyncTable& table, RowDigester& digester,
                         TableRows& rows, QString& error, qsizetype expected = 0,
                         const SyncRecordTable* known = nullptr);

/// Reads the rows of `table` whose identifiers are `keys`, each with its digest. False, with
/// the reason in `error`, when a row is not there or cannot be read.
bool FetchRows(CVOConnection& connection, const SyncTable& table, const QList<QString>& keys,
               RowDigester& digester, QHash<QString, std::pair<QVariantList, RowDigest>>& rows,
               QString& error);

/// Writes rows of one table: inserts, changes and deletions by identifier. With a gate, each
/// write is a device write and passes it first.
class SQLiteRowStatement;
struct sqlite3;

class TableWriter {
public:
    TableWriter(CVOConnection& connection, const SyncTable& table, DeviceWriteGate* gate = nullptr);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    bool Insert(const QVariantList& row);
    /// The same from the listed fields' values in order, as a reader hands them over.
    bool Insert(const QVariant* values);
    /// Writes `row` over the row whose identifier is `key`; fails when there is none.
    bool Update(const QString& key, const QVariantList& row);
    /// Fails when no row has the identifier.
    bool Delete(const QString& key);

    /// The remote-API error number of the last failure (the device full, not connected, or
    /// refused); 0 when it was none of these.
    quint32 Error() const { return m_error; }
    const QString& ErrorText() const { return m_errorText; }

private:
    bool Pass(DeviceWriteKind kind);
    /// Writes `row` through the editable set: a new row, or the row `key`.
    bool Write(DeviceWriteKind kind, const QString* key, const QVariant* values);
    /// The same, or the row `key` deleted (no values), straight through SQLite's C API.
    bool WriteToSQLite(DeviceWriteKind kind, const QString* key, const QVariant* values);
    bool FailFrom(CVORecordset& set);
    bool FailWith(const QString& engineText);

    CVOConnection& m_connection;
    SyncTable m_table;
    DeviceWriteGate* m_gate;
    /// An editable set on the table's listed fields: rows written through it bind one prepared
    /// statement again and again.
    std::unique_ptr<CVORecordset> m_rows;
    /// Where each listed field is in the set.
    QList<int> m_positions;
    std::unique_ptr<CVORecordset> m_statement;
    /// On the embedded engine: the connection's handle, and a prepared statement for each
    /// kind of write, made when first needed.
    sqlite3* m_db = nullptr;
    std::unique_ptr<SQLiteRowStatement> m_insert;
    std::unique_ptr<SQLiteRowStatement> m_update;
    std::unique_ptr<SQLiteRowStatement> m_delete;
    quint32 m_error = 0;
    QString m_errorText;
};

/// Makes `table` on the device: untyped fields, so every value keeps the kind it is written
/// with, and FLD_GUID the primary key. Without `withKey` FLD_GUID is only required, for a
/// table filled first and given its key by CreateDeviceKeyIndex afterwards.
bool CreateDeviceTable(CVOConnection& connection, const SyncTable& table, DeviceWriteGate& gate,
                       QString& error, bool withKey = true);
/// Makes the unique index on FLD_GUID of a table made without its key.
bool CreateDeviceKeyIndex(CVOConnection& connection, const SyncTable& table, DeviceWriteGate& gate,
                          QString& error);
/// Adds the field `field` to the device's `table`.
bool AddDeviceField(CVOConnection& connection, const SyncTable& table, const QString& field,
                    DeviceWriteGate& gate, QString& error);

/// The remote-API error number that a failed statement on the device stands for.
quint32 DeviceStatementError(const QString& engineText);
