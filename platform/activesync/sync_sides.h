#pragma once

// One side of a synchronisation as its plan sees it (sync_plan.h), and the ways of reading it
// behind one interface: every row read whole through the data-access library or straight
// through SQLite, the rows of the record taken for a side whose bytes are those it recorded,
// only the leaves that changed since the last synchronisation (side_leaves.h), and what can
// still be read of a damaged database. The rows that go across are then taken from the side
// by the same interface, however it was read.

#include "platform/activesync/row_digest.h"
#include "platform/activesync/side_leaves.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_list.h"
#include "platform/activesync/table_rows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>

class CVOConnection;
struct sqlite3;

/// Rows by identifier: each row's values and digest.
using FetchedRows = QHash<QString, std::pair<QVariantList, RowDigest>>;

/// One side's rows of every listed table, however they were read.
class SyncSide {
public:
    /// A side of `tables` with no rows yet; rows not kept as read are read again from
    /// `connection` (none: no row can be read again).
    SyncSide(const QList<SyncTable>& tables, CVOConnection* connection);

    const QList<SyncTable>& Tables() const { return *m_tables; }
    /// The rows of table `table` read whole, with their values when they were kept; empty when
    /// the side was read by its leaves.
    const TableRows& Rows(qsizetype table) const { return m_rows[table]; }
    TableRows& Rows(qsizetype table) { return m_rows[table]; }
    /// The side as its leaves showed it; nothing unless it was read so.
    const std::optional<SideLeafRead>& Leaves() const { return m_leaves; }
    void SetLeaves(SideLeafRead leaves);
    RowDigester& Digester() { return m_digester; }

    /// The rows `keys` of table `table` with their digests, into `rows`: taken from the rows
    /// kept as they were read, else read again, each of which must still have the digest it
    /// was compared by (else it changed during the synchronisation). False with the reason.
    bool Take(qsizetype table, const QList<QString>& keys, FetchedRows& rows, QString& error);

private:
    /// The digest the row `key` of table `table` was compared by.
    std::optional<RowDigest> Compared(qsizetype table, const QString& key) const;

    const QList<SyncTable>* m_tables;
    CVOConnection* m_connection;
    QList<TableRows> m_rows;
    std::optional<SideLeafRead> m_leaves;
    RowDigester m_digester;
};

/// A way of reading a side.
class SideReader {
public:
    virtual ~SideReader() = default;
    /// Whether it may run on a thread of its own: it touches nothing of the data-access
    /// library, and reads a handle no other thread uses meanwhile.
    virtual bool RunsAlone() const { return false; }
    /// Reads every table of `side`; false with the reason in `error`.
    virtual bool Read(SyncSide& side, QString& error) = 0;
};

/// The tables of the last record, in the order of the side's tables (null for one without);
/// each side is likely to hold about the rows it held then, and its identifiers found in the
/// record are kept as the record's keys.
using LastTables = QList<const SyncRecordTable*>;

/// Every row's identifier and digest through the data-access library; with `keepValues` the
/// rows' values too (for a device database made anew).
std::unique_ptr<SideReader> ReadWhole(CVOConnection& connection, const LastTables& lasts,
                                      bool keepValues);
/// Every row's identifier and digest straight through the handle of an SQLite database.
std::unique_ptr<SideReader> ReadWholeThroughSQLite(sqlite3* db, const LastTables& lasts);
/// The rows of the record, for a side whose bytes are those it recorded.
std::unique_ptr<SideReader> ReadFromRecord(const LastTables& lasts);
/// The rows of a damaged database that could not be read.
struct UnreadRows {
    qsizetype count = 0;
    /// Whether `count` is all of them: false when it could not be told how many rows the
    /// damaged pages held.
    bool counted = true;
};
/// Every row that can still be read of each table of the damaged SQLite database file at
/// `hostPath`, past its damaged pages (sqlite_salvage.h), values kept; never fails. How many
/// rows could not be read is left in `unread`.
std::unique_ptr<SideReader> ReadWhatIsLeft(const QString& hostPath, UnreadRows& unread);
/// The rows of the leaves that changed since `map` (the side's leaves kept beside `record`)
/// was made, straight through the handle of an SQLite database; fails when the side is to be
/// read whole.
std::unique_ptr<SideReader> ReadByLeaves(sqlite3* db, const std::optional<SideLeafMap>& map,
                                         const SyncRecord& record);

/// Reads both sides at once, the device's on a thread of its own when its reader may run so;
/// the device is not read when the desktop could not be. False with the reason of the side
/// that failed in `desktopError` or `deviceError`.
bool ReadBothSides(SideReader& desktopReader, SyncSide& desktop, QString& desktopError,
                   SideReader& deviceReader, SyncSide& device, QString& deviceError);
