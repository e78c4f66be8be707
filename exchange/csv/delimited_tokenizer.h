#pragma once

// Splits one line of delimited text (without its record delimiter) into fields by the
// qualifier and field delimiter of CsvFormatSettings, and builds the values that such a line
// holds. Inside a qualified value a qualifier is doubled; a qualified field ends only at a
// single qualifier that the delimiter or the end of the line follows. A text value that a
// spreadsheet would run as a formula is written behind an apostrophe, which the reader removes.

#include "exchange/csv/csv_format_settings.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <deque>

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

/// The fields of one line as views, for a reader that copies only the texts it keeps: into the
/// line itself, or into a text of the list's own for a field whose doubled qualifiers were read
/// as one. The line must outlive them.
class DelimitedFieldViews {
public:
    qsizetype size() const { return m_views.size(); }
    QStringView operator[](qsizetype index) const { return m_views[index]; }
    const QStringView* begin() const { return m_views.cbegin(); }
    const QStringView* end() const { return m_views.cend(); }
    void clear()
    {
        m_views.clear();
        m_own.clear();
    }
    void append(QStringView field) { m_views.append(field); }
    /// Adds a field whose text the list keeps.
    void appendOwn(QString field)
    {
        m_own.push_back(std::move(field));
        m_views.append(m_own.back());
    }

private:
    QVarLengthArray<QStringView, 20> m_views;
    std::deque<QString> m_own;
};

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

/// True when a spreadsheet would take the text for a formula: it begins with "=", "+", "-",
/// "@", a tab or a carriage return.
bool StartsLikeAFormula(QStringView text);
/// A text value as record and pulldown CSV write it: one that starts like a formula gets a
/// leading apostrophe, so that a spreadsheet shows it instead of running it, and so does one
/// that starts with apostrophes before such a character, so that it reads back whole.
/// Numbers are written without this guard.
QString FormulaGuarded(const QString& text);
/// The value with each qualifier of `settings` doubled, as it stands between qualifiers.
QString QualifierDoubled(const QString& value, const CsvFormatSettings& settings);

/// Stores a field's text in a record's text member and gives the stored text.
const QString& AssignFieldText(QString& target, const QString& field);
const QString& AssignFieldText(QString& target, QStringView field);
