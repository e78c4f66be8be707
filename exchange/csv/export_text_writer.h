#pragma once

// Writing export files. Every export writes its text through ExportTextWriter, which owns the
// encoding (UTF-8 for CSV and clipboard text, Windows-1252 for the accounting files), the line
// ends (on the desktop a block ending in a bare LF is written with CR LF) and the write errors: the
// first one is reported, nothing more is written, and the export sees that it failed, so the
// records are never processed after an incomplete file.

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

class QFile;
class QIODevice;
class QWidget;

enum class ExportEncoding {
    Utf8,        ///< record and pulldown CSV, without a byte-order mark
    Windows1252, ///< QuickBooks, Quicken and Timeslips files; '?' for what it cannot hold
};

/// The text in `encoding`.
QByteArray EncodeExportText(QStringView text, ExportEncoding encoding);

/// Whether a final LF is written as CR LF: on the desktop; the handheld writes lines as they
/// are, ending in LF.
bool ExportLinesEndInCrLf();

/// The block as it goes to the file: on the desktop a final LF without a CR before it becomes
/// CR LF; anything else is unchanged.
QByteArray WithExportLineEnd(QByteArray block);

/// Writes one block (one header, line or row) to `file`, its final LF as CR LF. On failure shows
/// "Export file write failed: ..." owned by `owner`, sets `written` to 0 and returns false.
bool WriteExportText(QWidget* owner, QIODevice& file, QByteArrayView block, qint64& written);

/// The file an export writes: a new file beside the target that takes the target's place only
/// when Commit is called on a complete file. A refused, failed or abandoned export, and a full
/// disk, leave an existing file as it was (the new file is removed). A new file follows the
/// user's umask; a file replaced keeps its permissions.
class ExportFile {
public:
    explicit ExportFile(const QString& target);
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    /// Creates the new file for writing, unbuffered so that every write reaches the system at
    /// once and reports its own error. False when it cannot; LastFileErrorCode gives the cause.
    bool Open();
    QIODevice& Device() { return m_file; }
    const QIODevice& Device() const { return m_file; }
    const QString& Target() const { return m_target; }
    /// Puts the new file, written to the disk, in place of the target. On failure shows "Export
    /// file write failed: ..." owned by `owner`, removes the new file and returns false.
    bool Commit(QWidget* owner);

private:
    QString m_target;
    QSaveFile m_file;
};

/// Opens `file` for writing. On failure shows "Export file '%s' open failed: ..." with the
/// system error code and returns false.
bool CreateExportFile(QWidget* owner, ExportFile& file);

/// The system error code of the last failed file call: errno when it is set, else Qt's code.
long LastFileErrorCode(const QIODevice& file);

/// Collects an export's text, encodes it and writes it in large blocks through
/// WriteExportText. After the first failed write it writes nothing more.
class ExportTextWriter {
public:
    ExportTextWriter(QWidget* owner, QIODevice& file, ExportEncoding encoding);
    ~ExportTextWriter();
    ExportTextWriter(const ExportTextWriter&) = delete;
    ExportTextWriter& operator=(const ExportTextWriter&) = delete;

    /// Adds one block (one line or record) of text, its final LF written as CR LF. False once a
    /// write has failed.
    bool Write(QStringView block);
    /// The same for bytes already encoded.
    bool WriteBytes(QByteArrayView block);
    /// Writes what is collected; false when this or an earlier write failed.
    bool Finish();
    bool HasFailed() const { return m_failed; }
    /// Bytes that reached the file.
    qint64 BytesWritten() const { return m_written; }

private:
    bool Flush();

    QWidget* m_owner;
    QIODevice& m_file;
    ExportEncoding m_encoding;
    /// UTF-8 without carrying anything from one block to the next, as EncodeExportText.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_pending;
    qint64 m_written = 0;
    bool m_failed = false;
    bool m_crLf = ExportLinesEndInCrLf();
};
