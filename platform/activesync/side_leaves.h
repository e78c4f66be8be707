#pragma once

// One side of a synchronisation read by its tables' leaf pages (sqlite_pages.h): the leaves
// that the last synchronisation's leaf map (sync_leaves.h) names hold the rows it lists, each as
// the record has it, so only the rows of the other leaves are read, and a row the map places on
// a leaf that is gone, or lists as unplaced, and that no leaf read holds, is gone from the side.

#include "platform/activesync/row_digest.h"
#include "platform/activesync/sqlite_pages.h"
#include "platform/activesync/sync_leaves.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_list.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

struct sqlite3;

/// One table of a side as its leaves show it.
struct TableLeafRead {
    /// Of the table's definition as it stands (TableLeafMap::schema).
    RowDigest schema;
    /// Its leaves as they stand, in rowid order, and the identifiers on each.
    QList<TableLeaf> leaves;
    QList<PackedKeys> keys;
    /// The rows read (on leaves the map does not name), by identifier, and in the order read.
    QHash<QString, RowDigest> read;
    QList<QString> readOrder;
    /// The values and digests of the rows read that the record holds otherwise or not at all:
    /// those that may go across to the other side.
    QHash<QString, std::pair<QVariantList, RowDigest>> changed;
    /// The rows the map places on leaves that are gone, or lists as unplaced, not read again.
    QSet<QString> gone;

    /// The side's digest of the row `key`, whose digest in the record is `last`.
    std::optional<RowDigest> Digest(const QString& key, const std::optional<RowDigest>& last) const;
};

using SideLeafRead = QList<TableLeafRead>;

/// Reads `tables` of the SQLite database `db`, which holds its write lock, by their leaves
/// against `map`, the side's leaves kept beside `record`; without a map every leaf is read, and
/// every row of the record is taken as unplaced. Nothing when the leaves cannot be told apart
/// so (a page not laid out as it should be, a table without rowids, a map that does not name
/// the table or names it with another definition, a row on two leaves): the side is then to be
/// read whole.
std::optional<SideLeafRead> ReadSideByLeaves(sqlite3* db, const QList<SyncTable>& tables,
                                             const std::optional<SideLeafMap>& map,
                                             const SyncRecord& record);

/// The map to keep for the side once a synchronisation that read it as `read` has changed or
/// deleted the rows `written` (identifiers in UTF-8) and added the rows `inserted` on it (each
/// by table): every leaf that held a row written is left out, and its rows and those added are
/// unplaced.
/// Nothing when a row added has an identifier too long to be kept.
std::optional<SideLeafMap> LeafMapAfter(const QList<SyncTable>& tables, const SideLeafRead& read,
                                        const QList<QSet<QByteArray>>& written,
                                        const QList<QStringList>& inserted);
