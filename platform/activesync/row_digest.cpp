#include "platform/activesync/row_digest.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

enum Tag : char { kNull = 'N', kNumber = 'I', kReal = 'R', kText = 'T', kBytes = 'B' };

/// Integral values that a double holds exactly count as integers.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

void AppendInteger(QByteArray& buffer, qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    buffer.append(kNumber).append(bytes, 8);
}

void AppendSized(QByteArray& buffer, Tag tag, const QByteArray& data)
{
    char length[4];
    qToLittleEndian(static_cast<quint32>(data.size()), length);
    buffer.append(tag).append(length, 4).append(data);
}

} // namespace

RowDigest RowDigest::FromBytes(const char* data)
{
    RowDigest digest;
    std::memcpy(digest.bytes.data(), data, digest.bytes.size());
    return digest;
}

RowDigester::RowDigester()
    : m_hash(QCryptographicHash::Md5)
{
}

void RowDigester::AddValue(const QVariant& value)
{
    if (value.isNull()) {
        m_buffer.append(kNull);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        AppendInteger(m_buffer, value.toLongLong());
        return;
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) &&
            std::fabs(number) < kExactIntegerLimit) {
            AppendInteger(m_buffer, static_cast<qint64>(number));
            return;
        }
        // One form for every NaN, so a NaN read back equals itself.
        const double canonical = std::isnan(number) ? std::nan("") : number;
        char bytes[8];
        qToLittleEndian(canonical, bytes);
        m_buffer.append(kReal).append(bytes, 8);
        return;
    }
    case QMetaType::QByteArray:
        AppendSized(m_buffer, kBytes, value.toByteArray());
        return;
    default:
        AppendSized(m_buffer, kText, value.toString().toUtf8());
        return;
    }
}

RowDigest RowDigester::Digest(const QVariant* values, qsizetype count)
{
    m_buffer.clear();
    for (qsizetype i = 0; i < count; ++i)
        AddValue(values[i]);
    m_hash.reset();
    m_hash.addData(m_buffer);
    return RowDigest::FromBytes(m_hash.resultView().data());
}
