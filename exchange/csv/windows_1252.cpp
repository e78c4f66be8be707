/*
 * Converts text to and from Windows-1252 one character at a time. Both directions share one table
 * for bytes 0x80 to 0x9F: encoding searches it for the character, decoding indexes it by the byte.
 */
#include "exchange/csv/windows_1252.h"

#include <array>

namespace {

/// The characters of bytes 0x80 to 0x9F; the rest of the page is Latin-1. The unassigned
/// bytes map to themselves.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The euro sign, 0x20AC, is at index 0 and becomes byte 0x80. A control character such as 0x80
// itself is not in the table and becomes '?'.
char EncodeOne(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return static_cast<char>(ch);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace

QByteArray EncodeWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A surrogate without its partner falls through to EncodeOne, which also gives '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the page, one '?'
            out.append('?');
            continue;
        }
        out.append(EncodeOne(ch.unicode()));
    }
    return out;
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* target = out.data();
    for (const char byte : bytes) {
        // Where char is signed, byte 0x80 would be negative and miss the table range without this
        // cast.
        const auto value = static_cast<unsigned char>(byte);
        *target++ =
            (value >= 0x80 && value < 0xA0) ? QChar(kHighControls[value - 0x80]) : QChar(value);
    }
    return out;
}
