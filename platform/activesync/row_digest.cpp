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

void AppendNumber(QByteArray& buffer, char tag, quint64 bits)
{
    const qsizetype at = buffer.size();
    buffer.resize(at + 9);
    char* out = buffer.data() + at;
    out[0] = tag;
    qToLittleEndian(bits, out + 1);
}

void AppendSized(QByteArray& buffer, char tag, const char* data, qsizetype size)
{
    const qsizetype at = buffer.size();
    buffer.resize(at + 5 + size);
    char* out = buffer.data() + at;
    out[0] = tag;
    qToLittleEndian(static_cast<quint32>(size), out + 1);
    if (size > 0)
        std::memcpy(out + 5, data, static_cast<size_t>(size));
}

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

void RowDigester::AddReal(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) &&
        std::fabs(number) < kExactIntegerLimit) {
        AppendNumber(m_buffer, kNumber, static_cast<quint64>(static_cast<qint64>(number)));
        return;
    }
    // One form for every NaN, so a NaN read back equals itself.
    const double canonical = std::isnan(number) ? std::nan("") : number;
    quint64 bits = 0;
    std::memcpy(&bits, &canonical, sizeof bits);
    AppendNumber(m_buffer, kReal, bits);
}

void RowDigester::AddUtf8(const char* text, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(text);
    if (!std::all_of(bytes, bytes + size, [](uchar byte) { return byte < 0x80; })) {
        const QString decoded = QString::fromUtf8(text, size);
        AppendSized(m_buffer, kText, reinterpret_cast<const char*>(decoded.utf16()),
                    decoded.size() * 2);
        return;
    }
    // ASCII: each byte is one UTF-16 code unit, written in place without a text in between.
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + 5 + size * 2);
    char* out = m_buffer.data() + at;
    out[0] = kText;
    qToLittleEndian(static_cast<quint32>(size * 2), out + 1);
    for (qsizetype i = 0; i < size; ++i)
        qToLittleEndian(static_cast<quint16>(bytes[i]), out + 5 + i * 2);
}

void RowDigester::AddValue(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::UnknownType || value.isNull()) {
        m_buffer.append(kNull);
        return;
    }
    // The kinds the engines hand over for nearly every value are read in place, without
    // QVariant's conversions.
    switch (type) {
    case QMetaType::LongLong:
        AppendNumber(m_buffer, kNumber, static_cast<quint64>(held<qlonglong>(value)));
        return;
    case QMetaType::Int:
        AppendNumber(m_buffer, kNumber, static_cast<quint64>(qint64{held<int>(value)}));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        AddReal(type == QMetaType::Double ? held<double>(value) : value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray& bytes = held<QByteArray>(value);
        AppendSized(m_buffer, kBytes, bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        AppendSized(m_buffer, kText, reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return;
    }
    default: {
        if (IsInteger(type)) {
            AppendNumber(m_buffer, kNumber, static_cast<quint64>(value.toLongLong()));
            return;
        }
        const QString text = value.toString();
        AppendSized(m_buffer, kText, reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return;
    }
    }
}

RowDigest RowDigester::Digest(const QVariant* values, qsizetype count)
{
    // Only the size goes back: the buffer keeps its room for the next row.
    m_buffer.resize(0);
    for (qsizetype i = 0; i < count; ++i)
        AddValue(values[i]);
    return Murmur3x64_128(m_buffer);
}

RowDigest RowDigester::Digest(sqlite3_stmt* row, int count)
{
    m_buffer.resize(0);
    for (int i = 0; i < count; ++i) {
        // The forms the data-access library reads: integers as 64-bit numbers, reals as
        // doubles, NULL as NULL, blobs as bytes and texts decoded from UTF-8.
        sqlite3_value* value = sqlite3_column_value(row, i);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            AppendNumber(m_buffer, kNumber, static_cast<quint64>(sqlite3_value_int64(value)));
            break;
        case SQLITE_FLOAT:
            AddReal(sqlite3_value_double(value));
            break;
        case SQLITE_NULL:
            m_buffer.append(kNull);
            break;
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
            AppendSized(m_buffer, kBytes, bytes, sqlite3_value_bytes(value));
            break;
        }
        default:
            AddUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                    sqlite3_value_bytes(value));
            break;
        }
    }
    return Murmur3x64_128(m_buffer);
}
