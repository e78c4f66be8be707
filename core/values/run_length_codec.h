#pragma once

#include <QByteArray>
#include <QString>

/// Run-length coder and upper-case hexadecimal codec for blobs kept in text columns.
///
/// The byte format is fixed: data written by one build must be read by every other, so the
/// coder's greedy choices are part of the format. Every operation empties its output first and
/// returns 1 on success, 0 on failure.
class CRLEProcessor {
public:
    virtual ~CRLEProcessor() = default;

    /// Two upper-case digits per byte, high nibble first.
    int EncodeHex(QString& text, const QByteArray& bytes) const;

    /// Fails on an odd length or a character outside "0123456789ABCDEF"; the bytes decoded
    /// before the failing pair stay in the output, which callers discard.
    int DecodeHex(QByteArray& bytes, const QString& text) const;

    /// Packets of a control byte c: 0x00-0x7F copies c + 1 literal bytes, 0x80-0xFF repeats
    /// the next byte (c - 0x80) + 2 times.
    int Compress(QByteArray& packed, const QByteArray& plain) const;

    /// Expands packets until the input is consumed. A packet that announces more bytes than
    /// remain fails the expansion; nothing past the input is ever read.
    int Decompress(QByteArray& plain, const QByteArray& packed) const;
};
