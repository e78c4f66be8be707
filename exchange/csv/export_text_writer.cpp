/*
 * Encodes export text, collects it and writes it to a device, reporting failures to the user with
 * a system error code. ExportTextWriter gathers blocks until 256 KiB are pending and then flushes;
 * its first failed write latches, and later calls return false without touching the file. Finish
 * has to succeed before ExportFile::Commit, since text still pending would otherwise miss the
 * committed file. Error codes travel through errno, so each file call that may be reported is
 * preceded by setting it to 0.
 */
#include "exchange/csv/export_text_writer.h"

#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "exchange/csv/windows_1252.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace {

/// Collected text is written once it reaches this size.
constexpr qsizetype kWriteBlockSize = 256 * 1024;

void ShowFileError(QWidget* owner, const QString& text)
{
    AppMessageBox(owner, text, GetResString(ids::IDS_HOURLOOM_ERROR_25170), MB_ICONEXCLAMATION);
}

} // namespace

QByteArray EncodeExportText(QStringView text, ExportEncoding encoding)
{
    return encoding == ExportEncoding::Utf8 ? text.toUtf8() : EncodeWindows1252(text);
}

bool ExportLinesEndInCrLf()
{
    return GetBuildVariant() != BuildVariant::Handheld;
}

QByteArray WithExportLineEnd(QByteArray block)
{
    // "a\n" becomes "a\r\n" and a lone "\n" becomes "\r\n", while "a\r\n" and "a\nb" stay as they
    // are. The test for n == 1 keeps block[n - 2] from reading before the start.
    const qsizetype n = block.size();
    if (ExportLinesEndInCrLf() && n > 0 && block[n - 1] == '\n' &&
        (n == 1 || block[n - 2] != '\r')) {
        block.insert(n - 1, '\r');
    }
    return block;
}

long LastFileErrorCode(const QIODevice& file)
{
    // Meaningful only if the caller set errno to 0 before the file call; otherwise the code of
    // some older failure would be returned.
    if (errno != 0) {
        return errno;
    }
    if (const auto* device = qobject_cast<const QFileDevice*>(&file)) {
        return static_cast<long>(device->error());
    }
    return -1;
}

namespace {

/// Reports a write that did not take all its bytes. A new export file that missed bytes is
/// dropped at once, so that it can never take its target's place (a short write is not an error
/// to the file itself).
void WriteFailed(QWidget* owner, QIODevice& file, qint64 result)
{
    // Taken before cancelWriting and the message, as either may change errno.
    const long code = LastFileErrorCode(file);
    if (auto* newFile = qobject_cast<QSaveFile*>(&file)) {
        newFile->cancelWriting();
    }
    ShowFileError(owner, FormatText(GetResString(ids::IDS_CSV_EXPORT_WRITE_FAILED),
                                    {code, static_cast<int>(qMax<qint64>(result, 0))}));
}

} // namespace

bool WriteExportText(QWidget* owner, QIODevice& file, QByteArrayView block, qint64& written)
{
    const QByteArray bytes = WithExportLineEnd(block.toByteArray());
    errno = 0;
    const qint64 result = file.write(bytes);
    if (result == bytes.size()) {
        written = result;
        return true;
    }
    WriteFailed(owner, file, result);
    written = 0;
    return false;
}

ExportFile::ExportFile(const QString& target)
    : m_target(target)
    , m_file(target)
{
}

bool ExportFile::Open()
{
    errno = 0;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool ExportFile::Commit(QWidget* owner)
{
    // Read before the commit, which closes the file; the failure message needs it afterwards.
    const qint64 size = m_file.size();
    errno = 0;
    if (m_file.commit()) {
        return true;
    }
    const long code = LastFileErrorCode(m_file);
    ShowFileError(owner, FormatText(GetResString(ids::IDS_CSV_EXPORT_WRITE_FAILED),
                                    {code, static_cast<int>(qMax<qint64>(size, 0))}));
    return false;
}

bool CreateExportFile(QWidget* owner, ExportFile& file)
{
    if (file.Open()) {
        return true;
    }
    const long code = LastFileErrorCode(file.Device());
    ShowFileError(owner, FormatText(GetResString(ids::IDS_CSV_EXPORT_OPEN_FAILED),
                                    {ShownFilePath(file.Target()), code}));
    return false;
}

ExportTextWriter::ExportTextWriter(QWidget* owner, QIODevice& file, ExportEncoding encoding)
    : m_owner(owner)
    , m_file(file)
    , m_encoding(encoding)
{
    m_pending.reserve(kWriteBlockSize + kWriteBlockSize / 4);
}

ExportTextWriter::~ExportTextWriter()
{
    // Writes what is left if Finish was not called, but the result is lost here. The device must
    // therefore outlive the writer, and callers who need the outcome call Finish.
    Flush();
}

bool ExportTextWriter::Write(QStringView block)
{
    if (m_failed) {
        return false;
    }
    // The other encoding gets its line end in WriteBytes, after conversion.
    if (m_encoding != ExportEncoding::Utf8) {
        return WriteBytes(EncodeExportText(block, m_encoding));
    }
    // UTF-8 goes straight into the collected block, without bytes of its own per line.
    const qsizetype n = block.size();
    const bool bareLineFeed =
        m_crLf && n > 0 && block[n - 1] == u'\n' && (n == 1 || block[n - 2] != u'\r');
    // The LF is held back here and put back as CR LF behind the encoded text.
    const QStringView text = bareLineFeed ? block.first(n - 1) : block;
    const qsizetype start = m_pending.size();
    // A UTF-16 unit takes at most three bytes; the line end two more.
    m_pending.resize(start + m_utf8.requiredSpace(text.size()) + 2);
    char* end = m_utf8.appendToBuffer(m_pending.data() + start, text);
    if (m_utf8.hasError()) {
        // Half a surrogate pair: the encoder's replacement differs from the '?' that
        // EncodeExportText writes, so such a rare block is encoded that way instead.
        m_utf8.resetState();
        // Overwrites from `start` whatever the encoder had already put there. The data pointer is
        // fetched anew after the resize, which may move the buffer.
        const QByteArray bytes = EncodeExportText(text, m_encoding);
        m_pending.resize(start + bytes.size() + 2);
        end = std::copy(bytes.cbegin(), bytes.cend(), m_pending.data() + start);
    }
    if (bareLineFeed) {
        *end++ = '\r';
        *end++ = '\n';
    }
    // Gives back the room reserved but not used: with 100 bytes pending, "ab\n" ends at 104 on the
    // desktop, and the rest is cut off.
    m_pending.truncate(end - m_pending.constData());
    if (m_pending.size() >= kWriteBlockSize) {
        return Flush();
    }
    return true;
}

bool ExportTextWriter::WriteBytes(QByteArrayView block)
{
    if (m_failed) {
        return false;
    }
    const qsizetype n = block.size();
    if (m_crLf && n > 0 && block[n - 1] == '\n' && (n == 1 || block[n - 2] != '\r')) {
        m_pending.append(block.first(n - 1));
        m_pending.append("\r\n", 2);
    } else {
        m_pending.append(block);
    }
    if (m_pending.size() >= kWriteBlockSize) {
        return Flush();
    }
    return true;
}

bool ExportTextWriter::Finish()
{
    return Flush();
}

bool ExportTextWriter::Flush()
{
    if (m_failed) {
        m_pending.clear();
        return false;
    }
    if (m_pending.isEmpty()) {
        return true;
    }
    errno = 0;
    const qint64 result = m_file.write(m_pending);
    // A short write counts as a failure too; its bytes are not added to m_written.
    if (result != m_pending.size()) {
        WriteFailed(m_owner, m_file, result);
        m_failed = true;
        m_pending.clear();
        return false;
    }
    m_written += result;
    m_pending.clear();
    return true;
}
