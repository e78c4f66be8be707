/*
 * Holds the one shared delimited-text format and gives the first character of each of its texts,
 * or nothing for an empty one.
 */
#include "exchange/csv/csv_format_settings.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

namespace {

std::optional<QChar> FirstChar(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.front();
}

} // namespace

void CsvFormatSettings::Clear()
{
    Qualifier.clear();
    FieldDelimiter.clear();
    RecordDelimiter.clear();
}

std::optional<QChar> CsvFormatSettings::QualifierChar() const
{
    return FirstChar(Qualifier);
}

std::optional<QChar> CsvFormatSettings::DelimiterChar() const
{
    return FirstChar(FieldDelimiter);
}

std::optional<QChar> CsvFormatSettings::RecordDelimiterChar() const
{
    return FirstChar(RecordDelimiter);
}

// Builds a separate value with AddImportedValues false; the shared settings stay as they are.
CsvFormatSettings CsvFormatSettings::Defaults(const QString& recordDelimiter)
{
    CsvFormatSettings settings;
    settings.Qualifier = GetResString(ids::IDS_CSV_DEFAULT_QUALIFIER);
    settings.FieldDelimiter = GetResString(ids::IDS_COMMA);
    settings.RecordDelimiter = recordDelimiter;
    return settings;
}

// Created with empty texts on the first call and returned by reference, so a change by one caller
// is seen by the others.
CsvFormatSettings& GetCsvFormatSettings()
{
    static CsvFormatSettings settings;
    return settings;
}
