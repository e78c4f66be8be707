#pragma once

// Reading one line of a record CSV file into a time or expense record: the current layout
// (version 4) as the export writes it, or the older R7 layout (version 2: time lines without
// a Break column, dates with fixed separators).

#include "exchange/csv/csv_format_settings.h"

#include <QString>
#include <QStringView>

class CERecord;
class CTRecord;
class CVORec;

enum RecordCsvVersion { kCsvVersionR7 = 2, kCsvVersionCurrent = 4 };

/// Reasons why a line cannot be imported; the texts of GetImportErrorText.
enum ImportReason {
    kReasonUnexpectedEnd = 1,
    kReasonMissingDelimiter = 2,
    kReasonTooManyFields = 3,
    kReasonNoMemory = 4,
    kReasonBadTime = 5,
    kReasonNotEnoughData = 6,
    kReasonBadDate = 7,
    kReasonUnknownHeading = 20,
};

/// The reason text of an import reason code; "unexpected error" for an unknown code.
const QString& GetImportErrorText(int code);

/// A date with the separator '/' (month/day/year), else '.' or '-' (day, month, year), each
/// three integers; the year as written. False when no separator fits.
bool ParseLegacyDate(QStringView text, int& year, int& month, int& day);

/// Decimal hours in the user's locale as whole hours and minutes, a part of a minute of one
/// half or more rounding up (0.999 gives 0 h 60 min). False, with both 0, for a non-number.
bool ParseDecimalHours(QStringView text, int& hours, int& minutes);

/// Fills an empty record from a line; 0, or the import reason code.
int ParseTimeRecordLine(QStringView line, CTRecord& record, int version,
                        const CsvFormatSettings& settings);
int ParseExpenseRecordLine(QStringView line, CERecord& record, int version,
                           const CsvFormatSettings& settings);

/// True when the text fits the column `columnNameId` of the record's table: a text column of a
/// fixed length holds at most that many characters. Any other column, or one the record does
/// not have, takes any text.
bool TextFitsColumn(CVORec& record, quint32 columnNameId, QStringView text);

/// True when every text of the record fits the column that stores it. An import reports a
/// record whose text does not (reason 3) rather than store it cut or whole.
bool TextsFitTheirColumns(CTRecord& record);
bool TextsFitTheirColumns(CERecord& record);
