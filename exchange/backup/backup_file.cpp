/*
 * Writes and reads the backup format and converts record texts between its two forms. Writing is a
 * fixed sequence: WriteHeader, then for every table its entries and a block end, and Finish last;
 * after the digest's placeholder, bytes collect in m_pending until Flush hashes them and hands
 * them to the device. Reading walks a view of the whole file with the one position m_pos, set by
 * ReadHeader and moved on by ReadEntry, while CheckDigest leaves it alone. The blob conversions
 * share ForEachItem, which checks an item's bounds before its data is used.
 */
#include "exchange/backup/backup_file.h"

#include "core/records/record_blob.h"
#include "resources/string_ids.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <cstring>
#include <limits>

namespace backup_file {

namespace {

/// The creation time's parts in file order.
std::array<int*, 8> TimeParts(SystemTime& time)
{
    // Writer and reader both loop over this array, so its order is the file's layout: the weekday
    // stands between month and day. The pointers refer into `time`, which must outlive them.
    return {&time.wYear, &time.wMonth,  &time.wDayOfWeek, &time.wDay,
            &time.wHour, &time.wMinute, &time.wSecond,    &time.wMilliseconds};
}

constexpr qsizetype kItemHeader = CRecordBlob::ItemHeaderSize;

/// Calls `item` for each item of a record blob: its tag and its data. False when the bytes are
/// not a run of whole items.
template <class Item>
bool ForEachItem(QByteArrayView blob, Item item)
{
    // An empty blob counts as whole: the loop does not run and the result is true.
    qsizetype at = 0;
    while (at < blob.size()) {
        if (blob.size() - at < kItemHeader) {
            return false;
        }
        const quint32 tag = qFromLittleEndian<quint32>(blob.data() + at);
        const quint32 length = qFromLittleEndian<quint32>(blob.data() + at + 4);
        // The length is compared with what is left instead of being added to `at`, so a huge value
        // cannot wrap round. With 3 bytes behind the item header, a length of 3 passes and 4
        // fails. The check above keeps the subtraction from going negative.
        if (length > static_cast<quint64>(blob.size() - at - kItemHeader)) {
            return false;
        }
        // A callback's refusal ends the walk with the same false as a damaged blob; callers cannot
        // tell the two apart.
        if (!item(tag, blob.sliced(at + kItemHeader, length))) {
            return false;
        }
        at += kItemHeader + length;
    }
    return true;
}

void AppendItem(QByteArray& out, quint32 tag, QByteArrayView data)
{
    char header[kItemHeader];
    qToLittleEndian(tag, header);
    qToLittleEndian(static_cast<quint32>(data.size()), header + 4);
    out.append(header, kItemHeader);
    out.append(data);
}

// Works by UTF-16 unit, so a character outside the basic plane takes four bytes. No terminating
// zero is added.
QByteArray Utf16LeBytes(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        qToLittleEndian(text[i].unicode(), bytes.data() + 2 * i);
    }
    return bytes;
}

/// A UTF-16LE text of `bytes` (an even count) up to its first zero character.
QString FromUtf16Le(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes.data() + 2 * i);
        if (unit == 0) {
            // Cuts off the units not yet filled, which are uninitialised. The bytes 41 00 00 00 42
            // 00 give "A".
            text.truncate(i);
            break;
        }
        text[i] = QChar(unit);
    }
    return text;
}

} // namespace

void WidenBlobTexts(QByteArrayView blob, QByteArray& wide)
{
    // The text is decoded into one buffer kept from call to call, and the output buffer is the
    // caller's, kept from record to record: a backup of many records allocates nothing per item.
    thread_local QString text;
    // `blob` must not be a view of `wide`: the output is emptied and refilled while the blob is
    // still being read.
    wide.resize(0);
    const bool whole = ForEachItem(blob, [&wide](quint32 tag, QByteArrayView data) {
        if (tag != CRecordBlob::TagText) {
            AppendItem(wide, tag, data);
            return true;
        }
        // A UTF-8 byte never makes more than one UTF-16 unit.
        text.resize(data.size());
        // A new decoder for each item keeps a truncated sequence at the end of one text from
        // affecting the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // `text` keeps the size of the input, so only its first `units` units are valid. The two
        // UTF-8 bytes of "é" give one unit, and the item is written with length 2.
        const qsizetype units = utf8.appendToBuffer(text.data(), data) - text.constData();
        if (units * 2 > std::numeric_limits<qint32>::max() - kItemHeader) {
            return false;
        }
        // The buffer grows before the item pointer is taken, because resizing may move it.
        const qsizetype at = wide.size();
        wide.resize(at + kItemHeader + units * 2);
        char* item = wide.data() + at;
        qToLittleEndian(tag, item);
        qToLittleEndian(static_cast<quint32>(units * 2), item + 4);
        qToLittleEndian<quint16>(text.utf16(), units, item + kItemHeader);
        return true;
    });
    // A blob of the program's own records is always whole; anything else is kept as it is.
    if (!whole) {
        wide = blob.toByteArray();
    }
}

QByteArray WidenBlobTexts(QByteArrayView blob)
{
    QByteArray wide;
    WidenBlobTexts(blob, wide);
    return wide;
}

QByteArray IdBytes(const QString& id, TextForm form)
{
    return form == TextForm::Wide ? Utf16LeBytes(id) : id.toUtf8();
}

std::optional<QByteArray> NarrowBlobTexts(QByteArrayView blob)
{
    QByteArray narrow;
    // Only a starting size: a UTF-16 unit of two bytes can become three bytes of UTF-8, and the
    // array then grows as needed.
    narrow.reserve(blob.size());
    const bool whole = ForEachItem(blob, [&narrow](quint32 tag, QByteArrayView data) {
        if (tag != CRecordBlob::TagText) {
            AppendItem(narrow, tag, data);
            return true;
        }
        if (data.size() % 2 != 0) {
            return false;
        }
        AppendItem(narrow, tag, CRecordBlob::ConvertText(data.toByteArray(), true).toUtf8());
        return true;
    });
    // Unlike widening, a failure here discards the partial result and does not fall back to the
    // original bytes.
    return whole ? std::optional<QByteArray>(narrow) : std::nullopt;
}

BackupFileWriter::BackupFileWriter(QIODevice& out, TextForm form)
    : m_out(out)
    , m_form(form)
{
    MD5Init(&m_digest);
    m_pending.reserve(kFlushSize + 4096);
}

bool BackupFileWriter::WriteHeader(const SystemTime& created, qint32 version)
{
    // These zeros go straight to the device, past m_pending, so the header must come first and the
    // device must stand at position 0, where Finish later puts the digest.
    const std::array<char, kDigestSize> zeros{};
    // The placeholder of the digest is the one part that is not hashed.
    if (m_out.write(zeros.data(), zeros.size()) != kDigestSize) {
        return false;
    }
    if (!WriteInt32(kTextId) || !WriteInt32(version)) {
        return false;
    }
    SystemTime time = created;
    std::array<char, 16> parts{};
    int offset = 0;
    for (int* part : TimeParts(time)) {
        // Each part keeps its low 16 bits, low byte first: the year 2024 is written as E8 07.
        qToLittleEndian(static_cast<quint16>(*part), parts.data() + offset);
        offset += 2;
    }
    return WriteBackupBytes(parts.data(), parts.size());
}

bool BackupFileWriter::WriteEntry(QByteArrayView id, QByteArrayView data)
{
    // The id length counts characters, the data length below always bytes. A wide id of 8 bytes is
    // written with length 4, a narrow one of 8 bytes with length 8.
    const qsizetype characters = m_form == TextForm::Wide ? id.size() / 2 : id.size();
    return WriteInt32(static_cast<qint32>(characters)) && WriteBackupBuffer(id.data(), id.size()) &&
           WriteInt32(static_cast<qint32>(data.size())) &&
           WriteBackupBuffer(data.data(), data.size());
}

bool BackupFileWriter::WriteBlockEnd()
{
    return WriteInt32(kBlockEnd);
}

bool BackupFileWriter::Finish()
{
    // The gathered rest must enter the digest before MD5Final closes it. Call Finish once and
    // write nothing afterwards: the device then stands right behind the digest, and more bytes
    // would overwrite the header.
    if (!Flush()) {
        return false;
    }
    unsigned char digest[kDigestSize];
    MD5Final(digest, &m_digest);
    return m_out.seek(0) &&
           m_out.write(reinterpret_cast<const char*>(digest), kDigestSize) == kDigestSize;
}

bool BackupFileWriter::WriteBackupBytes(const char* bytes, qint64 count)
{
    if (count < 0) {
        return false;
    }
    m_pending.append(bytes, count);
    // True may only mean that the bytes were gathered. A device error can therefore surface at a
    // later write or in Finish, so every result has to be checked.
    return m_pending.size() < kFlushSize || Flush();
}

bool BackupFileWriter::Flush()
{
    const qsizetype count = m_pending.size();
    if (count == 0) {
        return true;
    }
    MD5Update(&m_digest, reinterpret_cast<const unsigned char*>(m_pending.constData()),
              static_cast<unsigned int>(count));
    const bool written = m_out.write(m_pending) == count;
    // The bytes are dropped even when the write failed, and they are already in the digest, so a
    // failed Flush cannot be repeated.
    m_pending.clear();
    return written;
}

bool BackupFileWriter::WriteBackupBuffer(const char* bytes, qint64 count)
{
    if (count == 0) {
        return true;
    }
    return bytes && count > 0 && WriteBackupBytes(bytes, count);
}

bool BackupFileWriter::WriteInt32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return WriteBackupBytes(bytes, sizeof bytes);
}

BackupFileReader::BackupFileReader(QByteArrayView file, TextForm form)
    : m_file(file)
    , m_form(form)
{
}

int BackupFileReader::CheckDigest() const
{
    // A file of exactly 16 bytes gets past this test and is hashed as empty content; ReadHeader
    // then finds no text id.
    if (m_file.size() < kDigestSize) {
        return ids::IDS_BACKUP_NO_MD5_SIGNATURE;
    }
    MD5Context context;
    MD5Init(&context);
    // MD5Update takes 32-bit lengths: a large file is hashed in pieces.
    constexpr qint64 kPiece = qint64(1) << 30;
    // A file of 2.5 GiB takes three rounds: two full pieces and half a GiB less the 16 digest
    // bytes.
    for (qint64 at = kDigestSize; at < m_file.size(); at += kPiece) {
        const qint64 size = std::min(kPiece, m_file.size() - at);
        MD5Update(&context, reinterpret_cast<const unsigned char*>(m_file.data() + at),
                  static_cast<unsigned int>(size));
    }
    unsigned char digest[kDigestSize];
    MD5Final(digest, &context);
    return std::memcmp(digest, m_file.data(), kDigestSize) == 0
               ? 0
               : ids::IDS_BACKUP_INVALID_MD5_SIGNATURE;
}

int BackupFileReader::ReadHeader(BackupHeader& header)
{
    // Must run before the first ReadEntry: m_pos starts at 0, where the digest would be taken for
    // an entry. Calling it again restarts the reading.
    m_pos = kDigestSize;
    const std::optional<qint32> textId = TakeInt32();
    if (!textId) {
        return ids::IDS_BACKUP_DATA_CORRUPTED;
    }
    if (*textId != kTextId) {
        return ids::IDS_BACKUP_UNSUPPORTED_TEXTID;
    }
    const std::optional<qint32> version = TakeInt32();
    if (!version) {
        return ids::IDS_BACKUP_DATA_CORRUPTED;
    }
    // Entries of both versions are read alike here; the version goes out in the header for whoever
    // interprets the payload.
    if (*version != kVersion && *version != kOldVersion) {
        return ids::IDS_BACKUP_UNSUPPORTED_VERSIONID;
    }
    // One check covers all eight 2-byte parts. Afterwards the position is 16 + 4 + 4 + 16 = 40,
    // the start of the first block.
    if (Remaining() < 16) {
        return ids::IDS_BACKUP_DATA_CORRUPTED;
    }
    header.textId = *textId;
    header.versionId = *version;
    for (int* part : TimeParts(header.created)) {
        *part = qFromLittleEndian<quint16>(m_file.data() + m_pos);
        m_pos += 2;
    }
    return 0;
}

BackupFileReader::Next BackupFileReader::ReadEntry(BackupEntry& entry, int& fault)
{
    const std::optional<qint32> idLength = TakeInt32();
    if (!idLength) {
        fault = ids::IDS_BACKUP_INCORRECT_ID_LENGTH;
        return Next::Fault;
    }
    // Tested before other negative lengths, which would otherwise swallow the marker. The position
    // is now behind it, so the next call reads the following block.
    if (*idLength == kBlockEnd) {
        return Next::BlockEnd;
    }
    entry.id.clear();
    // Any other negative length, like 0, is an entry without identifier.
    if (*idLength > 0) {
        // Widened to 64 bits before doubling: a length of 1,500,000,000 characters would overflow
        // 32 bits.
        const qint64 bytes = m_form == TextForm::Wide ? qint64(*idLength) * 2 : *idLength;
        if (bytes > Remaining()) {
            fault = ids::IDS_BACKUP_SHORT_ID;
            return Next::Fault;
        }
        const QByteArrayView id = m_file.sliced(m_pos, bytes);
        if (m_form == TextForm::Wide) {
            entry.id = FromUtf16Le(id);
        } else {
            const qsizetype zero = id.indexOf('\0');
            // Identifiers are ASCII; a file of an older program may hold single-byte text.
            entry.id =
                CRecordBlob::ConvertText((zero < 0 ? id : id.first(zero)).toByteArray(), false);
        }
        // Skips the whole stored field, even when the text ended earlier at a zero.
        m_pos += bytes;
    }
    const std::optional<qint32> dataLength = TakeInt32();
    if (!dataLength) {
        fault = ids::IDS_BACKUP_INCORRECT_RECORD_LENGTH;
        return Next::Fault;
    }
    if (*dataLength < 0 || *dataLength > Remaining()) {
        fault = ids::IDS_BACKUP_SHORT_RECORD;
        return Next::Fault;
    }
    // A view into the file, not a copy. Texts inside a wide blob are still UTF-16LE at this point;
    // NarrowBlobTexts is what converts them.
    entry.data = m_file.sliced(m_pos, *dataLength);
    m_pos += *dataLength;
    return Next::Entry;
}

std::optional<qint32> BackupFileReader::TakeInt32()
{
    // On failure the position stays where it was.
    if (Remaining() < 4) {
        return std::nullopt;
    }
    const qint32 value = qFromLittleEndian<qint32>(m_file.data() + m_pos);
    m_pos += 4;
    return value;
}

} // namespace backup_file
