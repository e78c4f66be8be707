/*
 * Carries out record reads and writes through one shared data-source manager and reduces each
 * outcome to 1 or 0. A failed manager call goes through Fail, which keeps the code and shows a
 * box; a missing manager only sets the code. Statements are run with the identifier bound, while a
 * readable copy is built for messages. Since all objects share one active set, a Query or
 * OpenTableForAdding must come before the calls that use its row or table, with no other statement
 * in between.
 */
#include "core/records/data_source_mixin.h"

#include "core/records/table_names.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "data_access/data_source_manager.h"
#include "data_access/record_base.h"
#include "resources/string_ids.h"

namespace {

// Returns a reference to the static pointer, so the getter and setter work on the same slot. Only
// the pointer is kept: nothing here creates or deletes a manager.
CVOSrcMgr*& appManager()
{
    static CVOSrcMgr* manager = nullptr;
    return manager;
}

constexpr long kUnexpected = static_cast<long>(0x8000FFFFu);
constexpr unsigned kStopIcon = 16;

/// " WHERE FLD_GUID=" as the statements use it, before the identifier.
QString whereIdPrefix()
{
    // The resource text ends in an opening quote because ShownStatement puts the identifier
    // straight after it. A bound statement must lose that quote, or the ? would be read as part of
    // a text and not as a parameter.
    QString where = GetResString(ids::IDS_WHERE_FLD_GUID);
    where.chop(1); // the opening quote of the literal
    return where;
}

QString failedText(quint32 headId, const QString& detail, const QString& errorInfo)
{
    return GetResString(headId) + detail + GetResString(ids::IDS_FAILED_ERROR_INFO) + errorInfo;
}

} // namespace

CVOSrcMgr* GetAppDataSrcMgr()
{
    return appManager();
}

// The previous manager is handed back, so a caller can put it in place again later.
CVOSrcMgr* SetAppDataSrcMgr(CVOSrcMgr* manager)
{
    CVOSrcMgr* previous = appManager();
    appManager() = manager;
    return previous;
}

int SetProgramDataSourceNames(CVOSrcMgr& manager)
{
    manager.SetModuleName(GetResString(ids::IDS_HOURLOOM_23387));
    manager.SetModuleDlgName(GetResString(ids::IDS_HOURLOOM_DATA_SOURCE));
    return 1;
}

// The table name is joined into the text because SQL parameters can stand for values only, not for
// table names.
QString CDataSrcObj::RecordStatement(const QString& table)
{
    return GetResString(ids::IDS_SELECT_FROM_23099) + table + whereIdPrefix() + u'?';
}

QString CDataSrcObj::DeleteStatement(const QString& table)
{
    return GetResString(ids::IDS_DELETE_FROM) + table + whereIdPrefix() + u'?';
}

QString CDataSrcObj::ShownStatement(quint32 verbId, const QString& table, const QString& id)
{
    QString literal = id;
    // Doubles each quote as an SQL literal requires: a'b is shown as a''b. The text goes into
    // messages only and is never run.
    literal.replace(u'\'', QStringLiteral("''"));
    return GetResString(verbId) + table + GetResString(ids::IDS_WHERE_FLD_GUID) + literal +
           GetResString(ids::IDS_FMT_23214);
}

// The code is read before the box opens, so nothing that uses the shared manager while the box is
// up can alter it. The constant 0 lets callers return the call directly.
int CDataSrcObj::Fail(CVOSrcMgr& manager, const QString& text)
{
    m_nLastError = manager.GetLastError();
    AppMessageBox(nullptr, text, GetResString(ids::IDS_DATA_SOURCE_OBJECT_ERROR), kStopIcon);
    return 0;
}

// Shows no box, as there is no manager to supply an error text. Callers see only the 0 and the
// code.
int CDataSrcObj::NoManager(long& lastError)
{
    lastError = kUnexpected;
    return 0;
}

// Success leaves m_nLastError as it was, so the code has meaning only after a 0.
int CDataSrcObj::Query(const QString& sql, const QVariantList& values)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    // The 0 asks for a read-only set; SaveRecord passes 1 because it goes on to change the row.
    if (manager->Query(sql, 0, values)) {
        return 1;
    }
    return Fail(*manager,
                failedText(ids::IDS_CDATASRCOBJ_QUERY_QUERY_SQL, sql, manager->GetLastErrorInfo()));
}

int CDataSrcObj::GetQueryRecord(CVORec& record, QString& id, int advance)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    // The return value tells whether the call worked, and got whether there was a row. Both are
    // needed to tell the end of data from a failure.
    int got = 0;
    if (!manager->GetQueryRecord(record, got, advance)) {
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_GETQUERYRECORD_GETQUERYRECORD_FA) +
                                  manager->GetLastErrorInfo());
    }
    if (!got) {
        // Clears a code left by an earlier failure; a read loop that stops on 0 checks this field
        // to learn whether it simply ran out of rows.
        m_nLastError = 0;
        return 0;
    }
    id = record.GetId();
    return 1;
}

// Replaces the shared active set, so a loop reading rows through Query and GetQueryRecord loses
// its place if it calls this between rows.
int CDataSrcObj::GetRecordByUnivDataRef(CVORec& record, const QString& id)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    const QString table = table_names::GetCurrentTableName(record);
    if (!manager->Query(RecordStatement(table), 0, {id})) {
        return Fail(*manager, failedText(ids::IDS_CDATASRCOBJ_GETRECORDBYUNIVDATAREF_QUERY_SQL,
                                         ShownStatement(ids::IDS_SELECT_FROM_23099, table, id),
                                         manager->GetLastErrorInfo()));
    }
    int got = 0;
    if (!manager->GetQueryRecord(record, got, 1)) {
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_GETRECORDBYUNIVDATAREF_GETQUERYR) +
                                  manager->GetLastErrorInfo());
    }
    if (!got) {
        m_nLastError = 0;
        return 0;
    }
    return 1;
}

int CDataSrcObj::IsEOF()
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    // Without a manager the answer is 1, so a loop that runs until the end of data stops.
    return manager ? manager->IsEOF() : 1;
}

int CDataSrcObj::SaveRecord(const CVORec& record, const QString& id, int deferCommit, int locate)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    // Without locate, id is not used at all and Modify acts on whatever row is current.
    if (locate) {
        const QString table = table_names::GetCurrentTableName(record);
        if (!manager->Query(RecordStatement(table), 1, {id})) {
            return Fail(*manager, failedText(ids::IDS_CDATASRCOBJ_SAVERECORD_QUERY_SQL,
                                             ShownStatement(ids::IDS_SELECT_FROM_23099, table, id),
                                             manager->GetLastErrorInfo()));
        }
    }
    if (!manager->Modify(record)) {
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_SAVERECORD_MODIFY_FAILED_ERROR) +
                                  manager->GetLastErrorInfo());
    }
    // With deferCommit the change stays pending and the caller must call Commit. Otherwise a
    // failing Commit has already shown its own box, and this one adds which operation it belonged
    // to.
    if (!deferCommit && !Commit()) {
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_SAVERECORD_COMMIT_FAILED_ERROR) +
                                  manager->GetLastErrorInfo());
    }
    return 1;
}

int CDataSrcObj::SaveColumnsByKey(const CVORec& record, const QString& id,
                                  const QStringList& columns, const QVariantList& values)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    // The record serves only to choose the table; what gets written comes from columns and values.
    if (!manager->ModifyColumnsByKey(table_names::GetCurrentTableName(record), columns, values,
                                     id)) {
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_SAVERECORD_MODIFY_FAILED_ERROR) +
                                  manager->GetLastErrorInfo());
    }
    return 1;
}

int CDataSrcObj::AddRecord(const CVORec& record, int deferCommit)
{
    if (!OpenTableForAdding(record)) {
        return 0;
    }
    // The table is opened anew on each call. To add many rows, call OpenTableForAdding once and
    // then AddRecordToOpenTable for each row.
    return deferCommit ? InsertIntoOpenTable(record) : AddRecordToOpenTable(record);
}

int CDataSrcObj::OpenTableForAdding(const CVORec& record)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    const QString table = table_names::GetCurrentTableName(record);
    if (!manager->OpenTable(table, 1)) {
        return Fail(*manager, failedText(ids::IDS_CDATASRCOBJ_OPENTABLE_TABLE, table,
                                         manager->GetLastErrorInfo()));
    }
    return 1;
}

// Leaves the row pending, which is what AddRecord relies on when the commit is deferred.
int CDataSrcObj::InsertIntoOpenTable(const CVORec& record)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    if (!manager->Insert(record)) {
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_ADDRECORD_INSERT_FAILED_ERROR) +
                                  manager->GetLastErrorInfo());
    }
    return 1;
}

int CDataSrcObj::AddRecordToOpenTable(const CVORec& record)
{
    // A failed insert has been reported by now, so it returns without a commit or a second box.
    if (!InsertIntoOpenTable(record)) {
        return 0;
    }
    if (!Commit()) {
        CVOSrcMgr* manager = GetAppDataSrcMgr();
        return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_ADDRECORD_COMMIT_FAILED_ERROR) +
                                  manager->GetLastErrorInfo());
    }
    return 1;
}

int CDataSrcObj::DeleteRecord(int tableKind, const QString& id, bool* vanished)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    const QString table = table_names::MakeTableName(tableKind);
    if (manager->Query(DeleteStatement(table), 1, {id})) {
        // The count is read straight after the delete, before another statement can replace it: 0
        // rows sets vanished to true, 1 row to false. When the delete itself fails, vanished is
        // not written.
        if (vanished) {
            *vanished = manager->GetRowsAffected() == 0;
        }
        return 1;
    }
    return Fail(*manager, failedText(ids::IDS_CDATASRCOBJ_DELETERECORD_QUERY_SQL,
                                     ShownStatement(ids::IDS_DELETE_FROM, table, id),
                                     manager->GetLastErrorInfo()));
}

int CDataSrcObj::Commit()
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager) {
        return NoManager(m_nLastError);
    }
    if (manager->Update()) {
        return 1;
    }
    return Fail(*manager, GetResString(ids::IDS_CDATASRCOBJ_COMMIT_UPDATE_FAILED_ERROR) +
                              manager->GetLastErrorInfo());
}
