#pragma once

// Writing export files. Every export writes its text through ExportTextWriter, which owns the
// encoding (UTF-8 for CSV and clipboard text, Windows-1252 for the accounting files), the line
// ends (a block ending in a bare LF is written with CR LF) and the write errors: the first one
// is reported, nothing more is written, and the export sees that it failed, so the records are
// never processed after an incomplete file.

#include <QByteArray>
#include <QByteArrayView>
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

/// The block as it goes to the file: a final LF without a CR before it becomes CR LF; anything
/// else is unchanged.
QByteArray WithExportLineEnd(QByteArray block);

/// Writes one block (one header, line or row) to `file`, its final LF as CR LF. On failure shows
/// "Export file write failed: ..." owned by `owner`, sets `written` to 0 and returns false.
bool WriteExportText(QWidget* owner, QIODevice& file, QByteArrayView block, qint64& written);

/// Creates (or empties) the export file `path` for writing, unbuffered so that every write
/// reaches the system at once and reports its own error. On failure shows "Export file '%s' open
/// failed: ..." with the system error code and returns false.
bool CreateExportFile(QWidget* owner, QFile& file, const QString& path);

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
};
