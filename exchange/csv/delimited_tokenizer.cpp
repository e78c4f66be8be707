#include "exchange/csv/delimited_tokenizer.h"

namespace {

/// The end of an unqualified field that stops at `stop` (or runs to the end of the line).
qsizetype UnqualifiedEnd(QStringView line, qsizetype from, std::optional<QChar> stop)
{
    if (!stop) {
        return line.size();
    }
    const qsizetype at = line.indexOf(*stop, from);
    return at < 0 ? line.size() : at;
}

} // namespace

int ExtractDelimitedField(QStringView& out, QStringView text, qsizetype start, QChar terminator,
                          bool endAllowed, QChar follower, qsizetype& end)
{
    qsizetype at = text.indexOf(terminator, start);
    if (!follower.isNull() && follower != terminator) {
        while (at >= 0 && at + 1 < text.size() && text[at + 1] != follower) {
            at = text.indexOf(terminator, at + 1);
        }
    }
    if (at < 0) {
        if (!endAllowed) {
            return kTokenizeUnexpectedEnd;
        }
        at = text.size();
    }
    out = text.sliced(start, at - start);
    end = at;
    return kTokenizeOk;
}

int ExtractDelimitedField(QString& out, QStringView text, qsizetype start, QChar terminator,
                          bool endAllowed, QChar follower, qsizetype& end)
{
    QStringView field;
    const int result =
        ExtractDelimitedField(field, text, start, terminator, endAllowed, follower, end);
    if (result == kTokenizeOk) {
        out = field.toString();
    }
    return result;
}

int ExtractLastField(QStringView& out, QStringView text, qsizetype start, QChar qualifier,
                     QChar delimiter)
{
    QStringView rest = text.sliced(start);
    if (!delimiter.isNull() && rest.endsWith(delimiter)) {
        rest.chop(1);
    }
    if (!qualifier.isNull() && rest.endsWith(qualifier)) {
        rest.chop(1);
    }
    out = rest;
    return kTokenizeOk;
}

int ExtractLastField(QString& out, QStringView text, qsizetype start, QChar qualifier,
                     QChar delimiter)
{
    QStringView field;
    ExtractLastField(field, text, start, qualifier, delimiter);
    out = field.toString();
    return kTokenizeOk;
}

int TokenizeDelimitedViews(DelimitedFieldViews& fields, QStringView line, int maxFields,
                           const CsvFormatSettings& settings)
{
    fields.clear();
    const std::optional<QChar> q = settings.QualifierChar();
    const std::optional<QChar> d = settings.DelimiterChar();
    if (line.isEmpty()) {
        return kTokenizeOk;
    }
    const qsizetype n = line.size();
    qsizetype p = 0;
    for (;;) {
        QStringView field;
        if (maxFields > 0 && fields.size() == maxFields - 1) {
            if (q && p < n && line[p] == *q) {
                ++p;
            }
            ExtractLastField(field, line, p, q.value_or(QChar()), d.value_or(QChar()));
            fields.append(field);
            return kTokenizeOk;
        }
        if (q && p < n && line[p] == *q) {
            qsizetype end = n;
            ExtractDelimitedField(field, line, p + 1, *q, true, d.value_or(QChar()), end);
            // Past the closing qualifier; a field left open runs to the end of the line.
            p = end < n ? end + 1 : n;
        } else {
            const qsizetype end = UnqualifiedEnd(line, p, d ? d : q);
            field = line.sliced(p, end - p);
            p = end;
        }
        fields.append(field);
        if (d && p < n) {
            if (line[p] != *d) {
                return kTokenizeMissingDelimiter;
            }
            ++p;
        }
        if (p >= n) {
            return kTokenizeOk;
        }
    }
}

int TokenizeDelimitedLine(DelimitedFieldList& fields, QStringView line, int maxFields,
                          const CsvFormatSettings& settings)
{
    fields.Clear();
    DelimitedFieldViews views;
    const int result = TokenizeDelimitedViews(views, line, maxFields, settings);
    for (const QStringView field : views) {
        fields.Append(field.toString());
    }
    return result;
}

int TokenizeDelimitedLine(DelimitedFieldList& fields, QStringView line, int maxFields)
{
    return TokenizeDelimitedLine(fields, line, maxFields, GetCsvFormatSettings());
}

const QString& AssignFieldText(QString& target, const QString& field)
{
    target = field;
    return target;
}

const QString& AssignFieldText(QString& target, QStringView field)
{
    target = field.toString();
    return target;
}
