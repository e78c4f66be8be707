#pragma once

// What can still be read of a damaged SQLite database. SQLite stops reading a table at its
// first page that is not laid out as it should be, so the database is read here page by page
// as its file format lays it out: its file, with the committed transactions of its
// write-ahead log over it. Each table's b-tree is walked from its root past the pages that
// cannot be read; the leaves that a damaged page above them hides are found among the pages
// that no tree, overflow chain or free list holds; and the table's indexes, which hold an
// entry for each of its rows, tell how many rows could not be read.

#include "platform/activesync/table_list.h"

#include <QList>
#include <QString>
#include <QVariantList>

/// What could be read of one table.
struct SalvagedTable {
    /// The rows read, in rowid order, each the values of the table's listed fields in their
    /// order as the data-access library reads them: integers as 64-bit numbers, reals as
    /// doubles, texts, blobs as bytes, NULL as a null value.
    QList<QVariantList> rows;
    /// Rows the table held that could not be read, as far as its pages and indexes tell.
    qsizetype unreadable = 0;
    /// Whether that is all of them: false when pages of the table could not be read and no
    /// index of it could be read whole to count the rows they held.
    bool counted = true;
};

/// Reads every row that can still be read of each of `tables` (in their order) from the
/// database file at `hostPath` and its write-ahead log beside it. A table that the file does
/// not hold gives no rows.
QList<SalvagedTable> SalvageTables(const QString& hostPath, const QList<SyncTable>& tables);
