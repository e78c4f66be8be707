#include "platform/activesync/sqlite_pages.h"

#include "platform/activesync/sqlite_format.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace sqlite_format;

/// The shared-memory index of the log: two copies of its header, of this many bytes each.
constexpr int kIndexHeaderSize = 48;
constexpr int kIndexRegionSize = 32768;
/// A file up to this size is read in one call rather than a page at a time: reading each page
/// on its own costs a call to the system per page.
constexpr sqlite3_int64 kReadWholeUpTo = 64LL * 1024 * 1024;

bool ReadWhole(sqlite3_file* file, qint64 offset, qsizetype size, char* into)
{
    return file->pMethods->xRead(file, into, static_cast<int>(size), offset) == SQLITE_OK;
}

} // namespace

std::optional<SQLitePages> SQLitePages::Open(sqlite3* db)
{
    SQLitePages pages;
    if (!db ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &pages.m_file) != SQLITE_OK ||
        !pages.m_file || !pages.m_file->pMethods)
        return std::nullopt;
    char header[kFileHeaderSize];
    sqlite3_int64 fileSize = 0;
    if (!ReadWhole(pages.m_file, 0, kFileHeaderSize, header) ||
        std::memcmp(header, kFileMagic, sizeof kFileMagic) != 0 ||
        pages.m_file->pMethods->xFileSize(pages.m_file, &fileSize) != SQLITE_OK)
        return std::nullopt;
    const quint32 pageSize = Get16(header + 16) == 1 ? 65536 : Get16(header + 16);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    pages.m_pageSize = static_cast<int>(pageSize);
    pages.m_usable = pages.m_pageSize - static_cast<quint8>(header[20]);
    pages.m_encoding = Get32(header + 56);
    if (pages.m_usable < 480)
        return std::nullopt;
    // The header's page count holds when it was written by the version that last changed the
    // file; otherwise the file's length tells.
    const quint32 headerCount = Get32(header + 28);
    pages.m_pageCount = headerCount != 0 && Get32(header + 24) == Get32(header + 92)
                            ? headerCount
                            : static_cast<quint32>(fileSize / pageSize);
    // A database in write-ahead-log mode (bytes 18 and 19 of its header 2) has its newest
    // pages in the log.
    if (header[18] == 2 && !pages.ReadLog(db))
        return std::nullopt;
    const sqlite3_int64 used = sqlite3_int64(pages.m_pageCount) * pageSize;
    if (used <= kReadWholeUpTo) {
        // Pages past the file's end (in the log alone) are never read from it.
        const sqlite3_int64 size = std::min(used, fileSize);
        pages.m_bytes.resize(size);
        if (!ReadWhole(pages.m_file, 0, size, pages.m_bytes.data()))
            return std::nullopt;
    }
    // The schema's cookie as the newest first page has it, which may be in the log.
    QByteArray first(pages.m_pageSize, Qt::Uninitialized);
    if (!pages.ReadPage(1, first.data()))
        return std::nullopt;
    pages.m_schemaCookie = Get32(first.constData() + 40);
    return pages;
}

bool SQLitePages::ReadLog(sqlite3* db)
{
    // The log's index, which every connection of the database shares, says how many of its
    // frames belong to committed transactions; a connection holding the write lock sees all
    // of them. Without the index there is no telling, so nothing is read.
    if (m_file->pMethods->iVersion < 2 || !m_file->pMethods->xShmMap)
        return false;
    volatile void* region = nullptr;
    if (m_file->pMethods->xShmMap(m_file, 0, kIndexRegionSize, 0, &region) != SQLITE_OK || !region)
        return false;
    char index[2 * kIndexHeaderSize];
    std::memcpy(index, const_cast<const void*>(region), sizeof index);
    // Both copies are equal once written whole; the version is the log format's.
    if (std::memcmp(index, index + kIndexHeaderSize, kIndexHeaderSize) != 0 ||
        qFromUnaligned<quint32>(index) != kLogVersion || index[12] != 1)
        return false;
    const quint32 frames = qFromUnaligned<quint32>(index + 16);
    if (frames == 0)
        return true;
    sqlite3_file* log = nullptr;
    sqlite3_int64 logSize = 0;
    const qsizetype frameSize = kFrameHeaderSize + m_pageSize;
    const qsizetype size = kLogHeaderSize + qsizetype(frames) * frameSize;
    // A log this long is read the usual way rather than held whole in memory.
    if (size > kReadWholeUpTo)
        return false;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods || log->pMethods->xFileSize(log, &logSize) != SQLITE_OK || logSize < size)
        return false;
    m_log.resize(size);
    if (!ReadWhole(log, 0, size, m_log.data()))
        return false;
    // The log's header: its magic (whose last bit names the checksum's byte order), version,
    // page size and salts, and a checksum of what comes before it.
    const char* bytes = m_log.constData();
    LogChecksum sum;
    if (!ReadLogHeader(bytes, m_pageSize, sum) || std::memcmp(bytes + 16, index + 32, 8) != 0)
        return false;
    // Every frame up to the index's last carries the log's salts and the running checksum; the
    // last one ends a transaction and gives the database's size.
    quint32 pageCount = 0;
    for (quint32 frame = 0; frame < frames; ++frame) {
        const char* at = bytes + kLogHeaderSize + qsizetype(frame) * frameSize;
        if (!ReadLogFrame(at, bytes, m_pageSize, sum))
            return false;
        m_frames.insert(Get32(at), at + kFrameHeaderSize - bytes);
        pageCount = Get32(at + 4);
    }
    if (pageCount == 0 || pageCount != qFromUnaligned<quint32>(index + 20))
        return false;
    m_pageCount = pageCount;
    return true;
}

bool SQLitePages::ReadPage(quint32 number, char* into) const
{
    if (number == 0 || number > m_pageCount)
        return false;
    const auto frame = m_frames.constFind(number);
    if (frame != m_frames.cend()) {
        std::memcpy(into, m_log.constData() + *frame, m_pageSize);
        return true;
    }
    const qint64 offset = qint64(number - 1) * m_pageSize;
    if (!m_bytes.isEmpty()) {
        if (offset + m_pageSize > m_bytes.size())
            return false;
        std::memcpy(into, m_bytes.constData() + offset, m_pageSize);
        return true;
    }
    return ReadWhole(m_file, offset, m_pageSize, into);
}

std::optional<QList<TableLeaf>> SQLitePages::Leaves(quint32 root) const
{
    // Page 1 holds the schema's table and the file's header.
    if (root < 2 || root > m_pageCount)
        return std::nullopt;
    QList<TableLeaf> leaves;
    std::vector<bool> seen(static_cast<size_t>(m_pageCount) + 1, false);
    std::vector<quint32> pending{root};
    QByteArray page(m_pageSize, Qt::Uninitialized);
    QByteArray leafBytes;
    const char* end = page.constData() + m_usable;
    while (!pending.empty()) {
        const quint32 number = pending.back();
        pending.pop_back();
        if (number < 2 || number > m_pageCount || seen[number] || !ReadPage(number, page.data()))
            return std::nullopt;
        seen[number] = true;
        const char* bytes = page.constData();
        if (bytes[0] == kLeafTablePage) {
            if (!AddLeaf(bytes, leaves, leafBytes))
                return std::nullopt;
            continue;
        }
        if (bytes[0] != kInteriorTablePage)
            return std::nullopt;
        // Each cell points to the child of the rows up to its key; the last child is named in
        // the header. They go on the stack last first, so the first is walked first.
        const int cells = Get16(bytes + 3);
        const char* pointers = bytes + 12;
        if (pointers + 2 * cells > end)
            return std::nullopt;
        pending.push_back(Get32(bytes + 8));
        for (int cell = cells - 1; cell >= 0; --cell) {
            const char* at = bytes + Get16(pointers + 2 * cell);
            if (at < pointers + 2 * cells || at + 4 > end)
                return std::nullopt;
            pending.push_back(Get32(at));
        }
    }
    return leaves;
}

bool SQLitePages::AddLeaf(const char* page, QList<TableLeaf>& leaves, QByteArray& bytes) const
{
    const char* end = page + m_usable;
    const int cells = Get16(page + 3);
    const char* pointers = page + 8;
    if (pointers + 2 * cells > end)
        return false;
    bytes.resize(m_pageSize);
    std::memcpy(bytes.data(), page, m_pageSize);
    TableLeaf leaf;
    leaf.rows = cells;
    const quint64 usable = static_cast<quint64>(m_usable);
    qint64 previous = 0;
    for (int cell = 0; cell < cells; ++cell) {
        const char* at = page + Get16(pointers + 2 * cell);
        quint64 payload = 0;
        quint64 rowid = 0;
        if (at < pointers + 2 * cells || !ReadVarint(at, end, payload) ||
            !ReadVarint(at, end, rowid))
            return false;
        const auto id = static_cast<qint64>(rowid);
        if (cell == 0)
            leaf.firstRowid = id;
        else if (id <= previous)
            return false;
        previous = id;
        // How much of the row's payload stays on the leaf before the rest goes to overflow
        // pages.
        const quint64 local = LocalPayload(payload, usable, true);
        if (local == payload) {
            if (payload > static_cast<quint64>(end - at))
                return false;
            continue;
        }
        if (local + 4 > static_cast<quint64>(end - at))
            return false;
        // The rest of the row lies on a chain of overflow pages, each naming the next in its
        // first four bytes: their bytes belong to the leaf's digest.
        quint32 next = Get32(at + local);
        quint64 left = payload - local;
        for (quint32 hops = 0; left > 0; ++hops) {
            if (hops > m_pageCount)
                return false;
            const qsizetype overflow = bytes.size();
            bytes.resize(overflow + m_pageSize);
            if (!ReadPage(next, bytes.data() + overflow))
                return false;
            next = Get32(bytes.constData() + overflow);
            left -= std::min(left, usable - 4);
        }
    }
    leaf.lastRowid = cells > 0 ? previous : 0;
    if (!leaves.isEmpty() && cells > 0 && leaves.last().rows > 0 &&
        leaf.firstRowid <= leaves.last().lastRowid)
        return false;
    leaf.digest = Murmur3x64_128(bytes);
    leaves.append(leaf);
    return true;
}
