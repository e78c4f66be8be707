#include "shell/frame/menu_access_keys.h"

#include <QSet>

namespace {

/// The characters a menu takes as access keys here: letters and digits.
bool IsKeyCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

/// `term` with the access-key mark before the character at `at` and every '&' of its own
/// doubled; without a mark when `at` is negative.
QString WithKeyAt(const QString& term, qsizetype at)
{
    QString text;
    text.reserve(term.size() + 4);
    for (qsizetype i = 0; i < term.size(); ++i) {
        if (i == at)
            text += u'&';
        text += term[i];
        if (term[i] == u'&')
            text += u'&';
    }
    return text;
}

/// Where `term` holds `key` (lower-cased) first; -1 when nowhere.
qsizetype PositionOf(const QString& term, QChar key)
{
    for (qsizetype i = 0; i < term.size(); ++i) {
        if (IsKeyCharacter(term[i]) && term[i].toLower() == key)
            return i;
    }
    return -1;
}

/// The place of a new key in `term`: a free character that begins a word, else any free one,
/// else the first key character (shared); -1 when the term has no letter or digit.
qsizetype NewKeyPosition(const QString& term, const QSet<QChar>& taken)
{
    qsizetype anyFree = -1;
    qsizetype first = -1;
    for (qsizetype i = 0; i < term.size(); ++i) {
        if (!IsKeyCharacter(term[i]))
            continue;
        if (first < 0)
            first = i;
        if (taken.contains(term[i].toLower()))
            continue;
        if (i == 0 || !IsKeyCharacter(term[i - 1]))
            return i;
        if (anyFree < 0)
            anyFree = i;
    }
    return anyFree >= 0 ? anyFree : first;
}

} // namespace

QChar MenuAccessKeys::AccessKey(const QString& text)
{
    const qsizetype tab = text.indexOf(u'\t');
    const qsizetype end = tab < 0 ? text.size() : tab;
    for (qsizetype i = 0; i + 1 < end; ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

QString MenuAccessKeys::Escaped(const QString& text)
{
    return WithKeyAt(text, -1);
}

QStringList MenuAccessKeys::Texts(const QList<Item>& items)
{
    QStringList texts;
    QList<bool> named;
    QSet<QChar> taken;
    for (const Item& item : items) {
        const bool renamed = item.term.has_value();
        texts << (renamed ? QString() : item.text);
        named << !renamed;
        if (const QChar key = AccessKey(item.text); !renamed && !key.isNull())
            taken.insert(key);
    }
    // Items whose term holds their own letter keep it, before any other item takes a new one.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (named[i])
            continue;
        const QString& term = *items[i].term;
        const QChar key = AccessKey(items[i].text);
        if (key.isNull()) {
            texts[i] = Escaped(term);
            named[i] = true;
            continue;
        }
        const qsizetype at = PositionOf(term, key);
        if (at >= 0 && !taken.contains(key)) {
            texts[i] = WithKeyAt(term, at);
            taken.insert(key);
            named[i] = true;
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (named[i])
            continue;
        const QString& term = *items[i].term;
        const qsizetype at = NewKeyPosition(term, taken);
        texts[i] = WithKeyAt(term, at);
        if (at >= 0)
            taken.insert(term[at].toLower());
    }
    return texts;
}
