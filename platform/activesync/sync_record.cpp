#include "platform/activesync/sync_record.h"

#include "platform/activesync/record_bytes.h"

#include "platform/activesync/activesync_places.h"
#include "platform/activesync/durable_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <unistd.h>

namespace {

using recordbytes::Reader;
using recordbytes::Writer;

constexpr char kMagic[] = "HLSYNCR2";
/// A record made before databases carried identities: read with none, so that it names no
/// database there is, and written again in the current layout.
constexpr char kMagicWithoutIdentities[] = "HLSYNCR1";
constexpr char kMarksMagic[] = "HLSYNCM1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kDigestSize = 16;
/// The marks file is never longer than this.
constexpr qint64 kMaxMarksSize = 128;
constexpr char kLogMagic[] = "HLSYNCL1";
/// The log's magic, the digest of its record and the digest of both.
constexpr qsizetype kLogHeaderSize = kMagicSize + 2 * kDigestSize;
/// A batch's size and its size with every bit flipped.
constexpr qsizetype kBatchLeadSize = 8;
/// What ends a batch: its sequence number, the rows so far, its digest.
constexpr qsizetype kBatchTrailerSize = 8 + kDigestSize;
/// The smallest batch between its lead and its digest: its time, no table, its numbers.
constexpr qsizetype kSmallestBatchBody = 8 + 4 + 8;
/// How much of the record's beginning is read to find the pairing it was made for.
constexpr qint64 kRecordHeadSize = 64 * 1024;

/// The digest that ends `bytes`, and whether it is the digest of the bytes before it.
bool EndsWithItsDigest(const QByteArray& bytes, RowDigest& digest)
{
    if (bytes.size() < kDigestSize)
        return false;
    const QByteArrayView body(bytes.constData(), bytes.size() - kDigestSize);
    digest = RowDigest::FromBytes(bytes.constData() + body.size());
    return Murmur3x64_128(body) == digest;
}

bool ReadTable(Reader& in, SyncRecordTable& table)
{
    quint32 fields = 0;
    if (!in.Text(table.name) || !in.Count(fields, 4))
        return false;
    for (quint32 i = 0; i < fields; ++i) {
        QString field;
        if (!in.Text(field))
            return false;
        table.fields.append(field);
    }
    quint32 rows = 0;
    if (!in.Count(rows, 4 + kDigestSize))
        return false;
    table.rows.reserve(rows);
    for (quint32 i = 0; i < rows; ++i) {
        QString key;
        const char* digest = nullptr;
        if (!in.Text(key) || !in.Take(kDigestSize, digest))
            return false;
        table.Add(key, RowDigest::FromBytes(digest));
    }
    return true;
}

/// Writes the rows of `table`, those `order` names first, in its order; false when it names
/// a row that is not there, and nothing is written then.
bool WriteRowsInOrder(Writer& out, const SyncRecordTable& table, QSet<QString>* listed)
{
    QList<const RowDigest*> digests;
    digests.reserve(table.order.size());
    for (const QString& key : table.order) {
        const auto row = table.rows.constFind(key);
        if (row == table.rows.constEnd())
            return false;
        digests.append(&row.value());
    }
    for (qsizetype i = 0; i < table.order.size(); ++i) {
        out.Text(table.order.at(i));
        out.Bytes(digests.at(i)->bytes.data(), kDigestSize);
        if (listed)
            listed->insert(table.order.at(i));
    }
    return true;
}

void WriteRows(Writer& out, const SyncRecordTable& table)
{
    out.Put(static_cast<quint32>(table.rows.size()));
    // Rows that the order leaves out (those gone from both sides, say) follow it; which they
    // are is only worked out when there are any.
    const bool whole = table.order.size() == table.rows.size();
    QSet<QString> listed;
    if (!table.order.isEmpty() && WriteRowsInOrder(out, table, whole ? nullptr : &listed) && whole)
        return;
    for (auto row = table.rows.cbegin(); row != table.rows.cend(); ++row) {
        if (listed.contains(row.key()))
            continue;
        out.Text(row.key());
        out.Bytes(row.value().bytes.data(), kDigestSize);
    }
}

QByteArray LogHeader(const RowDigest& record)
{
    Writer out;
    out.Bytes(kLogMagic, kMagicSize);
    out.Bytes(record.bytes.data(), kDigestSize);
    const RowDigest digest = Murmur3x64_128(out.Result());
    out.Result().append(digest.bytes.data(), kDigestSize);
    return out.Result();
}

bool IsLogHeader(QByteArrayView bytes)
{
    return bytes.size() >= kLogHeaderSize && bytes.startsWith(kLogMagic) &&
           Murmur3x64_128(bytes.first(kMagicSize + kDigestSize)) ==
               RowDigest::FromBytes(bytes.data() + kMagicSize + kDigestSize);
}

/// The batch of `changes` made after the state `from`, preceded by the 16 bytes of `from` that
/// its digest is taken over, and ending with that digest.
QByteArray SerializeBatch(const RowDigest& from, const SyncRecordChanges& changes,
                          const QDateTime& time, quint32 sequence, quint32 rows)
{
    Writer out;
    out.Result().reserve(kDigestSize + 64 + changes.Rows() * (4 + 38 + kDigestSize));
    out.Bytes(from.bytes.data(), kDigestSize);
    out.Put(quint64{0});
    out.Put(static_cast<qint64>(time.toMSecsSinceEpoch()));
    out.Put(static_cast<quint32>(changes.tables.size()));
    for (const SyncRecordTableChanges& table : changes.tables) {
        out.Text(table.name);
        out.Put(static_cast<quint32>(table.removed.size()));
        for (const QString& key : table.removed)
            out.Text(key);
        out.Put(static_cast<quint32>(table.set.size()));
        for (const auto& [key, digest] : table.set) {
            out.Text(key);
            out.Bytes(digest.bytes.data(), kDigestSize);
        }
    }
    out.Put(sequence);
    out.Put(rows);
    QByteArray& bytes = out.Result();
    const auto size = static_cast<quint32>(bytes.size() - kDigestSize - kBatchLeadSize);
    qToLittleEndian(size, bytes.data() + kDigestSize);
    qToLittleEndian(static_cast<quint32>(~size), bytes.data() + kDigestSize + 4);
    const RowDigest digest = Murmur3x64_128(bytes);
    bytes.append(digest.bytes.data(), kDigestSize);
    return bytes;
}

/// Applies the batch between the lead and the digest, `body`, to `state`; false when it does not
/// hold what a batch holds, numbered `sequence` and following `rows` rows, or names a table that
/// the state does not have.
bool ApplyBatch(QByteArrayView body, SyncRecord& state, quint32 sequence, quint32& rows)
{
    Reader in(body);
    qint64 time = 0;
    quint32 tables = 0;
    if (!in.Get(time) || !in.Count(tables, 12))
        return false;
    quint32 changed = 0;
    for (quint32 i = 0; i < tables; ++i) {
        QString name;
        quint32 removed = 0;
        if (!in.Text(name) || !in.Count(removed, 4))
            return false;
        SyncRecordTable* table = state.FindTable(name);
        if (!table)
            return false;
        QSet<QString> gone;
        for (quint32 r = 0; r < removed; ++r) {
            QString key;
            if (!in.Text(key))
                return false;
            if (table->rows.remove(key))
                gone.insert(key);
        }
        if (!gone.isEmpty())
            table->order.removeIf([&gone](const QString& key) { return gone.contains(key); });
        quint32 set = 0;
        if (!in.Count(set, 4 + kDigestSize))
            return false;
        for (quint32 r = 0; r < set; ++r) {
            QString key;
            const char* digest = nullptr;
            if (!in.Text(key) || !in.Take(kDigestSize, digest))
                return false;
            table->Add(key, RowDigest::FromBytes(digest));
        }
        changed += removed + set;
    }
    quint32 number = 0;
    quint32 total = 0;
    if (!in.Get(number) || !in.Get(total) || !in.AtEnd() || number != sequence ||
        total != rows + changed)
        return false;
    rows = total;
    state.time = QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
    return true;
}

/// Applies the batches of `log` that follow the record ending with `state` to `record`, and
/// leaves the digest of the state they lead to in `state`; false when the log is damaged.
bool ApplyLog(QByteArrayView log, SyncRecord& record, RowDigest& state)
{
    if (!IsLogHeader(log))
        return false;
    if (RowDigest::FromBytes(log.data() + kMagicSize) != state)
        return true;
    quint32 sequence = 0;
    quint32 rows = 0;
    QByteArray chained;
    for (QByteArrayView rest = log.sliced(kLogHeaderSize); !rest.isEmpty();) {
        // A batch cut short, or the room a file system gave it before its bytes, is not one.
        if (rest.size() < kBatchLeadSize)
            return true;
        const auto size = qFromLittleEndian<quint32>(rest.data());
        if (qFromLittleEndian<quint32>(rest.data() + 4) != static_cast<quint32>(~size))
            return std::all_of(rest.begin(), rest.end(), [](char byte) { return byte == 0; });
        const qint64 whole = kBatchLeadSize + qint64{size} + kDigestSize;
        if (whole > rest.size())
            return true;
        chained.resize(0);
        chained.append(state.bytes.data(), kDigestSize);
        chained.append(rest.first(whole - kDigestSize));
        const RowDigest digest = RowDigest::FromBytes(rest.data() + whole - kDigestSize);
        if (Murmur3x64_128(chained) != digest)
            return whole == rest.size();
        if (size < kSmallestBatchBody ||
            !ApplyBatch(rest.sliced(kBatchLeadSize, size), record, sequence + 1, rows))
            return false;
        ++sequence;
        state = digest;
        rest = rest.sliced(whole);
    }
    return true;
}

/// Applies the log of the record file `path` to `record`, which ends with `state`.
SyncRecordStatus ReadLog(const QString& path, SyncRecord& record, RowDigest& state)
{
    QFile file(SyncRecordLogFile(path));
    if (!file.exists())
        return SyncRecordStatus::Read;
    if (file.size() > kMaxSyncRecordLogSize)
        return SyncRecordStatus::Damaged;
    if (!file.open(QIODevice::ReadOnly))
        return SyncRecordStatus::Unreadable;
    const QByteArray bytes = file.readAll();
    return ApplyLog(bytes, record, state) ? SyncRecordStatus::Read : SyncRecordStatus::Damaged;
}

/// Where the record file and its log end: the state they hold and what the next batch follows.
struct LogEnd {
    RowDigest state;
    quint32 sequence = 0;
    quint32 rows = 0;
    /// The log's size; 0 when there is none for the record, and one is to be made.
    qint64 size = 0;
    qint64 recordSize = 0;
};

/// Reads the databases a record names, from its magic on; false when it is not a record's head.
bool ReadPairing(Reader& in, QByteArrayView bytes, SyncRecord& record)
{
    if (bytes.startsWith(kMagicWithoutIdentities))
        return in.Text(record.deviceId) && in.Text(record.deviceDatabase) &&
               in.Text(record.desktopDatabase);
    return bytes.startsWith(kMagic) && in.Text(record.deviceId) && in.Text(record.deviceDatabase) &&
           in.Text(record.desktopDatabase) && in.Text(record.deviceDatabaseId) &&
           in.Text(record.desktopDatabaseId);
}

/// Whether the record whose first bytes are `head` was made for the pairing of `record`.
bool MadeForPairingOf(const QByteArray& head, const SyncRecord& record)
{
    if (head.size() < kMagicSize)
        return false;
    Reader in(QByteArrayView(head).sliced(kMagicSize));
    SyncRecord made;
    return ReadPairing(in, head, made) && made.deviceId == record.deviceId &&
           made.deviceDatabase == record.deviceDatabase &&
           made.desktopDatabase == record.desktopDatabase &&
           made.deviceDatabaseId == record.deviceDatabaseId &&
           made.desktopDatabaseId == record.desktopDatabaseId;
}

/// The end of the record file `path` and of its log, from their first and last bytes alone;
/// nothing when the record was made for a pairing other than `record`'s or the log is not one.
std::optional<LogEnd> FindLogEnd(const QString& path, const SyncRecord& record)
{
    QFile base(path);
    if (!base.open(QIODevice::ReadOnly) || base.size() < kMagicSize + kDigestSize ||
        !MadeForPairingOf(base.read(kRecordHeadSize), record) ||
        !base.seek(base.size() - kDigestSize))
        return std::nullopt;
    LogEnd end;
    end.recordSize = base.size();
    const QByteArray digest = base.read(kDigestSize);
    if (digest.size() != kDigestSize)
        return std::nullopt;
    end.state = RowDigest::FromBytes(digest.constData());
    QFile log(SyncRecordLogFile(path));
    if (!log.exists())
        return end;
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = log.read(kLogHeaderSize);
    if (!IsLogHeader(header))
        return std::nullopt;
    if (RowDigest::FromBytes(header.constData() + kMagicSize) != end.state)
        return end;
    end.size = log.size();
    if (end.size == kLogHeaderSize)
        return end;
    if (end.size < kLogHeaderSize + kBatchLeadSize + kSmallestBatchBody + kDigestSize ||
        !log.seek(end.size - kBatchTrailerSize))
        return std::nullopt;
    const QByteArray trailer = log.read(kBatchTrailerSize);
    if (trailer.size() != kBatchTrailerSize)
        return std::nullopt;
    end.sequence = qFromLittleEndian<quint32>(trailer.constData());
    end.rows = qFromLittleEndian<quint32>(trailer.constData() + 4);
    end.state = RowDigest::FromBytes(trailer.constData() + 8);
    return end;
}

/// Whether `changes` leave their rows as `record` holds them.
bool AgreeWith(const SyncRecordChanges& changes, const SyncRecord& record)
{
    return std::all_of(
        changes.tables.cbegin(), changes.tables.cend(), [&](const SyncRecordTableChanges& change) {
            const SyncRecordTable* table = record.FindTable(change.name);
            return table &&
                   std::none_of(
                       change.removed.cbegin(), change.removed.cend(),
                       [table](const QString& key) { return table->rows.contains(key); }) &&
                   std::all_of(change.set.cbegin(), change.set.cend(), [table](const auto& row) {
                       const auto kept = table->rows.constFind(row.first);
                       return kept != table->rows.cend() && kept.value() == row.second;
                   });
        });
}

qsizetype RowsOf(const SyncRecord& record)
{
    qsizetype rows = 0;
    for (const SyncRecordTable& table : record.tables)
        rows += table.rows.size();
    return rows;
}

} // namespace

qsizetype SyncRecordChanges::Rows() const
{
    qsizetype rows = 0;
    for (const SyncRecordTableChanges& table : tables)
        rows += table.removed.size() + table.set.size();
    return rows;
}

void SyncRecordTable::Add(const QString& key, const RowDigest& digest)
{
    const qsizetype before = rows.size();
    rows.insert(key, digest);
    if (rows.size() != before)
        order.append(key);
}

const SyncRecordTable* SyncRecord::FindTable(const QString& name) const
{
    for (const SyncRecordTable& table : tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QByteArray SerializeSyncRecord(const SyncRecord& record)
{
    Writer out;
    // Room for the usual identifier of 38 characters with its length and digest, made at once.
    qsizetype rows = 0;
    for (const SyncRecordTable& table : record.tables)
        rows += table.rows.size();
    out.Result().reserve(1024 + rows * (4 + 38 + kDigestSize));
    out.Bytes(kMagic, kMagicSize);
    out.Text(record.deviceId);
    out.Text(record.deviceDatabase);
    out.Text(record.desktopDatabase);
    out.Text(record.deviceDatabaseId);
    out.Text(record.desktopDatabaseId);
    out.Put(static_cast<qint64>(record.time.toMSecsSinceEpoch()));
    out.Put(static_cast<quint32>(record.tables.size()));
    for (const SyncRecordTable& table : record.tables) {
        out.Text(table.name);
        out.Put(static_cast<quint32>(table.fields.size()));
        for (const QString& field : table.fields)
            out.Text(field);
        WriteRows(out, table);
    }
    const RowDigest digest = Murmur3x64_128(out.Result());
    out.Result().append(digest.bytes.data(), kDigestSize);
    return out.Result();
}

std::optional<SyncRecord> ParseSyncRecord(const QByteArray& bytes)
{
    RowDigest digest;
    if (bytes.size() < kMagicSize + kDigestSize || !EndsWithItsDigest(bytes, digest))
        return std::nullopt;
    const QByteArrayView body(bytes.constData(), bytes.size() - kDigestSize);
    Reader in(body.sliced(kMagicSize));
    SyncRecord record;
    qint64 time = 0;
    quint32 tables = 0;
    if (!ReadPairing(in, body, record) || !in.Get(time) || !in.Count(tables, 12))
        return std::nullopt;
    record.time = QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
    for (quint32 i = 0; i < tables; ++i) {
        SyncRecordTable table;
        if (!ReadTable(in, table))
            return std::nullopt;
        record.tables.append(std::move(table));
    }
    if (!in.AtEnd())
        return std::nullopt;
    return record;
}

std::optional<SyncRecord> ReadSyncRecord(const QString& path, SyncRecordStatus& status,
                                         RowDigest* digest)
{
    QFile file(path);
    if (!file.exists()) {
        status = SyncRecordStatus::Missing;
        return std::nullopt;
    }
    if (file.size() > kMaxSyncRecordSize) {
        status = SyncRecordStatus::Damaged;
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        status = SyncRecordStatus::Unreadable;
        return std::nullopt;
    }
    // A record is replaced whole, never written in place, so the open file keeps the size
    // checked above; reading it whole makes room for that size alone.
    const QByteArray bytes = file.readAll();
    auto record = ParseSyncRecord(bytes);
    if (!record) {
        status = SyncRecordStatus::Damaged;
        return std::nullopt;
    }
    RowDigest state = RowDigest::FromBytes(bytes.constData() + bytes.size() - kDigestSize);
    status = ReadLog(path, *record, state);
    if (status != SyncRecordStatus::Read)
        return std::nullopt;
    if (digest)
        *digest = state;
    return record;
}

bool WriteSyncRecord(const QString& path, const SyncRecord& record, QString& error,
                     RowDigest* digest)
{
    const QByteArray bytes = SerializeSyncRecord(record);
    if (digest)
        *digest = RowDigest::FromBytes(bytes.constData() + bytes.size() - kDigestSize);
    // The old log names the old record, so until it is removed it counts for nothing beside the
    // new one, or, beside the very same bytes, still reads as the old state.
    return WriteFileDurably(path, bytes, error) && RemoveSyncRecordLog(path, error);
}

bool AppendSyncRecordChanges(const QString& path, const RowDigest& from,
                             const SyncRecordChanges& changes, const SyncRecord& record,
                             QString& error, RowDigest* digest)
{
    const auto end = FindLogEnd(path, record);
    const qsizetype rows = end ? qsizetype{end->rows} + changes.Rows() : 0;
    if (!end || end->state != from || !AgreeWith(changes, record) || rows * 4 > RowsOf(record) ||
        end->sequence == std::numeric_limits<quint32>::max())
        return WriteSyncRecord(path, record, error, digest);
    const QByteArray batch =
        SerializeBatch(from, changes, record.time, end->sequence + 1, static_cast<quint32>(rows));
    const QByteArrayView appended = QByteArrayView(batch).sliced(kDigestSize);
    const qint64 size = (end->size ? end->size : kLogHeaderSize) + appended.size();
    if (size * 4 > end->recordSize || size > kMaxSyncRecordLogSize)
        return WriteSyncRecord(path, record, error, digest);
    const QString log = SyncRecordLogFile(path);
    // A new log takes its place whole, over a log of an older record if there is one.
    const bool written = end->size
                             ? AppendFileDurably(log, end->size, appended, error)
                             : WriteFileDurably(log, LogHeader(end->state).append(appended), error);
    if (written && digest)
        *digest = RowDigest::FromBytes(batch.constData() + batch.size() - kDigestSize);
    return written;
}

QString SyncRecordLogFile(const QString& recordPath)
{
    return recordPath + QStringLiteral(".log");
}

bool RemoveSyncRecordLog(const QString& recordPath, QString& error)
{
    const QString path = SyncRecordLogFile(recordPath);
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    error = QStringLiteral("%1 cannot be removed.").arg(path);
    return false;
}

bool RemoveSyncRecord(const QString& path, QString& error)
{
    if (QFile::exists(path) && !QFile::remove(path)) {
        error = QStringLiteral("%1 cannot be removed.").arg(path);
        return false;
    }
    return RemoveSyncRecordLog(path, error);
}

QString SyncSideMarksFile(const QString& recordPath)
{
    return recordPath + QStringLiteral(".marks");
}

QByteArray SerializeSyncSideMarks(const RowDigest& record, const SyncSideMarks& marks)
{
    Writer out;
    out.Bytes(kMarksMagic, kMagicSize);
    out.Bytes(record.bytes.data(), kDigestSize);
    for (const std::optional<RowDigest>& side : {marks.desktop, marks.device}) {
        out.Put(static_cast<quint8>(side ? 1 : 0));
        if (side)
            out.Bytes(side->bytes.data(), kDigestSize);
    }
    const RowDigest digest = Murmur3x64_128(out.Result());
    out.Result().append(digest.bytes.data(), kDigestSize);
    return out.Result();
}

SyncSideMarks ParseSyncSideMarks(const QByteArray& bytes, const RowDigest& record)
{
    RowDigest digest;
    if (!bytes.startsWith(kMarksMagic) || !EndsWithItsDigest(bytes, digest))
        return {};
    Reader in(QByteArrayView(bytes).sliced(kMagicSize, bytes.size() - kMagicSize - kDigestSize));
    const char* owner = nullptr;
    if (!in.Take(kDigestSize, owner) || RowDigest::FromBytes(owner) != record)
        return {};
    SyncSideMarks marks;
    for (std::optional<RowDigest>* side : {&marks.desktop, &marks.device}) {
        quint8 present = 0;
        const char* data = nullptr;
        if (!in.Get(present) || present > 1 || (present == 1 && !in.Take(kDigestSize, data)))
            return {};
        if (present == 1)
            *side = RowDigest::FromBytes(data);
    }
    return in.AtEnd() ? marks : SyncSideMarks();
}

SyncSideMarks ReadSyncSideMarks(const QString& recordPath, const RowDigest& record)
{
    QFile file(SyncSideMarksFile(recordPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseSyncSideMarks(file.read(kMaxMarksSize + 1), record);
}

bool WriteSyncSideMarks(const QString& recordPath, const RowDigest& record,
                        const SyncSideMarks& marks, QString& error)
{
    const QString path = SyncSideMarksFile(recordPath);
    if (marks == SyncSideMarks()) {
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        error = QStringLiteral("%1 cannot be removed.").arg(path);
        return false;
    }
    return WriteFileDurably(path, SerializeSyncSideMarks(record, marks), error);
}

QString SyncRecordFile(const QString& deviceId, const QString& deviceDatabase)
{
    // One file per device database, named by a digest of its path as the device compares
    // paths: any spelling of the same file finds the same record.
    QString normalised = deviceDatabase.toCaseFolded();
    normalised.replace(u'/', u'\\');
    const QByteArray digest =
        QCryptographicHash::hash(normalised.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return SyncStateFolder() + QStringLiteral("/device-") + deviceId + u'-' +
           QString::fromLatin1(digest) + QStringLiteral(".lastsync");
}
