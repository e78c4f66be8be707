#pragma once

// Access keys of menu items renamed to the user's terms. An item's access key is the character
// after a single '&' in its text ("B&illed": I); a term put in place of the item's own text
// would lose it, so the renamed item gets one again: the letter its own text had, where the
// term holds it, else another letter of the term that no other item of the menu uses.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MenuAccessKeys {
public:
    /// One item of a menu: its text as the menu resource gives it (without keys after a tab),
    /// and the term that names it instead, if any.
    struct Item {
        QString text;
        std::optional<QString> term;
    };

    /// The access key of an item text, lower-cased; null when it has none. "&&" is a plain
    /// ampersand, and only the text before a tab counts.
    static QChar AccessKey(const QString& text);

    /// `text` with each '&' doubled, so that it shows as typed and marks no key.
    static QString Escaped(const QString& text);

    /// The texts of the items in menu order. An item without a term keeps its text. A renamed
    /// item whose own text has no access key gets the term alone; one whose text has a key gets
    /// the term with a key: its own letter where the term holds it and no other item of the menu
    /// uses it, else the first free letter or digit that begins a word of the term, else any
    /// free one of the term, else the term's first letter or digit (the key is then shared,
    /// and the menu goes from one item to the next on it). Renamed items keeping their own
    /// letter are served before those that need another.
    static QStringList Texts(const QList<Item>& items);
};
