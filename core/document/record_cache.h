#pragma once

#include "data_access/record_base.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

/// The document's records of the current kind and set, owned and keyed by identifier.
///
/// Iteration follows a fixed 17-bucket hash table: buckets in increasing index, and within a
/// bucket the most recently added identifier first. The unsorted record list shows records in
/// this order, so it must not depend on the container underneath; lookups go through one hash
/// from identifier to record so they stay fast however many records are loaded.
///
/// Each bucket is an array in the order of adding, walked from its end; the hash key shares
/// the record's identifier text, so an entry costs a pointer and a hash slot.
class CRecTableCache {
public:
    CRecTableCache() = default;
    virtual ~CRecTableCache();
    CRecTableCache(const CRecTableCache&) = delete;
    CRecTableCache& operator=(const CRecTableCache&) = delete;

    /// Stores the record under its identifier. An entry for that identifier keeps its place
    /// and takes the new record; the record it held is freed. Always 1.
    int Add(std::unique_ptr<CVORec> record);

    /// When the record's identifier is cached, frees the record held there, stores this one in
    /// its place and returns 1; otherwise returns 0 and leaves `record` with the caller.
    int Replace(std::unique_ptr<CVORec>& record);

    /// Frees the record of `id` and removes its entry: 1, or 0 when there is none.
    int Remove(const QString& id);

    /// Null when `id` is not cached. Identifiers are compared exactly (case matters).
    const CVORec* Lookup(const QString& id) const;
    int Contains(const QString& id) const { return m_index.contains(id) ? 1 : 0; }

    /// The first record in iteration order, or null when empty; then each next one, or null
    /// at the end. One iteration at a time, and no changes while it runs.
    const CVORec* GetFirst();
    const CVORec* GetNext();

    /// Frees every record and empties the cache.
    void RemoveAll();

    qsizetype GetCount() const { return m_index.size(); }

    /// Makes room for `count` records, so a load of that many grows nothing.
    void Reserve(qsizetype count);

    /// The bucket of an identifier: a times-33 hash of its characters, modulo 17.
    static int BucketOf(const QString& id);

private:
    using Bucket = std::vector<std::unique_ptr<CVORec>>;
    static constexpr int kBuckets = 17;

    Bucket& BucketFor(const QString& id) { return m_buckets[static_cast<size_t>(BucketOf(id))]; }
    /// The slot holding `record` in its bucket.
    Bucket::iterator SlotOf(const QString& id, const CVORec* record);
    const CVORec* Current();

    std::array<Bucket, kBuckets> m_buckets;
    QHash<QString, CVORec*> m_index;
    int m_cursorBucket = kBuckets;
    /// Entries of the cursor's bucket not yet visited, counted from its start.
    size_t m_cursorLeft = 0;
};
