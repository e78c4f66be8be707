#pragma once

// The record of the last synchronisation of one device database with the desktop, kept on the
// desktop: for each table, the identifier and the digest of every row that both sides held
// when they were last left equal. It is what tells a change or a deletion on one side from a
// row that the other side added.
//
// File format, little-endian, every length checked against the bytes that remain:
//
//   8 bytes   "HLSYNCR2"
//   text      the device's id          (text: u32 byte count, then UTF-8)
//   text      the device database's device path
//   text      the desktop database, its connection text with the password masked
//   text      the device database's identity (data_access/database_identity.h)
//   text      the desktop database's identity
//   i64       when, in milliseconds since 1970 UTC
//   u32       number of tables, then for each:
//     text    table name
//     u32     number of fields, then each field name as a text
//     u32     number of rows, then for each: text identifier, 16 bytes digest
//   16 bytes  the digest (row_digest.h) of every byte before it
//
// A record that is missing, damaged (wrong digest, a length beyond the file, bytes left over) or
// made for another pairing of databases is no record: the next synchronisation is a first one.
// So is one whose identities are not those of the databases now at its paths. A record of the
// layout before identities ("HLSYNCR1", without the two texts) is read with empty identities,
// which name no database.
//
// Beside the record, in "<record file>.marks", are the digests of the bytes of each side
// (database_content.h) as they were when the record was made, so that a side whose bytes are
// the same need not be read again. They belong to one record, named by its digest, and count
// for nothing beside any other; a program that knows only the record passes them over.
//
//   8 bytes   "HLSYNCM1"
//   16 bytes  the digest that ends the record they belong to
//   u8        1 when the desktop's digest follows, else 0; then its 16 bytes
//   u8        the same for the device
//   16 bytes  the digest of every byte before it
//
// A synchronisation that changed a few rows need not write the record again: it appends its
// changes to the record's log, "<record file>.log", forced to the disk, and that append is the
// moment it takes effect. The log belongs to one record, named by the digest that ends it; beside
// any other record (the record was written whole since) it counts for nothing. Each batch of it
// holds the digest of the previous state chained with its own bytes, so it counts only after the
// state it was made for, and its digest is the digest of the state it leads to: what a reading
// reports, and what the marks then belong to.
//
//   8 bytes   "HLSYNCL1"
//   16 bytes  the digest that ends the record it belongs to
//   16 bytes  the digest of the 24 bytes before it
//   then batches, each:
//     u32     n, the number of bytes from the next field to the digest
//     u32     n with every bit flipped
//     i64     when, the state's new time, in milliseconds since 1970 UTC
//     u32     number of tables changed, then for each:
//       text  table name
//       u32   number of rows removed, then each identifier as a text
//       u32   number of rows set (added or given a new digest), then for each: text identifier,
//             16 bytes digest
//     u32     sequence number: 1 for the first batch, one more for each after it
//     u32     rows removed or set by this batch and the batches before it
//     16 bytes  the digest of the previous state's digest followed by every byte of the batch
//               before this field
//
// Reading takes the record, then every whole batch in order. A last batch that is not whole (an
// append cut short), or bytes after the last whole batch that are all zero, do not count: the
// state is the one before. A batch damaged while more bytes follow it, or a log that is not one,
// makes the record damaged. When the log has grown past a quarter of the record's rows the
// record is written whole again, and its old log removed.

#include "platform/activesync/row_digest.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

/// Records over this size are refused unread.
inline constexpr qint64 kMaxSyncRecordSize = 512LL * 1024 * 1024;
/// Logs over this size are refused unread (the record is then damaged); an append that would
/// pass it writes the record whole instead.
inline constexpr qint64 kMaxSyncRecordLogSize = 256LL * 1024 * 1024;

struct SyncRecordTable {
    QString name;
    QStringList fields;
    QHash<QString, RowDigest> rows;
    /// Identifiers of `rows` in the order the record lists them, each at most once: the order
    /// in which the desktop's table held them when the record was made, so that the next
    /// reading of the table meets them in about this order and finds each by walking along it.
    /// The rows it does not name are listed after it. Not part of what the record says.
    QList<QString> order;

    /// Adds a row or gives it a new digest, a new identifier at the end of `order`.
    void Add(const QString& key, const RowDigest& digest);

    bool operator==(const SyncRecordTable& other) const
    {
        return name == other.name && fields == other.fields && rows == other.rows;
    }
};

struct SyncRecord {
    QString deviceId;
    QString deviceDatabase;
    QString desktopDatabase;
    QDateTime time;
    QList<SyncRecordTable> tables;
    /// The identities of the two databases (data_access/database_identity.h); empty in a
    /// record made before databases carried them.
    QString deviceDatabaseId;
    QString desktopDatabaseId;

    /// The table named `name` (without regard to case); null when there is none.
    const SyncRecordTable* FindTable(const QString& name) const;
    SyncRecordTable* FindTable(const QString& name)
    {
        // What the table is changed through must not be shared with a copy of the record.
        tables.detach();
        return const_cast<SyncRecordTable*>(std::as_const(*this).FindTable(name));
    }
    bool operator==(const SyncRecord&) const = default;
};

/// The rows of one table that a synchronisation removed or set, the removals taken first.
struct SyncRecordTableChanges {
    QString name;
    QStringList removed;
    /// Rows added or given a new digest; a new identifier goes to the end of the table's order.
    QList<std::pair<QString, RowDigest>> set;
};

/// What a synchronisation changed in the record: only rows, in tables and fields as they were.
struct SyncRecordChanges {
    QList<SyncRecordTableChanges> tables;

    /// The number of rows removed or set.
    qsizetype Rows() const;
};

enum class SyncRecordStatus { Read, Missing, Damaged, Unreadable };

/// The digests of the bytes of both sides when a record was made; nothing for a side that was
/// written by that synchronisation or whose bytes could not be told.
struct SyncSideMarks {
    std::optional<RowDigest> desktop;
    std::optional<RowDigest> device;

    bool operator==(const SyncSideMarks&) const = default;
};

/// The bytes of `record`.
QByteArray SerializeSyncRecord(const SyncRecord& record);
/// The record `bytes` hold; nothing when they are not a whole, undamaged record.
std::optional<SyncRecord> ParseSyncRecord(const QByteArray& bytes);

/// Reads the record file at `path` with the batches of its log; with `digest`, the digest of
/// the state read goes there (the record's own when no batch counts).
std::optional<SyncRecord> ReadSyncRecord(const QString& path, SyncRecordStatus& status,
                                         RowDigest* digest = nullptr);
/// Writes it durably (durable_file.h), then removes its log; with `digest`, the digest that
/// ends it goes there.
bool WriteSyncRecord(const QString& path, const SyncRecord& record, QString& error,
                     RowDigest* digest = nullptr);

/// Appends `changes`, which lead from the state whose digest is `from` (as the last reading
/// reported it) to `record`, to the log of the record file `path`, and forces them to the disk.
/// Costs the changed rows alone; `record` is what it writes whole instead (WriteSyncRecord)
/// when the files do not end in the state `from`, when `changes` do not agree with `record` or
/// name another pairing of databases, or when the log has grown past a quarter of `record`'s
/// rows. A change of the tables or their fields must be written whole by the caller. With
/// `digest`, the digest of the new state goes there.
bool AppendSyncRecordChanges(const QString& path, const RowDigest& from,
                             const SyncRecordChanges& changes, const SyncRecord& record,
                             QString& error, RowDigest* digest = nullptr);

/// The log of the record file `recordPath`.
QString SyncRecordLogFile(const QString& recordPath);
/// Removes the log of the record file `recordPath`; only once the record it belongs to has been
/// replaced or removed, as the record alone is an older state.
bool RemoveSyncRecordLog(const QString& recordPath, QString& error);
/// Removes the record file `path`, then its log.
bool RemoveSyncRecord(const QString& path, QString& error);

/// The marks file of the record file `recordPath`.
QString SyncSideMarksFile(const QString& recordPath);
/// The bytes of the marks of the record ending with `record`.
QByteArray SerializeSyncSideMarks(const RowDigest& record, const SyncSideMarks& marks);
/// The marks `bytes` hold if they are whole and belong to the record ending with `record`;
/// none for either side otherwise.
SyncSideMarks ParseSyncSideMarks(const QByteArray& bytes, const RowDigest& record);
/// The marks of the record file `recordPath`, whose digest is `record`.
SyncSideMarks ReadSyncSideMarks(const QString& recordPath, const RowDigest& record);
/// Writes the marks durably; with no mark for either side, removes the file instead.
bool WriteSyncSideMarks(const QString& recordPath, const RowDigest& record,
                        const SyncSideMarks& marks, QString& error);

/// The record file of the device database `deviceDatabase` on the device `deviceId`, in the
/// synchronisation folder (activesync_places.h).
QString SyncRecordFile(const QString& deviceId, const QString& deviceDatabase);
