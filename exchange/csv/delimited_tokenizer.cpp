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

/// The end of a qualified field whose text starts at `from`, just after its opening qualifier
/// `q`: the first single qualifier that the delimiter `d` or the end of the line follows (any
/// other single qualifier belongs to the text), or the line's end when there is none. Two
/// qualifiers in a row stand for one; `doubled` tells whether the field holds such a pair.
qsizetype QualifiedEnd(QStringView line, qsizetype from, QChar q, std::optional<QChar> d,
                       bool& doubled)
{
    const qsizetype n = line.size();
    // Without a delimiter every qualifier ends a field, so none stands in a pair.
    const bool pairs = d && *d != q;
    doubled = false;
    for (qsizetype at = line.indexOf(q, from); at >= 0; at = line.indexOf(q, at + 1)) {
        if (pairs && at + 1 < n && line[at + 1] == q) {
            doubled = true;
            ++at;
            continue;
        }
        if (!d || at + 1 >= n || line[at + 1] == *d) {
            return at;
        }
    }
    return n;
}

/// The text of a qualified field with each doubled qualifier read as one.
QString WithoutDoubledQualifiers(QStringView field, QChar q)
{
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        text.append(field[i]);
        if (field[i] == q && i + 1 < field.size() && field[i + 1] == q) {
            ++i;
        }
    }
    return text;
}

/// True when FormulaGuarded puts an apostrophe before the text: it starts like a formula after
/// any number of apostrophes, so that the reader, which removes one apostrophe before such a
/// text, gives back every text as it was written.
bool NeedsFormulaGuard(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'\'') {
        ++start;
    }
    return StartsLikeAFormula(text.sliced(start));
}

/// The field without the apostrophe that FormulaGuarded put before it.
QStringView WithoutFormulaGuard(QStringView field)
{
    if (field.startsWith(u'\'') && NeedsFormulaGuard(field.sliced(1))) {
        return field.sliced(1);
    }
    return field;
}

/// Adds a field read from the line: a qualified one holding doubled qualifiers as a text of the
/// list's own, any other as a view into the line.
void AppendField(DelimitedFieldViews& fields, QStringView field, bool doubled, QChar q)
{
    if (doubled) {
        const QString text = WithoutDoubledQualifiers(field, q);
        fields.appendOwn(WithoutFormulaGuard(text).toString());
    } else {
        fields.append(WithoutFormulaGuard(field));
    }
}

} // namespace

bool StartsLikeAFormula(QStringView text)
{
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

QString FormulaGuarded(const QString& text)
{
    // A text that already starts with the guard keeps its own apostrophe through the reader,
    // which removes one.
    return NeedsFormulaGuard(text) ? u'\'' + text : text;
}

QString QualifierDoubled(const QString& value, const CsvFormatSettings& settings)
{
    const QString& q = settings.Qualifier;
    // Most values hold no qualifier; a one-character one is looked for as a character.
    if (q.isEmpty() || (q.size() == 1 ? !value.contains(q.front()) : !value.contains(q))) {
        return value;
    }
    QString doubled = value;
    return doubled.replace(q, q + q);
}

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
            const bool qualified = q && p < n && line[p] == *q;
            if (qualified) {
                ++p;
            }
            ExtractLastField(field, line, p, q.value_or(QChar()), d.value_or(QChar()));
            const QString pair = qualified ? QString(2, *q) : QString();
            AppendField(fields, field, qualified && field.contains(pair), q.value_or(QChar()));
            return kTokenizeOk;
        }
        bool doubled = false;
        if (q && p < n && line[p] == *q) {
            const qsizetype end = QualifiedEnd(line, p + 1, *q, d, doubled);
            field = line.sliced(p + 1, end - p - 1);
            // Past the closing qualifier; a field left open runs to the end of the line.
            p = end < n ? end + 1 : n;
        } else {
            const qsizetype end = UnqualifiedEnd(line, p, d ? d : q);
            field = line.sliced(p, end - p);
            p = end;
        }
        AppendField(fields, field, doubled, q.value_or(QChar()));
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
