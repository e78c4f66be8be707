#include "platform/activesync/database_content.h"

#include "data_access/sqlite_handle.h"

#include <QByteArray>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>

namespace {

/// Bytes read and digested at a time.
constexpr sqlite3_int64 kChunk = 1 << 20;

/// Adds the digest of every chunk of `file` to `digests`; false when it cannot be read.
bool DigestFile(sqlite3_file* file, QByteArray& chunk, QByteArray& digests)
{
    sqlite3_int64 size = 0;
    if (!file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    char length[8];
    qToLittleEndian(static_cast<quint64>(size), length);
    digests.append(length, sizeof length);
    for (sqlite3_int64 at = 0; at < size; at += kChunk) {
        const int count = static_cast<int>(std::min(kChunk, size - at));
        chunk.resize(count);
        if (file->pMethods->xRead(file, chunk.data(), count, at) != SQLITE_OK)
            return false;
        const RowDigest digest = Murmur3x64_128(chunk);
        digests.append(digest.bytes.data(), static_cast<qsizetype>(digest.bytes.size()));
    }
    return true;
}

} // namespace

std::optional<RowDigest> DatabaseContentDigest(CVOConnection& connection)
{
    sqlite3* db = SQLiteHandleOf(connection);
    if (!db)
        return std::nullopt;
    sqlite3_file* main = nullptr;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &main) != SQLITE_OK ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
        return std::nullopt;
    // Only a database in write-ahead-log mode (bytes 18 and 19 of its header 2) with its log
    // open is taken: there the file and the log are the whole of it.
    char header[20];
    if (!main || !main->pMethods ||
        main->pMethods->xRead(main, header, sizeof header, 0) != SQLITE_OK || header[18] != 2 ||
        header[19] != 2)
        return std::nullopt;
    QByteArray chunk;
    QByteArray digests;
    if (!DigestFile(main, chunk, digests) || !DigestFile(log, chunk, digests))
        return std::nullopt;
    return Murmur3x64_128(digests);
}

void KeepLogOnClose(CVOConnection& connection)
{
    if (sqlite3* db = SQLiteHandleOf(connection))
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}
