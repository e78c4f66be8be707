/*
 * Splits a line of bytes into fields, honouring quotes and escapes. `Split` makes a `FieldScanner`
 * for the line and calls `NextField` until the end; the scanner carries the position and the quote
 * state from field to field. Its final quote state becomes `EndedInQuotes`. The scanner only
 * refers to the line and options, so both must outlive it.
 */
#include "exchange/accounting/string_parser.h"

namespace {

/// Walks one line field by field.
class FieldScanner {
public:
    FieldScanner(const QByteArray& line, const StringParserOptions& options)
        : m_line(line)
        , m_options(options)
    {
        // A line that opens with a quote (and holds more) starts inside quotes.
        if (IsQuote(0) && m_line.size() > 1) {
            m_pos = 1;
            m_inQuotes = true;
        }
    }

    bool AtEnd() const { return m_pos >= m_line.size(); }
    bool InQuotes() const { return m_inQuotes; }

    /// The next field, the position moved past it and its delimiter (or delimiters).
    QByteArray NextField()
    {
        QByteArray field;
        while (true) {
            bool quotingMark = false;
            // The run of escapes is consumed first, which leaves `m_pos` on the character behind
            // it. With a backslash as escape, one before a quote makes the quote literal and
            // vanishes; two leave one backslash and a working quote. Before any other character
            // the whole run is kept.
            qsizetype escapes = CountEscapes();
            if (IsQuote(m_pos)) {
                if (escapes % 2 == 0) {
                    // A doubled quote inside quotes is one quote character and ends the quotes.
                    quotingMark = true;
                    if (m_inQuotes && IsQuote(m_pos + 1)) {
                        ++m_pos;
                        quotingMark = false;
                    }
                    m_inQuotes = !m_inQuotes;
                }
                escapes /= 2;
            }
            // Added before the end check, so that escapes closing the line are not lost.
            field.append(QByteArray(escapes, m_options.escape));
            if (AtEnd())
                return field;
            const char c = m_line.at(m_pos);
            // Inside quotes a delimiter is ordinary text: with a comma, "a,b",c gives the fields
            // a,b and c.
            if (c == m_options.delimiter && !m_inQuotes) {
                SkipDelimiters();
                return field;
            }
            if (!quotingMark)
                field.append(c);
            ++m_pos;
        }
    }

private:
    bool IsQuote(qsizetype pos) const
    {
        return m_options.quote != 0 && pos < m_line.size() && m_line.at(pos) == m_options.quote;
    }

    qsizetype CountEscapes()
    {
        if (m_options.escape == 0)
            return 0;
        const qsizetype start = m_pos;
        while (!AtEnd() && m_line.at(m_pos) == m_options.escape)
            ++m_pos;
        return m_pos - start;
    }

    void SkipDelimiters()
    {
        // With commas, a,,b gives three fields without `collapse` and two with it. A delimiter at
        // the start of the line still yields an empty first field either way.
        ++m_pos;
        while (m_options.collapse != 0 && !AtEnd() && m_line.at(m_pos) == m_options.delimiter)
            ++m_pos;
    }

    const QByteArray& m_line;
    const StringParserOptions& m_options;
    qsizetype m_pos = 0;
    bool m_inQuotes = false;
};

} // namespace

int CStringParser::Split(const QByteArray& line, const StringParserOptions& options)
{
    Free();
    FieldScanner scanner(line, options);
    while (!scanner.AtEnd())
        m_fields.append(scanner.NextField());
    m_endedInQuotes = scanner.InQuotes();
    return count();
}

void CStringParser::Free()
{
    m_fields.clear();
    m_endedInQuotes = false;
}
