#pragma once

// What each side's tables held, leaf page by leaf page, when a record of the last
// synchronisation was made (sync_record.h), so that the next synchronisation reads only the rows
// of the leaves whose bytes changed (sqlite_pages.h) and compares only those.
//
// For each side and each listed table: the digest of every leaf page with the identifiers of
// the rows on it, and the identifiers of the record's rows that are on no leaf named (those on
// leaves the synchronisation wrote, and those it added). It holds, for the record it belongs
// to: every leaf named holds exactly the rows listed for it, each row as the record has it;
// every row of the record that the side holds is on a leaf named or is listed as unplaced.
//
// It is kept in "<record file>.leaves", belongs to one record, named by its digest, and is a
// help only: a file that is missing, damaged or made for another record means that the sides
// are read whole. So it is not forced to the disk.
//
//   8 bytes   "HLSYNCP1"
//   16 bytes  the digest that ends the record it belongs to
//   u8        1 when the desktop's leaves follow, else 0; then they; the same for the device
//             a side: u32 number of tables, then for each: text table name, 16 bytes digest
//             of its definition, u32 number of leaves, then for each: 16 bytes digest, keys;
//             then the unplaced rows' keys
//             keys: u32 byte count, then for each row: u8 byte count and the identifier's UTF-8
//   16 bytes  the digest of the bytes from the first u8 on
//
// The record's digest is left out of the file's own, so that the leaves can be laid out while
// the record they will belong to is still being made.

#include "platform/activesync/row_digest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Identifiers packed one after another (each a byte count and its UTF-8), as the file keeps
/// them, so that leaves whose rows are not looked at are never unpacked.
class PackedKeys {
public:
    PackedKeys() = default;
    explicit PackedKeys(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    /// False for an identifier of more than 255 bytes, which cannot be kept.
    bool Append(const QString& key);
    void Append(const PackedKeys& keys) { m_bytes.append(keys.m_bytes); }
    QStringList Keys() const;
    /// Whether any of the identifiers is in `keys`, which holds them in UTF-8.
    bool AnyIn(const QSet<QByteArray>& keys) const;
    const QByteArray& Bytes() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

struct TableLeafMap {
    QString table;
    /// Of the table's definition and the database's text encoding: the same bytes are the same
    /// rows only as long as the columns are those they were.
    RowDigest schema;
    QHash<RowDigest, PackedKeys> leaves;
    PackedKeys unplaced;
};

using SideLeafMap = QList<TableLeafMap>;

struct SyncLeafMaps {
    std::optional<SideLeafMap> desktop;
    std::optional<SideLeafMap> device;
};

QString SyncLeafMapsFile(const QString& recordPath);
/// The leaves kept beside the record, and in `record` the digest ending the record they belong
/// to; nothing for a side without them, nor for a draft not put in place. They count only
/// beside that record.
SyncLeafMaps ReadSyncLeafMaps(const QString& recordPath, RowDigest& record);
/// Writes the file for `maps` in place of the leaves kept, but for no record until it is put in
/// place for the one they will belong to (PlaceSyncLeafMaps), so that it can be written while
/// that record is still being made; the leaves kept before are gone from then on. False, with
/// the reason in `error`, when it could not be written.
bool DraftSyncLeafMaps(const QString& recordPath, const SyncLeafMaps& maps, QString& error);
/// Puts the draft in place as the leaves of the record ending with `record`; without a draft
/// (`drafted` false), removes the leaves kept. False, with the reason in `error`, when that
/// failed; the leaves are then gone.
bool PlaceSyncLeafMaps(const QString& recordPath, const RowDigest& record, bool drafted,
                       QString& error);
/// Removes a draft that was not put in place (and with it the leaves it replaced).
void DropSyncLeafMapsDraft(const QString& recordPath);
