/*
 * Opens, queries and creates databases through Qt Sql, starting from a connection text.
 * CVOConnection parses its locator's text into a spec, opens a handle with it and owns that
 * handle, while others get a weak pointer. Statements run on a recordset made for the one call,
 * and VOTransaction ties begin, commit and rollback to a scope. A new table is first described on
 * a CVOTable and then created by CVOCatalog over a connection of its own. Where a helper object
 * fails, its error is copied to the object the caller asked, because the helper is gone after the
 * call.
 */
#include "data_access/connection.h"

#include "data_access/data_source_locator.h"
#include "data_access/rowmill_app.h"
#include "data_access/sql_connection.h"
#include "data_access/sql_dialect.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

// Just the locator's address is kept, so the locator must outlive the connection. Its text is read
// again at each use, so a change to it takes effect with the next Connect.
CVOConnection::CVOConnection(CVOLocator& locator)
    : m_locator(&locator)
{
}

CVOConnection::~CVOConnection() = default;

const QString& CVOConnection::GetProvider() const
{
    return m_locator->GetLocator();
}

ConnectionSpec CVOConnection::Spec() const
{
    return ParseConnectionText(m_locator->GetLocator(), m_locator->GetDbType());
}

int CVOConnection::Connect()
{
    // The old handle goes before the new one is tried, so a failed Connect leaves the object
    // closed rather than still on the previous database.
    m_handle.reset();
    auto handle = std::make_shared<SqlConnectionHandle>();
    VOErrorReport error;
    if (!handle->Open(Spec(), error)) {
        ProcessErrors(error);
        return 0;
    }
    // The handle is stored after Open has succeeded, so a half-opened one never becomes visible
    // through Handle or IsOpen.
    m_handle = std::move(handle);
    return 1;
}

int CVOConnection::IsOpen() const
{
    // Both tests are needed: there may be no handle, or a handle whose connection is no longer
    // open.
    return m_handle && m_handle->IsOpen() ? 1 : 0;
}

void CVOConnection::Disconnect()
{
    m_handle.reset();
}

std::weak_ptr<SqlConnectionHandle> CVOConnection::Handle() const
{
    if (!IsOpen()) {
        return {};
    }
    return m_handle;
}

QString CVOConnection::WholeTransactionClause() const
{
    return IsOpen() ? m_handle->Dialect().WholeTransactionClause() : QString();
}

int CVOConnection::Execute(const QString& sql, CursorTypeEnum cursor, LockTypeEnum lock,
                           const QVariantList& values)
{
    // The set ends with this call, so rows of a query are dropped and success is all the caller
    // learns.
    CVORecordset set(*this);
    if (set.Open(sql, cursor, lock, adCmdUnknown, values)) {
        return 1;
    }
    CopyErrorFrom(set);
    return 0;
}

int CVOConnection::DataSrcExists()
{
    // The probe has its own handle, so a connection or transaction open on this object is not
    // disturbed.
    CVOConnection probe(*m_locator);
    if (probe.Connect()) {
        return 1;
    }
    CopyErrorFrom(probe);
    return 0;
}

// A 0 from DataSrcExists can also mean a refused login or a silent server, so code that is about
// to create a database should ask here instead.
int CVOConnection::DataSrcMissing() const
{
    const ConnectionSpec spec = Spec();
    return SqlDialect::For(spec.engine).IsMissing(spec) ? 1 : 0;
}

int CVOConnection::TableExists(const QString& table, int& exists)
{
    QString reason;
    const std::optional<QString> name = VOMakeTableName(table, &reason);
    // A table name cannot be bound as a value and goes into the statement's text, so it is
    // validated before any SQL is built.
    if (!name) {
        ProcessErrors(VOErrorReport{vo_hr::kInvalidArg, {}, reason});
        return 0;
    }
    // Asked on this connection only where a failed statement leaves an open transaction
    // alone: a server aborts the whole transaction at the first error.
    std::optional<CVOConnection> probe;
    // An open SQLite connection is asked directly, so a table created in its uncommitted
    // transaction counts as existing. A probe does not share the caller's transaction.
    if (!IsOpen() || m_handle->Dialect().Engine() != VOEngine::SQLite) {
        probe.emplace(*m_locator);
        if (!probe->Connect()) {
            CopyErrorFrom(*probe);
            return 0;
        }
    }
    CVOConnection& asked = probe ? *probe : *this;
    const QString sql = FormatText(RowmillString(ids::IDS_SELECT_FROM_23216), {*name});
    if (asked.Execute(sql, adOpenForwardOnly, adLockReadOnly)) {
        exists = 1;
        return 1;
    }
    // When this connection itself was asked, Execute has already recorded the missing table here,
    // so an error can be on record although the question was answered with 1.
    if (asked.GetLastError() == vo_hr::kNoSuchTable) {
        exists = 0;
        return 1;
    }
    // Without a probe the error is already on this object.
    if (probe) {
        CopyErrorFrom(*probe);
    }
    return 0;
}

int CVOConnection::CreateDataSrc()
{
    // The catalog needs no text of its own because Create takes the text as an argument; the kept
    // one serves AppendTable.
    CVOCatalog catalog(nullptr, m_locator->GetDbType());
    if (catalog.Create(GetProvider().toUtf8().constData())) {
        return 1;
    }
    CopyErrorFrom(catalog);
    return 0;
}

// Nested calls are not counted: a second begin goes to the driver like the first.
int CVOConnection::BeginTrans()
{
    if (!IsOpen()) {
        ProcessErrors(VOErrorReport{vo_hr::kObjectClosed, {}, QStringLiteral("not connected")});
        return 0;
    }
    if (!m_handle->Database().transaction()) {
        ProcessSqlError(m_handle->Database().lastError(), m_handle->Dialect().Engine());
        return 0;
    }
    return 1;
}

int CVOConnection::CommitTrans()
{
    if (!IsOpen()) {
        ProcessErrors(VOErrorReport{vo_hr::kObjectClosed, {}, QStringLiteral("not connected")});
        return 0;
    }
    if (!m_handle->Database().commit()) {
        ProcessSqlError(m_handle->Database().lastError(), m_handle->Dialect().Engine());
        return 0;
    }
    return 1;
}

int CVOConnection::RollbackTrans()
{
    if (!IsOpen()) {
        ProcessErrors(VOErrorReport{vo_hr::kObjectClosed, {}, QStringLiteral("not connected")});
        return 0;
    }
    if (!m_handle->Database().rollback()) {
        ProcessSqlError(m_handle->Database().lastError(), m_handle->Dialect().Engine());
        return 0;
    }
    return 1;
}

// A failed begin leaves the guard inactive, with the error on the connection. Check IsActive
// before running statements, or they run outside a transaction. The connection must outlive the
// guard.
VOTransaction::VOTransaction(CVOConnection& connection)
    : m_connection(connection)
    , m_active(connection.BeginTrans() != 0)
{
}

VOTransaction::~VOTransaction()
{
    if (m_active) {
        // The result cannot be returned from a destructor; a failed rollback shows only as the
        // error recorded on the connection.
        m_connection.RollbackTrans();
    }
}

int VOTransaction::Commit()
{
    if (!m_active) {
        return 0;
    }
    // Cleared before the attempt, so the guard ends the transaction once: a second Commit gives 0
    // without reaching the connection, and the destructor does nothing.
    m_active = false;
    return m_connection.CommitTrans();
}

CVOTable::CVOTable() = default;

CVOTable::~CVOTable() = default;

int CVOTable::SetName(const char* name)
{
    QString reason;
    const std::optional<QString> valid = VOMakeTableName(QString::fromUtf8(name), &reason);
    // A refused name leaves the one set earlier in place.
    if (!valid) {
        ProcessErrors(VOErrorReport{vo_hr::kInvalidArg, {}, reason});
        return 0;
    }
    m_name = valid->toUtf8().constData();
    return 1;
}

int CVOTable::AppendColumn(const char* name, bool text, long size, bool nullable)
{
    const QString column = QString::fromUtf8(name);
    // Column names go unquoted into the CREATE TABLE text, which is why nothing but plain
    // identifiers is accepted. Duplicates are not checked here.
    if (!IsPlainIdentifier(column)) {
        ProcessErrors(VOErrorReport{
            vo_hr::kInvalidArg, {}, QStringLiteral("invalid column name \"%1\"").arg(column)});
        return 0;
    }
    m_columns.append(Column{column, text, size, nullable});
    return 1;
}

int CVOTable::AppendSmallIntColumn(const char* name, long size, bool nullable)
{
    // The size is stored, but CreateStatement writes none for a Smallint column.
    return AppendColumn(name, false, size, nullable);
}

int CVOTable::AppendVarWCharColumn(const char* name, long size, bool nullable)
{
    return AppendColumn(name, true, size, nullable);
}

int CVOTable::SetPrimaryKey(const char* keyName, const char* column)
{
    const QString key = QString::fromUtf8(keyName);
    const QString on = QString::fromUtf8(column);
    // Both names are checked before either is stored, so a refused call keeps the earlier key
    // whole. Whether the column has been appended is not checked.
    if (!IsPlainIdentifier(key) || !IsPlainIdentifier(on)) {
        ProcessErrors(VOErrorReport{vo_hr::kInvalidArg, {}, QStringLiteral("invalid key")});
        return 0;
    }
    m_keyName = key;
    m_keyColumn = on;
    return 1;
}

// Table T with Id (not null), Name (text, 50, nullable) and key PK_T on Id gives: CREATE TABLE T
// (Id Smallint NOT NULL,Name Varchar (50) NULL,CONSTRAINT PK_T PRIMARY KEY (Id)).
QString CVOTable::CreateStatement() const
{
    QStringList parts;
    for (const Column& column : m_columns) {
        QString part = column.name;
        part += column.text ? QStringLiteral(" Varchar (%1)").arg(column.size)
                            : QStringLiteral(" Smallint");
        part += column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        parts.append(part);
    }
    if (!m_keyColumn.isEmpty()) {
        parts.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(m_keyName, m_keyColumn));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(m_name.ToQString(), parts.join(u','));
}

CVOCatalog::CVOCatalog(const char* text, VOLocatorADODbType type)
    : m_text(text ? text : "")
    , m_type(type)
{
}

CVOCatalog::~CVOCatalog() = default;

int CVOCatalog::Create(const char* connectionText)
{
    if (!connectionText) {
        return 0;
    }
    // The argument is parsed, not the text kept by the constructor; the kept type still decides
    // how it is read.
    const ConnectionSpec spec = ParseConnectionText(QString::fromUtf8(connectionText), m_type);
    VOErrorReport error;
    if (!SqlDialect::For(spec.engine).CreateDatabase(spec, error)) {
        ProcessErrors(error);
        return 0;
    }
    return 1;
}

int CVOCatalog::AppendTable(CVOTable& table)
{
    if (QString::fromUtf8(table.GetName()).isEmpty()) {
        ProcessErrors(
            VOErrorReport{vo_hr::kInvalidArg, {}, QStringLiteral("the table has no name")});
        return 0;
    }
    // This connection lasts for the one call, so the table is created outside any transaction the
    // caller has open elsewhere.
    SqlConnectionHandle connection;
    VOErrorReport error;
    if (!connection.Open(ParseConnectionText(m_text.ToQString(), m_type), error)) {
        ProcessErrors(error);
        return 0;
    }
    // Declared after the connection so that it is destroyed first; Qt wants queries gone before
    // their connection is removed.
    QSqlQuery query(connection.Database());
    if (!query.exec(table.CreateStatement())) {
        ProcessSqlError(query.lastError(), connection.Dialect().Engine());
        return 0;
    }
    return 1;
}
