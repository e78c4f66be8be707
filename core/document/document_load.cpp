// Loading a record kind's table into the document: whole rows read in bulk, or record by
// record where a table's columns do not match, under the progress window.

#include "core/document/document.h"

#include "core/document/document_parts.h"
#include "core/records/expense_record.h"
#include "core/records/record_fields.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_window.h"
#include "core/widgets/progress_window.h"
#include "data_access/data_source_manager.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "resources/string_ids.h"

#include <QScopeGuard>

#include <algorithm>

using namespace document_parts;

namespace {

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

constexpr int kBulkRowsPerStep = 100;
constexpr int kFetchedRowsPerStep = 20;

} // namespace

std::unique_ptr<CVORec> document_parts::NewRecord(int kindIndex)
{
    if (kindIndex == 0) {
        return std::make_unique<CTRecord>();
    }
    return std::make_unique<CERecord>();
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
