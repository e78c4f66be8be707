#pragma once

// Windows-1252, the single-byte code page that QuickBooks, Quicken and Timeslips read and
// write. The conversion is done here by table rather than through a codec so that a character
// the code page cannot hold is found before anything is written, never replaced in silence.

#include <QByteArray>
#include <QString>

#include <optional>

/// The Windows-1252 bytes of `text`, or nothing when a character has no byte in the code page;
/// `badPosition` then receives the index of the first such character.
std::optional<QByteArray> EncodeWindows1252(const QString& text, qsizetype* badPosition = nullptr);

/// The text of Windows-1252 bytes. The five bytes the code page leaves undefined (0x81, 0x8D,
/// 0x8F, 0x90, 0x9D) are taken as the control characters of the same number, as Windows does.
QString DecodeWindows1252(const QByteArray& bytes);

/// The text of a line read from a list file: UTF-8 when the bytes are valid UTF-8, otherwise
/// Windows-1252 (what the accounting programs write).
QString DecodeListFileText(const QByteArray& bytes);
