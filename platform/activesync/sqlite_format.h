#pragma once

// The pieces of SQLite's file format that the readers of its pages share (sqlite_pages.h,
// sqlite_salvage.h): big-endian numbers, variable-length integers, the write-ahead log's
// checksum, the kinds of b-tree pages and how much of a cell's payload stays on its page.

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace sqlite_format {

constexpr char kFileMagic[] = "SQLite format 3";
constexpr int kFileHeaderSize = 100;
constexpr quint32 kLogMagic = 0x377f0682;
constexpr quint32 kLogVersion = 3007000;
constexpr qsizetype kLogHeaderSize = 32;
constexpr qsizetype kFrameHeaderSize = 24;

/// Kinds of b-tree pages, the first byte of their header.
constexpr char kInteriorIndexPage = 0x02;
constexpr char kInteriorTablePage = 0x05;
constexpr char kLeafIndexPage = 0x0A;
constexpr char kLeafTablePage = 0x0D;

inline quint16 Get16(const char* at)
{
    return qFromBigEndian<quint16>(at);
}

inline quint32 Get32(const char* at)
{
    return qFromBigEndian<quint32>(at);
}

/// Reads a variable-length integer of the file format at `at`, not past `end`.
inline bool ReadVarint(const char*& at, const char* end, quint64& value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return false;
        const auto byte = static_cast<quint8>(*at++);
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

/// The log's running checksum over `data` (a multiple of 8 bytes), words in the order the
/// log's magic names.
inline void AddChecksum(const char* data, qsizetype size, bool bigEndian, quint32& s0, quint32& s1)
{
    for (qsizetype at = 0; at + 8 <= size; at += 8) {
        const quint32 x0 =
            bigEndian ? qFromBigEndian<quint32>(data + at) : qFromLittleEndian<quint32>(data + at);
        const quint32 x1 = bigEndian ? qFromBigEndian<quint32>(data + at + 4)
                                     : qFromLittleEndian<quint32>(data + at + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

/// The running checksum of a write-ahead log as its frames are read in turn.
struct LogChecksum {
    bool bigEndian = false;
    quint32 s0 = 0;
    quint32 s1 = 0;
};

/// Whether `bytes` (kLogHeaderSize of them) are the header of a log of pages of `pageSize`
/// bytes: its magic (whose last bit names the checksum's byte order), version, page size and
/// salts, and a checksum of what comes before it, which `sum` then carries on from.
inline bool ReadLogHeader(const char* bytes, int pageSize, LogChecksum& sum)
{
    const quint32 magic = Get32(bytes);
    sum = LogChecksum{(magic & 1) != 0, 0, 0};
    AddChecksum(bytes, 24, sum.bigEndian, sum.s0, sum.s1);
    return (magic & ~1u) == kLogMagic && Get32(bytes + 4) == kLogVersion &&
           Get32(bytes + 8) == static_cast<quint32>(pageSize) && Get32(bytes + 24) == sum.s0 &&
           Get32(bytes + 28) == sum.s1;
}

/// Whether the frame at `frame`, the next after those `sum` was carried over, belongs to the
/// log whose header is `header`: it names a page, carries the log's salts and the running
/// checksum.
inline bool ReadLogFrame(const char* frame, const char* header, int pageSize, LogChecksum& sum)
{
    AddChecksum(frame, 8, sum.bigEndian, sum.s0, sum.s1);
    AddChecksum(frame + kFrameHeaderSize, pageSize, sum.bigEndian, sum.s0, sum.s1);
    return Get32(frame) != 0 && std::memcmp(frame + 8, header + 16, 8) == 0 &&
           Get32(frame + 16) == sum.s0 && Get32(frame + 20) == sum.s1;
}

/// How many bytes of a payload of `payload` bytes stay in its cell, the rest going on to a
/// chain of overflow pages, on pages of `usable` bytes; `table` for a table's leaf, else an
/// index's page.
inline quint64 LocalPayload(quint64 payload, quint64 usable, bool table)
{
    const quint64 most = table ? usable - 35 : ((usable - 12) * 64 / 255) - 23;
    if (payload <= most)
        return payload;
    const quint64 least = ((usable - 12) * 32 / 255) - 23;
    const quint64 tail = least + (payload - least) % (usable - 4);
    return tail <= most ? tail : least;
}

} // namespace sqlite_format
