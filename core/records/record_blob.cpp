/*
 * Serialises values as tagged items at the end of one byte array and reads them back from a
 * separate read position. Writers go through AppendItem, except that WriteText normally encodes
 * straight into the grown buffer. Readers go through ReadItem, which checks the bounds and steps
 * over the item. Appending leaves the read position alone, and nothing records field names, so
 * reads must follow the order of the writes.
 */
#include "core/records/record_blob.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// The caller has already made room for the 8 bytes and checked the count, since the cast would
// silently drop higher bits.
void putItemHeader(char* item, quint32 tag, qsizetype count)
{
    qToLittleEndian(tag, item);
    qToLittleEndian(static_cast<quint32>(count), item + 4);
}

} // namespace

void CRecordBlob::Attach(const QByteArray& bytes)
{
    m_data = bytes;
    m_readPos = 0;
}

// The new bytes are uninitialised, so the caller must fill or cut off all of them. The pointer
// holds only until the array is resized again.
char* CRecordBlob::GrowBy(qsizetype count)
{
    // Growing by resize keeps the spare capacity: a blob of many small items is not copied
    // again for every item.
    const qsizetype at = m_data.size();
    m_data.resize(at + count);
    return m_data.data() + at;
}

bool CRecordBlob::AppendItem(const char* bytes, qsizetype count, quint32 tag)
{
    // The limit covers one item with its header, not the whole blob. A null pointer is accepted
    // with a count of 0 and gives an item that is only a header.
    if (count < 0 || count > std::numeric_limits<qint32>::max() - ItemHeaderSize ||
        (count > 0 && bytes == nullptr)) {
        return false;
    }
    char* item = GrowBy(ItemHeaderSize + count);
    putItemHeader(item, tag, count);
    if (count > 0) {
        std::memcpy(item + ItemHeaderSize, bytes, count);
    }
    return true;
}

bool CRecordBlob::WriteByte(char value)
{
    return AppendItem(&value, 1, TagByte);
}

bool CRecordBlob::WriteInt(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return AppendItem(bytes, 4, TagInt);
}

bool CRecordBlob::WriteFloat(float value)
{
    char bytes[4];
    // The bit pattern is converted as an integer, so the byte order is fixed without changing the
    // value.
    qToLittleEndian(std::bit_cast<quint32>(value), bytes);
    return AppendItem(bytes, 4, TagFloat);
}

bool CRecordBlob::WriteText(const QString& text)
{
    // Encoded straight behind the item header: a UTF-16 code unit never takes more than three
    // UTF-8 bytes.
    const qsizetype most = text.size() * 3;
    // The bound is met by texts of up to 715,827,879 code units; longer ones take the path below,
    // where the real encoded size decides.
    if (most <= std::numeric_limits<qint32>::max() - ItemHeaderSize) {
        const qsizetype at = m_data.size();
        char* data = GrowBy(ItemHeaderSize + most) + ItemHeaderSize;
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const qsizetype count = utf8.appendToBuffer(data, text) - data;
        // Gives back the unused part of the estimate: "abc" reserves 8 + 9 bytes and ends with 8 +
        // 3. The header can be written only now, when the count is known.
        m_data.resize(at + ItemHeaderSize + count);
        if (!utf8.hasError()) {
            putItemHeader(m_data.data() + at, TagText, count);
            return true;
        }
        // A lone surrogate is written as toUtf8 writes it, which the encoder does not.
        m_data.resize(at);
    }
    const QByteArray utf8 = text.toUtf8();
    return AppendItem(utf8.constData(), utf8.size(), TagText);
}

bool CRecordBlob::WriteBytes(const char* bytes, qsizetype count)
{
    return AppendItem(bytes, count, TagBytes);
}

bool CRecordBlob::ReadItem(quint32& tag, QByteArray& data)
{
    const qsizetype remaining = m_data.size() - m_readPos;
    if (m_readPos < 0 || remaining < ItemHeaderSize) {
        return false;
    }
    const char* item = m_data.constData() + m_readPos;
    const quint32 length = qFromLittleEndian<quint32>(item + 4);
    // With 20 bytes remaining a length of 12 passes and 13 fails. Both tests come before any
    // output or the position changes, so a failed read has no effect.
    if (length > static_cast<quint32>(std::numeric_limits<qint32>::max()) ||
        static_cast<qsizetype>(length) > remaining - ItemHeaderSize) {
        return false;
    }
    tag = qFromLittleEndian<quint32>(item);
    data = m_data.mid(m_readPos + ItemHeaderSize, length);
    m_readPos += ItemHeaderSize + length;
    return true;
}

bool CRecordBlob::ReadNumber(char* target, qsizetype size)
{
    quint32 tag = 0;
    QByteArray data;
    if (!ReadItem(tag, data)) {
        return false;
    }
    // The zeros fill in for a short item: a single byte 0xFF read as an int gives 255, not -1, as
    // the sign is not extended. The buffer limits `size` to 4.
    char littleEndian[4] = {0, 0, 0, 0};
    std::memcpy(littleEndian, data.constData(), std::min<qsizetype>(data.size(), size));
    std::memcpy(target, littleEndian, size);
    return true;
}

bool CRecordBlob::ReadByte(char& value)
{
    return ReadNumber(&value, 1);
}

bool CRecordBlob::ReadInt(qint32& value)
{
    char bytes[4];
    if (!ReadNumber(bytes, 4)) {
        return false;
    }
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

bool CRecordBlob::ReadFloat(float& value)
{
    char bytes[4];
    if (!ReadNumber(bytes, 4)) {
        return false;
    }
    value = std::bit_cast<float>(qFromLittleEndian<quint32>(bytes));
    return true;
}

QString CRecordBlob::ConvertText(const QByteArray& data, bool convert)
{
    if (!convert) {
        // Texts are UTF-8; blobs from the Windows program hold single-byte Windows-1252 text,
        // which is seldom valid UTF-8, and is read as such when it is not.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Storing the result in a QString is what runs the decoder; the error test means nothing
        // before that.
        const QString text = utf8(data);
        if (!utf8.hasError()) {
            return text;
        }
        QStringDecoder windows1252("windows-1252");
        return windows1252(data);
    }
    // An odd last byte is ignored: 5 bytes give 2 characters.
    QString text(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i));
    }
    return text;
}

bool CRecordBlob::ReadText(QString& text, bool convert)
{
    quint32 tag = 0;
    QByteArray data;
    if (!ReadItem(tag, data)) {
        return false;
    }
    text = ConvertText(data, convert);
    return true;
}

bool CRecordBlob::ReadTextInto(QString& text, qsizetype maxChars, bool convert)
{
    QString whole;
    if (!ReadText(whole, convert)) {
        return false;
    }
    qsizetype keep = std::clamp<qsizetype>(maxChars, 0, whole.size());
    // Lengths count UTF-16 units. For "ab" followed by a surrogate pair, a limit of 3 would end on
    // the first half of the pair, so 2 are kept. The item is consumed whole either way.
    if (keep > 0 && keep < whole.size() && whole[keep - 1].isHighSurrogate()) {
        --keep;
    }
    text = whole.left(keep);
    return true;
}

bool CRecordBlob::ReadBytes(QByteArray& bytes)
{
    const qsizetype start = m_readPos;
    // Looks at the tag without moving, so that an item of another kind can still be read by its
    // own reader.
    if (m_data.size() - start < 4 ||
        qFromLittleEndian<quint32>(m_data.constData() + start) != static_cast<quint32>(TagBytes)) {
        return false;
    }
    quint32 tag = 0;
    QByteArray data;
    if (!ReadItem(tag, data) || data.isEmpty()) {
        // ReadItem has already stepped over an empty item, so the position has to be put back.
        m_readPos = start;
        return false;
    }
    bytes = data;
    return true;
}
