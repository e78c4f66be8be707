/*
 * Reads and writes the rows of one listed table, and makes or extends that table on the device.
 * Reading goes through ScanTable, or straight through SQLite when only identifiers and digests are
 * wanted, and RowTaker collects the result into TableRows. TableWriter picks its route once, when
 * it is built: prepared SQLite statements if the connection has a handle, otherwise recordsets.
 * Device writes ask the gate before they touch the database. Table and field names are pasted into
 * the SQL, so a SyncTable must hold plain names and a valid keyField.
 */
#include "platform/activesync/table_rows.h"

#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sqlite_rows.h"

#include <QSet>

#include <sqlite3.h>

#include <memory>

namespace {

// The order of `fields` becomes the column order of the SELECT, so index i of a row read is field
// i, and keyField finds the identifier in it.
QString FieldList(const SyncTable& table)
{
    return table.fields.join(QStringLiteral(", "));
}

QString KeyName(const SyncTable& table)
{
    return table.fields.at(table.keyField);
}

/// The values of the current row of `set`, `count` of them.
void ReadCurrentRow(CVORecordset& set, int count, QVariantList& row)
{
    int available = 0;
    const QVariant* values = set.CurrentRowValues(available);
    row.resize(count);
    // The set may offer no direct values, or fewer than `count`; whatever is lacking is fetched
    // field by field.
    for (int i = 0; i < count; ++i)
        row[i] = values && i < available ? values[i] : set.GetFieldValue(i);
}

bool RunDeviceStatement(CVOConnection& connection, const QString& sql, DeviceWriteKind kind,
                        const QString& target, DeviceWriteGate& gate, QString& error)
{
    // The gate is asked before the statement runs, so a refused one leaves the database as it was,
    // and `error` carries the gate's reason.
    if (!gate.Allow(kind, target)) {
        error = gate.ErrorText();
        return false;
    }
    if (connection.Execute(sql))
        return true;
    error = connection.GetLastErrorInfo();
    return false;
}

} // namespace

std::optional<TableShape> ReadTableShape(CVOConnection& connection, const SyncTable& table,
                                         QString& error)
{
    CVORecordset set(connection);
    TableShape shape;
    // The condition is never true, so the set carries the column names without reading a row.
    if (!set.Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table.name), adOpenForwardOnly,
                  adLockReadOnly, adCmdText)) {
        // A table that is not there is an answer, not a failure: the shape goes back with `exists`
        // false and `missingFields` empty, so look at `exists` first.
        if (set.GetLastError() == vo_hr::kNoSuchTable)
            return shape;
        error = set.GetLastErrorInfo();
        return std::nullopt;
    }
    shape.exists = true;
    QSet<QString> present;
    // Both sides of the comparison are upper-cased, so a column that differs only in case counts
    // as present.
    for (int i = 0; i < set.GetFieldCount(); ++i)
        present.insert(set.GetFieldName(i).toUpper());
    for (const QString& field : table.fields) {
        if (!present.contains(field.toUpper()))
            shape.missingFields.append(field);
    }
    return shape;
}

bool ScanTable(CVOConnection& connection, const SyncTable& table, RowDigester& digester,
               const RowVisitor& visit, QString& error, int* keyless)
{
    CVORecordset set(connection);
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(FieldList(table), table.name);
    if (!set.Open(sql, adOpenForwardOnly, adLockReadOnly, adCmdText)) {
        error = set.GetLastErrorInfo();
        return false;
    }
    const int count = static_cast<int>(table.fields.size());
    QVariantList copied;
    for (; !set.IsEOF(); set.MoveNext()) {
        int available = 0;
        // The set's own values are used where possible, which saves copying each row. They are
        // copied only when the set offers none or too few.
        const QVariant* values = set.CurrentRowValues(available);
        if (!values || available < count) {
            ReadCurrentRow(set, count, copied);
            values = copied.constData();
        }
        const QVariant& key = values[table.keyField];
        if (key.isNull()) {
            if (keyless)
                ++*keyless;
            // The loop's MoveNext still runs, so a row without an identifier is passed over and
            // reading goes on.
            continue;
        }
        if (!visit(key.toString(), values, digester.Digest(values, count))) {
            error = QStringLiteral("%1: reading was stopped.").arg(table.name);
            return false;
        }
    }
    // The loop also ends when moving on fails, so the error must be checked here; otherwise a
    // table read halfway would pass for a complete one.
    if (set.GetLastError() != 0) {
        error = set.GetLastErrorInfo();
        return false;
    }
    return true;
}

namespace {

/// Prepares `rows` for reading and gives the function that takes a row into them: false for a
/// key seen before, which keeps its first row.
auto RowTaker(TableRows& rows, qsizetype expected)
{
    // Everything is cleared, `keyless` included, so this must run before a scan starts counting
    // into it. The returned function refers to `rows`, which must outlive it.
    rows = TableRows();
    rows.keys.reserve(expected);
    rows.digests.reserve(expected);
    rows.byKey.reserve(expected);
    return [&rows](const QString& key, const RowDigest& digest) { return rows.Add(key, digest); };
}

} // namespace

bool TableRows::Add(const QString& key, const RowDigest& digest)
{
    // One look-up for both the question and the place.
    const qsizetype seen = byKey.size();
    // The operator inserts a missing key, so an unchanged size means the key was already there.
    // Otherwise `at` refers to the new entry, which still needs its position: with three rows
    // held, the new one gets 3. `at` is valid only until `byKey` changes again.
    qsizetype& at = byKey[key];
    if (byKey.size() == seen)
        return false;
    at = keys.size();
    keys.append(key);
    digests.append(digest);
    return true;
}

bool ReadSQLiteTableRows(sqlite3* db, const SyncTable& table, RowDigester& digester,
                         TableRows& rows, QString& error, qsizetype expected,
                         const SyncRecordTable* known)
{
    const auto take = RowTaker(rows, expected);
    const bool read = ScanSQLiteTable(
        db, table, digester,
        [&](const QString& key, sqlite3_stmt*, const RowDigest& digest) {
            // The answer is ignored on purpose: a repeated identifier is dropped, and returning
            // true lets the scan go on.
            take(key, digest);
            return true;
        },
        error, &rows.keyless, known);
    if (!read)
        rows = TableRows();
    return read;
}

bool ReadTableRows(CVOConnection& connection, const SyncTable& table, RowDigester& digester,
                   TableRows& rows, QString& error, bool keepValues, bool keepPartial,
                   qsizetype expected, const SyncRecordTable* known)
{
    // The direct reader keeps no values and empties `rows` on failure, so it can serve only when
    // neither option is asked for. `known` is used on that route alone.
    if (!keepValues && !keepPartial) {
        if (sqlite3* direct = SQLiteHandleOf(connection))
            return ReadSQLiteTableRows(direct, table, digester, rows, error, expected, known);
    }
    const auto take = RowTaker(rows, expected);
    const qsizetype count = table.fields.size();
    const bool read = ScanTable(
        connection, table, digester,
        [&](const QString& key, const QVariant* values, const RowDigest& digest) {
            // Values are appended only for a row that was taken, which keeps `rows.rows` in step
            // with `keys`; a repeated identifier would otherwise shift all later rows. They are
            // copied because the pointer is good only during the call.
            if (take(key, digest) && keepValues)
                rows.rows.append(QVariantList(values, values + count));
            return true;
        },
        error, &rows.keyless);
    if (!read && !keepPartial)
        rows = TableRows();
    return read;
}

// Results are added to `rows`, which is not cleared first. With no keys, no statement is run and
// the answer is true.
bool FetchRows(CVOConnection& connection, const SyncTable& table, const QList<QString>& keys,
               RowDigester& digester, QHash<QString, std::pair<QVariantList, RowDigest>>& rows,
               QString& error)
{
    // A few statements of many identifiers each, so a server answers few round trips.
    constexpr qsizetype kKeysPerStatement = 100;
    const qsizetype count = table.fields.size();
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerStatement) {
        // mid() stops at the end of the list, so 250 keys give statements of 100, 100 and 50, each
        // with as many marks as it has keys.
        const QList<QString> chunk = keys.mid(from, kKeysPerStatement);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        CVORecordset set(connection);
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                .arg(FieldList(table), table.name, KeyName(table), marks.join(u','));
        if (!set.Open(sql, adOpenForwardOnly, adLockReadOnly, adCmdText,
                      QVariantList(chunk.cbegin(), chunk.cend()))) {
            error = set.GetLastErrorInfo();
            return false;
        }
        QVariantList row;
        for (; !set.IsEOF(); set.MoveNext()) {
            ReadCurrentRow(set, static_cast<int>(count), row);
            // Rows come back in whatever order the database chooses, so each is filed under the
            // identifier read from it, not under its place in `keys`.
            rows.insert(row.at(table.keyField).toString(),
                        {row, digester.Digest(row.constData(), row.size())});
        }
        if (set.GetLastError() != 0) {
            error = set.GetLastErrorInfo();
            return false;
        }
    }
    // An IN list says nothing about keys it did not find, so each requested key is looked up once
    // all the statements have run.
    for (const QString& key : keys) {
        if (!rows.contains(key)) {
            error = QStringLiteral("%1: the row %2 is no longer there.").arg(table.name, key);
            return false;
        }
    }
    return true;
}

// The table is copied, but the connection and the gate are only referred to and must outlive the
// writer. The handle is looked up once, and whether it is null decides the route of every later
// write.
TableWriter::TableWriter(CVOConnection& connection, const SyncTable& table, DeviceWriteGate* gate)
    : m_connection(connection)
    , m_table(table)
    , m_gate(gate)
    , m_db(SQLiteHandleOf(connection))
{
}

// Defined here, where the classes held by the unique pointers are complete; the header only
// declares them.
TableWriter::~TableWriter() = default;

bool TableWriter::Pass(DeviceWriteKind kind)
{
    // Cleared for each write, so a number from an earlier failure does not cling to a later one.
    // The text is not cleared and means something only after a write has returned false.
    m_error = 0;
    if (!m_gate || m_gate->Allow(kind, m_table.name))
        return true;
    m_error = m_gate->Error();
    m_errorText = m_gate->ErrorText();
    return false;
}

bool TableWriter::FailFrom(CVORecordset& set)
{
    m_errorText = set.GetLastErrorInfo();
    // Only a writer with a gate writes to the device, so only there does a failure get a
    // remote-API number; without one it stays 0.
    if (m_gate)
        m_error = DeviceStatementError(m_errorText);
    return false;
}

bool TableWriter::FailWith(const QString& engineText)
{
    m_errorText = engineText;
    if (m_gate)
        m_error = DeviceStatementError(m_errorText);
    return false;
}

// `key` is null for an insert and `values` is null for a deletion. The first write of a kind
// prepares its statement and later ones bind it anew.
bool TableWriter::WriteToSQLite(DeviceWriteKind kind, const QString* key, const QVariant* values)
{
    const int count = static_cast<int>(m_table.fields.size());
    std::unique_ptr<SQLiteRowStatement>& statement = kind == DeviceWriteKind::Insert   ? m_insert
                                                     : kind == DeviceWriteKind::Update ? m_update
                                                                                       : m_delete;
    if (!statement) {
        QStringList set;
        for (const QString& field : std::as_const(m_table.fields))
            set.append(field + QStringLiteral(" = ?"));
        const QString sql =
            kind == DeviceWriteKind::Insert
                ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table.name, FieldList(m_table),
                           QStringList(count, QStringLiteral("?")).join(u','))
            : kind == DeviceWriteKind::Update
                ? QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(m_table.name, set.join(QStringLiteral(", ")), KeyName(m_table))
                : QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table.name, KeyName(m_table));
        statement = std::make_unique<SQLiteRowStatement>(m_db, sql);
        if (!statement->IsValid()) {
            const QString error = statement->ErrorText();
            // An invalid statement is not kept, so the next write of this kind prepares it again.
            // The message is copied out first because it comes from the object being destroyed.
            statement.reset();
            return FailWith(error);
        }
    }
    sqlite3_stmt* row = statement->Get();
    // The identifier of the row written, and the values, live until the statement is reset.
    const QVariant keyValue = key ? QVariant(*key) : QVariant();
    const int fields = values ? count : 0;
    int result = SQLITE_OK;
    for (int i = 0; i < fields && result == SQLITE_OK; ++i)
        result = BindSQLiteValue(row, i + 1, values[i]);
    // The key's mark follows those of the fields. With three fields an update binds values to 1 to
    // 3 and the key to 4; a deletion binds no fields, so its key is 1.
    if (key && result == SQLITE_OK)
        result = BindSQLiteValue(row, fields + 1, keyValue);
    if (result == SQLITE_OK)
        result = sqlite3_step(row);
    // Taken before the statement is reset, since sqlite3_errmsg describes the latest call on the
    // handle.
    const QString error =
        result == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    // Done after failures too: the statement is used again, and must not keep bindings to values
    // that end with this call.
    sqlite3_reset(row);
    sqlite3_clear_bindings(row);
    if (result != SQLITE_DONE)
        return FailWith(error);
    // An update or deletion that matches no row still ends in SQLITE_DONE, so the count of changed
    // rows is what reveals a missing identifier. `m_error` stays 0, as the engine reported no
    // fault.
    if (key && sqlite3_changes(m_db) != 1) {
        m_errorText = QStringLiteral("%1: the row %2 is no longer there.").arg(m_table.name, *key);
        return false;
    }
    return true;
}

// Takes inserts and updates only; Delete has its own route. A null `key` means a new row. `values`
// must hold one value for each listed field, in order, as no length is passed along.
bool TableWriter::Write(DeviceWriteKind kind, const QString* key, const QVariant* values)
{
    if (!Pass(kind))
        return false;
    if (m_db)
        return WriteToSQLite(kind, key, values);
    if (!m_rows) {
        // An editable set is one opened on a whole table; the listed fields are found in it.
        auto rows = std::make_unique<CVORecordset>(m_connection);
        if (!rows->Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(m_table.name),
                        adOpenForwardOnly, adLockOptimistic, adCmdText))
            return FailFrom(*rows);
        m_positions.clear();
        for (const QString& field : std::as_const(m_table.fields)) {
            // SELECT * returns the table's own column order, which may differ from the list, so
            // each field's position is looked up once and kept.
            m_positions.append(rows->FindField(field));
            if (m_positions.last() < 0) {
                m_errorText = QStringLiteral("%1 has no field %2.").arg(m_table.name, field);
                return false;
            }
        }
        // The set is kept only once all the fields are found, so a failed attempt leaves `m_rows`
        // null and the next write starts over.
        m_rows = std::move(rows);
    }
    if (!(key ? m_rows->EditByKey(*key) : m_rows->AddNew()))
        return FailFrom(*m_rows);
    for (qsizetype i = 0; i < m_positions.size(); ++i) {
        if (!m_rows->SetFieldValue(m_positions[i], values[i]))
            return FailFrom(*m_rows);
    }
    if (!m_rows->SetUpdate()) {
        // The error is taken before the pending edit is cancelled, so that it is the one from the
        // failed update.
        FailFrom(*m_rows);
        m_rows->CancelUpdate();
        return false;
    }
    return true;
}

bool TableWriter::Insert(const QVariantList& row)
{
    return Write(DeviceWriteKind::Insert, nullptr, row.constData());
}

bool TableWriter::Insert(const QVariant* values)
{
    return Write(DeviceWriteKind::Insert, nullptr, values);
}

bool TableWriter::Update(const QString& key, const QVariantList& row)
{
    return Write(DeviceWriteKind::Update, &key, row.constData());
}

bool TableWriter::Delete(const QString& key)
{
    if (!Pass(DeviceWriteKind::Delete))
        return false;
    if (m_db)
        return WriteToSQLite(DeviceWriteKind::Delete, &key, nullptr);
    if (!m_statement)
        m_statement = std::make_unique<CVORecordset>(m_connection);
    // The same recordset object is opened anew for each deletion, with the identifier as its one
    // parameter.
    if (!m_statement->Open(
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table.name, KeyName(m_table)),
            adOpenForwardOnly, adLockReadOnly, adCmdText, {key}))
        return FailFrom(*m_statement);
    if (m_statement->RowsAffected() != 1) {
        m_errorText = QStringLiteral("%1: the row %2 is no longer there.").arg(m_table.name, key);
        return false;
    }
    return true;
}

bool CreateDeviceTable(CVOConnection& connection, const SyncTable& table, DeviceWriteGate& gate,
                       QString& error, bool withKey)
{
    QStringList fields;
    // Only the key field gets a constraint. Fields FLD_NOTE and FLD_GUID give "FLD_NOTE, FLD_GUID
    // NOT NULL PRIMARY KEY". NOT NULL is spelled out because SQLite otherwise admits NULL in such
    // a primary key.
    for (int i = 0; i < table.fields.size(); ++i)
        fields.append(i != table.keyField ? table.fields[i]
                      : withKey ? table.fields[i] + QStringLiteral(" NOT NULL PRIMARY KEY")
                                : table.fields[i] + QStringLiteral(" NOT NULL"));
    const QString sql =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, fields.join(QStringLiteral(", ")));
    return RunDeviceStatement(connection, sql, DeviceWriteKind::CreateTable, table.name, gate,
                              error);
}

// The index on table T is named T_KEY. SQLite refuses to build it if two rows already share an
// identifier, so repeats in a table filled beforehand show up here as a failure. The gate sees
// this as part of creating the table.
bool CreateDeviceKeyIndex(CVOConnection& connection, const SyncTable& table, DeviceWriteGate& gate,
                          QString& error)
{
    const QString sql =
        QStringLiteral("CREATE UNIQUE INDEX %1_KEY ON %1 (%2)").arg(table.name, KeyName(table));
    return RunDeviceStatement(connection, sql, DeviceWriteKind::CreateTable, table.name, gate,
                              error);
}

// `field` goes into the statement as it is, so it must be a plain name like those in the list.
// Rows already in the table read NULL in the new column.
bool AddDeviceField(CVOConnection& connection, const SyncTable& table, const QString& field,
                    DeviceWriteGate& gate, QString& error)
{
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table.name, field);
    return RunDeviceStatement(connection, sql, DeviceWriteKind::AddField, table.name, gate, error);
}

quint32 DeviceStatementError(const QString& engineText)
{
    // SQLite's own words for a full file system, or a database at its size limit.
    if (engineText.contains(QLatin1StringView("database or disk is full")))
        return rapi::kErrorDiskFull;
    // Every other failure gets this one number, so the cause has to be read from the error text.
    return rapi::kErrorAccessDenied;
}
