#include "core/pulldowns/pulldown_cache.h"

#include "core/config/app_config.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/quickbooks_transaction.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/message_box.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/error_holder.h"
#include "data_access/row_array.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

namespace {

// Pulldown list ids.
constexpr int kClient = 16;
constexpr int kProject = 17;
constexpr int kSubproject = 32;
constexpr int kTask = 33;
constexpr int kBillingRate = 34;
constexpr int kDescription = 68;
constexpr int kDistance = 69;
constexpr int kDistanceRate = 70;
constexpr int kPayment = 71;
constexpr int kCurrency = 72;
constexpr int kAmount = 73;
constexpr int kFirstTerm = 99;
constexpr int kLastTerm = 142;
constexpr int kIgnoredA = 143;
constexpr int kIgnoredB = 144;

constexpr int kItemColumns = 5;

constexpr unsigned kWarning = MB_ICONEXCLAMATION;

/// A string-table statement whose values (a quoted '%s', a %d) become bound placeholders; the
/// remaining %s, the table name, is filled with `table`.
QString BoundStatement(quint32 id, const QString& table)
{
    QString format = GetResString(id);
    format.replace(QStringLiteral("'%s'"), QStringLiteral("?"));
    format.replace(QStringLiteral("%d"), QStringLiteral("?"));
    return FormatText(format, {table});
}

QString DependencyTable()
{
    return table_names::MakeTableName(table_names::kDependencies);
}

QString PulldownTable()
{
    return table_names::MakeTableName(table_names::kPulldownItems);
}

bool IsDamageCode(long code)
{
    return code == vo_hr::kException || code == CDRecord::ErrorDigestMismatch ||
           code == CDRecord::ErrorUndecodable;
}

/// The program's connection, connected; null when there is none or it cannot connect.
CVOConnection* ConnectedConnection()
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    CVOConnection* connection = manager ? manager->GetConnection() : nullptr;
    if (!connection || (!connection->IsOpen() && !connection->Connect())) {
        return nullptr;
    }
    return connection;
}

void ShowCacheFailure(quint32 textId, int listId, const QString& text)
{
    AppMessageBox(nullptr, FormatText(GetResString(textId), {listId, text}),
                  GetResString(ids::IDS_HOURLOOM_ERROR_25370), kWarning);
}

const CLocaleFormat& Locale()
{
    static LocaleFormatCache format;
    return format.Get();
}

} // namespace

PulldownInfoCache::PulldownInfoCache()
{
    CreateLists();
    const QString client = GetResString(ids::IDS_FLD_CLIENT);
    const QString project = GetResString(ids::IDS_FLD_PROJECT);
    const QString currency = GetResString(ids::IDS_FLD_CURRENCY);
    m_timeColumns = {{kClient, client},
                     {kProject, project},
                     {kCurrency, currency},
                     {kSubproject, GetResString(ids::IDS_FLD_SUBPROJECT)},
                     {kTask, GetResString(ids::IDS_FLD_TASK)}};
    m_expenseColumns = {{kClient, client},
                        {kProject, project},
                        {kCurrency, currency},
                        {kDescription, GetResString(ids::IDS_FLD_DESCRIPTION)},
                        {kPayment, GetResString(ids::IDS_FLD_PAYMENT)}};
}

PulldownInfoCache::~PulldownInfoCache()
{
    ClearAll();
}

// ---------------------------------------------------------------------------------------------
// Containers

void PulldownInfoCache::ResetLists()
{
    ClearAll();
    CreateLists();
}

void PulldownInfoCache::ClearAll()
{
    m_timeTree.FreeAll();
    m_expTree.FreeAll();
    m_itemsById.clear();
    m_lists.clear();
}

void PulldownInfoCache::CreateLists()
{
    for (int id : {kClient, kProject, kBillingRate, kSubproject, kTask, kDescription, kDistance,
                   kDistanceRate, kPayment, kCurrency, kAmount}) {
        m_lists.emplace_back(id, PulldownItemList());
    }
    for (int id = kFirstTerm; id <= kLastTerm; ++id) {
        m_lists.emplace_back(id, PulldownItemList());
    }
}

PulldownItemList* PulldownInfoCache::List(int listId)
{
    for (auto& [id, items] : m_lists) {
        if (id == listId) {
            return &items;
        }
    }
    return nullptr;
}

const PulldownItemList* PulldownInfoCache::GetList(int listId) const
{
    return const_cast<PulldownInfoCache*>(this)->List(listId);
}

PulldownItemPtr PulldownInfoCache::FindItem(const QString& id) const
{
    return m_itemsById.value(id.toUpper());
}

PulldownItemPtr PulldownInfoCache::FindItemByText(int listId, const QString& text) const
{
    if (const PulldownItemList* items = GetList(listId)) {
        for (const PulldownItemPtr& item : *items) {
            if (item->GetDisplayText() == text) {
                return item;
            }
        }
    }
    return nullptr;
}

bool PulldownInfoCache::ContainsText(int listId, const QString& text) const
{
    return FindItemByText(listId, text) != nullptr;
}

bool PulldownInfoCache::CachePulldownEntry(const PulldownItemPtr& item)
{
    if (!item) {
        return false;
    }
    if (item->GetListId() == kIgnoredA || item->GetListId() == kIgnoredB) {
        return true;
    }
    PulldownItemList* items = List(item->GetListId());
    if (!items) {
        return false;
    }
    const QString key = item->GetId().toUpper();
    if (const PulldownItemPtr previous = m_itemsById.value(key); previous && previous != item) {
        // The same identifier loaded twice: the later row replaces the earlier item, which
        // must then leave the lists and trees too, or they would point at a dropped item.
        bool unusedTime = false;
        bool unusedExpense = false;
        RemoveRecordNodes(m_timeTree, previous.get(), unusedTime);
        RemoveRecordNodes(m_expTree, previous.get(), unusedExpense);
        if (PulldownItemList* old = List(previous->GetListId())) {
            old->removeOne(previous);
        }
    }
    items->append(item);
    m_itemsById.insert(key, item);
    return true;
}

bool PulldownInfoCache::UpdateItemValue(int listId, const QString& oldText, const QString& newText)
{
    const PulldownItemPtr item = FindItemByText(listId, oldText);
    if (!item) {
        return false;
    }
    if (item->GetContentKind() == CPRecord::ContentNumber) {
        float number = 0;
        if (Locale().ParseFloat(newText, number) == 1) {
            item->SetNumber(number);
        }
    } else {
        item->SetContentKind(CPRecord::ContentText);
        item->SetText(newText);
    }
    return true;
}

void PulldownInfoCache::RemoveRecordNodes(CPRecordTree& tree, CPRecord* item, bool& removed)
{
    removed = tree.RemoveRecordNodes(tree.GetRoot(), item) || removed;
}

bool PulldownInfoCache::RemoveItemByText(int listId, const QString& text, bool& timeTreeChanged,
                                         bool& expenseTreeChanged)
{
    timeTreeChanged = false;
    expenseTreeChanged = false;
    const PulldownItemPtr item = FindItemByText(listId, text);
    if (!item) {
        return false;
    }
    RemoveRecordNodes(m_timeTree, item.get(), timeTreeChanged);
    RemoveRecordNodes(m_expTree, item.get(), expenseTreeChanged);
    m_itemsById.remove(item->GetId().toUpper());
    List(listId)->removeOne(item);
    return true;
}

bool PulldownInfoCache::RemoveList(int listId, bool& timeTreeChanged, bool& expenseTreeChanged)
{
    timeTreeChanged = false;
    expenseTreeChanged = false;
    PulldownItemList* items = List(listId);
    if (!items) {
        return false;
    }
    for (const PulldownItemPtr& item : std::as_const(*items)) {
        RemoveRecordNodes(m_timeTree, item.get(), timeTreeChanged);
        RemoveRecordNodes(m_expTree, item.get(), expenseTreeChanged);
        m_itemsById.remove(item->GetId().toUpper());
    }
    items->clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool PulldownInfoCache::Init()
{
    if (!LoadPulldownsBulk()) {
        // Start the row-by-row load from empty lists, so no item of the bulk load is doubled.
        ResetLists();
        if (!LoadPulldownsByRow()) {
            // Without every item the trees cannot be read: they are neither loaded, nor
            // reported as damaged, nor ever stored over the ones in the database.
            ResetLists();
            LoadFailedFlag(kTimeSeries) = 1;
            LoadFailedFlag(kExpenseSeries) = 1;
            return false;
        }
    }
    if (!LoadDependencyTree(kTimeSeries) || !LoadDependencyTree(kExpenseSeries)) {
        return false;
    }
    if (m_termsLoader && !m_termsLoader(*this)) {
        return false;
    }
    return true;
}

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

bool PulldownInfoCache::IsTreeLoadFailed(int series) const
{
    return m_loadFailed[series == kTimeSeries ? 0 : 1] != 0;
}

bool PulldownInfoCache::LoadDependencyTree(int series)
{
    const QString sql = BoundStatement(ids::IDS_SELECT_FROM_WHERE_FLD_GUID, DependencyTable());
    if (!Query(sql, {GetSeriesId(series, dependency_tree_stream::CurrentForm)})) {
        return false;
    }
    return IsEOF() ? ConvertOlderForm(series) : LoadCurrentForm(series);
}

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
    if (index.GetData().isEmpty()) {
        return true;
    }
    const std::optional<QStringList> chunkIds = dependency_tree_stream::ChunkIds(index.GetData());
    if (!chunkIds) {
        return ReportDamagedTree(series);
    }

    const QString sql = BoundStatement(ids::IDS_SELECT_FROM_WHERE_FLD_GUID, DependencyTable());
    QByteArray stream;
    for (const QString& chunkId : *chunkIds) {
        if (!Query(sql, {chunkId})) {
            LoadFailedFlag(series) = 1;
            return false;
        }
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
    if (older.GetData().isEmpty()) {
        StoreTree(series);
        return true;
    }
    if (!DeserializeTree(older.GetData(), tree)) {
        // Storing the empty tree would delete the older record: leave that to the user.
        return ReportDamagedTree(series);
    }
    StoreTree(series);
    return true;
}

bool PulldownInfoCache::ReportDamagedTree(int series)
{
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

bool PulldownInfoCache::DeserializeTree(const QByteArray& stream, CPRecordTree& tree) const
{
    return dependency_tree_stream::Deserialize(
        stream, tree, [this](const QString& id) { return m_itemsById.value(id).get(); });
}

bool PulldownInfoCache::SerializeTree(const CCTreeNode* node, QByteArray& stream)
{
    return dependency_tree_stream::Serialize(node, stream);
}

bool PulldownInfoCache::SaveDependencyTree(int series)
{
    if (LoadFailedFlag(series)) {
        return false;
    }
    return StoreTree(series);
}

bool PulldownInfoCache::StoreTree(int series)
{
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

// ---------------------------------------------------------------------------------------------
// Item operations

bool PulldownInfoCache::IsNumericList(int listId)
{
    return listId == kBillingRate || listId == kDistanceRate || listId == kAmount;
}

bool PulldownInfoCache::IsLinkedListId(int listId)
{
    switch (listId) {
    case kClient:
    case kProject:
    case kCurrency:
    case kSubproject:
    case kTask:
    case kDescription:
    case kPayment:
        return true;
    default:
        return false;
    }
}

bool PulldownInfoCache::NormalisedNumber(const QString& text, float& number)
{
    float parsed = 0;
    if (Locale().ParseFloat(text, parsed) != 1) {
        return false;
    }
    float shown = 0;
    if (Locale().ParseFloat(FormatLocaleNumber(parsed), shown) != 1) {
        return false;
    }
    number = shown;
    return true;
}

bool PulldownInfoCache::LookupValue(int listId, const QString& text, QString& value)
{
    if (!IsNumericList(listId)) {
        value = text;
        return true;
    }
    float number = 0;
    if (Locale().ParseFloat(text, number) != 1) {
        return false;
    }
    value = FormatLocaleNumber(number);
    return true;
}

int PulldownInfoCache::CheckValueInList(int listId, const QString& text) const
{
    if (text.isEmpty()) {
        return ValueNotNew;
    }
    if (text.startsWith(GetResString(ids::IDS_SPLIT_21156))) {
        return ValueNotNew;
    }
    for (const QuickBooksTransactionType& type : QuickBooksTransactionTypes) {
        if (text.startsWith(
                FormatText(GetResString(ids::IDS_FMT_21210), {TransactionTypeKeyword(type)}))) {
            return ValueNotNew;
        }
    }
    QString value;
    if (!LookupValue(listId, text, value)) {
        return ValueNotNew;
    }
    return ContainsText(listId, value) ? ValueNotNew : ValueNew;
}

bool PulldownInfoCache::AddItem(const QString& text, int listId, bool ask)
{
    if (text.isNull()) {
        return false;
    }
    const CHLMAppCfg* config = GetAppCfg();
    if (ask && config && config->m_bConfirmAddPulldownItem) {
        const int answer = AppMessageBox(
            nullptr, FormatText(GetResString(ids::IDS_ADD_PULLDOWN_ITEM_TO_THE), {text}),
            GetResString(ids::IDS_DATA_ENTRY_AUTOMATION), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            return false;
        }
    }
    auto item = std::make_shared<CPRecord>();
    if (IsNumericList(listId)) {
        float number = 0;
        if (!NormalisedNumber(text, number)) {
            return false;
        }
        item->SetContentKind(CPRecord::ContentNumber);
        item->SetNumber(number);
    } else {
        item->SetContentKind(CPRecord::ContentText);
        item->SetText(text);
    }
    item->SetListId(listId);
    item->GenUnique();
    if (!AddRecord(*item, 0)) {
        return false;
    }
    if (!CachePulldownEntry(item)) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25420, listId,
                         item->GetDisplayText());
        return false;
    }
    return true;
}

bool PulldownInfoCache::UpdateItem(const QString& oldText, const QString& newText, int listId)
{
    const PulldownItemPtr cached = FindItemByText(listId, oldText);
    if (!cached) {
        return false;
    }
    CPRecord scratch;
    if (!GetRecordByUnivDataRef(scratch, cached->GetId())) {
        return false;
    }
    if (IsNumericList(listId)) {
        float number = 0;
        if (!NormalisedNumber(newText, number)) {
            return false;
        }
        scratch.SetNumber(number);
    } else {
        scratch.SetText(newText);
    }
    if (!SaveRecord(scratch, scratch.GetId(), 0, 1)) {
        return false;
    }
    // The cached item takes exactly the value stored.
    const QString stored = scratch.GetDisplayText();
    if (!UpdateItemValue(listId, oldText, stored)) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25372, listId, stored);
        return false;
    }
    return true;
}

bool PulldownInfoCache::DeleteList(int listId)
{
    if (!Query(BoundStatement(ids::IDS_DELETE_FROM_WHERE_FLD_PULLDOWN, PulldownTable()),
               {listId})) {
        return false;
    }
    bool timeChanged = false;
    bool expenseChanged = false;
    if (!RemoveList(listId, timeChanged, expenseChanged)) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_ID_VALUE, listId,
                         GetResString(ids::IDS_ID));
        return false;
    }
    if ((timeChanged && !SaveDependencyTree(kTimeSeries)) ||
        (expenseChanged && !SaveDependencyTree(kExpenseSeries))) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25377, 0, QString());
        return false;
    }
    return true;
}

bool PulldownInfoCache::DeletePulldownItem(const QString& text, int listId)
{
    QString value;
    if (!LookupValue(listId, text, value)) {
        return false;
    }
    const PulldownItemPtr item = FindItemByText(listId, value);
    if (!item) {
        return false;
    }
    CPRecord scratch;
    if (!GetRecordByUnivDataRef(scratch, item->GetId())) {
        return false;
    }
    if (!DeleteRecord(table_names::kPulldownItems, scratch.GetId())) {
        AppMessageBox(
            nullptr,
            FormatText(GetResString(ids::IDS_DELETEPULLDOWNITEM_ERROR_CEDELETERECORD_FAIL),
                       {m_nLastError}),
            GetResString(ids::IDS_ERROR), kWarning);
        return false;
    }
    bool timeChanged = false;
    bool expenseChanged = false;
    if (!RemoveItemByText(listId, value, timeChanged, expenseChanged)) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25377, item->GetListId(),
                         item->GetDisplayText());
        return false;
    }
    if ((timeChanged && !SaveDependencyTree(kTimeSeries)) ||
        (expenseChanged && !SaveDependencyTree(kExpenseSeries))) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25377, item->GetListId(),
                         item->GetDisplayText());
        return false;
    }
    return true;
}

namespace {

/// The field of a time or expense record that list `listId` feeds; null when it feeds none.
const QString* ListField(const CVORec& record, int listId)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&record)) {
        switch (listId) {
        case kClient:
            return &time->m_strClient;
        case kProject:
            return &time->m_strProject;
        case kSubproject:
            return &time->m_strSubproject;
        case kTask:
            return &time->m_strTask;
        case kCurrency:
            return &time->m_strCurrency;
        default:
            return nullptr;
        }
    }
    if (const auto* expense = dynamic_cast<const CERecord*>(&record)) {
        switch (listId) {
        case kClient:
            return &expense->m_strClient;
        case kProject:
            return &expense->m_strProject;
        case kDescription:
            return &expense->m_strDescription;
        case kPayment:
            return &expense->m_strPayment;
        case kCurrency:
            return &expense->m_strCurrency;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

bool PulldownInfoCache::PropagateRename(int listId, const QString& oldText, const QString& newText,
                                        int& count)
{
    count = 0;
    if (oldText.isEmpty() || newText.isEmpty() || oldText == newText) {
        return true;
    }
    CVOConnection* connection = ConnectedConnection();
    if (!connection) {
        return false;
    }
    // Both kinds change together or not at all; the document follows only after the commit.
    VOTransaction transaction(*connection);
    if (!transaction.IsActive()) {
        return false;
    }
    for (const int kind : {kRecordKindTime, kRecordKindExpense}) {
        const QHash<int, QString>& columns =
            kind == kRecordKindTime ? m_timeColumns : m_expenseColumns;
        if (!columns.contains(listId)) {
            continue;
        }
        qint64 renamed = 0;
        if (!RenameInRecordsOfKind(kind, columns.value(listId), oldText, newText, renamed)) {
            count = 0;
            return false;
        }
        count += static_cast<int>(renamed);
    }
    if (!transaction.Commit()) {
        count = 0;
        return false;
    }
    // The document holds the rows as they were stored, so the criterion of the statements
    // finds in memory exactly the records they changed; no row is read back.
    if (m_document && count > 0) {
        m_document->TakeRenamedValue(
            [listId, &oldText](const CVORec& record) {
                const QString* field = ListField(record, listId);
                return field && *field == oldText;
            },
            [listId, &newText](CVORec& record) {
                if (auto* field = const_cast<QString*>(ListField(record, listId))) {
                    *field = newText;
                }
            });
    }
    return true;
}

bool PulldownInfoCache::RenameInRecordsOfKind(int kind, const QString& column,
                                              const QString& oldText, const QString& newText,
                                              qint64& renamed)
{
    std::unique_ptr<CVORec> probe;
    if (kind == kRecordKindTime) {
        probe = std::make_unique<CTRecord>();
    } else {
        probe = std::make_unique<CERecord>();
    }
    // The table and column names are the program's own; both texts are bound values.
    const QString table = table_names::GetCurrentTableName(*probe);
    if (!Query(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column),
               {newText, oldText})) {
        return false;
    }
    // The number of records changed is what the user is told; a driver that cannot say it
    // fails the rename rather than report a wrong figure.
    renamed = GetAppDataSrcMgr()->GetRowsAffected();
    return renamed >= 0;
}
