#include "core/document/record_cache.h"

#include <algorithm>

CRecTableCache::~CRecTableCache()
{
    RemoveAll();
}

int CRecTableCache::BucketOf(const QString& id)
{
    quint32 hash = 0;
    for (const QChar ch : id) {
        hash = hash * 33 + ch.unicode();
    }
    return static_cast<int>(hash % kBuckets);
}

void CRecTableCache::Reserve(qsizetype count)
{
    m_index.reserve(count);
    // Identifiers spread evenly over the buckets; a little slack keeps the last few rows from
    // doubling a bucket.
    const auto perBucket = static_cast<size_t>(count / kBuckets + count / (kBuckets * 8) + 16);
    for (Bucket& bucket : m_buckets) {
        bucket.reserve(perBucket);
    }
}

CRecTableCache::Bucket::iterator CRecTableCache::SlotOf(const QString& id, const CVORec* record)
{
    Bucket& bucket = BucketFor(id);
    // Changes mostly concern recent records, which sit at the end.
    const auto slot = std::find_if(bucket.rbegin(), bucket.rend(),
                                   [record](const auto& held) { return held.get() == record; });
    return std::prev(slot.base());
}

int CRecTableCache::Add(std::unique_ptr<CVORec> record)
{
    const QString& id = record->GetId();
    if (const auto it = m_index.find(id); it != m_index.end()) {
        const auto slot = SlotOf(id, *it);
        *it = record.get();
        *slot = std::move(record);
        return 1;
    }
    Bucket& bucket = BucketFor(id);
    m_index.insert(id, record.get());
    bucket.push_back(std::move(record));
    return 1;
}

int CRecTableCache::Replace(std::unique_ptr<CVORec>& record)
{
    const QString& id = record->GetId();
    const auto it = m_index.find(id);
    if (it == m_index.end()) {
        return 0;
    }
    const auto slot = SlotOf(id, *it);
    *it = record.get();
    *slot = std::move(record);
    return 1;
}

int CRecTableCache::Remove(const QString& id)
{
    const auto it = m_index.find(id);
    if (it == m_index.end()) {
        return 0;
    }
    const auto slot = SlotOf(id, *it);
    m_index.erase(it);
    BucketFor(id).erase(slot);
    return 1;
}

const CVORec* CRecTableCache::Lookup(const QString& id) const
{
    return m_index.value(id, nullptr);
}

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
    m_index.clear();
    for (Bucket& bucket : m_buckets) {
        bucket.clear();
        bucket.shrink_to_fit();
    }
    m_cursorBucket = kBuckets;
    m_cursorLeft = 0;
}
