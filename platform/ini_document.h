#pragma once

// The content of an INI file in the form QSettings reads and writes it: sections of entries,
// each entry's value kept as the text found in the file. Unchanged entries are written back
// byte for byte; new values are escaped as QSettings escapes a text, so either can read what
// the other wrote.

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class IniDocument {
public:
    /// Bounds on what is read: a file beyond them is refused instead of being read for ever.
    struct Limits {
        qint64 maxBytes = 16 * 1024 * 1024;
        qsizetype maxEntries = 500'000;
    };

    enum class ParseError { None, TooLarge, Malformed };

    /// Nothing, and the reason in `error`, when the bytes exceed `limits` or hold a line that
    /// is neither a section, an entry nor a comment (QSettings refuses such a file too).
    static std::optional<IniDocument> Parse(QByteArrayView bytes, const Limits& limits,
                                            ParseError& error);
    QByteArray Serialize() const;

    /// The text a value holds, or nothing when it is not one text (a list, bytes, a variant).
    static std::optional<QString> DecodeValue(QByteArrayView raw);
    static QByteArray EncodeValue(const QString& text);

    bool HasSection(const QString& section) const { return m_sections.contains(section); }
    /// The sections whose names start with `prefix`, in order.
    QStringList SectionsWithPrefix(const QString& prefix) const;
    QStringList EntryNames(const QString& section) const;
    /// The value as written in the file; null when the entry does not exist.
    const QByteArray* RawValue(const QString& section, const QString& entry) const;

    void SetValue(const QString& section, const QString& entry, const QString& text);
    void SetRawValue(const QString& section, const QString& entry, const QByteArray& raw);
    void RemoveEntry(const QString& section, const QString& entry);
    void RemoveSection(const QString& section);

private:
    using Section = QMap<QString, QByteArray>;
    QMap<QString, Section> m_sections;
};
