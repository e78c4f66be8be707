#include "platform/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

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
    outcome = lock->error() == QLockFile::LockFailedError ? LockOutcome::HeldElsewhere
                                                          : LockOutcome::Unavailable;
    return nullptr;
}
