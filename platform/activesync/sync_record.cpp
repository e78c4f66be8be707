#include "platform/activesync/sync_record.h"

#include "platform/activesync/activesync_places.h"
#include "platform/activesync/durable_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr char kMagic[] = "HLSYNCR1";
constexpr char kMarksMagic[] = "HLSYNCM1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kDigestSize = 16;
/// The marks file is never longer than this.
constexpr qint64 kMaxMarksSize = 128;

/// The digest that ends `bytes`, and whether it is the digest of the bytes before it.
bool EndsWithItsDigest(const QByteArray& bytes, RowDigest& digest)
{
    if (bytes.size() < kDigestSize)
        return false;
    const QByteArrayView body(bytes.constData(), bytes.size() - kDigestSize);
    digest = RowDigest::FromBytes(bytes.constData() + body.size());
    return Murmur3x64_128(body) == digest;
}

class Writer {
public:
    void Bytes(const char* data, qsizetype size) { m_bytes.append(data, size); }
    template <typename Number>
    void Put(Number value)
    {
        char raw[sizeof(Number)];
        qToLittleEndian(value, raw);
        Bytes(raw, sizeof(Number));
    }
    void Text(const QString& text)
    {
        // An identifier is nearly always ASCII, whose UTF-8 is one byte for each code unit:
        // written in place, without a converted copy made for each row.
        const auto* units = text.utf16();
        const qsizetype size = text.size();
        if (std::all_of(units, units + size, [](auto unit) { return unit < 0x80; })) {
            Put(static_cast<quint32>(size));
            const qsizetype at = m_bytes.size();
            m_bytes.resize(at + size);
            std::transform(units, units + size, m_bytes.data() + at,
                           [](auto unit) { return static_cast<char>(unit); });
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        Put(static_cast<quint32>(utf8.size()));
        m_bytes.append(utf8);
    }
    QByteArray& Result() { return m_bytes; }

private:
    QByteArray m_bytes;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    bool Take(qsizetype size, const char*& data)
    {
        if (size < 0 || size > m_bytes.size() - m_at)
            return false;
        data = m_bytes.data() + m_at;
        m_at += size;
        return true;
    }
    template <typename Number>
    bool Get(Number& value)
    {
        const char* raw = nullptr;
        if (!Take(sizeof(Number), raw))
            return false;
        value = qFromLittleEndian<Number>(raw);
        return true;
    }
    bool Text(QString& text)
    {
        quint32 size = 0;
        const char* data = nullptr;
        if (!Get(size) || !Take(size, data))
            return false;
        text = QString::fromUtf8(data, size);
        return true;
    }
    /// A count of items each at least `itemSize` bytes long, checked against what remains.
    bool Count(quint32& count, qsizetype itemSize)
    {
        return Get(count) && static_cast<qsizetype>(count) <= (m_bytes.size() - m_at) / itemSize;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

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

} // namespace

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
    if (bytes.size() < kMagicSize + kDigestSize || !bytes.startsWith(kMagic) ||
        !EndsWithItsDigest(bytes, digest))
        return std::nullopt;
    const QByteArrayView body(bytes.constData(), bytes.size() - kDigestSize);
    Reader in(body.sliced(kMagicSize));
    SyncRecord record;
    qint64 time = 0;
    quint32 tables = 0;
    if (!in.Text(record.deviceId) || !in.Text(record.deviceDatabase) ||
        !in.Text(record.desktopDatabase) || !in.Get(time) || !in.Count(tables, 12))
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
    status = record ? SyncRecordStatus::Read : SyncRecordStatus::Damaged;
    if (record && digest)
        *digest = RowDigest::FromBytes(bytes.constData() + bytes.size() - kDigestSize);
    return record;
}

bool WriteSyncRecord(const QString& path, const SyncRecord& record, QString& error,
                     RowDigest* digest)
{
    const QByteArray bytes = SerializeSyncRecord(record);
    if (digest)
        *digest = RowDigest::FromBytes(bytes.constData() + bytes.size() - kDigestSize);
    return WriteFileDurably(path, bytes, error);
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
