#include "platform/activesync/table_rows.h"

#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "platform/activesync/remote_result.h"

#include <QSet>

#include <memory>

namespace {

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
    for (int i = 0; i < count; ++i)
        row[i] = values && i < available ? values[i] : set.GetFieldValue(i);
}

bool RunDeviceStatement(CVOConnection& connection, const QString& sql, DeviceWriteKind kind,
                        const QString& target, DeviceWriteGate& gate, QString& error)
{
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
    if (!set.Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table.name), adOpenForwardOnly,
                  adLockReadOnly, adCmdText)) {
        if (set.GetLastError() == vo_hr::kNoSuchTable)
            return shape;
        error = set.GetLastErrorInfo();
        return std::nullopt;
    }
    shape.exists = true;
    QSet<QString> present;
    for (int i = 0; i < set.GetFieldCount(); ++i)
        present.insert(set.GetFieldName(i).toUpper());
    for (const QString& field : table.fields) {
        if (!present.contains(field.toUpper()))
            shape.missingFields.append(field);
    }
    return shape;
}

bool ReadTableRows(CVOConnection& connection, const SyncTable& table, RowDigester& digester,
                   TableRows& rows, QString& error, bool keepPartial)
{
    rows = TableRows();
    CVORecordset set(connection);
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(FieldList(table), table.name);
    if (!set.Open(sql, adOpenForwardOnly, adLockReadOnly, adCmdText)) {
        error = set.GetLastErrorInfo();
        return false;
    }
    const int count = static_cast<int>(table.fields.size());
    QVariantList row;
    for (; !set.IsEOF(); set.MoveNext()) {
        ReadCurrentRow(set, count, row);
        const QVariant& key = row.at(table.keyField);
        if (key.isNull()) {
            ++rows.keyless;
            continue;
        }
        const QString keyText = key.toString();
        if (rows.byKey.contains(keyText))
            continue;
        rows.byKey.insert(keyText, rows.rows.size());
        rows.digests.append(digester.Digest(row.constData(), row.size()));
        rows.rows.append(row);
    }
    if (set.GetLastError() != 0) {
        error = set.GetLastErrorInfo();
        if (!keepPartial)
            rows = TableRows();
        return false;
    }
    return true;
}

TableWriter::TableWriter(CVOConnection& connection, const SyncTable& table, DeviceWriteGate* gate)
    : m_connection(connection)
    , m_table(table)
    , m_gate(gate)
    , m_set(std::make_unique<CVORecordset>(connection))
{
    QStringList marks;
    QStringList assignments;
    for (const QString& field : table.fields) {
        marks.append(QStringLiteral("?"));
        assignments.append(field + QStringLiteral(" = ?"));
    }
    m_insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table.name, FieldList(table), marks.join(QStringLiteral(", ")));
    m_update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                   .arg(table.name, assignments.join(QStringLiteral(", ")), KeyName(table));
    m_delete = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.name, KeyName(table));
}

TableWriter::~TableWriter() = default;

bool TableWriter::Run(DeviceWriteKind kind, const QString& sql, const QVariantList& values,
                      bool oneRow)
{
    m_error = 0;
    if (m_gate && !m_gate->Allow(kind, m_table.name)) {
        m_error = m_gate->Error();
        m_errorText = m_gate->ErrorText();
        return false;
    }
    if (!m_set->Open(sql, adOpenForwardOnly, adLockReadOnly, adCmdText, values)) {
        m_errorText = m_set->GetLastErrorInfo();
        if (m_gate)
            m_error = DeviceStatementError(m_errorText);
        return false;
    }
    if (oneRow && m_set->RowsAffected() != 1) {
        m_errorText = QStringLiteral("%1: the row %2 is no longer there.")
                          .arg(m_table.name, values.last().toString());
        return false;
    }
    return true;
}

bool TableWriter::Insert(const QVariantList& row)
{
    return Run(DeviceWriteKind::Insert, m_insert, row, false);
}

bool TableWriter::Update(const QString& key, const QVariantList& row)
{
    QVariantList values = row;
    values.append(key);
    return Run(DeviceWriteKind::Update, m_update, values, true);
}

bool TableWriter::Delete(const QString& key)
{
    return Run(DeviceWriteKind::Delete, m_delete, {key}, true);
}

bool CreateDeviceTable(CVOConnection& connection, const SyncTable& table, DeviceWriteGate& gate,
                       QString& error)
{
    QStringList fields;
    for (int i = 0; i < table.fields.size(); ++i)
        fields.append(i == table.keyField
                          ? table.fields[i] + QStringLiteral(" NOT NULL PRIMARY KEY")
                          : table.fields[i]);
    const QString sql =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, fields.join(QStringLiteral(", ")));
    return RunDeviceStatement(connection, sql, DeviceWriteKind::CreateTable, table.name, gate,
                              error);
}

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
    return rapi::kErrorAccessDenied;
}
