#pragma once

#include "rowmill_export.h"

#include <QString>

#include <memory>

/// The library's own small text: a zero-terminated UTF-8 buffer that grows in steps of 256
/// bytes, kept next to database objects and matched against field names.
class ROWMILL_EXPORT CVOString {
public:
    CVOString();
    CVOString(const char* text);
    CVOString(const CVOString& other);
    CVOString& operator=(const CVOString& other);
    virtual ~CVOString();

    CVOString& operator=(const char* text);
    /// Appends `text` and returns the whole buffer.
    const char* operator+=(const char* text);
    /// 1 when both texts are equal byte for byte (case matters), else 0.
    int operator==(const char* text) const;
    operator const char*() const;

    unsigned long GetLength() const { return m_length; }
    unsigned long GetCapacity() const { return m_capacity; }
    QString ToQString() const { return QString::fromUtf8(static_cast<const char*>(*this)); }

protected:
    /// Makes room for `needed` bytes and the terminator, keeping the text; always 1.
    int SetMinBufferSize(unsigned long needed);

private:
    /// Grows like SetMinBufferSize and hands back the replaced buffer (null when none was), so
    /// a caller still copying from it frees it afterwards.
    std::unique_ptr<char[]> Grow(unsigned long needed);

    unsigned long m_length = 0;
    unsigned long m_capacity = 0;
    std::unique_ptr<char[]> m_buffer;
};
