/*
 * Turns the tab-separated source into a hash from id to text, decoding backslash escapes on the
 * way. Lines that do not fit the format are dropped silently, so one bad line costs only its own
 * entry.
 */
#include "resources/string_table.h"

#include <algorithm>

namespace {

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        // Stepping past the escaped character here keeps it from being read again: two backslashes
        // and an n give one backslash and an n, not a line feed.
        switch (text[++i].unicode()) {
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'"':
            out.append(u'"');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        default:
            // An unknown escape keeps its backslash, so \q stays \q.
            out.append(u'\\');
            out.append(text[i]);
            break;
        }
    }
    return out;
}

} // namespace

StringTable StringTable::parse(const QByteArray& source)
{
    StringTable table;
    const QString all = QString::fromUtf8(source);
    for (const QStringView line : QStringView(all).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype firstTab = line.indexOf(u'\t');
        const qsizetype secondTab = line.indexOf(u'\t', firstTab + 1);
        if (firstTab < 0 || secondTab < 0) {
            continue;
        }
        bool ok = false;
        const int id = line.left(firstTab).toInt(&ok);
        if (ok) {
            // Further tabs belong to the text, and a repeated id replaces the earlier entry.
            table.m_texts.insert(id, unescape(line.mid(secondTab + 1)));
        }
    }
    return table;
}

QList<int> StringTable::ids() const
{
    QList<int> ids = m_texts.keys();
    // QHash keeps no order, so the ascending order comes from this sort.
    std::sort(ids.begin(), ids.end());
    return ids;
}
