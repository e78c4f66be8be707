#pragma once

#include "core/document/working_memory.h"
#include "core/records/record_pool.h"
#include "data_access/record_base.h"

#include <QString>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

/// A hash set of records keyed by their identifiers, open addressing with linear probing. A
/// slot is one pointer: the key is the record's own identifier, so an entry costs 8 bytes at
/// most three-quarters load instead of a node with a copy of the key. Beside each slot a byte
/// holds seven bits of its identifier's hash, so a probe reads a record (a cache miss; a
/// generated identifier is kept inside the record) only when those bits match.
class RecordIdIndex {
public:
    CVORec* Find(QStringView id) const;
    /// `found[i]` = Find(`ids[i]`) for each of `count` identifiers. The identifiers are taken
    /// kLookupBatch at a time: their hashes first, then the memory each probe will read (slot,
    /// tag, record) is requested for all of them before any is compared,
    /// so the cache misses of one identifier overlap those of the others.
    void FindBatch(const QString* ids, qsizetype count, const CVORec** found) const;
    static constexpr qsizetype kLookupBatch = 16;
    /// Adds a record whose identifier is not in the index yet.
    void Insert(CVORec* record);
    /// Adds the record when no record of its identifier is there and answers null; otherwise
    /// answers that record and adds nothing. One probe either way.
    CVORec* InsertOrFind(CVORec* record)
    {
        CVOId::IdChars scratch;
        return InsertOrFind(record, HashOf(record->IdView(scratch)));
    }
    /// InsertOrFind for a record whose identifier hashes to `hash` (HashOf).
    CVORec* InsertOrFind(CVORec* record, size_t hash);
    /// The hash of an identifier that every probe of the index starts from.
    static size_t HashOf(QStringView id);
    /// Asks for the memory a probe for `hash` reads first (its home slot and tag), so that the
    /// probes of a batch overlap their cache misses.
    void Prefetch(size_t hash) const;
    /// Puts `record` where the record of the same identifier is; false when there is none.
    bool Replace(CVORec* record);
    /// Removes the record of `id`; false when there is none.
    bool Erase(QStringView id);
    void Clear();
    void Reserve(qsizetype count);
    qsizetype Size() const { return m_count; }

private:
    /// The tag of a used slot: the hash's top seven bits, with the high bit set.
    static quint8 TagOf(size_t hash) { return quint8(0x80 | (hash >> (sizeof(size_t) * 8 - 7))); }
    /// The slot holding `id` (whose hash is `hash`), or the empty slot where it would go.
    size_t SlotFor(QStringView id, size_t hash) const;
    void Rehash(size_t capacity);

    /// Past a few megabytes (a million records) the slots lie in huge pages, as working memory
    /// does: probes land anywhere in them, and in small pages nearly each one would also miss
    /// the address translation cache.
    template <class T>
    using Slots = std::vector<T, workingmemory::Allocator<T>>;

    Slots<CVORec*> m_slots;
    Slots<quint8> m_tags; ///< per slot: 0 when empty, else TagOf its identifier's hash
    qsizetype m_count = 0;
};

/// The document's records of the current kind and set, owned and keyed by identifier.
///
/// Iteration follows a fixed 17-bucket hash table: buckets in increasing index, and within a
/// bucket the most recently added identifier first. The unsorted record list shows records in
/// this order, so it must not depend on the container underneath; lookups go through one hash
/// from identifier to record so they stay fast however many records are loaded.
///
/// Each bucket is an array in the order of adding, walked from its end; an entry costs a
/// pointer there and a slot in the identifier index. Beside each bucket a column holds, in the
/// same places, the day number of each of its records' dates (RecordQuery::DateBounds::DayNumber)
/// and its class, so a pass that narrows by date reads four bytes per record in order instead of
/// each record where it lies; a record changes only through the cache, which keeps the column in
/// step.
class CRecTableCache {
public:
    CRecTableCache() = default;
    virtual ~CRecTableCache();
    CRecTableCache(const CRecTableCache&) = delete;
    CRecTableCache& operator=(const CRecTableCache&) = delete;

    /// Stores the record under its identifier. An entry for that identifier keeps its place
    /// and takes the new record; the record it held is freed. Always 1.
    int Add(std::unique_ptr<CVORec> record);
    /// Adds `count` records, each as Add would in their order, faster than one by one for
    /// many (RecordIdIndex::Prefetch); the pointers are left empty.
    void AddBatch(std::unique_ptr<CVORec>* records, qsizetype count);

    /// When the record's identifier is cached, frees the record held there, stores this one in
    /// its place and returns 1; otherwise returns 0 and leaves `record` with the caller.
    int Replace(std::unique_ptr<CVORec>& record);

    /// Frees the record of `id` and removes its entry: 1, or 0 when there is none.
    int Remove(const QString& id);

    /// Null when `id` is not cached. Identifiers are compared exactly (case matters).
    const CVORec* Lookup(const QString& id) const;
    /// `found[i]` = Lookup(`ids[i]`) for each of `count` identifiers, faster than one by one
    /// for many (RecordIdIndex::FindBatch).
    void LookupBatch(const QString* ids, qsizetype count, const CVORec** found) const;
    /// Where LookupAlong expects the next identifier of a list: the entry after the last one it
    /// found, in iteration order. A new cursor stands before the first entry.
    struct OrderCursor {
        size_t bucket = 0;
        /// Entries of `bucket` before the expected one, plus one; kUnset until the first use.
        size_t left = kUnset;
        /// Identifiers found where the cursor stood, and those that were not.
        qsizetype hits = 0;
        qsizetype misses = 0;
        static constexpr size_t kUnset = ~size_t(0);
    };
    /// LookupBatch for identifiers listed in iteration order, or mostly so (a list shown unsorted
    /// or narrowed). Each identifier is first compared with the record the cursor stands on,
    /// read one after another instead of probed for in the index wherever it hashes; the cursor
    /// moves past each record found, so a list cut into blocks carries it from one call to the
    /// next. A list in another order soon stops being compared and is looked up as LookupBatch
    /// does. What is found is exactly what Lookup finds.
    void LookupAlong(const QString* ids, qsizetype count, const CVORec** found,
                     OrderCursor& cursor) const;
    /// Runs `change` on the cached `record` (as Lookup gives it), which keeps its place
    /// everywhere.
    template <class Change>
    void ChangeInPlace(const CVORec* record, const Change& change)
    {
        const qint32 day = DayOf(record);
        // The cache owns its records; only here may one change in place.
        change(*const_cast<CVORec*>(record));
        if (DayOf(record) != day) {
            UpdateDay(record);
        }
    }
    int Contains(const QString& id) const { return m_index.Find(id) ? 1 : 0; }

    /// The first record in iteration order, or null when empty; then each next one, or null
    /// at the end. One iteration at a time, and no changes while it runs.
    const CVORec* GetFirst();
    const CVORec* GetNext();

    /// Frees every record and empties the cache.
    void RemoveAll();

    qsizetype GetCount() const { return m_index.Size(); }

    /// The classes the column tells apart; any other class, or a record whose date has no day
    /// number the column can hold, is kOtherClass.
    enum DatedClass { kOtherClass = 0, kTimeClass = 1, kExpenseClass = 2 };

    /// Hands `take` (record, DatedClass), in iteration order, each record whose date's day
    /// number lies in first..last and each of kOtherClass, whose date the caller reads itself:
    /// a superset of the records dated in that range, where a record of a named class is
    /// dated in it for sure. `take` changes nothing in the cache.
    template <class Take>
    void ForEachDated(qint64 first, qint64 last, const Take& take) const
    {
        if (first > last) {
            ForEachOfOtherClass(take);
            return;
        }
        // Ends beyond what the column holds are brought inside it: no held entry lies past them.
        const auto low = qint32(std::clamp<qint64>(first * kClassSpan, qint64(kNoDay) + 1,
                                                   std::numeric_limits<qint32>::max()));
        const auto high =
            qint32(std::clamp<qint64>(last * kClassSpan + kClassSpan - 1, qint64(kNoDay) + 1,
                                      std::numeric_limits<qint32>::max()));
        // One unsigned comparison per entry: an entry below `low` wraps around past the span.
        const auto span = quint32(high) - quint32(low);
        for (size_t b = 0; b < kBuckets; ++b) {
            const qint32* days = m_days[b].data();
            const std::unique_ptr<CVORec>* held = m_buckets[b].data();
            for (size_t i = m_days[b].size(); i-- > 0;) {
                // The entries are asked for well ahead: a pass over a large cache otherwise
                // waits on memory at nearly every line of both arrays.
                if (i >= kDatedAhead) {
                    __builtin_prefetch(days + i - kDatedAhead);
                    __builtin_prefetch(held + i - kDatedAhead);
                }
                const auto kind = DatedClass(days[i] & (kClassSpan - 1));
                if (quint32(days[i]) - quint32(low) <= span || kind == kOtherClass) {
                    take(held[i].get(), kind);
                }
            }
        }
    }

    /// Makes room for `count` records, so a load of that many grows nothing.
    void Reserve(qsizetype count);

    /// Where a load keeps the texts its records hold alone; given back when the cache empties.
    RecordTextPool& Texts() { return m_texts; }

    /// The bucket of an identifier: a times-33 hash of its characters, modulo 17.
    static int BucketOf(QStringView id);

private:
    using Bucket = std::vector<std::unique_ptr<CVORec>>;
    /// Per entry of a bucket, in its places: its record's day number times kClassSpan plus its
    /// DatedClass, or kNoDay.
    using DayColumn = std::vector<qint32>;
    static constexpr int kBuckets = 17;
    static constexpr qint32 kClassSpan = 4;
    /// How many entries ahead a pass by date asks for the column and the records' places.
    static constexpr size_t kDatedAhead = 256;
    /// The column's value for a record whose date has no day number the column can hold, or a
    /// record of a class without a date: of kOtherClass, so every pass by date takes it.
    static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();

    /// The column's value for a record.
    static qint32 DayOf(const CVORec* record);
    template <class Take>
    void ForEachOfOtherClass(const Take& take) const
    {
        for (size_t b = 0; b < kBuckets; ++b) {
            for (size_t i = m_days[b].size(); i-- > 0;) {
                if ((m_days[b][i] & (kClassSpan - 1)) == kOtherClass) {
                    take(m_buckets[b][i].get(), kOtherClass);
                }
            }
        }
    }
    /// Brings the column's value for the cached `record` up to its date.
    void UpdateDay(const CVORec* record);

    /// Moves the cursor past buckets it has used up (and to the first entry when unset).
    void Settle(OrderCursor& cursor) const;
    /// Moves the cursor past `record`, found for `id`, when it lies a little after the cursor in
    /// iteration order: a list that skips some entries follows the cache again. False otherwise.
    bool CatchUp(OrderCursor& cursor, QStringView id, const CVORec* record) const;

    Bucket& BucketFor(QStringView id) { return m_buckets[static_cast<size_t>(BucketOf(id))]; }
    DayColumn& DaysFor(QStringView id) { return m_days[static_cast<size_t>(BucketOf(id))]; }
    void AddHashed(std::unique_ptr<CVORec> record, size_t hash);
    /// The slot holding `record` in its bucket.
    Bucket::iterator SlotOf(QStringView id, const CVORec* record);
    const CVORec* Current();

    /// Declared first so it is destroyed after the records that hold its texts.
    RecordTextPool m_texts;
    std::array<Bucket, kBuckets> m_buckets;
    std::array<DayColumn, kBuckets> m_days;
    RecordIdIndex m_index;
    int m_cursorBucket = kBuckets;
    /// Entries of the cursor's bucket not yet visited, counted from its start.
    size_t m_cursorLeft = 0;
};
