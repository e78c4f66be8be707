#pragma once

// The digest of one row of a synchronised table: what tells whether a row changed since the
// last synchronisation, and whether the two sides hold the same row. It is taken over the
// row's values in the order of the table list, each written in one form whatever engine gave
// it: a number is the same number whether an engine hands it over as a small integer, a
// 64-bit integer or an integral floating-point value; a text is its UTF-8 bytes; NULL is
// distinct from every text, the empty one included.

#include <QByteArray>
#include <QCryptographicHash>
#include <QVariant>

#include <array>

struct RowDigest {
    std::array<char, 16> bytes{};

    bool operator==(const RowDigest&) const = default;
    QByteArray ToBytes() const { return QByteArray(bytes.data(), bytes.size()); }
    static RowDigest FromBytes(const char* data);
};

/// Takes the digests of rows, one after another, reusing its state.
class RowDigester {
public:
    RowDigester();
    RowDigest Digest(const QVariant* values, qsizetype count);

private:
    void AddValue(const QVariant& value);

    QCryptographicHash m_hash;
    QByteArray m_buffer;
};
