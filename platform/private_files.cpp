#include "platform/private_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>

#include <signal.h>
#include <sys/stat.h>

namespace {

/// Whether the lock file names a running process of this machine. A lock whose file cannot be
/// read counts as held while it is young: its process may be writing it still.
bool HeldByRunningProcess(const QLockFile& lock, const QString& path)
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program)) {
        const QDateTime modified = QFileInfo(path).lastModified();
        return modified.isValid() &&
               modified.msecsTo(QDateTime::currentDateTime()) < kAbandonedLockMs;
    }
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

bool MakePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).path();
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

std::unique_ptr<QLockFile> TakeProcessLock(const QString& path, int waitMs, LockOutcome& outcome)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(kAbandonedLockMs);
    if (lock->tryLock(waitMs)) {
        outcome = LockOutcome::Taken;
        return lock;
    }
    // A lock left by a process that ended is replaced through a helper lock file; when the
    // folder takes no writes (a full disk, a read-only folder) that fails too, and the lock
    // only looks held.
    outcome = lock->error() == QLockFile::LockFailedError && HeldByRunningProcess(*lock, path)
                  ? LockOutcome::HeldElsewhere
                  : LockOutcome::Unavailable;
    return nullptr;
}

QString FolderWriteProblem(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    if (probe.write("-", 1) != 1 || !probe.flush())
        return probe.errorString();
    return {};
}
