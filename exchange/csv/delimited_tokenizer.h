#pragma once

// Splits one line of delimited text (without its record delimiter) into fields by the
// qualifier and field delimiter of CsvFormatSettings. The format is plain: nothing inside a
// value is escaped or doubled, and a qualified field ends only at a qualifier that the
// delimiter or the end of the line follows.

#include "exchange/csv/csv_format_settings.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

/// The fields of one line, in the order they stand in it. One list serves every line of an
/// import: the tokenizer empties it first.
class DelimitedFieldList {
public:
    /// Adds a field at the end; always succeeds.
    bool Append(QString text)
    {
        m_fields.append(std::move(text));
        return true;
    }
    void Clear() { m_fields.clear(); }
    qsizetype Count() const { return m_fields.size(); }
    const QString& At(qsizetype index) const { return m_fields.at(index); }
    const QStringList& Fields() const { return m_fields; }

private:
    QStringList m_fields;
};

/// Results of the tokenizer, numbered as the import's reasons.
enum TokenizeResult {
    kTokenizeOk = 0,
    kTokenizeUnexpectedEnd = 1,
    kTokenizeMissingDelimiter = 2,
    kTokenizeNoMemory = 4,
};

/// Splits `line` by `settings`. With `maxFields` > 0, field number `maxFields` takes the rest of
/// the line less one trailing delimiter and then one trailing qualifier; 0 or less means no
/// bound. Returns 0, or 2 when a field is followed by something other than the delimiter (the
/// fields before it stay in the list).
int TokenizeDelimitedLine(DelimitedFieldList& fields, QStringView line, int maxFields,
                          const CsvFormatSettings& settings);

/// The fields of one line as views into it, for a reader that copies only the texts it keeps.
using DelimitedFieldViews = QVarLengthArray<QStringView, 20>;

/// The same split as TokenizeDelimitedLine, the fields left in `line`, which must outlive them.
int TokenizeDelimitedViews(DelimitedFieldViews& fields, QStringView line, int maxFields,
                           const CsvFormatSettings& settings);

/// The same with the process-wide settings.
int TokenizeDelimitedLine(DelimitedFieldList& fields, QStringView line, int maxFields);

/// Copies from `start` up to the first `terminator` that ends the field: any one when
/// `follower` is null; else one followed by `follower` or by the end of the text, or any one
/// when terminator and follower are the same. At the end of the text first, the whole rest when
/// `endAllowed`, else result 1. On 0, `out` holds the field and `end` the terminator's index (the
/// text's size when none was found).
int ExtractDelimitedField(QString& out, QStringView text, qsizetype start, QChar terminator,
                          bool endAllowed, QChar follower, qsizetype& end);
/// The same, the field left in `text`.
int ExtractDelimitedField(QStringView& out, QStringView text, qsizetype start, QChar terminator,
                          bool endAllowed, QChar follower, qsizetype& end);

/// The rest of the line from `start`, less one trailing `delimiter` and then one trailing
/// `qualifier` (each only when not null). Returns 0.
int ExtractLastField(QString& out, QStringView text, qsizetype start, QChar qualifier,
                     QChar delimiter);
/// The same, the field left in `text`.
int ExtractLastField(QStringView& out, QStringView text, qsizetype start, QChar qualifier,
                     QChar delimiter);

/// Stores a field's text in a record's text member and gives the stored text.
const QString& AssignFieldText(QString& target, const QString& field);
const QString& AssignFieldText(QString& target, QStringView field);
