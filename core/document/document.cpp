#include "core/document/document.h"

#include "core/document/document_parts.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>
#include <vector>

using namespace document_parts;

namespace {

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

/// The class the cache's column of days names for `Record`.
template <class Record>
constexpr CRecTableCache::DatedClass kDatedClass =
    std::is_same_v<Record, CTRecord> ? CRecTableCache::kTimeClass : CRecTableCache::kExpenseClass;

/// Hands every cached `Record` the matcher accepts to `take`, in the cache's order; the filter
/// is read once for the whole pass.
template <class Record, class Matcher, class Take>
void CollectMatches(CRecTableCache& cache, const Matcher& matcher, const Take& take)
{
    // The records lie all over the heap, so a pass over them mostly waits on memory. A filter
    // narrowed to dates reads the cache's column of days first: the records outside the range
    // are never read, and when the range is the filter's only criterion, a record the column
    // names of `Record`'s class and places in the range matches without being read either.
    std::vector<const CVORec*> records;
    qint64 firstDay = 0;
    qint64 lastDay = 0;
    const bool byDays = matcher.Dates().DayNumbers(firstDay, lastDay);
    if (byDays && matcher.DatesAlone()) {
        cache.ForEachDated(firstDay, lastDay,
                           [&](const CVORec* record, CRecTableCache::DatedClass kind) {
                               if (kind == kDatedClass<Record>) {
                                   take(record);
                               } else if (kind == CRecTableCache::kOtherClass) {
                                   const Record* typed = AsRecord<Record>(record);
                                   if (typed && matcher.Matches(*typed)) {
                                       take(record);
                                   }
                               }
                           });
        return;
    }
    // Otherwise the pointers of the records to read are gathered first, and each record is
    // asked for a few places ahead of the one being matched: its start (the class) and its
    // date, which every filter reads.
    if (byDays) {
        cache.ForEachDated(firstDay, lastDay,
                           [&records](const CVORec* record, auto) { records.push_back(record); });
    } else {
        records.reserve(static_cast<size_t>(cache.GetCount()));
        for (const CVORec* record = cache.GetFirst(); record; record = cache.GetNext()) {
            records.push_back(record);
        }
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
    // Lists handed here are mostly the shown one, which is often in the cache's own order.
    CRecTableCache::OrderCursor along;
    records.reserve(records.size() + ids.size());
    for (qsizetype start = 0; start < ids.size(); start += kBlock) {
        const qsizetype n = std::min(kBlock, ids.size() - start);
        for (qsizetype i = 0; i < n; ++i) {
            keys[i] = Key(ids[start + i]);
        }
        m_cache.LookupAlong(keys.data(), n, found.data(), along);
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

#include "moc_document.cpp"
