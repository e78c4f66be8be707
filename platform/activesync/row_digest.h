#pragma once

// The digest of one row of a synchronised table: what tells whether a row changed since the
// last synchronisation, and whether the two sides hold the same row. It is taken over the
// row's values in the order of the table list, each written in one form whatever engine gave
// it: a number is the same number whether an engine hands it over as a small integer, a
// 64-bit integer or an integral floating-point value; a text is its UTF-16 code units; NULL is
// distinct from every text, the empty one included.
//
// The digest is the 128-bit MurmurHash3 (x64) of that form. It tells changes apart, which is
// all it is for; nothing is kept secret or signed with it, and it is fast enough to be taken
// of every row at each synchronisation.

#include <QByteArray>
#include <QVariant>

#include <array>
#include <cstring>

struct sqlite3_stmt;

struct RowDigest {
    std::array<char, 16> bytes{};

    bool operator==(const RowDigest&) const = default;
    static RowDigest FromBytes(const char* data);
};

/// A digest is as evenly spread as its first eight bytes already.
inline size_t qHash(const RowDigest& digest, size_t seed = 0) noexcept
{
    quint64 head = 0;
    std::memcpy(&head, digest.bytes.data(), sizeof head);
    return static_cast<size_t>(head) ^ seed;
}

/// Takes the digests of rows, one after another, reusing its buffer.
class RowDigester {
public:
    RowDigest Digest(const QVariant* values, qsizetype count);
    /// The same digest of the first `count` columns of the current row of an SQLite statement,
    /// read straight from SQLite: equal to the digest of the values the data-access library
    /// reads from that row.
    RowDigest Digest(sqlite3_stmt* row, int count);

private:
    /// `size` bytes more of the row's form, to be written in place.
    char* Room(qsizetype size);
    void AddNumber(char tag, quint64 bits);
    void AddSized(char tag, const char* data, qsizetype size);
    void AddValue(const QVariant& value);
    void AddReal(double number);
    void AddUtf8(const char* text, qsizetype size);

    /// The form of the row being digested is its first m_used bytes.
    QByteArray m_buffer;
    qsizetype m_used = 0;
};

/// The 128-bit MurmurHash3 (x64 variant) of `data` with seed 0, its two 64-bit halves written
/// little-endian.
RowDigest Murmur3x64_128(QByteArrayView data);
