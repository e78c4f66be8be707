/*
 * Keeps the pulldown items in memory and carries additions, renames and deletions through to the
 * database. An operation typically normalises the text, finds or makes the item, writes the
 * database and only then changes the lists, the identifier map and the two trees. The map and the
 * lists share ownership of the items, while tree nodes hold raw pointers, so an item has to leave
 * the trees before its last reference goes. When the database write succeeds but the memory step
 * fails, the user is told through ShowCacheFailure. Imports go in bulk through NewItems,
 * StoreNewItems and CacheNewItems, in that order.
 */
#include "core/pulldowns/pulldown_cache.h"

#include "core/config/app_config.h"
#include "core/pulldowns/pulldown_cache_parts.h"
#include "core/records/quickbooks_transaction.h"
#include "core/records/table_names.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/message_box.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QSet>

using namespace pulldown_cache_parts;

namespace {

// One format cache serves the whole process; it is built on first use.
const CLocaleFormat& Locale()
{
    static LocaleFormatCache format;
    return format.Get();
}

} // namespace

/// A string-table statement whose values (a quoted '%s', a %d) become bound placeholders; the
/// remaining %s, the table name, is filled with `table`.
QString pulldown_cache_parts::BoundStatement(quint32 id, const QString& table)
{
    // The quotes go together with the '%s', since a quoted question mark would be a literal and
    // not a placeholder. "DELETE FROM %s WHERE a = '%s' AND b = %d" becomes "DELETE FROM %s WHERE
    // a = ? AND b = ?", and only then is the table name filled in. Values must be bound in the
    // order of the question marks.
    QString format = GetResString(id);
    format.replace(QStringLiteral("'%s'"), QStringLiteral("?"));
    format.replace(QStringLiteral("%d"), QStringLiteral("?"));
    return FormatText(format, {table});
}

QString pulldown_cache_parts::PulldownTable()
{
    return table_names::MakeTableName(table_names::kPulldownItems);
}

/// The program's connection, connected; null when there is none or it cannot connect.
CVOConnection* pulldown_cache_parts::ConnectedConnection()
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    CVOConnection* connection = manager ? manager->GetConnection() : nullptr;
    if (!connection || (!connection->IsOpen() && !connection->Connect())) {
        return nullptr;
    }
    return connection;
}

// The callers here use it once the database already holds a change that the memory copy could not
// follow.
void pulldown_cache_parts::ShowCacheFailure(quint32 textId, int listId, const QString& text)
{
    AppMessageBox(nullptr, FormatText(GetResString(textId), {listId, text}),
                  GetResString(ids::IDS_HOURLOOM_ERROR_25370), kWarning);
}

PulldownInfoCache::PulldownInfoCache()
{
    CreateLists();
    const QString client = GetResString(ids::IDS_FLD_CLIENT);
    const QString project = GetResString(ids::IDS_FLD_PROJECT);
    const QString currency = GetResString(ids::IDS_FLD_CURRENCY);
    // Lists without an entry in either map, such as kBillingRate or kDistance, have no record
    // column.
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
    // The trees go first because their nodes point at items that the map and the lists own.
    // Afterwards no list exists, so CachePulldownEntry refuses ordinary items until CreateLists
    // has run.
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

// The pointer leads into m_lists and is valid only until that vector is cleared or grows.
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
    // The cast only reuses the search in List, which modifies nothing.
    return const_cast<PulldownInfoCache*>(this)->List(listId);
}

PulldownItemPtr PulldownInfoCache::FindItem(const QString& id) const
{
    // Keys are stored in upper case by CachePulldownEntry, so the lookup ignores the case of the
    // identifier. An unknown one gives a null pointer.
    return m_itemsById.value(id.toUpper());
}

PulldownItemPtr PulldownInfoCache::FindItemByText(int listId, const QString& text) const
{
    if (const PulldownItemList* items = GetList(listId)) {
        for (const PulldownItemPtr& item : *items) {
            // The comparison is exact and uses the displayed form. If a numeric item shows 1.00,
            // the text "1" does not find it; LookupValue gives the form to search for.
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
    // Holding a copy of the shared pointer keeps the earlier item alive while it is taken out of
    // the trees and its list.
    if (const PulldownItemPtr previous = m_itemsById.value(key); previous && previous != item) {
        // The same identifier loaded twice: the later row replaces the earlier item, which
        // must then leave the lists and trees too, or they would point at a dropped item.
        bool unusedTime = false;
        bool unusedExpense = false;
        RemoveRecordNodes(m_timeTree, previous.get(), unusedTime);
        RemoveRecordNodes(m_expTree, previous.get(), unusedExpense);
        // The earlier item may sit in another list than the new one, so its own list id is used.
        if (PulldownItemList* old = List(previous->GetListId())) {
            old->removeOne(previous);
        }
    }
    items->append(item);
    // Inserting under an existing key replaces the value, which drops the map's reference to an
    // earlier item.
    m_itemsById.insert(key, item);
    return true;
}

bool PulldownInfoCache::UpdateItemValue(int listId, const QString& oldText, const QString& newText)
{
    // The item is changed in place, so tree nodes and windows that hold it see the new value, and
    // its identifier stays the same.
    const PulldownItemPtr item = FindItemByText(listId, oldText);
    if (!item) {
        return false;
    }
    // The item's own content kind decides here, not the list id.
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
    // The call stands before the "or" so that it runs even when the flag is already true.
    // RemoveList relies on this: it passes the same flag for every item and learns whether any of
    // them was in the tree.
    removed = tree.RemoveRecordNodes(tree.GetRoot(), item) || removed;
}

bool PulldownInfoCache::RemoveItemByText(int listId, const QString& text, bool& timeTreeChanged,
                                         bool& expenseTreeChanged)
{
    timeTreeChanged = false;
    expenseTreeChanged = false;
    // This local reference keeps the item alive until the end, after the map and the list have
    // dropped theirs.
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
    // The list is emptied only after the loop, as its references keep the items alive while their
    // nodes are removed. The list itself stays and can take new items.
    for (const PulldownItemPtr& item : std::as_const(*items)) {
        RemoveRecordNodes(m_timeTree, item.get(), timeTreeChanged);
        RemoveRecordNodes(m_expTree, item.get(), expenseTreeChanged);
        m_itemsById.remove(item->GetId().toUpper());
    }
    items->clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Item operations

bool PulldownInfoCache::IsNumericList(int listId)
{
    // kDistance is not among these, so its values are kept as text.
    return listId == kBillingRate || listId == kDistanceRate || listId == kAmount;
}

// These ids are exactly the keys of m_timeColumns and m_expenseColumns taken together; a list
// added to either map needs its case here.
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

// Parses the text, formats the number as the list shows it and parses that again. If the list
// showed two decimals, 1.239 would be kept as the number read back from the shown text, so looking
// the item up by its display text later agrees with its value. The output is written only on
// success.
bool PulldownInfoCache::NormalisedNumber(int listId, const QString& text, float& number)
{
    float parsed = 0;
    if (Locale().ParseFloat(text, parsed) != 1) {
        return false;
    }
    float shown = 0;
    if (Locale().ParseFloat(CPRecord::NumberText(listId, parsed), shown) != 1) {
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
    // The text goes through a number and back, so different spellings of one value lead to the
    // same display text.
    value = CPRecord::NumberText(listId, number);
    return true;
}

QStringList PulldownInfoCache::ReservedPrefixes()
{
    QStringList prefixes{GetResString(ids::IDS_SPLIT_21156)};
    for (const QuickBooksTransactionType& type : QuickBooksTransactionTypes) {
        prefixes.append(
            FormatText(GetResString(ids::IDS_FMT_21210), {TransactionTypeKeyword(type)}));
    }
    return prefixes;
}

int PulldownInfoCache::CheckValueInList(int listId, const QString& text) const
{
    // The prefixes are built from the string table on each call; NewItems builds them once and
    // uses the other overload for its whole batch.
    return CheckValueInList(listId, text, ReservedPrefixes());
}

// ValueNotNew means that there is nothing to add, not that the value is present: it also covers an
// empty text, a reserved beginning and, for a numeric list, a text that is no number.
int PulldownInfoCache::CheckValueInList(int listId, const QString& text,
                                        const QStringList& reserved) const
{
    if (text.isEmpty()) {
        return ValueNotNew;
    }
    for (const QString& prefix : reserved) {
        if (text.startsWith(prefix)) {
            return ValueNotNew;
        }
    }
    QString value;
    if (!LookupValue(listId, text, value)) {
        return ValueNotNew;
    }
    return ContainsText(listId, value) ? ValueNotNew : ValueNew;
}

// The list is not searched for the value here, so a caller that wants no duplicates asks
// CheckValueInList first.
bool PulldownInfoCache::AddItem(const QString& text, int listId, bool ask)
{
    if (text.isNull()) {
        return false;
    }
    const CHLMAppCfg* config = GetAppCfg();
    // Without a configuration the question is skipped and the item is added.
    if (ask && config && config->m_bConfirmAddPulldownItem) {
        const int answer = AppMessageBox(
            nullptr, FormatText(GetResString(ids::IDS_ADD_PULLDOWN_ITEM_TO_THE), {text}),
            GetResString(ids::IDS_DATA_ENTRY_AUTOMATION), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            return false;
        }
    }
    const PulldownItemPtr item = MakeItem(text, listId);
    // The row is stored before the item is cached, so a failed insert leaves the memory copy as it
    // was.
    if (!item || !AddRecord(*item, 0)) {
        return false;
    }
    if (!CachePulldownEntry(item)) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25420, listId,
                         item->GetDisplayText());
        return false;
    }
    return true;
}

// Each call generates a fresh identifier, so two calls with the same text give two distinct items.
PulldownItemPtr PulldownInfoCache::MakeItem(const QString& text, int listId)
{
    auto item = std::make_shared<CPRecord>();
    if (IsNumericList(listId)) {
        float number = 0;
        if (!NormalisedNumber(listId, text, number)) {
            return nullptr;
        }
        item->SetContentKind(CPRecord::ContentNumber);
        item->SetNumber(number);
    } else {
        item->SetContentKind(CPRecord::ContentText);
        item->SetText(text);
    }
    item->SetListId(listId);
    item->GenUnique();
    return item;
}

std::vector<PulldownItemPtr> PulldownInfoCache::NewItems(const std::vector<ListValue>& values) const
{
    std::vector<PulldownItemPtr> items;
    items.reserve(values.size());
    QSet<std::pair<int, QString>> taken;
    taken.reserve(static_cast<qsizetype>(values.size()));
    const QStringList reserved = ReservedPrefixes();
    for (const ListValue& value : values) {
        // This compares with cached items only; repeats within the batch are caught by the set
        // below.
        if (CheckValueInList(value.listId, value.text, reserved) != ValueNew) {
            continue;
        }
        PulldownItemPtr item = MakeItem(value.text, value.listId);
        if (!item) {
            continue;
        }
        // A value shown twice in the file becomes one item.
        const qsizetype before = taken.size();
        // The key pairs the list id with the display text: "1" and "1.0" in a numeric list
        // collapse into one item if they show alike, while the same text in two lists gives two.
        // The set's size tells whether the pair was new.
        taken.insert({value.listId, item->GetDisplayText()});
        if (taken.size() != before) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

// After a failure the rows inserted before it are still part of the open transaction, so the
// caller must not commit. An empty vector succeeds without opening the table.
bool PulldownInfoCache::StoreNewItems(const std::vector<PulldownItemPtr>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // The table is opened once; every row then binds the same prepared insert.
        if ((i == 0 && !OpenTableForAdding(*items[i])) || !AddRecordToOpenTable(*items[i])) {
            return false;
        }
    }
    return true;
}

void PulldownInfoCache::CacheNewItems(const std::vector<PulldownItemPtr>& items)
{
    for (const PulldownItemPtr& item : items) {
        // A failure does not stop the loop, because the remaining items are already stored and
        // still have to be cached.
        if (!CachePulldownEntry(item)) {
            ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25420,
                             item->GetListId(), item->GetDisplayText());
        }
    }
}

std::optional<int> PulldownInfoCache::AddNewItems(const std::vector<ListValue>& values)
{
    const std::vector<PulldownItemPtr> items = NewItems(values);
    // Zero means that nothing was new, and no connection is asked for; an empty optional means
    // that storing failed.
    if (items.empty()) {
        return 0;
    }
    CVOConnection* connection = ConnectedConnection();
    if (!connection) {
        return std::nullopt;
    }
    {
        // The block ends the transaction's lifetime before the cache is touched, so a message box
        // from CacheNewItems does not appear while it is open.
        VOTransaction transaction(*connection);
        if (!transaction.IsActive() || !StoreNewItems(items) || !transaction.Commit()) {
            return std::nullopt;
        }
    }
    CacheNewItems(items);
    // Counts the stored items, including any that could not be cached.
    return static_cast<int>(items.size());
}

bool PulldownInfoCache::UpdateItem(const QString& oldText, const QString& newText, int listId)
{
    const PulldownItemPtr cached = FindItemByText(listId, oldText);
    if (!cached) {
        return false;
    }
    // The change is made on a copy read from the database, so the cached item keeps its old value
    // if parsing or saving fails.
    CPRecord scratch;
    if (!GetRecordByUnivDataRef(scratch, cached->GetId())) {
        return false;
    }
    if (IsNumericList(listId)) {
        float number = 0;
        if (!NormalisedNumber(listId, newText, number)) {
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
    // Searching for the old text again finds the same first item. The stored trees need no update,
    // as they name items by identifier and a rename keeps it.
    if (!UpdateItemValue(listId, oldText, stored)) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25372, listId, stored);
        return false;
    }
    return true;
}

bool PulldownInfoCache::DeleteList(int listId)
{
    // The rows are deleted with one statement, and the memory copy follows only when it succeeded.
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
    // A stored tree that still named a deleted item would be refused by Deserialize, so each tree
    // that lost nodes is written again. An untouched tree is not saved.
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
    // The text is brought into the displayed form first, because both searches below compare
    // display texts.
    if (!LookupValue(listId, text, value)) {
        return false;
    }
    const PulldownItemPtr item = FindItemByText(listId, value);
    if (!item) {
        return false;
    }
    CPRecord scratch;
    // The row has to be readable before it is deleted; otherwise the cache is left unchanged.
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
    // The item has left the cache by now, but the local reference still supplies its list id and
    // text for the message.
    if ((timeChanged && !SaveDependencyTree(kTimeSeries)) ||
        (expenseChanged && !SaveDependencyTree(kExpenseSeries))) {
        ShowCacheFailure(ids::IDS_CACHE_OPERATION_FAILED_PLEASE_RESTART_25377, item->GetListId(),
                         item->GetDisplayText());
        return false;
    }
    return true;
}
