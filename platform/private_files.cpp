/*
 * Creates private folders and takes advisory locks through direct system calls. TakeProcessLock
 * opens the lock file, tries flock without blocking, checks that the name still leads to the
 * locked file, and only then hands the descriptor to a ProcessLock, which keeps it open for its
 * lifetime. IsProcessLockHeld probes the same file with a shared lock that it drops at once. Both
 * go by flock, so a lock file that merely exists does not count as held.
 */
#include "platform/private_files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// How long a wait for a lock sleeps between two tries.
constexpr unsigned long kLockRetryMs = 2;

/// Whether `descriptor`, locked, is still the file that `path` names: one removed meanwhile
/// (by an older program that made its lock file and removed it at the end) is taken anew under
/// the name.
bool IsStillNamed(int descriptor, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

bool MakePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).path();
    // mkdir makes one level only, so for "/a/b" the call for "/a" comes first; the root is its own
    // parent, which ends the recursion.
    if (parent != absolute && !MakePrivateFolder(parent))
        return false;
    // Another process may make the same folder at the same moment.
    return mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) == 0 || errno == EEXIST
               ? QFileInfo(absolute).isDir()
               : false;
}

bool MakeFilePrivate(const QString& path)
{
    return chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0;
}

QString PrivateRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                           QStringLiteral("/hourloom");
    MakePrivateFolder(folder);
    return folder;
}

// Closing the descriptor gives up the lock; the lock file stays for the next holder.
ProcessLock::~ProcessLock()
{
    ::close(m_descriptor);
}

std::unique_ptr<ProcessLock> TakeProcessLock(const QString& path, int waitMs, LockOutcome& outcome,
                                             QString* problem)
{
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            outcome = LockOutcome::Unavailable;
            if (problem)
                *problem = qt_error_string(errno);
            return nullptr;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            if (IsStillNamed(descriptor, name)) {
                outcome = LockOutcome::Taken;
                return std::make_unique<ProcessLock>(descriptor);
            }
            ::close(descriptor);
            // The locked file has lost its name, so another process could lock its successor at
            // the same time; the next round opens whatever bears the name now.
            continue;
        }
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(descriptor);
        if (error != EWOULDBLOCK) {
            outcome = LockOutcome::Unavailable;
            if (problem)
                *problem = qt_error_string(error);
            return nullptr;
        }
        // Tested after the try, so a wait of 0 still makes one attempt.
        if (deadline.hasExpired()) {
            outcome = LockOutcome::HeldElsewhere;
            return nullptr;
        }
        QThread::msleep(kLockRetryMs);
    }
}

bool IsProcessLockHeld(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // A shared lock is refused only while an exclusive one is held, so two probes at once do not
    // take each other for a holder.
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}
