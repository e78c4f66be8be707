#pragma once

// The Windows-1252 code page, which the accounting programs expect in their files and in which
// the Windows program wrote its CSV files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

/// The text in Windows-1252; a character the code page cannot hold becomes '?'.
QByteArray EncodeWindows1252(QStringView text);

/// The bytes read as Windows-1252; the five bytes the code page leaves unassigned keep their
/// own value as character.
QString DecodeWindows1252(QByteArrayView bytes);
