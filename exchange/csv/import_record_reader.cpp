/*
 * Cuts the bytes of an import file into records and turns them into text. Read scans a 64 KiB
 * buffer that Fill reloads, comparing raw bytes with the qualifier and record delimiter; decoding
 * comes later, record by record. A read error latches and makes Read return false, whereas the end
 * of the file returns true with whatever was collected, perhaps nothing. Loops therefore have to
 * check AtEnd or stop at an empty record, as ImportResult does.
 */
#include "exchange/csv/import_record_reader.h"

#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/windows_1252.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>

namespace {

constexpr qsizetype kReadBlockSize = 64 * 1024;

/// The byte a setting's character stands for; none for characters beyond one byte.
std::optional<char> AsByte(std::optional<QChar> ch)
{
    // A setting without a byte gives no value, which matches nothing in Read: without a record
    // delimiter the rest of the file is one record.
    if (!ch || ch->unicode() > 0xFF) {
        return std::nullopt;
    }
    return static_cast<char>(ch->unicode());
}

} // namespace

ImportRecordReader::ImportRecordReader(QIODevice& file)
    : m_file(file)
    , m_buffer(kReadBlockSize, Qt::Uninitialized)
{
}

bool ImportRecordReader::Fill()
{
    if (m_failed) {
        return false;
    }
    m_pos = 0;
    errno = 0;
    m_length = m_file.read(m_buffer.data(), m_buffer.size());
    if (m_length < 0) {
        m_errorCode = LastFileErrorCode(m_file);
        m_failed = true;
        m_length = 0;
        return false;
    }
    // A byte-order mark counts only at the start of the first block; it is skipped and settles the
    // encoding for Decode.
    if (!m_started) {
        m_started = true;
        if (m_length >= 3 && m_buffer.startsWith("\xEF\xBB\xBF")) {
            m_utf8Marked = true;
            m_pos = 3;
        }
    }
    // False also for a file that holds nothing but the mark, where both are 3.
    return m_pos < m_length;
}

void ImportRecordReader::DropNextByte()
{
    if (m_pos < m_length || Fill()) {
        ++m_pos;
    }
}

bool ImportRecordReader::AtEnd()
{
    return m_pos >= m_length && !Fill();
}

qsizetype ImportRecordReader::SkipRest(const CsvFormatSettings& settings)
{
    qsizetype count = 0;
    QByteArray record;
    // AtEnd must be asked first, because Read succeeds with an empty record at the end of the file
    // and the loop would never stop.
    while (!AtEnd() && Read(record, settings)) {
        ++count;
    }
    return count;
}

bool ImportRecordReader::Read(QByteArray& record, const CsvFormatSettings& settings)
{
    record.clear();
    const std::optional<char> qualifier = AsByte(settings.QualifierChar());
    const std::optional<char> delimiter = AsByte(settings.RecordDelimiterChar());
    const bool lineEnds = delimiter == '\n';
    const auto endsRecord = [&](char byte) {
        return lineEnds ? (byte == '\r' || byte == '\n') : byte == delimiter;
    };
    bool qualified = false;
    for (;;) {
        if (m_pos >= m_length && !Fill()) {
            if (m_failed) {
                // Keeps the part of the record read before the error for the caller's message,
                // while `record` itself comes back empty.
                m_readSoFar = record;
                record.clear();
                return false;
            }
            return true;
        }
        const char* data = m_buffer.constData();
        const qsizetype start = m_pos;
        while (m_pos < m_length) {
            const char byte = data[m_pos];
            if (qualifier && byte == *qualifier) {
                // A doubled qualifier flips the state twice and so changes nothing: in "a""b" the
                // b is still inside, and a delimiter there does not end the record.
                qualified = !qualified;
                ++m_pos;
                // The closing qualifier is stored and may still end the record.
                if (qualified || !endsRecord(byte)) {
                    continue;
                }
                record.append(data + start, m_pos - start);
            } else if (qualified || !endsRecord(byte)) {
                ++m_pos;
                continue;
            } else {
                record.append(data + start, m_pos - start);
                ++m_pos;
            }
            if (lineEnds && byte == '\r') {
                // The byte after the CR may lie in the next block, so DropNextByte refills when
                // needed; at the end of the file it drops nothing.
                DropNextByte();
            }
            return true;
        }
        // The block ended inside the record, so its part is saved before Fill overwrites the
        // buffer. `qualified` lives outside the loop and carries over.
        record.append(data + start, m_pos - start);
    }
}

QString ImportRecordReader::Decode(QByteArrayView record) const
{
    return DecodeImportText(record, m_utf8Marked);
}

QString DecodeImportText(QByteArrayView bytes, bool utf8Marked)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Without a mark, one invalid sequence sends the whole record to Windows-1252: a lone byte E9
    // reads as "é". The choice is made per call, so records of one file may differ. With a mark
    // the text stays UTF-8, errors included.
    if (utf8Marked || !utf8.hasError()) {
        return text;
    }
    return DecodeWindows1252(bytes);
}

bool ReadImportRecord(QByteArray& record, ImportRecordReader& reader)
{
    return reader.Read(record, GetCsvFormatSettings());
}

bool ReadImportRecordToBuffer(QWidget* owner, ImportRecordReader& reader, QByteArray& record,
                              qsizetype& length)
{
    if (reader.Read(record, GetCsvFormatSettings())) {
        length = record.size();
        return true;
    }
    AppMessageBox(owner,
                  FormatText(GetResString(ids::IDS_CSV_IMPORT_READ_FAILED),
                             {reader.ErrorCode(), reader.Decode(reader.ReadSoFar())}),
                  GetResString(ids::IDS_HOURLOOM_ERROR_25170), MB_ICONEXCLAMATION);
    length = 0;
    return false;
}

bool OpenImportFile(QWidget* owner, QFile& file, const QString& path, int openFailedId)
{
    file.setFileName(path);
    errno = 0;
    if (file.open(QIODevice::ReadOnly)) {
        return true;
    }
    const long code = LastFileErrorCode(file);
    AppMessageBox(owner, FormatText(GetResString(openFailedId), {ShownFilePath(path), code}),
                  GetResString(ids::IDS_HOURLOOM_ERROR_25170), MB_ICONEXCLAMATION);
    return false;
}

bool ImportResult::EndsAtEmptyLine(const QByteArray& record, qsizetype index,
                                   ImportRecordReader& reader, const CsvFormatSettings& settings)
{
    if (!record.isEmpty()) {
        return false;
    }
    // An empty record at the end of the file is just the end and sets nothing. Otherwise, with
    // index 2 and two records following, emptyLine becomes 3 and linesAfterEmptyLine 2.
    if (!reader.AtEnd()) {
        emptyLine = index + 1;
        linesAfterEmptyLine = reader.SkipRest(settings);
    }
    return true;
}

QString ImportResult::EmptyLineNotice() const
{
    // Line numbers start at 1, so 0 means that no empty line cut the import short.
    if (emptyLine == 0 || linesAfterEmptyLine == 0) {
        return {};
    }
    return FormatText(GetResString(ids::IDS_CSV_IMPORT_STOPPED_AT_EMPTY_LINE),
                      {emptyLine, linesAfterEmptyLine});
}
