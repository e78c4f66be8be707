#pragma once

#include <QByteArray>
#include <QString>

class RecordTextPool;

/// A record's note, kept as UTF-8: a loaded table holds one per record, and most notes take
/// half the room that way. A note UTF-8 cannot carry exactly (one with half of a surrogate pair)
/// is kept as its UTF-16 code units after a byte that never starts UTF-8, so every note reads
/// back as it was set, NULs included.
///
/// It is assigned and read like a text: it takes a QString and turns into one.
class RecordNote {
public:
    RecordNote() = default;
    RecordNote(const QString& text) { Set(text); }
    RecordNote& operator=(const QString& text)
    {
        Set(text);
        return *this;
    }
    operator QString() const { return Text(); }

    QString Text() const;
    void Set(const QString& text);
    /// The note read from a row's text, its bytes kept in `pool` when one is given.
    static RecordNote Kept(const QString& text, RecordTextPool* pool);

    bool isEmpty() const { return m_bytes.isEmpty(); }
    /// The length in UTF-16 code units, as a QString counts it.
    qsizetype size() const { return Text().size(); }
    void clear() { m_bytes.clear(); }

    friend bool operator==(const RecordNote& a, const RecordNote& b)
    {
        return a.m_bytes == b.m_bytes;
    }
    friend bool operator==(const RecordNote& note, const QString& text)
    {
        return note.Text() == text;
    }

private:
    QByteArray m_bytes;
};
