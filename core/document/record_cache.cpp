#include "core/document/record_cache.h"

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

int CRecTableCache::Add(std::unique_ptr<CVORec> record)
{
    const QString id = record->GetId();
    if (const auto it = m_index.constFind(id); it != m_index.constEnd()) {
        (*it)->record = std::move(record);
        return 1;
    }
    Chain& chain = m_buckets[static_cast<size_t>(BucketOf(id))];
    chain.push_front(Entry{id, std::move(record)});
    m_index.insert(id, chain.begin());
    return 1;
}

int CRecTableCache::Replace(std::unique_ptr<CVORec>& record)
{
    const auto it = m_index.constFind(record->GetId());
    if (it == m_index.constEnd()) {
        return 0;
    }
    (*it)->record = std::move(record);
    return 1;
}

int CRecTableCache::Remove(const QString& id)
{
    const auto it = m_index.find(id);
    if (it == m_index.end()) {
        return 0;
    }
    m_buckets[static_cast<size_t>(BucketOf(id))].erase(*it);
    m_index.erase(it);
    return 1;
}

const CVORec* CRecTableCache::Lookup(const QString& id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.constEnd() ? nullptr : (*it)->record.get();
}

const CVORec* CRecTableCache::GetFirst()
{
    m_cursorBucket = 0;
    m_cursor = m_buckets[0].begin();
    return Current();
}

const CVORec* CRecTableCache::GetNext()
{
    if (m_cursorBucket >= kBuckets) {
        return nullptr;
    }
    ++m_cursor;
    return Current();
}

// Moves the cursor past empty chain ends and returns the record it stands on, or null (and an
// empty cursor) after the last entry.
const CVORec* CRecTableCache::Current()
{
    while (m_cursorBucket < kBuckets &&
           m_cursor == m_buckets[static_cast<size_t>(m_cursorBucket)].end()) {
        if (++m_cursorBucket < kBuckets) {
            m_cursor = m_buckets[static_cast<size_t>(m_cursorBucket)].begin();
        }
    }
    return m_cursorBucket < kBuckets ? m_cursor->record.get() : nullptr;
}

void CRecTableCache::RemoveAll()
{
    m_index.clear();
    for (Chain& chain : m_buckets) {
        chain.clear();
    }
    m_cursorBucket = kBuckets;
}
