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

/// The number that the one-row statement `sql` (a pragma) gives on `db`.
std::optional<qint64> NumberOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    std::optional<qint64> number;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        number = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return number;
}

/// The size of the write-ahead log that `db` has open; nothing when it has none open.
std::optional<sqlite3_int64> LogFileSize(sqlite3* db)
{
    sqlite3_file* log = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods || log->pMethods->xFileSize(log, &size) != SQLITE_OK)
        return std::nullopt;
    return size;
}

/// A log's header, and the header of each page (frame) in it.
constexpr sqlite3_int64 kLogHeaderBytes = 32;
constexpr sqlite3_int64 kFrameHeaderBytes = 24;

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

std::optional<qint64> OthersCommits(CVOConnection& connection)
{
    sqlite3* db = SQLiteHandleOf(connection);
    return db ? NumberOf(db, "PRAGMA data_version") : std::nullopt;
}

LogFold FoldLogBack(CVOConnection& connection, int waitMs)
{
    sqlite3* db = SQLiteHandleOf(connection);
    if (!db)
        return LogFold::NotNeeded;
    const std::optional<sqlite3_int64> size = LogFileSize(db);
    const std::optional<qint64> pageSize = NumberOf(db, "PRAGMA page_size");
    if (!size || !pageSize ||
        *size <= kLogHeaderBytes + kLogFoldPages * (*pageSize + kFrameHeaderBytes))
        return LogFold::NotNeeded;
    // The connection's own wait stays as it was for its other statements.
    const std::optional<qint64> wait = NumberOf(db, "PRAGMA busy_timeout");
    sqlite3_busy_timeout(db, waitMs);
    // Truncating: the pages are copied once no other connection's reader needs the log, and
    // the file is emptied, so that it neither stays large nor is read again for pages the
    // main file has.
    const int result =
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, static_cast<int>(wait.value_or(0)));
    return result == SQLITE_OK ? LogFold::Folded : LogFold::Partly;
}
