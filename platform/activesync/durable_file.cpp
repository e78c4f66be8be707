/*
 * Writes files with system calls, so that each step's error number is kept and the data is forced
 * to the disk before success is reported. DurableFileDraft writes a uniquely named file beside the
 * target, then renames it over the target and syncs the folder; WriteFileDurably runs both steps
 * at once. The other functions copy, overwrite or append to a file directly, without a draft.
 */
#include "platform/activesync/durable_file.h"

#include "platform/file_writing.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

bool SyncFolderToDisk(const QString& folder)
{
    return SyncFolder(folder) == 0;
}

bool CopyFileDurably(const QString& from, const QString& to, QString& error)
{
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error = FileErrorText(from, errno);
        return false;
    }
    const int target =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target < 0) {
        error = FileErrorText(to, errno);
        ::close(source);
        return false;
    }
    // The first failure decides the result, and `failed` names the file it belongs to: the target,
    // unless reading the source failed.
    int failure = 0;
    QString failed = to;
    char buffer[64 * 1024];
    while (failure == 0) {
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read == 0)
            break;
        // A read interrupted by a signal leaves `failure` at 0, so the loop tries it again.
        if (read < 0) {
            if (errno != EINTR) {
                failure = errno;
                failed = from;
            }
            continue;
        }
        failure = WriteFully(target, buffer, read);
    }
    if (failure == 0)
        failure = SyncFile(target, true);
    // The close stands in the initializer so that it runs even after a failure; its own error
    // counts only when nothing failed before it.
    if (const int closed = CloseFile(target); failure == 0)
        failure = closed;
    ::close(source);
    if (failure != 0)
        error = FileErrorText(failed, failure);
    return failure == 0;
}

int OverwriteFileDurably(const QString& path, const void* data, qint64 size)
{
    // Without O_CREAT a missing file is an error here instead of being made.
    const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (target < 0)
        return errno;
    int error = WriteFully(target, static_cast<const char*>(data), size, 0);
    if (error == 0)
        error = SyncFile(target);
    if (const int closed = CloseFile(target); error == 0)
        error = closed;
    return error;
}

bool AppendFileDurably(const QString& path, qint64 at, QByteArrayView bytes, QString& error)
{
    const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (target < 0) {
        error = FileErrorText(path, errno);
        return false;
    }
    // With `at` 4096 and 100 bytes to add, a write that stops after 40 leaves 4136 bytes, and the
    // cut below brings the file back to 4096.
    int failure = WriteFully(target, bytes.data(), bytes.size(), at);
    if (failure == 0)
        failure = SyncFile(target, true);
    // What a failed write left would be read as a batch cut short; it is not kept.
    if (failure != 0 && ::ftruncate(target, at) == 0)
        ::fdatasync(target);
    // The descriptor is gone once closed, so a failure reported only by the close is cut off
    // through the path.
    if (const int closed = CloseFile(target); failure == 0 && closed != 0) {
        failure = closed;
        // Nothing more can be done when this fails too: the error is reported either way.
        [[maybe_unused]] const int cut = ::truncate(QFile::encodeName(path).constData(), at);
    }
    if (failure != 0)
        error = FileErrorText(path, failure);
    return failure == 0;
}

bool ReplaceFile(const QString& from, const QString& to, QString& error)
{
    if (const int failure = RenameFile(from, to); failure != 0) {
        error = QStringLiteral("%1 cannot replace %2: %3")
                    .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName(),
                         qt_error_string(failure));
        return false;
    }
    return true;
}

// The path is made absolute at once, so a later change of the working directory moves neither the
// draft nor its target.
DurableFileDraft::DurableFileDraft(QString path)
    : m_path(QFileInfo(path).absoluteFilePath())
{
}

DurableFileDraft::~DurableFileDraft()
{
    Discard();
}

void DurableFileDraft::Discard()
{
    if (!m_draft.isEmpty())
        ::unlink(m_draft.constData());
    m_draft.clear();
}

bool DurableFileDraft::Write(const QByteArray& bytes, QString& error)
{
    // A second Write drops the draft of the first, so at most one exists at a time.
    Discard();
    // The draft shares the target's folder, and so its file system, which a rename cannot cross.
    QByteArray name = QFile::encodeName(m_path) + QByteArrayLiteral(".XXXXXX");
    int failure = 0;
    const int descriptor = CreateUniqueFile(name, failure);
    if (descriptor >= 0) {
        // Recorded before the first byte is written, so that Discard can remove a half-written
        // draft.
        m_draft = name;
        failure = WriteFully(descriptor, bytes.constData(), bytes.size());
        if (failure == 0)
            failure = SyncFile(descriptor);
        if (const int closed = CloseFile(descriptor); failure == 0)
            failure = closed;
    }
    if (failure == 0)
        return true;
    Discard();
    error = QStringLiteral("%1 cannot be written: %2").arg(m_path, qt_error_string(failure));
    return false;
}

bool DurableFileDraft::Place(QString& error)
{
    if (m_draft.isEmpty()) {
        error = QStringLiteral("%1 cannot be written: nothing was drafted.").arg(m_path);
        return false;
    }
    if (!ReplaceFile(QFile::decodeName(m_draft), m_path, error))
        return false;
    // The draft's name no longer exists after the rename and must not be unlinked later. From here
    // the new content is in place, even when the folder sync below fails and Place returns false.
    m_draft.clear();
    if (const int failure = SyncFolder(QFileInfo(m_path).absolutePath()); failure != 0) {
        error = QStringLiteral("%1 was written but its folder cannot be synced: %2")
                    .arg(m_path, qt_error_string(failure));
        return false;
    }
    return true;
}

bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString& error)
{
    DurableFileDraft draft(path);
    // When Write fails, Place is skipped.
    return draft.Write(bytes, error) && draft.Place(error);
}
