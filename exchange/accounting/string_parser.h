#pragma once

// Splits one line of a list file into fields the way a command line splits into arguments:
// a delimiter, an optional quote character that protects delimiters, an optional escape
// character for quotes, and optionally one delimiter for a run of them.

#include <QByteArray>
#include <QList>

/// How `CStringParser::Split` reads a line. A quote or escape of 0 means none.
struct StringParserOptions {
    char delimiter = '\t';
    char quote = '"';
    char escape = 0;
    /// Non-zero: a run of delimiters after a field counts as one.
    int collapse = 0;
};

/// The fields of the last line split. Fields are bytes: the list readers decode them.
class CStringParser {
public:
    CStringParser() = default;
    virtual ~CStringParser() = default;

    /// Splits `line`, replacing the fields of the split before; the number of fields. An empty
    /// line gives none; a delimiter at the end of a line adds no empty field; two delimiters in
    /// a row (collapse off) enclose an empty one.
    int Split(const QByteArray& line, const StringParserOptions& options);
    /// Forgets the fields.
    void Free();

    const QList<QByteArray>& fields() const { return m_fields; }
    int count() const { return static_cast<int>(m_fields.size()); }
    /// The last line ended inside quotes: a quote was opened and never closed.
    bool EndedInQuotes() const { return m_endedInQuotes; }

private:
    QList<QByteArray> m_fields;
    bool m_endedInQuotes = false;
};
