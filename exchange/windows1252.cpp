/*
 * Converts between Unicode text and Windows-1252 through one 32-entry table, searched by value for
 * encoding and indexed by byte for decoding. Encoding can fail; decoding accepts every byte.
 */
#include "exchange/windows1252.h"

#include <QStringDecoder>

#include <array>

namespace {

// Bytes 0x80 to 0x9F; the other bytes are the Latin-1 characters of the same number. The five
// undefined bytes map to the C1 control characters of their number.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// U+20AC sits at index 0 and gives 0x80; U+0080 itself is not in the table and has no byte.
std::optional<char> ByteOf(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> EncodeWindows1252(const QString& text, qsizetype* badPosition)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // A character beyond U+FFFF is two units here and fails at its first.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> byte = ByteOf(text.at(i).unicode());
        if (!byte) {
            if (badPosition)
                *badPosition = i;
            return std::nullopt;
        }
        bytes.append(*byte);
    }
    return bytes;
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range test.
        const auto value = static_cast<unsigned char>(byte);
        text.append(QChar(value >= 0x80 && value < 0xA0 ? kHighControls[value - 0x80]
                                                        : static_cast<char16_t>(value)));
    }
    return text;
}

QString DecodeListFileText(const QByteArray& bytes)
{
    // UTF-8 goes first because Windows-1252 never rejects anything. Stateless makes a sequence cut
    // off at the end an error: a final lone 0xE9 falls back and becomes "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes);
}
