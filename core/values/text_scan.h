#pragma once

#include <QString>
#include <QStringView>

#include <variant>
#include <vector>

/// One value read by `ScanText`: "%d" gives an int, "%f" a float, "%s" and "%c" a text.
using ScannedValue = std::variant<qint32, float, QString>;

/// Reads values from a text by a scanf-style format ("%d:%d %s", "%d/%d/%d", "%f") the way the
/// C library's formatted scan does, but never by the process locale: '.' is the only decimal
/// point. Blanks in the format match any run of blanks, "%d", "%f" and "%s" skip leading blanks,
/// other characters must match exactly. Returns the number of values read, or -1 when the text
/// ended before the first value (an empty or blank text). Integers beyond 32 bits are clamped.
int ScanText(QStringView text, QStringView format, std::vector<ScannedValue>& values);
