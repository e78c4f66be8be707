// The tables of the data source that is set up, and their rows through the active set.

#include "data_access/data_source_manager.h"

#include "data_access/record_base.h"
#include "data_access/rowmill_app.h"
#include "data_access/sql_dialect.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

namespace {

const QString kNoActiveSet = QStringLiteral("no active set");
const QString kNoDataSource = QStringLiteral("no data source set up");

} // namespace

// ---- tables ---------------------------------------------------------------------------------

int CVOSrcMgr::InitDataSrcTable(const QString& table, CVORec& record)
{
    return InitDataSrcTable(table, record.GetSchema(), record.GetSchemaSize());
}

// Makes sure the table is there: 1 when it already exists or was created, 0 without a connection
// or when the check or the creation fails. An existing table is taken as it is; its columns are
// not compared with the schema.
int CVOSrcMgr::InitDataSrcTable(const QString& table, const _VORECCOL* schema, int count)
{
    if (!m_connection) {
        return 0;
    }
    const QString& details = RowmillString(ids::IDS_ERROR_INFORMATION);
    const QString& creating = RowmillString(ids::IDS_ERROR_CREATING_DATA_SOURCE);
    int exists = 0;
    // The return value tells whether the check itself worked, and exists carries its answer, so a
    // failed check is not mistaken for a missing table.
    if (!m_connection->TableExists(table, exists)) {
        ShowFailure(RowmillString(ids::IDS_FAILED_TO_CHECK_FOR_DATA) + table +
                        RowmillString(ids::IDS_FMT_23329) + ShownLocator() + details +
                        ShownConnectionError(),
                    creating);
        return 0;
    }
    if (exists) {
        return 1;
    }
    // The existence probe accepted the name, so it is a valid table name.
    const QString name = VOMakeTableName(table).value_or(table);
    QString statement;
    BuildTblSQL(statement, name, schema, count);
    if (!m_connection->Execute(statement)) {
        ShowFailure(RowmillString(ids::IDS_FAILED_TO_CREATE_A_NEW_23553) + table +
                        RowmillString(ids::IDS_FMT_23329) + ShownLocator() + details +
                        ShownConnectionError(),
                    creating);
        return 0;
    }
    // Indexes come after the table they refer to. A failed one is shown as a warning and the loop
    // goes on, so the result is still 1 and the table remains usable without that index.
    for (int i = 0; i < count; ++i) {
        const _VORECCOL& column = schema[i];
        if (!column.bIndexed) {
            continue;
        }
        const QString columnName = QString::fromUtf8(column.pszName);
        // The builder assigns the whole string, so reusing statement leaves nothing of the
        // previous SQL in it.
        BuildTblIndexSQL(statement, name, columnName, column.bUniqueIndex);
        if (!m_connection->Execute(statement)) {
            ShowFailure(RowmillString(ids::IDS_FAILED_TO_CREATE_A_NEW_23328) + table +
                            RowmillString(ids::IDS_FIELD) + columnName +
                            RowmillString(ids::IDS_SOURCE) + ShownLocator() + details +
                            ShownConnectionError(),
                        RowmillString(ids::IDS_WARNING_CREATING_DATA_SOURCE));
        }
    }
    return 1;
}

// Writes each column as name, type, nullability and optional primary key, in schema order. The
// table name goes in as given, so the caller passes one that has been through VOMakeTableName.
int CVOSrcMgr::BuildTblSQL(QString& statement, const QString& table, const _VORECCOL* schema,
                           int count)
{
    statement = RowmillString(ids::IDS_CREATE_TABLE) + table +
                RowmillString(ids::IDS_SPACE_OPEN_PAREN_23312);
    for (int i = 0; i < count; ++i) {
        const _VORECCOL& column = schema[i];
        statement += QString::fromUtf8(column.pszName);
        switch (column.nType) {
        case VOCOL_SMALLINT:
            statement += RowmillString(ids::IDS_SMALLINT);
            break;
        case VOCOL_VARCHAR:
            // VARCHAR is the one type here that takes a length; nLength is not used for the
            // others.
            statement += RowmillString(ids::IDS_VARCHAR) +
                         FormatText(RowmillString(ids::IDS_FMT_23145), {column.nLength});
            break;
        case VOCOL_TEXT:
            statement += RowmillString(ids::IDS_TEXT);
            break;
        case VOCOL_FLOAT:
            statement += RowmillString(ids::IDS_FLOAT);
            break;
        default:
            break;
        }
        statement +=
            column.bNullable ? RowmillString(ids::IDS_NULL) : RowmillString(ids::IDS_NOT_NULL);
        if (column.bPrimaryKey) {
            statement += RowmillString(ids::IDS_PRIMARY_KEY);
        }
        // A comma follows each column but the last: with three columns, after index 0 and 1 and
        // not after 2.
        if (i + 1 < count) {
            statement += RowmillString(ids::IDS_COMMA);
        }
    }
    statement += RowmillString(ids::IDS_CLOSE_PAREN_23277);
    return 1;
}

// Joins table and column into the index name: table Jobs and column Code give Jobs_Code. The
// statement holds one column, so each indexed column gets an index of its own.
int CVOSrcMgr::BuildTblIndexSQL(QString& statement, const QString& table, const QString& column,
                                bool unique)
{
    // Index names are unique per database on the server, so each carries its table's name.
    statement = RowmillString(unique ? ids::IDS_CREATE_UNIQUE_INDEX : ids::IDS_CREATE_INDEX) +
                table + u'_' + column + RowmillString(ids::IDS_I_ON) + table +
                RowmillString(ids::IDS_SPACE_OPEN_PAREN_23312) + column +
                RowmillString(ids::IDS_CLOSE_PAREN_23277);
    return 1;
}

// Removes the table if it is there. A table that does not exist counts as success, so the call can
// be repeated; without a connection it returns 0 and shows no message.
int CVOSrcMgr::DropTable(const QString& table)
{
    if (!m_connection) {
        return 0;
    }
    int exists = 0;
    if (!m_connection->TableExists(table, exists)) {
        ShowFailure(RowmillString(ids::IDS_FAILED_TO_CHECK_FOR_DATA) + table +
                        RowmillString(ids::IDS_FMT_23329) + ShownLocator() +
                        RowmillString(ids::IDS_ERROR_INFORMATION) + ShownConnectionError(),
                    RowmillString(ids::IDS_ERROR_CREATING_DATA_SOURCE));
        return 0;
    }
    if (!exists) {
        return 1;
    }
    const QString name = VOMakeTableName(table).value_or(table);
    if (m_connection->Execute(RowmillString(ids::IDS_DROP_TABLE) + name)) {
        return 1;
    }
    ShowFailure(RowmillString(ids::IDS_FAILED_TO_DROP_DATA_TABLE) + table +
                    RowmillString(ids::IDS_FMT_23329) + ShownLocator() +
                    RowmillString(ids::IDS_ERROR_INFORMATION) + ShownConnectionError(),
                RowmillString(ids::IDS_ERROR_ACCESSING_DATA_SOURCE));
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------

void CVOSrcMgr::RecordError(long code, const QString& text)
{
    m_lastError = code;
    m_lastErrorText = text;
}

// Copies the active set's last error into the manager, so m_activeSet must not be null. The prefix
// and the set's text are joined by a comma when both are present: "Store failed" and "disk full"
// give "Store failed, disk full", while an empty text leaves "Store failed" alone. The joined text
// passes through Masked before it is kept.
void CVOSrcMgr::TakeSetError(const QString& prefix)
{
    const QString& info = m_activeSet->GetLastErrorInfo();
    QString text = prefix;
    if (!prefix.isEmpty() && !info.isEmpty()) {
        text += QStringLiteral(", ");
    }
    RecordError(m_activeSet->GetLastError(), Masked(text + info));
}

// The common path of Query, OpenTable and OpenKeyedTable. On success the set stands on its first
// row, if it has one; on failure the reason is in the last error and 0 is returned.
int CVOSrcMgr::OpenActiveSet(const QString& source, int editable, CommandTypeEnum command,
                             const QVariantList& values)
{
    if (!m_connection) {
        RecordError(vo_hr::kUnexpected, kNoDataSource);
        return 0;
    }
    // One set is created on first use and opened again for each later source, so a new query
    // replaces the rows of the one before.
    if (!m_activeSet) {
        m_activeSet = std::make_unique<CVORecordset>(*m_connection);
    }
    // The set is about to hold another source, so the remembered table no longer describes it.
    // Clearing before the open also covers an open that fails.
    m_keyedTable.clear();
    const bool edit = editable != 0;
    // An editable set gets a dynamic cursor with optimistic locking; one that is just read gets
    // the forward-only, read-only pair.
    if (m_activeSet->Open(source, edit ? adOpenDynamic : adOpenForwardOnly,
                          edit ? adLockOptimistic : adLockReadOnly, command, values)) {
        m_activeSet->MoveFirst();
        return 1;
    }
    TakeSetError({});
    return 0;
}

int CVOSrcMgr::Query(const QString& sql, int editable, const QVariantList& values)
{
    return OpenActiveSet(sql, editable, adCmdUnknown, values);
}

int CVOSrcMgr::OpenTable(const QString& table, int editable)
{
    return OpenActiveSet(table, editable, adCmdTable);
}

// Without a set this reports the end, so a loop over rows stops at once instead of reaching a null
// set.
int CVOSrcMgr::IsEOF()
{
    return m_activeSet ? m_activeSet->IsEOF() : 1;
}

// Returns 1 when a step was taken, not when a row follows. On a set of three rows, the third call
// still returns 1 although it moves past the last row, so callers test IsEOF before reading.
int CVOSrcMgr::MoveNext()
{
    if (IsEOF()) {
        return 0;
    }
    m_activeSet->MoveNext();
    return 1;
}

// The return value and got must be read together: 0 is an error, 1 with got 0 is the end of the
// rows, and 1 with got 1 is a loaded record.
int CVOSrcMgr::GetQueryRecord(CVORec& record, int& got, int advance)
{
    got = 0;
    if (!m_activeSet) {
        RecordError(vo_hr::kUnexpected, kNoActiveSet);
        return 0;
    }
    if (m_activeSet->IsEOF()) {
        return 1;
    }
    int loaded = 0;
    try {
        loaded = record.Load(m_activeSet.get());
    } catch (...) {
        // A record class's own fault must not end the program.
        RecordError(vo_hr::kException, QStringLiteral("DISP_E_EXCEPTION"));
        return 0;
    }
    if (loaded != 1) {
        TakeSetError({});
        return 0;
    }
    got = 1;
    // The step is taken only after a successful load, so a row that fails to load stays current.
    if (advance) {
        m_activeSet->MoveNext();
    }
    return 1;
}

// Adds a row and fills it from the record. No SetUpdate is called here; that is the job of Update,
// which the caller runs afterwards.
int CVOSrcMgr::Insert(const CVORec& record)
{
    if (!m_activeSet) {
        RecordError(vo_hr::kUnexpected, kNoActiveSet);
        return 0;
    }
    if (!m_activeSet->AddNew()) {
        TakeSetError(QStringLiteral("AddNew failed"));
        return 0;
    }
    if (record.Store(m_activeSet.get()) == 1) {
        return 1;
    }
    // The error is taken before the cancel, so the one recorded belongs to the failed store and
    // not to the cleanup.
    TakeSetError(QStringLiteral("Store failed"));
    m_activeSet->CancelUpdate();
    return 0;
}

// Writes the record's fields into the current row, leaving the final SetUpdate to Update. With no
// active set it returns 0 and leaves the last error as it was.
int CVOSrcMgr::Modify(const CVORec& record)
{
    if (!m_activeSet) {
        return 0;
    }
    if (record.Store(m_activeSet.get()) == 1) {
        return 1;
    }
    TakeSetError({});
    m_activeSet->CancelUpdate();
    return 0;
}

// Keeps an editable set open on one table, so a run of key-based changes to the same table opens
// it once. The comparison uses the name exactly as the caller wrote it; another spelling opens the
// set again.
bool CVOSrcMgr::OpenKeyedTable(const QString& table)
{
    if (m_activeSet && m_activeSet->IsOpen() && !m_keyedTable.isEmpty() && m_keyedTable == table) {
        return true;
    }
    QString reason;
    const std::optional<QString> name = VOMakeTableName(table, &reason);
    if (!name) {
        RecordError(vo_hr::kInvalidArg, reason);
        return false;
    }
    // An empty editable set on the table gives the column names the record writes.
    if (!OpenActiveSet(QStringLiteral("SELECT * FROM %1 WHERE 0").arg(*name), 1, adCmdText)) {
        return false;
    }
    // Stored after the open, because OpenActiveSet clears it.
    m_keyedTable = table;
    return true;
}

// Changes the named columns of the row found by key. Columns and values are matched by position,
// and the row is written by one SetUpdate after all of them are set, so a column that fails
// cancels the whole edit.
int CVOSrcMgr::ModifyColumnsByKey(const QString& table, const QStringList& columns,
                                  const QVariantList& values, const QString& key)
{
    if (!OpenKeyedTable(table)) {
        return 0;
    }
    if (!m_activeSet->EditByKey(key)) {
        TakeSetError({});
        return 0;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // QVariantList::value gives an invalid QVariant past the end, so a values list shorter
        // than columns does not read out of range.
        if (m_activeSet->SetFieldValue(columns.at(i), values.value(i)) != 1) {
            TakeSetError(QStringLiteral("Store failed"));
            m_activeSet->CancelUpdate();
            return 0;
        }
    }
    if (!m_activeSet->SetUpdate()) {
        TakeSetError({});
        m_activeSet->CancelUpdate();
        return 0;
    }
    return 1;
}

// Completes the edit begun by Insert or Modify. On failure the error is recorded but the edit is
// not cancelled here; the caller can do that with CancelUpdate.
int CVOSrcMgr::Update()
{
    if (!m_activeSet) {
        return 0;
    }
    if (m_activeSet->SetUpdate()) {
        return 1;
    }
    TakeSetError({});
    return 0;
}

int CVOSrcMgr::CancelUpdate()
{
    if (!m_activeSet) {
        return 0;
    }
    if (m_activeSet->CancelUpdate()) {
        return 1;
    }
    TakeSetError({});
    return 0;
}
