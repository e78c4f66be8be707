/*
 * Keeps records in memory, filed into buckets by a hash of their identifier and found through an
 * open-addressing index of bare pointers. The buckets own the records; a parallel column of day
 * entries matches each bucket position by position, so an add, replacement or removal has to
 * change bucket, column and index together. The index stores no identifiers and reads them from
 * the records, so a record must outlive its slot and every probe that may meet it. Walks go
 * through the buckets in rising order and through each one from its newest entry down; LookupAlong
 * uses that order to answer sorted lists mostly without probes.
 */
#include "core/document/record_cache.h"

#include "core/document/record_query.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <typeinfo>

namespace {

/// The identifier of a held record, read without making a string.
QStringView idOf(const CVORec* record, CVOId::IdChars& scratch)
{
    return record->IdView(scratch);
}

/// Asks for the memory a record's identifier is read from: the start of the record, where its
/// class and kept identifier lie, which may cross into the next cache line.
void PrefetchIdentifier(const CVORec* record)
{
    const auto* bytes = reinterpret_cast<const char*>(record);
    __builtin_prefetch(bytes);
    // The last byte that may be read; when it lies in the same cache line as the first, this hint
    // merely repeats the one before.
    __builtin_prefetch(bytes + sizeof(CVOId) - 1);
}

} // namespace

// Linear probing from the home slot: gives the slot that holds `id`, or the empty one where it
// would go. The table must have slots, their number a power of two, and at least one must be
// empty, or a search for an absent identifier would not end. With 16 slots and hash 47 the home is
// 47 & 15 = 15, and the next slot tried is 0.
size_t RecordIdIndex::SlotFor(QStringView id, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    const quint8 tag = TagOf(hash);
    size_t slot = hash & mask;
    CVOId::IdChars scratch;
    // The tag is compared first, so a record's memory is read only when the tags agree. Emptiness
    // is judged by the pointer, not by the tag.
    while (m_slots[slot] && (m_tags[slot] != tag || idOf(m_slots[slot], scratch) != id)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

// An absent identifier needs no case of its own: the probe ends on an empty slot, whose pointer is
// null.
CVORec* RecordIdIndex::Find(QStringView id) const
{
    return m_slots.empty() ? nullptr : m_slots[SlotFor(id, HashOf(id))];
}

// Works in groups of kLookupBatch with three passes: hash and prefetch the home slots, prefetch
// the records likely to be compared, then probe. The memory reads of a group overlap this way.
// `found` gets one entry per identifier, null for an absent one.
void RecordIdIndex::FindBatch(const QString* ids, qsizetype count, const CVORec** found) const
{
    if (m_slots.empty()) {
        std::fill(found, found + count, nullptr);
        return;
    }
    const size_t mask = m_slots.size() - 1;
    std::array<size_t, kLookupBatch> hashes{};
    for (qsizetype start = 0; start < count; start += kLookupBatch) {
        const qsizetype n = std::min(kLookupBatch, count - start);
        const QString* batch = ids + start;
        for (qsizetype i = 0; i < n; ++i) {
            hashes[i] = HashOf(batch[i]);
            Prefetch(hashes[i]);
        }
        // The record in each home slot whose tag matches is the one the probe compares first.
        for (qsizetype i = 0; i < n; ++i) {
            const size_t home = hashes[i] & mask;
            if (m_slots[home] && m_tags[home] == TagOf(hashes[i])) {
                __builtin_prefetch(m_slots[home]);
            }
        }
        for (qsizetype i = 0; i < n; ++i) {
            found[start + i] = m_slots[SlotFor(batch[i], hashes[i])];
        }
    }
}

// `capacity` must be a power of two above the number of entries. After the swap the table is empty
// and `old` holds the entries; each is hashed again from its record's identifier, since only the
// short tag is kept. The count stays as it was.
void RecordIdIndex::Rehash(size_t capacity)
{
    Slots<CVORec*> old(capacity, nullptr);
    old.swap(m_slots);
    m_tags.assign(capacity, 0);
    CVOId::IdChars scratch;
    for (CVORec* record : old) {
        if (record) {
            const QStringView id = idOf(record, scratch);
            const size_t hash = HashOf(id);
            const size_t slot = SlotFor(id, hash);
            m_slots[slot] = record;
            m_tags[slot] = TagOf(hash);
        }
    }
}

void RecordIdIndex::Reserve(qsizetype count)
{
    // At most three-quarters full, in a power of two of slots.
    const size_t wanted = std::bit_ceil(static_cast<size_t>(count) * 4 / 3 + 1);
    if (wanted > m_slots.size()) {
        Rehash(std::max<size_t>(wanted, 16));
    }
}

void RecordIdIndex::Insert(CVORec* record)
{
    InsertOrFind(record);
}

size_t RecordIdIndex::HashOf(QStringView id)
{
    return qHash(id);
}

void RecordIdIndex::Prefetch(size_t hash) const
{
    if (!m_slots.empty()) {
        const size_t home = hash & (m_slots.size() - 1);
        __builtin_prefetch(&m_slots[home]);
        __builtin_prefetch(&m_tags[home]);
    }
}

// `hash` must be HashOf of the record's identifier. Null means the record was entered; otherwise
// the result is the record already held under that identifier, and the entry is left for the
// caller to change through Replace.
CVORec* RecordIdIndex::InsertOrFind(CVORec* record, size_t hash)
{
    // Comes before the probe, because growing moves the entries and would make a slot number found
    // earlier meaningless.
    Reserve(m_count + 1);
    CVOId::IdChars scratch;
    const size_t slot = SlotFor(idOf(record, scratch), hash);
    if (m_slots[slot]) {
        return m_slots[slot];
    }
    m_slots[slot] = record;
    m_tags[slot] = TagOf(hash);
    ++m_count;
    return nullptr;
}

// Points the entry at another record with the same identifier. The record held until now must
// still exist, as the probe reads its identifier. False, with nothing changed, when the identifier
// is not held.
bool RecordIdIndex::Replace(CVORec* record)
{
    if (m_slots.empty()) {
        return false;
    }
    // The tag stays: the identifier is the same.
    CVOId::IdChars scratch;
    const QStringView id = idOf(record, scratch);
    const size_t slot = SlotFor(id, HashOf(id));
    if (!m_slots[slot]) {
        return false;
    }
    m_slots[slot] = record;
    return true;
}

bool RecordIdIndex::Erase(QStringView id)
{
    if (m_slots.empty()) {
        return false;
    }
    const size_t mask = m_slots.size() - 1;
    size_t hole = SlotFor(id, HashOf(id));
    if (!m_slots[hole]) {
        return false;
    }
    m_slots[hole] = nullptr;
    m_tags[hole] = 0;
    --m_count;
    CVOId::IdChars scratch;
    // Moves later entries of the run back into the hole when their home allows it, so every
    // entry stays reachable from its home without markers of removed ones.
    for (size_t next = (hole + 1) & mask; m_slots[next]; next = (next + 1) & mask) {
        const size_t home = HashOf(idOf(m_slots[next], scratch)) & mask;
        // Compares, with wrap-around, the entry's distance from its home with its distance from
        // the hole. With 16 slots, hole 3 and an entry in slot 5: home 3 gives 2 >= 2 and it
        // moves; home 4 gives 1 >= 2 and it stays, since slot 3 lies before its home and a probe
        // would miss it there.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            m_tags[hole] = m_tags[next];
            m_slots[next] = nullptr;
            m_tags[next] = 0;
            hole = next;
        }
    }
    return true;
}

void RecordIdIndex::Clear()
{
    m_slots = {};
    m_tags = {};
    m_count = 0;
}

CRecTableCache::~CRecTableCache()
{
    RemoveAll();
}

// Multiplies by 33 and adds each UTF-16 unit, wrapping at 32 bits: "AB" gives 65 * 33 + 66 = 2211
// before the remainder. The order in which GetFirst and GetNext visit records follows from this
// hash, so changing it changes that order.
int CRecTableCache::BucketOf(QStringView id)
{
    quint32 hash = 0;
    for (const QChar ch : id) {
        hash = hash * 33 + ch.unicode();
    }
    return static_cast<int>(hash % kBuckets);
}

void CRecTableCache::Reserve(qsizetype count)
{
    m_index.Reserve(count);
    // Identifiers spread evenly over the buckets; a little slack keeps the last few rows from
    // doubling a bucket.
    const auto perBucket = static_cast<size_t>(count / kBuckets + count / (kBuckets * 8) + 16);
    for (Bucket& bucket : m_buckets) {
        bucket.reserve(perBucket);
    }
    for (DayColumn& days : m_days) {
        days.reserve(perBucket);
    }
}

// Packs the day number and the record's class into one 32-bit entry. Only the two exact classes
// get their own kind; classes derived from them keep kOtherClass but still give their date. A
// record with no date gives kNoDay.
qint32 CRecTableCache::DayOf(const CVORec* record)
{
    const CRecordDate* date = nullptr;
    DatedClass kind = kOtherClass;
    if (typeid(*record) == typeid(CTRecord)) {
        date = &static_cast<const CTRecord*>(record)->m_Date;
        kind = kTimeClass;
    } else if (typeid(*record) == typeid(CERecord)) {
        date = &static_cast<const CERecord*>(record)->m_Date;
        kind = kExpenseClass;
    } else if (const auto* time = dynamic_cast<const CTRecord*>(record)) {
        date = &time->m_Date;
    } else if (const auto* expense = dynamic_cast<const CERecord*>(record)) {
        date = &expense->m_Date;
    }
    if (!date) {
        return kNoDay;
    }
    const qint64 day = RecordQuery::DateBounds::DayNumber(date->Month(), date->Day(), date->Year());
    // Computed in 64 bits, so a far-off date is caught by the range check below and becomes kNoDay
    // instead of wrapping into a wrong day.
    const qint64 entry = day * kClassSpan + kind;
    return entry > kNoDay && entry <= std::numeric_limits<qint32>::max() ? qint32(entry) : kNoDay;
}

// Brings the column up to date after the date of a held record changed in place. The record must
// be in the cache, under the identifier it was filed with.
void CRecTableCache::UpdateDay(const CVORec* record)
{
    CVOId::IdChars scratch;
    const QStringView id = idOf(record, scratch);
    const auto slot = SlotOf(id, record);
    DaysFor(id)[static_cast<size_t>(slot - BucketFor(id).begin())] = DayOf(record);
}

// Requires that the bucket holds `record`; there is no result for a missing one.
CRecTableCache::Bucket::iterator CRecTableCache::SlotOf(QStringView id, const CVORec* record)
{
    Bucket& bucket = BucketFor(id);
    // Changes mostly concern recent records, which sit at the end.
    const auto slot = std::find_if(bucket.rbegin(), bucket.rend(),
                                   [record](const auto& held) { return held.get() == record; });
    // A reverse iterator's base is one past its element: for the record at index 3 the base is
    // index 4, and one step back gives 3.
    return std::prev(slot.base());
}

int CRecTableCache::Add(std::unique_ptr<CVORec> record)
{
    CVOId::IdChars scratch;
    const size_t hash = RecordIdIndex::HashOf(idOf(record.get(), scratch));
    AddHashed(std::move(record), hash);
    return 1;
}

// A record whose identifier is already held takes over the old one's position in the bucket, so
// the walking order stays; a new one goes to the end.
void CRecTableCache::AddHashed(std::unique_ptr<CVORec> record, size_t hash)
{
    CVOId::IdChars scratch;
    const QStringView id = idOf(record.get(), scratch);
    const qint32 day = DayOf(record.get());
    if (CVORec* held = m_index.InsertOrFind(record.get(), hash)) {
        const auto slot = SlotOf(id, held);
        DaysFor(id)[static_cast<size_t>(slot - BucketFor(id).begin())] = day;
        // Must come before the assignment below, which frees the old record: the index still reads
        // that record's identifier to find the slot.
        m_index.Replace(record.get());
        *slot = std::move(record);
        return;
    }
    BucketFor(id).push_back(std::move(record));
    // `id` is still readable here, because the move handed over the pointer and left the record
    // where it was.
    DaysFor(id).push_back(day);
}

void CRecTableCache::AddBatch(std::unique_ptr<CVORec>* records, qsizetype count)
{
    // Room for the whole batch at once keeps the table from being rebuilt between a prefetch and
    // its insertion. Records are added in order, so of two with one identifier the later stays.
    m_index.Reserve(m_index.Size() + count);
    std::array<size_t, RecordIdIndex::kLookupBatch> hashes{};
    CVOId::IdChars scratch;
    for (qsizetype start = 0; start < count; start += RecordIdIndex::kLookupBatch) {
        const qsizetype n = std::min(RecordIdIndex::kLookupBatch, count - start);
        for (qsizetype i = 0; i < n; ++i) {
            hashes[i] = RecordIdIndex::HashOf(idOf(records[start + i].get(), scratch));
            m_index.Prefetch(hashes[i]);
        }
        for (qsizetype i = 0; i < n; ++i) {
            AddHashed(std::move(records[start + i]), hashes[i]);
        }
    }
}

// Unlike Add, never enters a new record: on 0 the caller still owns `record`, on 1 it has been
// moved into the cache.
int CRecTableCache::Replace(std::unique_ptr<CVORec>& record)
{
    CVOId::IdChars scratch;
    const QStringView id = idOf(record.get(), scratch);
    CVORec* held = m_index.Find(id);
    if (!held) {
        return 0;
    }
    const auto slot = SlotOf(id, held);
    DaysFor(id)[static_cast<size_t>(slot - BucketFor(id).begin())] = DayOf(record.get());
    m_index.Replace(record.get());
    *slot = std::move(record);
    return 1;
}

int CRecTableCache::Remove(const QString& id)
{
    CVORec* held = m_index.Find(id);
    if (!held) {
        return 0;
    }
    const auto slot = SlotOf(id, held);
    DayColumn& days = DaysFor(id);
    days.erase(days.begin() + (slot - BucketFor(id).begin()));
    // The index lets go before the bucket frees the record, since erasing reads its identifier.
    m_index.Erase(id);
    BucketFor(id).erase(slot);
    return 1;
}

const CVORec* CRecTableCache::Lookup(const QString& id) const
{
    return m_index.Find(id);
}

void CRecTableCache::LookupBatch(const QString* ids, qsizetype count, const CVORec** found) const
{
    m_index.FindBatch(ids, count, found);
}

// Afterwards either `left` is above zero and the next record stands at index `left` - 1, or
// `bucket` is kBuckets and the walk is over. Empty buckets are skipped.
void CRecTableCache::Settle(OrderCursor& cursor) const
{
    if (cursor.left == OrderCursor::kUnset) {
        cursor.bucket = 0;
        cursor.left = m_buckets[0].size();
    }
    while (cursor.bucket < kBuckets && cursor.left == 0) {
        if (++cursor.bucket < kBuckets) {
            cursor.left = m_buckets[cursor.bucket].size();
        }
    }
}

// Moves the cursor just past `record` when it lies at most 64 entries ahead in the current bucket,
// or among the newest 64 of a later one. With `left` at 100 and the record at index 90, `left`
// becomes 90, so index 89 is expected next. A record behind the cursor gives false and leaves it
// in place.
bool CRecTableCache::CatchUp(OrderCursor& cursor, QStringView id, const CVORec* record) const
{
    // Only pointers are compared, read in order from the bucket: cheap next to a probe.
    constexpr size_t kReach = 64;
    const auto bucket = static_cast<size_t>(BucketOf(id));
    if (bucket < cursor.bucket) {
        return false;
    }
    const Bucket& held = m_buckets[bucket];
    const size_t from = bucket == cursor.bucket ? cursor.left : held.size();
    for (size_t left = from; left > 0 && from - left < kReach; --left) {
        if (held[left - 1].get() == record) {
            cursor.bucket = bucket;
            cursor.left = left - 1;
            return true;
        }
    }
    return false;
}

// Guesses that each identifier belongs to the record under the cursor, and probes the index only
// when it does not. The cursor and its tallies carry over between calls, so one list can be looked
// up in pieces.
void CRecTableCache::LookupAlong(const QString* ids, qsizetype count, const CVORec** found,
                                 OrderCursor& cursor) const
{
    // A list that keeps missing the cursor is in another order: each miss cost a record read
    // and a lone probe, so past a few the rest goes to the batched probes.
    constexpr qsizetype kMissesAllowed = 16;
    constexpr size_t kAhead = 8;
    CVOId::IdChars scratch;
    for (qsizetype i = 0; i < count; ++i) {
        // Eight hits earn one more miss: after 80 hits, 16 + 10 = 26 misses are allowed. Once past
        // the limit the tallies stop changing, so later calls with this cursor go straight to the
        // batched probes.
        if (cursor.misses > kMissesAllowed + cursor.hits / 8) {
            m_index.FindBatch(ids + i, count - i, found + i);
            return;
        }
        Settle(cursor);
        if (cursor.bucket < kBuckets) {
            const Bucket& held = m_buckets[cursor.bucket];
            // The walk goes down, so the record eight steps ahead is at a lower index; with `left`
            // at 9 that is index 0.
            if (cursor.left > kAhead) {
                PrefetchIdentifier(held[cursor.left - 1 - kAhead].get());
            }
            const CVORec* next = held[cursor.left - 1].get();
            if (idOf(next, scratch) == ids[i]) {
                found[i] = next;
                --cursor.left;
                ++cursor.hits;
                continue;
            }
        }
        found[i] = m_index.Find(ids[i]);
        if (found[i] && CatchUp(cursor, ids[i], found[i])) {
            ++cursor.hits;
        } else {
            ++cursor.misses;
        }
    }
}

// The position is kept in the cache itself, so starting a walk ends any other one in progress.
const CVORec* CRecTableCache::GetFirst()
{
    m_cursorBucket = 0;
    m_cursorLeft = m_buckets[0].size();
    return Current();
}

const CVORec* CRecTableCache::GetNext()
{
    if (m_cursorBucket >= kBuckets) {
        return nullptr;
    }
    // Cannot pass below zero, as Current stops only on a bucket with entries left. Removing the
    // record just returned does not disturb the walk, because the entries still to come lie before
    // it.
    --m_cursorLeft;
    return Current();
}

// Moves the cursor past exhausted buckets and returns the record it stands on (the newest
// entry not yet visited), or null after the last entry.
const CVORec* CRecTableCache::Current()
{
    while (m_cursorBucket < kBuckets && m_cursorLeft == 0) {
        if (++m_cursorBucket < kBuckets) {
            m_cursorLeft = m_buckets[static_cast<size_t>(m_cursorBucket)].size();
        }
    }
    if (m_cursorBucket >= kBuckets) {
        return nullptr;
    }
    return m_buckets[static_cast<size_t>(m_cursorBucket)][m_cursorLeft - 1].get();
}

void CRecTableCache::RemoveAll()
{
    // Goes first, as its pointers are about to lose their records.
    m_index.Clear();
    // Freeing a record reads all of it (its texts give back their references), and a bucket's
    // records lie apart in memory: each is asked for, whole, a few records ahead, so that over a
    // large cache the reads overlap instead of waiting one by one.
    constexpr size_t kAhead = 8;
    constexpr std::ptrdiff_t kRecordBytes = 320;
    for (Bucket& bucket : m_buckets) {
        for (size_t i = 0; i < bucket.size(); ++i) {
            if (i + kAhead < bucket.size()) {
                const auto* ahead = reinterpret_cast<const char*>(bucket[i + kAhead].get());
                // Five cache lines of 64 bytes, at offsets 0 to 256. A prefetch is only a hint, so
                // reaching past the end of a shorter record does no harm.
                for (std::ptrdiff_t at = 0; at < kRecordBytes; at += 64) {
                    __builtin_prefetch(ahead + at);
                }
            }
            bucket[i].reset();
        }
        bucket.clear();
        bucket.shrink_to_fit();
    }
    for (DayColumn& days : m_days) {
        days.clear();
        days.shrink_to_fit();
    }
    // Parks the cursor past the last bucket, so GetNext gives null until GetFirst starts a new
    // walk.
    m_cursorBucket = kBuckets;
    m_cursorLeft = 0;
    m_texts.Release();
}
