#include "core/document/document.h"

#include "core/records/expense_record.h"
#include "core/records/record_fields.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_window.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/record_id.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "resources/string_ids.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <array>
#include <typeinfo>
#include <vector>

namespace {

/// A new empty record of the class a kind index (0 time, 1 expense) stores.
std::unique_ptr<CVORec> NewRecord(int kindIndex)
{
    if (kindIndex == 0) {
        return std::make_unique<CTRecord>();
    }
    return std::make_unique<CERecord>();
}

/// A new record of class `Record` read from the reader's row; null when it does not load.
template <class Record>
std::unique_ptr<CVORec> MakeRow(RowFieldReader& in)
{
    auto record = std::make_unique<Record>();
    if (!record->LoadFresh(in)) {
        return nullptr;
    }
    return record;
}

/// Identifiers are kept and compared in upper case.
QString Key(const QString& id)
{
    return UpperCaseId(id);
}

/// The record as a `Record`, or null. The cache holds records of that very class, which a type
/// test finds at a fraction of what a cast through the hierarchy costs per record.
template <class Record>
const Record* AsRecord(const CVORec* record)
{
    if (typeid(*record) == typeid(Record)) {
        return static_cast<const Record*>(record);
    }
    return dynamic_cast<const Record*>(record);
}

/// Hands every cached `Record` the matcher accepts to `take`, in the cache's order; the filter
/// is read once for the whole pass.
template <class Record, class Matcher, class Take>
void CollectMatches(CRecTableCache& cache, const Matcher& matcher, const Take& take)
{
    // The records lie all over the heap, so a pass over them mostly waits on memory. Their
    // pointers are gathered first, and each record is asked for a few places ahead of the one
    // being matched: its start (the class) and its date, which every filter reads.
    std::vector<const CVORec*> records;
    records.reserve(static_cast<size_t>(cache.GetCount()));
    for (const CVORec* record = cache.GetFirst(); record; record = cache.GetNext()) {
        records.push_back(record);
    }
    constexpr size_t kAhead = 8;
    std::ptrdiff_t dateOffset = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + kAhead < records.size()) {
            const char* ahead = reinterpret_cast<const char*>(records[i + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + dateOffset);
        }
        const Record* typed = AsRecord<Record>(records[i]);
        if (!typed) {
            continue;
        }
        dateOffset = reinterpret_cast<const char*>(&typed->m_Date) -
                     reinterpret_cast<const char*>(records[i]);
        if (matcher.Matches(*typed)) {
            take(records[i]);
        }
    }
}

/// Keys bound in one set statement, which both engines allow by the ten thousand.
constexpr qsizetype kKeysPerStatement = 10000;

constexpr int kBulkRowsPerStep = 100;
constexpr int kFetchedRowsPerStep = 20;

} // namespace

CHourloomDoc::CHourloomDoc(QObject* parent)
    : QObject(parent)
{
    m_reportDef.Reset();
}

CHourloomDoc::~CHourloomDoc() = default;

void CHourloomDoc::Notify(int hint, const QString& id)
{
    if (m_broadcast) {
        const VORecPtrCol ids{id};
        m_broadcast->BroadcastUpdate(nullptr, hint, &ids);
    }
}

void CHourloomDoc::Announce(int notify, int hint, const QString& id)
{
    if (notify) {
        Notify(hint, id);
    } else {
        m_pendingIds.append(id);
    }
}

void CHourloomDoc::WithdrawRemoval(int notify)
{
    // The views were told the record is about to go; it stays, so they rebuild from the
    // document, which still holds it.
    if (notify && m_broadcast) {
        m_broadcast->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    }
}

void CHourloomDoc::RemoveVisible(const QString& id)
{
    const CVORec* record = m_cache.Lookup(id);
    if (record) {
        m_visibleRecords.removeAll(record);
    }
}

void CHourloomDoc::FlushPendingUpdates(QObject* sender, int hint)
{
    if (m_pendingIds.isEmpty()) {
        return;
    }
    if (m_broadcast) {
        m_broadcast->BroadcastUpdate(sender, hint, &m_pendingIds);
    }
    m_pendingIds.clear();
}

// Loading.

std::unique_ptr<ProgressWindow> CHourloomDoc::OpenLoadProgress()
{
    const QString& title = GetResString(ids::IDS_CACHE_SYNCHRONIZATION);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(GetMainWnd(), title, true);
    if (progress) {
        progress->SetText(GetResString(ids::IDS_LOADING_DATA_COLLECTION_PLEASE_WAIT), {});
        progress->BeginModal(title, false);
    }
    return progress;
}

int CHourloomDoc::LoadRecords(int kindIndex, int archive)
{
    m_pendingIds.clear();
    if (m_broadcast) {
        m_broadcast->UpdateAllViews(nullptr, HINT_RECORDS_UNLOADED, nullptr);
    }
    // The views hold no entry now; dropping them keeps the list from pointing at freed records.
    m_visibleRecords.clear();
    m_cache.RemoveAll();
    if (!LoadRecordsBulk(kindIndex, archive)) {
        LoadRecordsByRow(kindIndex, archive);
    }
    return 1;
}

int CHourloomDoc::ReloadCurrentSet()
{
    return LoadRecords(g_nRecordKind == kRecordKindTime ? 0 : 1,
                       g_nRecordSet != kRecordSetActive ? 1 : 0);
}

int CHourloomDoc::LoadRecordsBulk(int kindIndex, int archive)
{
    std::unique_ptr<ProgressWindow> progress = OpenLoadProgress();
    const QString table = table_names::GetTableNameByKind(kindIndex, archive != 0);
    const qsizetype rowCount = CountRows(table);
    if (!Query(GetResString(ids::IDS_SELECT_FROM_23099) + table)) {
        return 0;
    }
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    CVORecordset* set = manager ? manager->GetActiveSet() : nullptr;
    if (!set || set->IsEOF()) {
        return 0;
    }
    if (set->GetFieldCount() != NewRecord(kindIndex)->GetSchemaSize()) {
        return 0;
    }
    if (progress) {
        progress->SetRange(
            0, static_cast<int>(std::max<qsizetype>(rowCount - 1, 0)) / kBulkRowsPerStep, 1);
    }
    m_cache.Reserve(m_cache.GetCount() + rowCount);
    // The rows stream from the statement into the records; pick-list texts are shared. The
    // records enter the cache a batch at a time, which overlaps the cache misses of their
    // index slots; whatever way the load ends, the rows read so far are cached.
    SharedTextPool texts;
    std::array<std::unique_ptr<CVORec>, RecordIdIndex::kLookupBatch> batch;
    qsizetype pending = 0;
    const auto flush = qScopeGuard([&] { m_cache.AddBatch(batch.data(), pending); });
    ProgressPump pump(progress.get());
    for (int row = 0; !set->IsEOF(); ++row) {
        std::unique_ptr<CVORec> record = LoadRow(kindIndex, set, texts);
        if (!record) {
            return 0;
        }
        batch[pending++] = std::move(record);
        if (pending == RecordIdIndex::kLookupBatch) {
            m_cache.AddBatch(batch.data(), pending);
            pending = 0;
        }
        if (progress && row % kBulkRowsPerStep == 0) {
            progress->StepIt();
        }
        pump.Pass();
        if (!set->MoveNext()) {
            return 0;
        }
    }
    return set->GetLastError() == 0 ? 1 : 0;
}

std::unique_ptr<CVORec> CHourloomDoc::LoadRow(int kindIndex, CVORecordset* set,
                                              SharedTextPool& texts)
{
    RowFieldReader in(set, &texts, &m_cache.Texts());
    return kindIndex == 0 ? MakeRow<CTRecord>(in) : MakeRow<CERecord>(in);
}

qsizetype CHourloomDoc::CountRows(const QString& table)
{
    // Only sizes the progress range and the cache, so a failure here shows nothing.
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager || !manager->Query(QStringLiteral("SELECT COUNT(*) FROM ") + table, 0)) {
        return 0;
    }
    int count = 0;
    CVORecordset* set = manager->GetActiveSet();
    if (!set || set->IsEOF() || !RowValueInt(set->GetFieldValue(0), count)) {
        return 0;
    }
    return count;
}

int CHourloomDoc::LoadRecordsByRow(int kindIndex, int archive)
{
    std::unique_ptr<ProgressWindow> progress = OpenLoadProgress();
    if (progress) {
        progress->SetCycling(true);
    }
    const QString table = table_names::GetTableNameByKind(kindIndex, archive != 0);
    if (!Query(GetResString(ids::IDS_SELECT_FROM_23099) + table)) {
        return 1;
    }
    QString id;
    std::unique_ptr<CVORec> record = NewRecord(kindIndex);
    if (!GetQueryRecord(*record, id, 1)) {
        return 1;
    }
    m_cache.Add(std::move(record));
    ProgressPump pump(progress.get());
    for (int counter = 0;; ++counter) {
        record = NewRecord(kindIndex);
        const int fetched = GetQueryRecord(*record, id, 1);
        if (fetched) {
            m_cache.Add(std::move(record));
        }
        if (progress && counter % kFetchedRowsPerStep == 0) {
            progress->StepIt();
        }
        pump.Pass();
        if (!fetched) {
            break;
        }
    }
    return 1;
}

// The visible list and the filters.

int CHourloomDoc::RebuildVisibleList()
{
    m_visibleRecords.clear();
    if (g_nRecordKind == kRecordKindTime) {
        CollectMatches<CTRecord>(m_cache, TimeRecordMatcher(m_timeFilter),
                                 [this](const CVORec* record) { m_visibleRecords.append(record); });
    } else if (g_nRecordKind == kRecordKindExpense) {
        CollectMatches<CERecord>(m_cache, ExpenseRecordMatcher(m_expenseFilter),
                                 [this](const CVORec* record) { m_visibleRecords.append(record); });
    }
    return 1;
}

int CHourloomDoc::SetTimeFilter(const TimeRecordFilter& filter)
{
    m_timeFilter = filter;
    return RebuildVisibleList();
}

int CHourloomDoc::SetExpenseFilter(const ExpenseRecordFilter& filter)
{
    m_expenseFilter = filter;
    return RebuildVisibleList();
}

int CHourloomDoc::CollectTimeFilterMatches(UnivDataRefCol& ids, const TimeRecordFilter& filter)
{
    ids.clear();
    CollectMatches<CTRecord>(m_cache, TimeRecordMatcher(filter),
                             [&ids](const CVORec* record) { ids.append(record->GetId()); });
    return 1;
}

int CHourloomDoc::CollectExpenseFilterMatches(UnivDataRefCol& ids,
                                              const ExpenseRecordFilter& filter)
{
    ids.clear();
    CollectMatches<CERecord>(m_cache, ExpenseRecordMatcher(filter),
                             [&ids](const CVORec* record) { ids.append(record->GetId()); });
    return 1;
}

// Records.

const CVORec* CHourloomDoc::FindRecord(const QString& id) const
{
    // The look-up gives null for an identifier the cache does not hold: one search, not two.
    return m_cache.Lookup(Key(id));
}

qsizetype CHourloomDoc::FindRecords(const QStringList& ids, QList<const CVORec*>& records) const
{
    constexpr qsizetype kBlock = RecordIdIndex::kLookupBatch * 4;
    std::array<QString, kBlock> keys;
    std::array<const CVORec*, kBlock> found{};
    records.reserve(records.size() + ids.size());
    for (qsizetype start = 0; start < ids.size(); start += kBlock) {
        const qsizetype n = std::min(kBlock, ids.size() - start);
        for (qsizetype i = 0; i < n; ++i) {
            keys[i] = Key(ids[start + i]);
        }
        m_cache.LookupBatch(keys.data(), n, found.data());
        for (qsizetype i = 0; i < n; ++i) {
            if (!found[i]) {
                return start + i;
            }
            records.append(found[i]);
        }
    }
    return -1;
}

std::unique_ptr<CVORec> CHourloomDoc::CloneRecord(const CVORec& record)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&record)) {
        auto copy = std::make_unique<CTRecord>();
        *copy = *time;
        return copy;
    }
    if (const auto* expense = dynamic_cast<const CERecord*>(&record)) {
        auto copy = std::make_unique<CERecord>();
        *copy = *expense;
        return copy;
    }
    return nullptr;
}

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

int CHourloomDoc::MoveRecordToArchive(int kindIndex, const QString& id, int toArchive,
                                      int deferCommit, int notify)
{
    // The copy and the removal are one transaction, which commits the new row itself; a
    // deferred row commit would leave the removal without the copy.
    Q_UNUSED(deferCommit);
    const QString key = Key(id);
    if (notify) {
        Notify(HINT_RECORDS_REMOVING, key);
    }
    if (WriteInTransaction(1, [&](qsizetype) { return MoveRow(kindIndex, key, toArchive) == 1; }) !=
        1) {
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

int CHourloomDoc::MoveRow(int kindIndex, const QString& id, int toArchive)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    const QString source = table_names::GetTableNameByKind(kindIndex, toArchive == 0);
    const QString destination = table_names::GetTableNameByKind(kindIndex, toArchive != 0);
    // The manager's own steps show nothing: a record that is not there is no error to report.
    if (!manager->Query(RecordStatement(source), 0, {id})) {
        return 0;
    }
    std::unique_ptr<CVORec> record = NewRecord(kindIndex);
    int got = 0;
    if (!manager->GetQueryRecord(*record, got, 1)) {
        return 0;
    }
    if (!got) {
        return -1;
    }
    const QString emptySet =
        GetResString(ids::IDS_SELECT_FROM_23099) + destination + GetResString(ids::IDS_WHERE_0);
    if (!manager->Query(emptySet, 1) || !manager->Insert(*record) || !Commit()) {
        return 0;
    }
    return manager->Query(DeleteStatement(source), 1, {id}) ? 1 : 0;
}

qsizetype CHourloomDoc::SaveColumnsBatch(const QStringList& ids, const QStringList& columns,
                                         const QVariantList& values,
                                         const std::function<void(CVORec&)>& change, int notify)
{
    QStringList keys;
    std::vector<CVORec*> cached;
    for (const QString& id : ids) {
        QString key = Key(id);
        CVORec* record = m_cache.LookupToChange(key);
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
        CVORec& record = *cached[static_cast<size_t>(i)];
        change(record);
        Announce(notify, HINT_RECORDS_CHANGED, record.GetId());
    }
    return stored;
}

qsizetype CHourloomDoc::AddRecordBatch(std::vector<std::unique_ptr<CVORec>>& records, int notify)
{
    const auto count = static_cast<qsizetype>(records.size());
    const qsizetype added = WriteBatch(count, [this, &records](qsizetype i) {
        const CVORec& record = *records[static_cast<size_t>(i)];
        // The table is opened once per transaction, so every row binds one prepared insert;
        // each row is written at once, and the transaction makes them one commit.
        if (i == 0 && !CDataSrcObj::OpenTableForAdding(record)) {
            return false;
        }
        return CDataSrcObj::AddRecordToOpenTable(record) == 1;
    });
    // The new records are nobody else's: the cache takes them as they are, without a copy.
    for (qsizetype i = 0; i < added; ++i) {
        std::unique_ptr<CVORec> record = std::move(records[static_cast<size_t>(i)]);
        const QString id = record->GetId();
        m_visibleRecords.append(record.get());
        m_cache.Add(std::move(record));
        Announce(notify, HINT_RECORDS_ADDED, id);
    }
    return added;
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

int CHourloomDoc::MoveRowSet(int kindIndex, const QStringList& keys, int toArchive,
                             QSet<QString>& missing)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    const QString source = table_names::GetTableNameByKind(kindIndex, toArchive == 0);
    const QString destination = table_names::GetTableNameByKind(kindIndex, toArchive != 0);
    // Both tables are made from the same schema, so their columns stand in the same order.
    QStringList marks(keys.size(), QStringLiteral("?"));
    const QString inKeys =
        QStringLiteral(" WHERE %1 IN (%2)").arg(GetResString(ids::IDS_FLD_GUID), marks.join(u','));
    const QVariantList values(keys.cbegin(), keys.cend());
    const QString select = GetResString(ids::IDS_SELECT_FROM_23099) + source + inKeys;
    // Only ever run inside a transaction that a failure rolls back whole.
    const QString insert = QStringLiteral("INSERT") +
                           manager->GetConnection()->WholeTransactionClause() +
                           QStringLiteral(" INTO ");
    if (!manager->Query(insert + destination + u' ' + select, 1, values)) {
        return 0;
    }
    missing.clear();
    // Fewer rows copied than keys: another program removed some. Which, from the keys of the
    // rows still there (their keys alone, not whole records).
    if (manager->GetRowsAffected() != keys.size()) {
        if (!manager->Query(QStringLiteral("SELECT ") + GetResString(ids::IDS_FLD_GUID) +
                                QStringLiteral(" FROM ") + source + inKeys,
                            0, values)) {
            return 0;
        }
        QSet<QString> stored;
        CVORecordset* found = manager->GetActiveSet();
        while (!found->IsEOF()) {
            stored.insert(Key(found->GetFieldValueString(0)));
            if (!found->MoveNext()) {
                return 0;
            }
        }
        for (const QString& key : keys) {
            if (!stored.contains(key)) {
                missing.insert(key);
            }
        }
    }
    return manager->Query(GetResString(ids::IDS_DELETE_FROM) + source + inKeys, 1, values);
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

CHourloomDoc::MoveBatchResult CHourloomDoc::MoveRecordBatch(int kindIndex, const QStringList& ids,
                                                            int toArchive, int notify)
{
    // The batch as a few set statements; when the database refuses them, row by row, which
    // finds the refused row and keeps the rows before it moved.
    QStringList keys;
    for (const QString& id : ids) {
        keys << Key(id);
    }
    QSet<QString> gone;
    if (WriteInTransaction(
            1, [&](qsizetype) { return MoveRowSet(kindIndex, keys, toArchive, gone) == 1; }) == 1) {
        MoveBatchResult result;
        for (const QString& key : keys) {
            (gone.contains(key) ? result.vanished : result.moved) << key;
        }
        ForgetRecords(keys, notify);
        return result;
    }
    QList<bool> missing;
    const qsizetype moved = WriteBatch(ids.size(), [&](qsizetype i) {
        if (i == 0) {
            missing.clear();
        }
        const int result = MoveRow(kindIndex, keys[i], toArchive);
        missing.append(result < 0);
        return result != 0;
    });
    MoveBatchResult result;
    result.failed = moved < ids.size();
    for (qsizetype i = 0; i < moved; ++i) {
        (missing[i] ? result.vanished : result.moved) << keys[i];
    }
    ForgetRecords(keys.first(moved), notify);
    return result;
}
