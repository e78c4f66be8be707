/*
 * Encodes and decodes a note held in one byte array. Set chooses the form, Text recognises it by
 * the first byte alone, and Kept encodes before the pool copies the bytes.
 */
#include "core/records/record_note.h"

#include "core/records/record_pool.h"

#include <cstring>

namespace {

/// The first byte of a note kept as UTF-16: a byte that no UTF-8 text holds.
constexpr char kUtf16Mark = '\xFF';

} // namespace

QString RecordNote::Text() const
{
    if (m_bytes.isEmpty() || m_bytes.front() != kUtf16Mark) {
        return QString::fromUtf8(m_bytes);
    }
    const qsizetype units = (m_bytes.size() - 1) / qsizetype(sizeof(char16_t));
    QString text(units, Qt::Uninitialized);
    // The units start at offset 1, unaligned for char16_t, so they are copied bytewise.
    std::memcpy(text.data(), m_bytes.constData() + 1, size_t(units) * sizeof(char16_t));
    return text;
}

void RecordNote::Set(const QString& text)
{
    // Each text has exactly one form, so operator== can compare two notes' bytes undecoded.
    if (text.isValidUtf16()) {
        m_bytes = text.toUtf8();
        return;
    }
    m_bytes = QByteArray(1 + text.size() * qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    m_bytes[0] = kUtf16Mark;
    std::memcpy(m_bytes.data() + 1, text.constData(), size_t(text.size()) * sizeof(char16_t));
}

RecordNote RecordNote::Kept(const QString& text, RecordTextPool* pool)
{
    RecordNote note(text);
    if (pool) {
        note.m_bytes = pool->Copy(note.m_bytes);
    }
    return note;
}
