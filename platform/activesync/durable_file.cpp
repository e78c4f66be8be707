#include "platform/activesync/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool SyncDescriptor(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

bool SyncFolderToDisk(const QString& folder)
{
    return SyncDescriptor(folder, O_RDONLY | O_DIRECTORY);
}

bool CopyFileDurably(const QString& from, const QString& to, QString& error)
{
    const auto failed = [&](const QString& file) {
        error = QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return failed(from);
    const int target =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target < 0) {
        const bool result = failed(to);
        ::close(source);
        return result;
    }
    bool copied = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read == 0)
            break;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            copied = failed(from);
            break;
        }
        for (ssize_t done = 0; copied && done < read;) {
            const ssize_t written = ::write(target, buffer + done, read - done);
            if (written < 0 && errno != EINTR)
                copied = failed(to);
            else if (written > 0)
                done += written;
        }
        if (!copied)
            break;
    }
    if (copied && ::fdatasync(target) != 0)
        copied = failed(to);
    if (::close(target) != 0 && copied)
        copied = failed(to);
    ::close(source);
    return copied;
}

namespace {

/// Writes the `size` bytes at `data` into the open file `target` from offset `at` on; 0, or the
/// error number of the write that failed.
int WriteAllAt(int target, const char* data, qint64 size, qint64 at)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t written =
            ::pwrite(target, data + done, static_cast<size_t>(size - done), at + done);
        if (written > 0)
            done += written;
        else if (written == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

int OverwriteFileDurably(const QString& path, const void* data, qint64 size)
{
    const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (target < 0)
        return errno;
    int error = WriteAllAt(target, static_cast<const char*>(data), size, 0);
    if (error == 0 && ::fsync(target) != 0)
        error = errno;
    if (::close(target) != 0 && error == 0)
        error = errno;
    return error;
}

bool AppendFileDurably(const QString& path, qint64 at, QByteArrayView bytes, QString& error)
{
    const int target = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (target < 0) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    int failure = WriteAllAt(target, bytes.data(), bytes.size(), at);
    if (failure == 0 && ::fdatasync(target) != 0)
        failure = errno;
    // What a failed write left would be read as a batch cut short; it is not kept.
    if (failure != 0 && ::ftruncate(target, at) == 0)
        ::fdatasync(target);
    if (::close(target) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure)));
    return failure == 0;
}

bool ReplaceFile(const QString& from, const QString& to, QString& error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = QStringLiteral("%1 cannot replace %2: %3")
                    .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName(),
                         QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

DurableFileDraft::DurableFileDraft(QString path)
    : m_path(std::move(path))
{
    const QFileInfo target(m_path);
    m_file = std::make_unique<QTemporaryFile>(target.absolutePath() + u'/' + target.fileName() +
                                              QStringLiteral(".XXXXXX"));
}

DurableFileDraft::~DurableFileDraft() = default;

bool DurableFileDraft::Write(const QByteArray& bytes, QString& error)
{
    QTemporaryFile& file = *m_file;
    if (!file.open()) {
        error = QStringLiteral("%1 cannot be written: %2").arg(m_path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        error = QStringLiteral("%1 cannot be written: %2").arg(m_path, file.errorString());
        return false;
    }
    return true;
}

bool DurableFileDraft::Place(QString& error)
{
    QTemporaryFile& file = *m_file;
    if (!ReplaceFile(file.fileName(), m_path, error))
        return false;
    file.setAutoRemove(false);
    if (!SyncFolderToDisk(QFileInfo(m_path).absolutePath())) {
        error = QStringLiteral("%1 was written but its folder cannot be synced.").arg(m_path);
        return false;
    }
    return true;
}

bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString& error)
{
    DurableFileDraft draft(path);
    return draft.Write(bytes, error) && draft.Place(error);
}
