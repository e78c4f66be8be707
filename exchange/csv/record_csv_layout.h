#pragma once

// The layout of the record CSV file, which the record export writes, the import reads back and
// the clipboard copy reuses: a header line of column names, then one line per record. Every
// value stands between qualifiers; nothing inside a value is escaped. A time row ends with a
// delimiter after its last value (the import relies on it to read a note that holds the
// delimiter whole); an expense row does not.

#include "exchange/csv/csv_format_settings.h"

#include <QString>

class CERecord;
class CTRecord;

/// The name of record field `termId` as column name or label: the user's term, or `fallbackId`'s
/// text when there is no pulldown cache.
QString CsvFieldTerm(int termId, int fallbackId);

QString BuildTimeCsvHeader(const CsvFormatSettings& settings);
QString BuildExpenseCsvHeader(const CsvFormatSettings& settings);
QString BuildTimeCsvRow(const CTRecord& record, const CsvFormatSettings& settings);
QString BuildExpenseCsvRow(const CERecord& record, const CsvFormatSettings& settings);

/// The header or a row behind the user-name column: Q "Username" Q D, or Q name Q D.
QString PrependUserNameHeader(const QString& text, const CsvFormatSettings& settings);
QString PrependUserNameField(const QString& text, const QString& userName,
                             const CsvFormatSettings& settings);

/// "yes" or "no" as the files write a flag.
const QString& CsvFlagText(bool flag);

/// The distance column's name: "Km" in metric units, else "Miles".
const QString& DistanceUnitText();
