#pragma once

// The CSV format an input's first byte chooses: qualifier, field delimiter and record
// delimiter among those the format dialog offers and a few a user may type.

#include "exchange/csv/csv_format_settings.h"

#include <cstdint>

namespace fuzz {

inline CsvFormatSettings CsvSettingsOf(std::uint8_t choice)
{
    static const char* const qualifiers[] = {"\"", "'", ""};
    static const char* const delimiters[] = {",", ";", "\t", "|"};
    static const char* const recordDelimiters[] = {"\n", ";", "\r\n"};
    CsvFormatSettings settings;
    settings.Qualifier = QString::fromLatin1(qualifiers[choice % 3]);
    settings.FieldDelimiter = QString::fromLatin1(delimiters[(choice / 3) % 4]);
    settings.RecordDelimiter = QString::fromLatin1(recordDelimiters[(choice / 12) % 3]);
    return settings;
}

} // namespace fuzz
