#pragma once

#include <QHash>
#include <QList>
#include <QString>

/// The string table, read once from the library's embedded UTF-8 source.
class StringTable {
public:
    /// Parses the table source: "id<TAB>name<TAB>text" lines, "#" lines are comments. In the
    /// text, \n, \r, \t, \" and \\ stand for a line feed, carriage return, tab, double quote
    /// and backslash.
    static StringTable parse(const QByteArray& source);

    QString text(int id) const { return m_texts.value(id); }
    QList<int> ids() const;

private:
    QHash<int, QString> m_texts;
};
