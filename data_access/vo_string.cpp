#include "data_access/vo_string.h"

#include <cstring>

CVOString::CVOString()
    : CVOString("")
{
}

CVOString::CVOString(const char* text)
{
    *this = text;
}

CVOString::CVOString(const CVOString& other)
{
    *this = static_cast<const char*>(other);
}

CVOString& CVOString::operator=(const CVOString& other)
{
    if (this != &other) {
        *this = static_cast<const char*>(other);
    }
    return *this;
}

CVOString::~CVOString() = default;

CVOString& CVOString::operator=(const char* text)
{
    if (!text) {
        text = "";
    }
    const unsigned long length = std::strlen(text);
    // The text may be a piece of this string's own buffer, which growing would free: keep the
    // old buffer until the copy is done.
    std::unique_ptr<char[]> old = Grow(length);
    std::memmove(m_buffer.get(), text, length + 1);
    m_length = length;
    return *this;
}

const char* CVOString::operator+=(const char* text)
{
    if (text) {
        const unsigned long added = std::strlen(text);
        // As in assignment: `text` may lie in the buffer that growing replaces.
        std::unique_ptr<char[]> old = Grow(m_length + added);
        std::memmove(m_buffer.get() + m_length, text, added + 1);
        m_length += added;
    }
    return *this;
}

int CVOString::operator==(const char* text) const
{
    return std::strcmp(*this, text ? text : "") == 0 ? 1 : 0;
}

CVOString::operator const char*() const
{
    return m_buffer ? m_buffer.get() : "";
}

int CVOString::SetMinBufferSize(unsigned long needed)
{
    Grow(needed);
    return 1;
}

std::unique_ptr<char[]> CVOString::Grow(unsigned long needed)
{
    if (m_capacity >= needed + 1) {
        return nullptr;
    }
    const unsigned long capacity = needed + 256;
    auto buffer = std::make_unique<char[]>(capacity);
    if (m_buffer) {
        std::memcpy(buffer.get(), m_buffer.get(), m_length + 1);
    }
    std::swap(m_buffer, buffer);
    m_capacity = capacity;
    return buffer;
}
