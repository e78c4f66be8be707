#pragma once

#include <QByteArray>
#include <QString>

/// Growable buffer of typed items in which records and column sets serialise themselves.
///
/// Each item is a 32-bit tag, a 32-bit data length n and n data bytes, little-endian, one after
/// another with no header or padding; the blobs travel in backups and other stored streams, so
/// the layout is fixed. Texts are stored as UTF-8. Every read checks the item against the bytes
/// that remain: a read that would run past the end fails and leaves the read position alone.
class CRecordBlob {
public:
    enum ItemTag : quint32 {
        TagByte = 0,
        TagInt = 1,
        TagText = 2,
        TagFloat = 5,
        TagBytes = 6,
    };

    /// Size of an item's tag and length fields.
    static constexpr qsizetype ItemHeaderSize = 8;

    CRecordBlob() = default;

    /// The blob's bytes, or null while it is empty.
    const char* GetData() const { return m_data.isEmpty() ? nullptr : m_data.constData(); }
    qsizetype GetLength() const { return m_data.size(); }
    const QByteArray& Bytes() const { return m_data; }

    /// Takes the given bytes as the blob's contents and rewinds. The bytes are shared, so the
    /// caller's array stays intact whatever the blob does afterwards.
    void Attach(const QByteArray& bytes);
    /// Hands the contents to the caller; the blob keeps reading its own shared view of them.
    QByteArray Detach() const { return m_data; }
    void Rewind() { m_readPos = 0; }
    /// Empties the blob and keeps its buffer, for a blob that is written again and again.
    void Clear()
    {
        m_data.resize(0);
        m_readPos = 0;
    }
    qsizetype ReadPosition() const { return m_readPos; }

    bool WriteByte(char value);
    bool WriteInt(qint32 value);
    bool WriteFloat(float value);
    bool WriteText(const QString& text);
    bool WriteBytes(const char* bytes, qsizetype count);
    bool WriteBytes(const QByteArray& bytes) { return WriteBytes(bytes.constData(), bytes.size()); }
    /// The common step of the writers; false only when the data cannot be described by a
    /// 32-bit length.
    bool AppendItem(const char* bytes, qsizetype count, quint32 tag);

    /// The number readers trust the writer's order and do not compare the tag; an item longer
    /// than the target is cut, a shorter one fills the low bytes. False when the item runs past
    /// the end of the blob.
    bool ReadByte(char& value);
    bool ReadInt(qint32& value);
    bool ReadFloat(float& value);
    /// Reads a whole text item (notes are never cut). With `convert` the item holds UTF-16
    /// little-endian code units, as the handheld build writes them.
    bool ReadText(QString& text, bool convert = false);
    /// The same, keeping at most `maxChars` characters; a surrogate pair is never split.
    bool ReadTextInto(QString& text, qsizetype maxChars, bool convert = false);
    /// Reads a byte-array item: false, with the read position unchanged, when the item is not a
    /// byte array, is empty or runs past the end.
    bool ReadBytes(QByteArray& bytes);

    /// Decodes a text item's data.
    static QString ConvertText(const QByteArray& data, bool convert);

private:
    /// Makes room for `count` more bytes at the end; the new bytes' start.
    char* GrowBy(qsizetype count);
    /// Reads the item at the read position and moves past it; false when it does not fit.
    bool ReadItem(quint32& tag, QByteArray& data);
    bool ReadNumber(char* target, qsizetype size);

    QByteArray m_data;
    qsizetype m_readPos = 0;
};
