#pragma once

// Writing and reading the little-endian layouts of the files kept beside the device link: the
// record of the last synchronisation and what goes with it. Every length read is checked
// against the bytes that remain.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace recordbytes {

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

} // namespace recordbytes
