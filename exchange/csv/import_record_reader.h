#pragma once

// Reading delimited records from an import file, one record at a time. A record ends at the
// record delimiter of CsvFormatSettings (with LF as delimiter, CR LF and a lone LF both end
// it) unless the delimiter stands between qualifiers, where it belongs to the value. Records
// are bytes; DecodeImportText turns them into text.

#include "exchange/csv/csv_format_settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;
class QIODevice;
class QWidget;

class ImportRecordReader {
public:
    /// Reads from `file`, open for reading; a UTF-8 byte-order mark at its start is skipped and
    /// makes every record UTF-8.
    explicit ImportRecordReader(QIODevice& file);

    /// Reads one record by `settings` into `record` (emptied first), without its delimiter.
    /// True when the file read succeeded, also at its end (the record may then be empty);
    /// false on a read error, with `record` empty.
    bool Read(QByteArray& record, const CsvFormatSettings& settings);

    /// True when the file has nothing more to read (or a read failed): an empty record read
    /// before it came from an empty line, not from the file's end.
    bool AtEnd();
    /// Reads the records left by `settings` and drops them; the number of them, the empty ones
    /// between others included.
    qsizetype SkipRest(const CsvFormatSettings& settings);

    /// The record as text: UTF-8 when the file was marked so or the bytes are valid UTF-8, else
    /// Windows-1252 (files of the Windows program).
    QString Decode(QByteArrayView record) const;

    /// The system error code of the failed read.
    long ErrorCode() const { return m_errorCode; }
    /// The bytes of the record that a failed read had read.
    const QByteArray& ReadSoFar() const { return m_readSoFar; }

private:
    /// Reads the next block of the file; false at its end or on an error.
    bool Fill();
    /// Reads and drops one byte (the LF after a CR).
    void DropNextByte();

    QIODevice& m_file;
    QByteArray m_buffer;
    QByteArray m_readSoFar;
    qsizetype m_pos = 0;
    qsizetype m_length = 0;
    bool m_started = false;
    bool m_utf8Marked = false;
    bool m_failed = false;
    long m_errorCode = 0;
};

/// What an import of records or of pulldown values came to.
struct ImportResult {
    int count = 0;                     ///< records or values imported
    bool failed = false;               ///< storing failed (reported); nothing was imported
    bool cancelled = false;            ///< the user stopped it (reported); nothing was imported
    QString notice;                    ///< what the completion message adds, if anything
    qsizetype emptyLine = 0;           ///< the empty line that ended the import, from 1; or 0
    qsizetype linesAfterEmptyLine = 0; ///< the lines after it, not read

    /// True when `record`, the record of line `index` (from 0), is empty, which ends the
    /// import; an empty line before the file's end is noted with the lines after it, skipped.
    bool EndsAtEmptyLine(const QByteArray& record, qsizetype index, ImportRecordReader& reader,
                         const CsvFormatSettings& settings);
    /// The sentence the completion message ends with when an empty line ended the import
    /// before other lines; empty otherwise.
    QString EmptyLineNotice() const;
};

/// UTF-8 when `utf8Marked` or the bytes are valid UTF-8, else Windows-1252.
QString DecodeImportText(QByteArrayView bytes, bool utf8Marked = false);

/// One record with the process-wide settings; see ImportRecordReader::Read. No message.
bool ReadImportRecord(QByteArray& record, ImportRecordReader& reader);

/// One record with the process-wide settings, read whole whatever its length. On a read error
/// shows "Import file read failed: ..." owned by `owner`, sets `length` to 0 and returns false.
bool ReadImportRecordToBuffer(QWidget* owner, ImportRecordReader& reader, QByteArray& record,
                              qsizetype& length);

/// Opens `path` for reading. On failure shows the text of `openFailedId` (a format with the
/// name and the system error code) with the caption "Hourloom Error" and returns false.
bool OpenImportFile(QWidget* owner, QFile& file, const QString& path, int openFailedId);
