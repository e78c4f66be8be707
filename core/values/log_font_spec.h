#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QtGlobal>

#include <optional>

/// A font as the configuration stores it: the 60-byte logical-font record of the original
/// program, little-endian, written field by field. The face name is UTF-8 in 32 bytes with its
/// terminator. The height is in pixels, negative for the character height (the usual form).
struct LogFontSpec {
    static constexpr int kSize = 60;
    static constexpr int kFaceNameSize = 32;
    static constexpr quint8 kDefaultCharSet = 1;

    qint32 height = 0;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 0; ///< 0 "don't care", 400 normal, 700 bold
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QString faceName; ///< cut to whole characters that fit 31 bytes when written

    QByteArray ToBytes() const;
    /// Nothing unless `bytes` is exactly `kSize` long.
    static std::optional<LogFontSpec> FromBytes(const QByteArray& bytes);

    /// The font the record describes: pixel-sized when a height is set.
    QFont ToFont() const;
    /// `base` with the face, height, weight and styles of `font`; the fields a font does not
    /// carry (escapement, precisions, character set ...) stay those of `base`. A point size is
    /// turned into pixels at `dotsPerInch`.
    static LogFontSpec FromFont(const QFont& font, qreal dotsPerInch, const LogFontSpec& base);

    bool operator==(const LogFontSpec&) const = default;
};
