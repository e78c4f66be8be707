#include "platform/activesync/row_digest.h"

#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

enum Tag : char { kNull = 'N', kNumber = 'I', kReal = 'R', kText = 'T', kBytes = 'B' };

/// Integral values that a double holds exactly count as integers.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

/// Every integer kind an engine hands over, truth values included, is one number.
bool IsInteger(int type)
{
    static constexpr int kIntegers[] = {QMetaType::Bool,     QMetaType::Short,    QMetaType::UShort,
                                        QMetaType::Int,      QMetaType::UInt,     QMetaType::Long,
                                        QMetaType::LongLong, QMetaType::ULongLong};
    return std::find(std::begin(kIntegers), std::end(kIntegers), type) != std::end(kIntegers);
}

/// The value a variant of that type holds, read without conversion.
template <typename T>
const T& held(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

quint64 Rotate(quint64 x, int r)
{
    return (x << r) | (x >> (64 - r));
}

quint64 Mix(quint64 k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

constexpr quint64 kC1 = 0x87c37b91114253d5ULL;
constexpr quint64 kC2 = 0x4cf5ad432745937fULL;

/// One 64-bit block as it enters a half of the state.
quint64 Scramble(quint64 k, quint64 first, quint64 second, int rotation)
{
    return Rotate(k * first, rotation) * second;
}

} // namespace

RowDigest RowDigest::FromBytes(const char* data)
{
    RowDigest digest;
    std::memcpy(digest.bytes.data(), data, digest.bytes.size());
    return digest;
}

RowDigest Murmur3x64_128(QByteArrayView data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    const qsizetype length = data.size();
    const qsizetype blocks = length / 16;
    quint64 h1 = 0;
    quint64 h2 = 0;
    for (qsizetype i = 0; i < blocks; ++i) {
        h1 ^= Scramble(qFromLittleEndian<quint64>(bytes + i * 16), kC1, kC2, 31);
        h1 = Rotate(h1, 27) + h2;
        h1 = h1 * 5 + 0x52dce729;
        h2 ^= Scramble(qFromLittleEndian<quint64>(bytes + i * 16 + 8), kC2, kC1, 33);
        h2 = Rotate(h2, 31) + h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    const uchar* tail = bytes + blocks * 16;
    const int rest = static_cast<int>(length & 15);
    quint64 k2 = 0;
    for (int i = rest - 1; i >= 8; --i)
        k2 = (k2 << 8) | tail[i];
    if (rest > 8)
        h2 ^= Scramble(k2, kC2, kC1, 33);
    quint64 k1 = 0;
    for (int i = std::min(rest, 8) - 1; i >= 0; --i)
        k1 = (k1 << 8) | tail[i];
    if (rest > 0)
        h1 ^= Scramble(k1, kC1, kC2, 31);
    h1 ^= static_cast<quint64>(length);
    h2 ^= static_cast<quint64>(length);
    h1 += h2;
    h2 += h1;
    h1 = Mix(h1);
    h2 = Mix(h2);
    h1 += h2;
    h2 += h1;
    RowDigest digest;
    qToLittleEndian(h1, digest.bytes.data());
    qToLittleEndian(h2, digest.bytes.data() + 8);
    return digest;
}

char* RowDigester::Room(qsizetype size)
{
    // The buffer only grows; its bytes past m_used are free to be written.
    if (m_used + size > m_buffer.size())
        m_buffer.resize(std::max(m_buffer.size() * 2, m_used + size + 256));
    char* out = m_buffer.data() + m_used;
    m_used += size;
    return out;
}

void RowDigester::AddNumber(char tag, quint64 bits)
{
    char* out = Room(9);
    out[0] = tag;
    qToLittleEndian(bits, out + 1);
}

void RowDigester::AddSized(char tag, const char* data, qsizetype size)
{
    char* out = Room(5 + size);
    out[0] = tag;
    qToLittleEndian(static_cast<quint32>(size), out + 1);
    if (size > 0)
        std::memcpy(out + 5, data, static_cast<size_t>(size));
}

void RowDigester::AddReal(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) &&
        std::fabs(number) < kExactIntegerLimit) {
        AddNumber(kNumber, static_cast<quint64>(static_cast<qint64>(number)));
        return;
    }
    // One form for every NaN, so a NaN read back equals itself.
    const double canonical = std::isnan(number) ? std::nan("") : number;
    quint64 bits = 0;
    std::memcpy(&bits, &canonical, sizeof bits);
    AddNumber(kReal, bits);
}

void RowDigester::AddUtf8(const char* text, qsizetype size)
{
    // Each byte is widened to one UTF-16 code unit as it is copied, which is the text's form
    // when every byte is ASCII; the bytes seen tell afterwards whether they all were.
    const qsizetype at = m_used;
    char* out = Room(5 + size * 2);
    out[0] = kText;
    qToLittleEndian(static_cast<quint32>(size * 2), out + 1);
    const auto* bytes = reinterpret_cast<const uchar*>(text);
    uchar seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        seen |= bytes[i];
        out[5 + i * 2] = static_cast<char>(bytes[i]);
        out[5 + i * 2 + 1] = 0;
    }
    if (seen < 0x80)
        return;
    m_used = at;
    const QString decoded = QString::fromUtf8(text, size);
    AddSized(kText, reinterpret_cast<const char*>(decoded.utf16()), decoded.size() * 2);
}

void RowDigester::AddValue(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::UnknownType || value.isNull()) {
        *Room(1) = kNull;
        return;
    }
    // The kinds the engines hand over for nearly every value are read in place, without
    // QVariant's conversions.
    switch (type) {
    case QMetaType::LongLong:
        AddNumber(kNumber, static_cast<quint64>(held<qlonglong>(value)));
        return;
    case QMetaType::Int:
        AddNumber(kNumber, static_cast<quint64>(qint64{held<int>(value)}));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        AddReal(type == QMetaType::Double ? held<double>(value) : value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray& bytes = held<QByteArray>(value);
        AddSized(kBytes, bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        AddSized(kText, reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return;
    }
    default: {
        if (IsInteger(type)) {
            AddNumber(kNumber, static_cast<quint64>(value.toLongLong()));
            return;
        }
        const QString text = value.toString();
        AddSized(kText, reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return;
    }
    }
}

RowDigest RowDigester::Digest(const QVariant* values, qsizetype count)
{
    // Only the length in use goes back: the buffer keeps its room for the next row.
    m_used = 0;
    for (qsizetype i = 0; i < count; ++i)
        AddValue(values[i]);
    return Murmur3x64_128(QByteArrayView(m_buffer.constData(), m_used));
}

RowDigest RowDigester::Digest(sqlite3_stmt* row, int count)
{
    m_used = 0;
    for (int i = 0; i < count; ++i) {
        // The forms the data-access library reads: integers as 64-bit numbers, reals as
        // doubles, NULL as NULL, blobs as bytes and texts decoded from UTF-8.
        sqlite3_value* value = sqlite3_column_value(row, i);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            AddNumber(kNumber, static_cast<quint64>(sqlite3_value_int64(value)));
            break;
        case SQLITE_FLOAT:
            AddReal(sqlite3_value_double(value));
            break;
        case SQLITE_NULL:
            *Room(1) = kNull;
            break;
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
            AddSized(kBytes, bytes, sqlite3_value_bytes(value));
            break;
        }
        default:
            AddUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                    sqlite3_value_bytes(value));
            break;
        }
    }
    return Murmur3x64_128(QByteArrayView(m_buffer.constData(), m_used));
}
