// Writing records: one at a time or in batches inside transactions, with the views told before
// and after.

#include "core/document/document.h"

#include "core/document/document_parts.h"
#include "core/records/table_names.h"
#include "core/values/resource_strings.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/recordset.h"
#include "resources/string_ids.h"

#include <QHash>
#include <QSet>

#include <vector>

using namespace document_parts;

namespace {

/// Keys bound in one set statement, which both engines allow by the ten thousand.
constexpr qsizetype kKeysPerStatement = 10000;

} // namespace

int CHourloomDoc::AddRecord(const CVORec& record, int notify, int deferCommit, int newId)
{
    std::unique_ptr<CVORec> copy = CloneRecord(record);
    if (!copy) {
        return 0;
    }
    if (newId) {
        copy->GenUnique();
    }
    if (!CDataSrcObj::AddRecord(*copy, deferCommit)) {
        return 0;
    }
    const QString id = copy->GetId();
    // Shown without a filter test, so a new record stays in sight until the next rebuild.
    m_visibleRecords.append(copy.get());
    m_cache.Add(std::move(copy));
    Announce(notify, HINT_RECORDS_ADDED, id);
    return 1;
}

int CHourloomDoc::SaveRecord(const CVORec& record, const QString& id, int notify, int deferCommit,
                             int locate)
{
    const QString key = Key(id);
    if (notify) {
        Notify(HINT_RECORDS_CHANGING, key);
    }
    std::unique_ptr<CVORec> copy = CloneRecord(record);
    if (!copy) {
        return 0;
    }
    if (!CDataSrcObj::SaveRecord(*copy, key, deferCommit, locate)) {
        return 0;
    }
    return TakeSaved(std::move(copy), notify);
}

int CHourloomDoc::TakeSaved(std::unique_ptr<CVORec> copy, int notify)
{
    const QString savedId = copy->GetId();
    const CVORec* former = m_cache.Lookup(savedId);
    const CVORec* saved = copy.get();
    if (!m_cache.Replace(copy)) {
        return 0;
    }
    const qsizetype entry = m_visibleRecords.indexOf(former);
    if (entry >= 0) {
        m_visibleRecords[entry] = saved;
    }
    Announce(notify, HINT_RECORDS_CHANGED, savedId);
    return 1;
}

int CHourloomDoc::DeleteRecord(int tableKind, const QString& id, int notify, bool* vanished)
{
    const QString key = Key(id);
    if (notify) {
        Notify(HINT_RECORDS_REMOVING, key);
    }
    if (!CDataSrcObj::DeleteRecord(tableKind, key, vanished)) {
        WithdrawRemoval(notify);
        return 0;
    }
    return ForgetRecord(key, notify);
}

int CHourloomDoc::ForgetRecord(const QString& id, int notify)
{
    const QString key = Key(id);
    RemoveVisible(key);
    if (!m_cache.Remove(key)) {
        return 0;
    }
    Announce(notify, HINT_RECORDS_REMOVED, key);
    return 1;
}

qsizetype CHourloomDoc::WriteInTransaction(qsizetype count,
                                           const std::function<bool(qsizetype)>& write)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    CVOConnection* connection = manager ? manager->GetConnection() : nullptr;
    if (!connection) {
        return 0;
    }
    // Sets open connections of their own unless the manager's is connected; the steps must
    // share one for the transaction to hold them. The open set would end inside it.
    if (!connection->IsOpen() && !connection->Connect()) {
        return 0;
    }
    if (CVORecordset* open = manager->GetActiveSet()) {
        open->Close();
    }
    VOTransaction transaction(*connection);
    if (!transaction.IsActive()) {
        return 0;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (!write(i)) {
            return i;
        }
    }
    return transaction.Commit() ? count : 0;
}

qsizetype CHourloomDoc::WriteBatch(qsizetype count, const std::function<bool(qsizetype)>& write)
{
    const qsizetype written = WriteInTransaction(count, write);
    if (written == count || written == 0) {
        return written;
    }
    // The refused step rolled the batch back: the steps before it are written again, so the
    // outcome is the one of writing them one by one.
    return WriteInTransaction(written, write) == written ? written : 0;
}

qsizetype CHourloomDoc::SaveColumnsBatch(const QStringList& ids, const QStringList& columns,
                                         const QVariantList& values,
                                         const std::function<void(CVORec&)>& change, int notify)
{
    QStringList keys;
    std::vector<const CVORec*> cached;
    for (const QString& id : ids) {
        QString key = Key(id);
        const CVORec* record = m_cache.Lookup(key);
        if (!record) {
            break;
        }
        keys.append(std::move(key));
        cached.push_back(record);
    }
    const auto count = static_cast<qsizetype>(cached.size());
    // First as set statements of many keys each, which cost the database far less than one
    // statement per record. When one of them does not find every row (another program removed
    // one) or is refused, record by record: that finds the record, keeps the ones before it
    // stored and shows why.
    const bool allAtOnce =
        count > 0 && WriteInTransaction(1, [&](qsizetype) {
                         return UpdateKeyedRows(*cached.front(), keys, columns, values);
                     }) == 1;
    const qsizetype stored = allAtOnce ? count : WriteBatch(count, [&](qsizetype i) {
        return CDataSrcObj::SaveColumnsByKey(*cached[static_cast<size_t>(i)], keys.at(i), columns,
                                             values) == 1;
    });
    // The records keep their places in the cache and the visible list: only their fields
    // change, so neither needs a pass.
    for (qsizetype i = 0; i < stored; ++i) {
        const CVORec* record = cached[static_cast<size_t>(i)];
        m_cache.ChangeInPlace(record, change);
        Announce(notify, HINT_RECORDS_CHANGED, record->GetId());
    }
    return stored;
}

bool CHourloomDoc::AddNewRecordRow(const std::vector<std::unique_ptr<CVORec>>& records, qsizetype i)
{
    const CVORec& record = *records[static_cast<size_t>(i)];
    // The table is opened once per transaction, so every row binds one prepared insert; each
    // row is written at once, and the transaction makes them one commit.
    if (i == 0 && !CDataSrcObj::OpenTableForAdding(record)) {
        return false;
    }
    return CDataSrcObj::AddRecordToOpenTable(record) == 1;
}

qsizetype CHourloomDoc::AddRecordBatch(std::vector<std::unique_ptr<CVORec>>& records, int notify)
{
    const auto count = static_cast<qsizetype>(records.size());
    const qsizetype added =
        WriteBatch(count, [this, &records](qsizetype i) { return AddNewRecordRow(records, i); });
    TakeNewRecords(records, added, notify);
    return added;
}

bool CHourloomDoc::AddRecordsWhole(std::vector<std::unique_ptr<CVORec>>& records, int notify,
                                   const std::function<bool()>& alsoStore)
{
    const auto count = static_cast<qsizetype>(records.size());
    const qsizetype written = WriteInTransaction(count + 1, [&](qsizetype i) {
        return i < count ? AddNewRecordRow(records, i) : alsoStore();
    });
    if (written != count + 1) {
        return false;
    }
    TakeNewRecords(records, count, notify);
    return true;
}

void CHourloomDoc::TakeNewRecords(std::vector<std::unique_ptr<CVORec>>& records, qsizetype added,
                                  int notify)
{
    // The new records are nobody else's: the cache takes them as they are, without a copy.
    for (qsizetype i = 0; i < added; ++i) {
        std::unique_ptr<CVORec> record = std::move(records[static_cast<size_t>(i)]);
        const QString id = record->GetId();
        m_visibleRecords.append(record.get());
        m_cache.Add(std::move(record));
        Announce(notify, HINT_RECORDS_ADDED, id);
    }
}

void CHourloomDoc::TakeStoredCopies(const std::vector<std::unique_ptr<CVORec>>& records,
                                    qsizetype count, int notify)
{
    // One pass over the visible list for the whole batch: looking each record up in it would
    // cost a pass per record.
    QHash<const CVORec*, const CVORec*> replaced;
    for (qsizetype i = 0; i < count; ++i) {
        std::unique_ptr<CVORec> copy = CloneRecord(*records[static_cast<size_t>(i)]);
        const QString id = copy->GetId();
        const CVORec* former = m_cache.Lookup(id);
        const CVORec* saved = copy.get();
        if (m_cache.Replace(copy)) {
            replaced.insert(former, saved);
            Announce(notify, HINT_RECORDS_CHANGED, id);
        }
    }
    for (DocItem& entry : m_visibleRecords) {
        const auto found = replaced.constFind(entry);
        if (found != replaced.cend()) {
            entry = *found;
        }
    }
}

void CHourloomDoc::TakeRenamedValue(const std::function<bool(const CVORec&)>& matches,
                                    const std::function<void(CVORec&)>& rename)
{
    // The copies are made first: the cache is not walked while it takes them.
    std::vector<std::unique_ptr<CVORec>> copies;
    for (const CVORec* cached = m_cache.GetFirst(); cached; cached = m_cache.GetNext()) {
        if (!matches(*cached)) {
            continue;
        }
        if (std::unique_ptr<CVORec> copy = CloneRecord(*cached)) {
            rename(*copy);
            copies.push_back(std::move(copy));
        }
    }
    // The views hear of the whole rename once, not record by record: first while the cache
    // still holds the records as they were, so that views grouping by the old value let go.
    for (const auto& copy : copies) {
        m_pendingIds.append(copy->GetId());
    }
    FlushPendingUpdates(nullptr, HINT_RECORDS_CHANGING);
    TakeStoredCopies(copies, static_cast<qsizetype>(copies.size()), 0);
    FlushPendingUpdates(nullptr, HINT_RECORDS_CHANGED);
}

void CHourloomDoc::ForgetRecords(const QStringList& keys, int notify)
{
    QSet<const CVORec*> gone;
    for (const QString& key : keys) {
        if (const CVORec* record = m_cache.Lookup(key)) {
            gone.insert(record);
        }
    }
    m_visibleRecords.removeIf([&gone](DocItem entry) { return gone.contains(entry); });
    for (const QString& key : keys) {
        if (m_cache.Remove(key)) {
            Announce(notify, HINT_RECORDS_REMOVED, key);
        }
    }
}

bool CHourloomDoc::UpdateKeyedRows(const CVORec& sample, const QStringList& keys,
                                   const QStringList& columns, const QVariantList& values)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    QStringList assignments;
    for (const QString& column : columns) {
        assignments.append(column + QStringLiteral(" = ?"));
    }
    // Only ever run inside a transaction that a failure rolls back whole.
    const QString head = QStringLiteral("UPDATE") +
                         manager->GetConnection()->WholeTransactionClause() + u' ' +
                         table_names::GetCurrentTableName(sample) + QStringLiteral(" SET ") +
                         assignments.join(u',') + QStringLiteral(" WHERE ") +
                         GetResString(ids::IDS_FLD_GUID) + QStringLiteral(" IN (");
    for (qsizetype first = 0; first < keys.size(); first += kKeysPerStatement) {
        const QStringList part = keys.mid(first, kKeysPerStatement);
        QVariantList bound = values;
        bound.append(QVariantList(part.cbegin(), part.cend()));
        const QString sql = head + QStringList(part.size(), QStringLiteral("?")).join(u',') + u')';
        // Every key names a row of its own: fewer rows changed means a record is gone.
        if (!manager->Query(sql, 1, bound) || manager->GetRowsAffected() != part.size()) {
            return false;
        }
    }
    return true;
}
