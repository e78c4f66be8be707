// Loading the pulldown lists and the dependency trees from the database, and storing the trees.

#include "core/pulldowns/pulldown_cache.h"

#include "core/pulldowns/pulldown_cache_parts.h"
#include "core/records/dependency_record.h"
#include "core/records/table_names.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/error_holder.h"
#include "data_access/row_array.h"
#include "resources/string_ids.h"

using namespace pulldown_cache_parts;

namespace {

// LoadPulldownsBulk compares this with the width of the result before any row is read, so
// CPRecord::Load never meets a result of another shape.
constexpr int kItemColumns = 5;

QString DependencyTable()
{
    return table_names::MakeTableName(table_names::kDependencies);
}

// Separates records whose content is unusable, about which ReportDamagedTree asks the user, from
// other read failures, which just set the load-failed flag and leave the stored record alone.
bool IsDamageCode(long code)
{
    return code == vo_hr::kException || code == CDRecord::ErrorDigestMismatch ||
           code == CDRecord::ErrorUndecodable;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loading

bool PulldownInfoCache::Init()
{
    // The items must be complete before a tree is read, because DeserializeTree turns stored ids
    // into item pointers through m_itemsById.
    if (!LoadPulldownsBulk()) {
        // Start the row-by-row load from empty lists, so no item of the bulk load is doubled.
        ResetLists();
        if (!LoadPulldownsByRow()) {
            // Without every item the trees cannot be read: they are neither loaded, nor
            // reported as damaged, nor ever stored over the ones in the database.
            ResetLists();
            // With both flags set, SaveDependencyTree refuses to write, so the empty trees in
            // memory cannot replace the stored ones.
            LoadFailedFlag(kTimeSeries) = 1;
            LoadFailedFlag(kExpenseSeries) = 1;
            return false;
        }
    }
    // A damaged tree does not stop the start: ReportDamagedTree returns true whatever the user
    // answers. False comes from a failed query, and then the trees after it and the terms are not
    // loaded.
    if (!LoadDependencyTree(kTimeSeries) || !LoadDependencyTree(kExpenseSeries)) {
        return false;
    }
    // Runs last because the loader reads the filled lists; when it returns false, Init fails as a
    // whole.
    if (m_termsLoader && !m_termsLoader(*this)) {
        return false;
    }
    return true;
}

// Fetches the whole table as one row array. A false result can leave the rows before the failing
// one cached, which is why Init resets the lists before it tries the other way.
bool PulldownInfoCache::LoadPulldownsBulk()
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager ||
        !manager->Query(GetResString(ids::IDS_SELECT_FROM_23099) + PulldownTable(), 0)) {
        return false;
    }
    CVORowArray rows;
    if (!manager->GetActiveSet() || !manager->GetActiveSet()->GetRows(rows) ||
        rows.ColumnCount() != kItemColumns) {
        return false;
    }
    for (int row = 0; row < rows.RowCount(); ++row) {
        auto item = std::make_shared<CPRecord>();
        if (!item->Load(rows, row)) {
            return false;
        }
        if (!CachePulldownEntry(item)) {
            ShowCacheFailure(ids::IDS_PULLDOWNINFOCACHEINIT_CACHEPULLDOWNENTRY_FAI,
                             item->GetListId(), item->GetDisplayText());
            return false;
        }
    }
    return true;
}

// Reads one record at a time from the open query. A table without rows is a success with empty
// lists, since the first read then ends with m_nLastError at 0.
bool PulldownInfoCache::LoadPulldownsByRow()
{
    if (!Query(GetResString(ids::IDS_SELECT_FROM_23099) + PulldownTable())) {
        return false;
    }
    for (;;) {
        auto item = std::make_shared<CPRecord>();
        QString id;
        if (!GetQueryRecord(*item, id, 1)) {
            // The end of the rows, or a row that cannot be read (reported by the read).
            return m_nLastError == 0;
        }
        if (!CachePulldownEntry(item)) {
            ShowCacheFailure(ids::IDS_PULLDOWNINFOCACHEINIT_CACHEPULLDOWNENTRY_FAI,
                             item->GetListId(), item->GetDisplayText());
            return false;
        }
    }
}

QString PulldownInfoCache::GetSeriesId(int series, int form)
{
    return dependency_tree_stream::SeriesId(series, form);
}

// Slot 0 belongs to the time series; any other value of `series` reads slot 1.
bool PulldownInfoCache::IsTreeLoadFailed(int series) const
{
    return m_loadFailed[series == kTimeSeries ? 0 : 1] != 0;
}

// Looks for the index record of the current form. The query stays open for LoadCurrentForm, which
// reads its first record from it, so no other statement may run in between. Without a row, the
// older form is tried.
bool PulldownInfoCache::LoadDependencyTree(int series)
{
    const QString sql = BoundStatement(ids::IDS_SELECT_FROM_WHERE_FLD_GUID, DependencyTable());
    if (!Query(sql, {GetSeriesId(series, dependency_tree_stream::CurrentForm)})) {
        return false;
    }
    return IsEOF() ? ConvertOlderForm(series) : LoadCurrentForm(series);
}

// Rebuilds the tree from an index record, which names the chunks, and the chunk records
// themselves. True means that loading may go on, not that the tree was read: IsTreeLoadFailed
// tells the two apart.
bool PulldownInfoCache::LoadCurrentForm(int series)
{
    CPRecordTree& tree = GetTree(series);
    tree.FreeAll();
    LoadFailedFlag(series) = 0;

    CDRecord index = dependency_tree_stream::RecordOfForm(dependency_tree_stream::CurrentForm);
    QString unusedId;
    if (!GetQueryRecord(index, unusedId, 1)) {
        if (IsDamageCode(m_nLastError)) {
            return ReportDamagedTree(series);
        }
        // The record could not be read for another reason: the tree stays empty, and must
        // not be stored over the one in the database.
        LoadFailedFlag(series) = m_nLastError != 0 ? 1 : 0;
        return true;
    }
    // An index without data stands for an empty tree. The flag stays 0, so this tree may be saved
    // later.
    if (index.GetData().isEmpty()) {
        return true;
    }
    const std::optional<QStringList> chunkIds = dependency_tree_stream::ChunkIds(index.GetData());
    if (!chunkIds) {
        return ReportDamagedTree(series);
    }

    const QString sql = BoundStatement(ids::IDS_SELECT_FROM_WHERE_FLD_GUID, DependencyTable());
    QByteArray stream;
    // The chunks are pieces of one stream and are joined in the order of the index; none can be
    // interpreted alone, so deserializing waits until the last has been appended.
    for (const QString& chunkId : *chunkIds) {
        if (!Query(sql, {chunkId})) {
            LoadFailedFlag(series) = 1;
            return false;
        }
        // A chunk that the index names but the table lacks would leave a gap in the stream, so it
        // counts as damage and not as an ordinary read failure.
        if (IsEOF()) {
            return ReportDamagedTree(series);
        }
        CDRecord chunk = dependency_tree_stream::RecordOfForm(dependency_tree_stream::CurrentForm);
        if (!GetQueryRecord(chunk, unusedId, 1)) {
            if (IsDamageCode(m_nLastError)) {
                return ReportDamagedTree(series);
            }
            LoadFailedFlag(series) = 1;
            return true;
        }
        stream.append(chunk.GetData());
    }
    if (DeserializeTree(stream, tree)) {
        return true;
    }
    return ReportDamagedTree(series);
}

// Reads the tree from the single record of the older form and writes it back through StoreTree in
// the current form, so the next load finds an index and does not come here again.
bool PulldownInfoCache::ConvertOlderForm(int series)
{
    CPRecordTree& tree = GetTree(series);
    tree.FreeAll();
    LoadFailedFlag(series) = 0;
    const QString sql = BoundStatement(ids::IDS_SELECT_FROM_WHERE_FLD_GUID, DependencyTable());
    if (!Query(sql, {GetSeriesId(series, dependency_tree_stream::OlderForm)})) {
        return false;
    }
    CDRecord older = dependency_tree_stream::RecordOfForm(dependency_tree_stream::OlderForm);
    QString unusedId;
    if (!GetQueryRecord(older, unusedId, 1)) {
        if (IsDamageCode(m_nLastError)) {
            return ReportDamagedTree(series);
        }
        if (m_nLastError != 0) {
            LoadFailedFlag(series) = 1;
        }
        return true; // no record of the older form either: an empty tree
    }
    // Even an empty tree is stored, because it is the presence of the current index that ends the
    // conversion.
    if (older.GetData().isEmpty()) {
        StoreTree(series);
        return true;
    }
    if (!DeserializeTree(older.GetData(), tree)) {
        // Storing the empty tree would delete the older record: leave that to the user.
        return ReportDamagedTree(series);
    }
    // The result does not affect the load: the tree is already usable in memory, and if the store
    // fails there is still no current index, so the next load converts again.
    StoreTree(series);
    return true;
}

bool PulldownInfoCache::ReportDamagedTree(int series)
{
    // Set before the box opens, so that a save attempted while the question is on screen is
    // refused. No is the default button, and it keeps both the flag and the stored records.
    LoadFailedFlag(series) = 1;
    const int answer =
        AppMessageBox(nullptr, GetResString(ids::IDS_A_MALFORMED_RECORD_HAS_BEEN),
                      GetResString(ids::IDS_DATA_CORRUPTION), MB_YESNO | MB_DEFBUTTON2 | kWarning);
    if (answer == IDYES) {
        GetTree(series).FreeAll();
        LoadFailedFlag(series) = 0;
        StoreTree(series);
    }
    return true;
}

// The nodes receive plain pointers to items held by the cache, so the items must outlive the tree.
// An id that is not cached is passed on as null.
bool PulldownInfoCache::DeserializeTree(const QByteArray& stream, CPRecordTree& tree) const
{
    return dependency_tree_stream::Deserialize(
        stream, tree, [this](const QString& id) { return m_itemsById.value(id).get(); });
}

bool PulldownInfoCache::SerializeTree(const CCTreeNode* node, QByteArray& stream)
{
    return dependency_tree_stream::Serialize(node, stream);
}

// The guarded way to store a tree. Conversion and the damage report call StoreTree directly, since
// they write a tree that was just read or one the user agreed to empty.
bool PulldownInfoCache::SaveDependencyTree(int series)
{
    if (LoadFailedFlag(series)) {
        return false;
    }
    return StoreTree(series);
}

bool PulldownInfoCache::StoreTree(int series)
{
    // Serializing and splitting come before the transaction, so a failure in either leaves the
    // database untouched.
    QByteArray stream;
    if (!SerializeTree(GetTree(series).GetRoot(), stream)) {
        return false;
    }
    const std::optional<dependency_tree_stream::ChunkedStream> chunked =
        dependency_tree_stream::SplitIntoChunks(stream, series);
    if (!chunked) {
        return false;
    }

    CVOConnection* connection = ConnectedConnection();
    if (!connection) {
        return false;
    }
    // The index, the removal of the previous chunks and the new chunks are one step: a failure
    // anywhere leaves the stored tree as it was.
    VOTransaction transaction(*connection);
    if (!transaction.IsActive()) {
        return false;
    }
    const QString seriesId = GetSeriesId(series, dependency_tree_stream::CurrentForm);
    const QString table = DependencyTable();
    // Serves just to learn whether the index exists, which decides between updating it and adding
    // it.
    if (!Query(BoundStatement(ids::IDS_SELECT_FROM_WHERE_FLD_GUID, table), {seriesId})) {
        return false;
    }
    const bool exists = !IsEOF();
    CDRecord index;
    index.SetId(seriesId);
    index.SetCompression(0);
    index.SetSeriesType(series);
    index.SetData(chunked->index);
    if (!(exists ? SaveRecord(index, seriesId, 0, 1) : AddRecord(index, 0))) {
        return false;
    }
    // The previous chunks go before the new ones are added, so the statement meets the old set
    // alone. The new tree may need fewer chunks, and leftovers would otherwise remain.
    if (!Query(BoundStatement(ids::IDS_DELETE_FROM_WHERE_FLD_SERIES, table), {series, seriesId})) {
        return false;
    }
    for (const CDRecord& chunk : chunked->chunks) {
        if (!AddRecord(chunk, 0)) {
            return false;
        }
    }
    return transaction.Commit() != 0;
}
