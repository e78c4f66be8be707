#pragma once

// The digest of an SQLite database's bytes as one connection sees them: its file and its
// write-ahead log, read through the connection's own open files. Equal digests mean equal
// bytes, and equal bytes are the same database, whatever changed in between: a synchronisation
// can take a side whose digest is the one it recorded for it as holding the rows it recorded,
// without reading them. A change made in the same second, by another process, a backup put
// back or the file replaced by a copy all change the bytes, unless they are exactly the bytes
// recorded.
//
// The files are read through SQLite's own handles of the connection (data_access's
// SQLiteHandleOf), never opened a second time: closing another descriptor of the file would
// drop the locks the process holds on it.

#include "platform/activesync/row_digest.h"

#include <QtGlobal>

#include <optional>

class CVOConnection;

/// The digest of the bytes of the open SQLite database of `connection` (its main file and its
/// write-ahead log); nothing when the connection is not an SQLite one in write-ahead-log mode
/// with its log open, or a file cannot be read. The caller holds the database's write lock
/// while it takes the digest and reads the rows: a reader's lock alone does not do, since
/// another connection's commit writes its rows into the log before it shows them to readers,
/// so the bytes can hold a commit the read does not see.
std::optional<RowDigest> DatabaseContentDigest(CVOConnection& connection);

/// Makes the open SQLite connection of `connection` leave the write-ahead log as it is when it
/// closes, instead of copying it into the main file as the last connection to close does: the
/// rows are as safe in the log, and the bytes stay those that were digested, so the next
/// synchronisation can find them unchanged. Nothing for another engine.
void KeepLogOnClose(CVOConnection& connection);

/// A write-ahead log grows with every commit until a checkpoint copies its pages into the main
/// file; SQLite does that on its own once the log has passed this many pages (its default
/// wal_autocheckpoint), and so does FoldLogBack.
inline constexpr qint64 kLogFoldPages = 1000;

/// The number of the open SQLite database's commits made by other connections, as SQLite
/// counts them for this one (PRAGMA data_version): two readings that differ saw another
/// connection's commit in between. Nothing for another engine or when it cannot be read.
std::optional<qint64> OthersCommits(CVOConnection& connection);

/// How a fold of the write-ahead log went.
enum class LogFold {
    NotNeeded, ///< not SQLite in write-ahead-log mode, or a log of kLogFoldPages or fewer
    Folded,    ///< every page in the main file, the log emptied
    Partly,    ///< a reader or writer of another connection kept part of it, or it failed
};

/// Folds the write-ahead log of the open SQLite database of `connection` back into its file
/// and empties it, when it has passed kLogFoldPages pages; it waits at most `waitMs` for other
/// connections' readers and writers. The connection must have no transaction open. The rows
/// are the same before and after; the bytes (DatabaseContentDigest) are not.
LogFold FoldLogBack(CVOConnection& connection, int waitMs);
