#pragma once

// The format of every delimited text the program reads or writes: record and pulldown files and
// the comma-separated clipboard text. The format dialog and the clipboard commands fill in the
// one process-wide instance; the reader, the tokenizer and the writers use it until it is set
// again.

#include <QChar>
#include <QString>

#include <optional>

struct CsvFormatSettings {
    /// The field qualifier (quote); empty means none.
    QString Qualifier;
    /// The text between two fields; empty means none.
    QString FieldDelimiter;
    /// The text that ends a record.
    QString RecordDelimiter;
    /// The record import adds new values of listed fields to their pulldown lists.
    bool AddImportedValues = false;

    /// Empties the three texts; `AddImportedValues` stays.
    void Clear();

    /// The first character of the qualifier or field delimiter, the only one the tokenizer and
    /// the reader use; nothing when it is not set.
    std::optional<QChar> QualifierChar() const;
    std::optional<QChar> DelimiterChar() const;
    std::optional<QChar> RecordDelimiterChar() const;

    /// The double quote, the comma and the given record delimiter.
    static CsvFormatSettings Defaults(const QString& recordDelimiter);
};

/// The process-wide settings.
CsvFormatSettings& GetCsvFormatSettings();
