#include "platform/activesync/sync_leaves.h"

#include "platform/activesync/record_bytes.h"

#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

using recordbytes::Reader;
using recordbytes::Writer;

constexpr char kLeavesMagic[] = "HLSYNCP1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kDigestSize = 16;
/// Files over this size are refused unread.
constexpr qint64 kMaxLeavesSize = 512LL * 1024 * 1024;

/// Walks the identifiers of `bytes`, handing each one's UTF-8 to `visit`; false when they are
/// not laid out as they should be or `visit` stops.
template <typename Visit>
bool EachKey(const QByteArray& bytes, Visit visit)
{
    const char* at = bytes.constData();
    const char* end = at + bytes.size();
    while (at < end) {
        const auto size = static_cast<quint8>(*at++);
        if (size > end - at || !visit(QByteArrayView(at, size)))
            return false;
        at += size;
    }
    return true;
}

void WriteKeys(Writer& out, const PackedKeys& keys)
{
    out.Put(static_cast<quint32>(keys.Bytes().size()));
    out.Bytes(keys.Bytes().constData(), keys.Bytes().size());
}

bool ReadKeys(Reader& in, PackedKeys& keys)
{
    quint32 size = 0;
    const char* data = nullptr;
    if (!in.Get(size) || !in.Take(size, data))
        return false;
    QByteArray bytes(data, size);
    // Checked whole now, so that unpacking it later cannot go wrong.
    if (!EachKey(bytes, [](QByteArrayView) { return true; }))
        return false;
    keys = PackedKeys(std::move(bytes));
    return true;
}

void WriteSide(Writer& out, const SideLeafMap& side)
{
    out.Put(static_cast<quint32>(side.size()));
    for (const TableLeafMap& table : side) {
        out.Text(table.table);
        out.Bytes(table.schema.bytes.data(), kDigestSize);
        out.Put(static_cast<quint32>(table.leaves.size()));
        for (auto leaf = table.leaves.cbegin(); leaf != table.leaves.cend(); ++leaf) {
            out.Bytes(leaf.key().bytes.data(), kDigestSize);
            WriteKeys(out, leaf.value());
        }
        WriteKeys(out, table.unplaced);
    }
}

bool ReadSide(Reader& in, SideLeafMap& side)
{
    quint32 tables = 0;
    if (!in.Count(tables, 12))
        return false;
    for (quint32 t = 0; t < tables; ++t) {
        TableLeafMap table;
        quint32 leaves = 0;
        const char* schema = nullptr;
        if (!in.Text(table.table) || !in.Take(kDigestSize, schema) ||
            !in.Count(leaves, kDigestSize + 4))
            return false;
        table.schema = RowDigest::FromBytes(schema);
        table.leaves.reserve(leaves);
        for (quint32 l = 0; l < leaves; ++l) {
            const char* digest = nullptr;
            PackedKeys keys;
            if (!in.Take(kDigestSize, digest) || !ReadKeys(in, keys))
                return false;
            table.leaves.insert(RowDigest::FromBytes(digest), std::move(keys));
        }
        if (!ReadKeys(in, table.unplaced))
            return false;
        side.append(std::move(table));
    }
    return true;
}

} // namespace

bool PackedKeys::Append(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    if (utf8.size() > 255)
        return false;
    m_bytes.append(static_cast<char>(utf8.size()));
    m_bytes.append(utf8);
    return true;
}

QStringList PackedKeys::Keys() const
{
    QStringList keys;
    EachKey(m_bytes, [&keys](QByteArrayView key) {
        keys.append(QString::fromUtf8(key));
        return true;
    });
    return keys;
}

bool PackedKeys::AnyIn(const QSet<QByteArray>& keys) const
{
    bool found = false;
    EachKey(m_bytes, [&](QByteArrayView key) {
        // Looked up where it lies, without a copy.
        found = keys.contains(QByteArray::fromRawData(key.data(), key.size()));
        return !found;
    });
    return found;
}

QString SyncLeafMapsFile(const QString& recordPath)
{
    return recordPath + QStringLiteral(".leaves");
}

SyncLeafMaps ReadSyncLeafMaps(const QString& recordPath, RowDigest& record)
{
    QFile file(SyncLeafMapsFile(recordPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLeavesSize)
        return {};
    const QByteArray bytes = file.readAll();
    constexpr qsizetype kHeadSize = kMagicSize + kDigestSize;
    if (bytes.size() < kHeadSize + kDigestSize || !bytes.startsWith(kLeavesMagic))
        return {};
    const QByteArrayView body(bytes.constData() + kHeadSize,
                              bytes.size() - kHeadSize - kDigestSize);
    if (Murmur3x64_128(body) != RowDigest::FromBytes(body.data() + body.size()))
        return {};
    record = RowDigest::FromBytes(bytes.constData() + kMagicSize);
    // A draft not put in place belongs to no record.
    if (record == RowDigest())
        return {};
    Reader in(body);
    SyncLeafMaps maps;
    for (std::optional<SideLeafMap>* side : {&maps.desktop, &maps.device}) {
        quint8 present = 0;
        if (!in.Get(present) || present > 1)
            return {};
        if (present == 1) {
            SideLeafMap read;
            if (!ReadSide(in, read))
                return {};
            *side = std::move(read);
        }
    }
    return in.AtEnd() ? maps : SyncLeafMaps();
}

bool DraftSyncLeafMaps(const QString& recordPath, const SyncLeafMaps& maps, QString& error)
{
    Writer out;
    out.Bytes(kLeavesMagic, kMagicSize);
    out.Bytes(RowDigest().bytes.data(), kDigestSize);
    for (const std::optional<SideLeafMap>& side : {maps.desktop, maps.device}) {
        out.Put(static_cast<quint8>(side ? 1 : 0));
        if (side)
            WriteSide(out, *side);
    }
    const RowDigest digest =
        Murmur3x64_128(QByteArrayView(out.Result()).sliced(kMagicSize + kDigestSize));
    out.Result().append(digest.bytes.data(), kDigestSize);
    // A help only: not forced to the disk (a torn file fails its digest). Written over the
    // file in place: replacing a file by a new one (or cutting it to nothing) makes the file
    // system write the new one out at once, which costs more than the writing itself.
    // Readable by the user alone, as the record beside it; one kept from before is made so.
    QFile file(SyncLeafMapsFile(recordPath));
    if (file.open(QIODevice::ReadWrite, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0 &&
        file.write(out.Result()) == out.Result().size() &&
        (file.size() == out.Result().size() || file.resize(out.Result().size())) && file.flush())
        return true;
    error = QStringLiteral("%1 cannot be written: %2").arg(file.fileName(), file.errorString());
    file.close();
    QFile::remove(file.fileName());
    return false;
}

bool PlaceSyncLeafMaps(const QString& recordPath, const RowDigest& record, bool drafted,
                       QString& error)
{
    const QString path = SyncLeafMapsFile(recordPath);
    if (drafted) {
        // The record's digest goes into the draft's head, which its own digest leaves out.
        QFile draft(path);
        const bool named =
            draft.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && draft.seek(kMagicSize) &&
            draft.write(record.bytes.data(), kDigestSize) == kDigestSize && draft.flush();
        if (named)
            return true;
        error = QStringLiteral("%1 cannot be written: %2").arg(path, draft.errorString());
    }
    if (QFile::exists(path) && !QFile::remove(path) && error.isEmpty())
        error = QStringLiteral("%1 cannot be removed.").arg(path);
    return !drafted && error.isEmpty();
}

void DropSyncLeafMapsDraft(const QString& recordPath)
{
    QFile::remove(SyncLeafMapsFile(recordPath));
}
