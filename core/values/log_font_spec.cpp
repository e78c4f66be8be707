/*
 * Converts a font record to and from its fixed 60-byte form, and to and from a QFont. Both byte
 * directions go through a little-endian QDataStream in the same field order: five 4-byte numbers
 * and eight single bytes make 28, and the 32-byte face name fills the rest. Changing the order or
 * a field's width on one side would make stored records unreadable.
 */
#include "core/values/log_font_spec.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMaxPixels = 32767;

/// The UTF-8 form of `text` cut to at most `maxBytes` without splitting a character.
QByteArray Utf8Within(const QString& text, qsizetype maxBytes)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes) {
        return utf8;
    }
    // utf8[end] is the first byte cut off. With a limit of 31 and a two-byte character in bytes 30
    // and 31, byte 31 is a continuation byte, so the cut moves back to 30 and drops the whole
    // character.
    qsizetype end = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    utf8.truncate(end);
    return utf8;
}

} // namespace

QByteArray LogFontSpec::ToBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << height << width << escapement << orientation << weight;
    out << italic << underline << strikeOut << charSet << outPrecision << clipPrecision << quality
        << pitchAndFamily;
    // One byte less than the field, so the zero padding below leaves at least one terminator even
    // after the longest name.
    QByteArray face = Utf8Within(faceName, kFaceNameSize - 1);
    face.resize(kFaceNameSize, '\0');
    out.writeRawData(face.constData(), kFaceNameSize);
    return bytes;
}

std::optional<LogFontSpec> LogFontSpec::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() != kSize) {
        return std::nullopt;
    }
    LogFontSpec spec;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> spec.height >> spec.width >> spec.escapement >> spec.orientation >> spec.weight;
    in >> spec.italic >> spec.underline >> spec.strikeOut >> spec.charSet >> spec.outPrecision >>
        spec.clipPrecision >> spec.quality >> spec.pitchAndFamily;
    // The name is taken from the last 32 bytes and ends at the first zero, so bytes after the
    // terminator are ignored.
    const QByteArray face = bytes.right(kFaceNameSize);
    spec.faceName = QString::fromUtf8(face.left(face.indexOf('\0')));
    return spec;
}

QFont LogFontSpec::ToFont() const
{
    QFont font(faceName);
    // The sign is dropped, so -16 and 16 both give 16 pixels. Widening before the absolute value
    // matters because the lowest 32-bit number has no positive counterpart. Height 0 leaves Qt's
    // default size.
    if (height != 0) {
        // A damaged record may hold any height; keep it to sizes a font can have.
        const qint64 pixels = std::min<qint64>(std::abs(static_cast<qint64>(height)), kMaxPixels);
        font.setPixelSize(static_cast<int>(pixels));
    }
    // Qt takes weights from 1 to 1000. A weight of 0 leaves the font's default.
    if (weight > 0) {
        font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    }
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    return font;
}

LogFontSpec LogFontSpec::FromFont(const QFont& font, qreal dotsPerInch, const LogFontSpec& base)
{
    LogFontSpec spec = base;
    spec.faceName = font.family();
    // Qt reports a pixel size of -1 for a font sized in points. Such a size is converted at 72
    // points to the inch: 10 points at 96 dots per inch are 13.33 pixels, stored as -13.
    if (font.pixelSize() > 0) {
        spec.height = -font.pixelSize();
    } else {
        spec.height = -static_cast<qint32>(std::lround(font.pointSizeF() * dotsPerInch / 72.0));
    }
    spec.weight = font.weight();
    spec.italic = font.italic() ? 1 : 0;
    spec.underline = font.underline() ? 1 : 0;
    spec.strikeOut = font.strikeOut() ? 1 : 0;
    return spec;
}
