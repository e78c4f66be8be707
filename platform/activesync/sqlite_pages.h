#pragma once

// The pages of an SQLite database read as its file format lays them out, for telling which
// rows of a table may have changed without reading them: a leaf page of a table's b-tree whose
// bytes are those it had before holds the rows it held then, so only the leaves whose bytes
// differ need reading again.
//
// The pages are those a connection holding the database's write lock sees: the file's, with the
// frames of its write-ahead log that belong to committed transactions written over them. With
// the write lock held no other connection commits, and a checkpoint running meanwhile only
// copies those frames into the file. Anything not laid out as the format says (a page out of
// range, a tree that loops, a page of an unknown kind, a log that is not a log) is refused, and
// the caller reads the rows the usual way.

#include "platform/activesync/row_digest.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

struct sqlite3;
struct sqlite3_file;

/// One leaf page of a table's b-tree as it stands.
struct TableLeaf {
    /// Of the page's bytes and of the overflow pages its rows go on to.
    RowDigest digest;
    /// The rowids of its first and last rows; both 0 for a page without rows.
    qint64 firstRowid = 0;
    qint64 lastRowid = 0;
    int rows = 0;
};

class SQLitePages {
public:
    /// The pages of the main database of `db`, which must hold its write lock (or be the only
    /// connection) while they are used; nothing when they cannot be read as laid out.
    static std::optional<SQLitePages> Open(sqlite3* db);

    /// The leaves of the rowid table whose b-tree starts at page `root`, in rowid order;
    /// nothing when the tree is not a rowid table's or is not laid out as it should be.
    std::optional<QList<TableLeaf>> Leaves(quint32 root) const;

    /// The text encoding the database's header names (1 UTF-8, 2 and 3 UTF-16).
    quint32 TextEncoding() const { return m_encoding; }
    /// The number the database's header changes with every change of its schema.
    quint32 SchemaCookie() const { return m_schemaCookie; }

private:
    SQLitePages() = default;
    bool ReadLog(sqlite3* db);
    /// Page `number` into `into` (m_pageSize bytes); false when it is out of range or unread.
    bool ReadPage(quint32 number, char* into) const;
    /// Adds the leaf `page` to `leaves`, its bytes and those of its overflow pages gathered in
    /// `bytes`; false when it is not laid out as it should be.
    bool AddLeaf(const char* page, QList<TableLeaf>& leaves, QByteArray& bytes) const;

    sqlite3_file* m_file = nullptr;
    /// The file's bytes, read at once when it is small enough to hold; empty otherwise, and
    /// each page is read from the file as it is needed.
    QByteArray m_bytes;
    /// The log's bytes, whose committed frames lie over the file's pages.
    QByteArray m_log;
    /// Where in m_log each page's newest committed frame's data begins.
    QHash<quint32, qsizetype> m_frames;
    int m_pageSize = 0;
    /// The bytes of each page that belong to the b-tree (the rest is reserved).
    int m_usable = 0;
    quint32 m_pageCount = 0;
    quint32 m_encoding = 0;
    quint32 m_schemaCookie = 0;
};
