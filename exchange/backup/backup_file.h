#pragma once

// The binary backup file, field by field: a 16-byte MD5 digest of everything behind it, the
// text id 100, the version id, the creation time as eight 16-bit parts, then one block per
// table. A block is a run of entries (id length, id bytes, data length, record blob) closed by
// the 32-bit end marker -1. All integers are little-endian; nothing counts the entries.
//
// The handheld writes the same header and entries with two differences: an identifier is
// UTF-16LE (its length counts characters, two bytes each), and so are the texts inside the
// record blobs. Nothing in a file says which program wrote it.

#include "core/values/system_time.h"
#include "digest/md5.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QIODevice;

namespace backup_file {

inline constexpr int kDigestSize = 16;
inline constexpr int kHeaderSize = 40;
inline constexpr qint32 kTextId = 100;
inline constexpr qint32 kVersion = 2;
/// Files of version 1 hold the dependency records' payload run-length coded.
inline constexpr qint32 kOldVersion = 1;
inline constexpr qint32 kBlockEnd = -1;

/// How identifiers and the texts of record blobs are written: one byte per UTF-8 code unit on
/// the desktop, UTF-16LE on the handheld.
enum class TextForm { Narrow, Wide };

/// The record blob with every text item turned from UTF-8 into UTF-16LE; other items unchanged.
QByteArray WidenBlobTexts(QByteArrayView blob);
/// The same into `wide`, whose buffer is reused.
void WidenBlobTexts(QByteArrayView blob, QByteArray& wide);
/// An identifier's bytes in `form`.
QByteArray IdBytes(const QString& id, TextForm form);
/// The reverse: every text item from UTF-16LE into UTF-8. Nothing when the blob is not a run of
/// whole items or a text item has an odd length.
std::optional<QByteArray> NarrowBlobTexts(QByteArrayView blob);

/// Writes a backup file to a device open for writing; every byte after the digest goes into the
/// digest, which Finish writes over the 16 zero bytes that start the file. Small writes are
/// gathered and passed on, and hashed, in large pieces; Finish passes on the rest.
class BackupFileWriter {
public:
    explicit BackupFileWriter(QIODevice& out, TextForm form = TextForm::Narrow);

    /// The zero digest, the text id, `version` and the creation time.
    bool WriteHeader(const SystemTime& created, qint32 version = kVersion);
    /// One record entry; an empty id is written as length 0 and no bytes. In the wide form `id`
    /// holds UTF-16LE and its length is written in characters.
    bool WriteEntry(QByteArrayView id, QByteArrayView data);
    bool WriteBlockEnd();
    /// Writes what is gathered, goes back to the start and writes the digest of everything
    /// written after it.
    bool Finish();

    /// Writes `count` bytes, hashed; false when the device refused them.
    bool WriteBackupBytes(const char* bytes, qint64 count);
    /// The same; a count of 0 succeeds without writing and a null buffer fails.
    bool WriteBackupBuffer(const char* bytes, qint64 count);

    TextForm Form() const { return m_form; }

private:
    bool WriteInt32(qint32 value);
    /// Hashes and writes the gathered bytes.
    bool Flush();

    static constexpr qsizetype kFlushSize = 256 * 1024;

    QIODevice& m_out;
    TextForm m_form;
    MD5Context m_digest;
    QByteArray m_pending;
};

/// The header fields behind the digest.
struct BackupHeader {
    qint32 textId = 0;
    qint32 versionId = 0;
    SystemTime created;
};

/// One entry of a block: the id text up to its first zero character (empty when the entry has
/// none), and the record blob as stored.
struct BackupEntry {
    QString id;
    QByteArrayView data;
};

/// Reads a whole backup file held in memory. Each step gives 0, or on failure the string id of
/// the fault's text. Every length read is checked against the bytes that remain before
/// anything is taken, so a damaged or hostile file never makes the reader allocate or read
/// beyond its end.
class BackupFileReader {
public:
    /// `file` must outlive the reader and the entries it gives.
    explicit BackupFileReader(QByteArrayView file, TextForm form = TextForm::Narrow);

    /// The stored digest against the MD5 of every byte behind it.
    int CheckDigest() const;
    /// The text id, version id and creation time, after the digest; refuses other ids.
    int ReadHeader(BackupHeader& header);

    enum class Next { Entry, BlockEnd, Fault };
    /// The next entry of the current block, or its end marker. On a fault, `fault` receives
    /// the string id of its text.
    Next ReadEntry(BackupEntry& entry, int& fault);

    qint64 Remaining() const { return m_file.size() - m_pos; }
    TextForm Form() const { return m_form; }

private:
    std::optional<qint32> TakeInt32();

    QByteArrayView m_file;
    TextForm m_form;
    qint64 m_pos = 0;
};

} // namespace backup_file
