/*
 * Replaces files so that a reader finds either the old content or the new, never a mixture. The
 * small step functions wrap one system call each and return 0 or an error number, asking the test
 * hook first; ReplaceFileWhole chains them as create, write, sync, close, rename, sync folder. Two
 * functions find and delete temporaries left by a run that stopped before the rename. The last
 * ones finish a QSaveFile and keep the system's reason when that fails.
 */
#include "platform/file_writing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A local static is built on first use, so the hook can be set or asked even while other statics
// are still being initialised.
FileStepFault& Fault()
{
    static FileStepFault fault;
    return fault;
}

/// The error number the test hook gives for `step`; 0 lets it run.
int InjectedFailure(FileStep step)
{
    const FileStepFault& fault = Fault();
    return fault ? fault(step) : 0;
}

/// The error number of a call that returned -1, or EIO when the system left none.
int LastError()
{
    return errno != 0 ? errno : EIO;
}

} // namespace

void SetFileStepFault(FileStepFault fault)
{
    Fault() = std::move(fault);
}

// `pattern` must end in "XXXXXX". mkostemp overwrites these in place, so after a success `pattern`
// is the name of the new file, which only its owner can read and write.
int CreateUniqueFile(QByteArray& pattern, int& error)
{
    if ((error = InjectedFailure(FileStep::Create)) != 0)
        return -1;
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    error = descriptor < 0 ? LastError() : 0;
    return descriptor;
}

// Repeats until all is written, as one call may take only part. With size 10 and offset 100, a
// first call that writes 6 bytes is followed by one for 4 bytes at 106. A negative offset writes
// at the descriptor's current position.
int WriteFully(int descriptor, const char* data, qint64 size, qint64 offset)
{
    for (qint64 done = 0; done < size;) {
        if (const int injected = InjectedFailure(FileStep::Write))
            return injected;
        const auto rest = static_cast<size_t>(size - done);
        const ssize_t written = offset < 0 ? ::write(descriptor, data + done, rest)
                                           : ::pwrite(descriptor, data + done, rest, offset + done);
        // A call that writes nothing is turned into EIO, since retrying it could loop for ever; an
        // interrupted call is simply repeated.
        if (written > 0)
            done += written;
        else if (written == 0)
            return EIO;
        else if (errno != EINTR)
            return LastError();
    }
    return 0;
}

// `dataOnly` may leave out metadata, such as times, that is not needed to read the content back.
int SyncFile(int descriptor, bool dataOnly)
{
    if (const int injected = InjectedFailure(FileStep::Sync))
        return injected;
    return (dataOnly ? ::fdatasync(descriptor) : ::fsync(descriptor)) == 0 ? 0 : LastError();
}

int CloseFile(int descriptor)
{
    // Even an injected failure closes the real descriptor, so tests do not leak it.
    if (const int injected = InjectedFailure(FileStep::Close)) {
        ::close(descriptor);
        return injected;
    }
    // The descriptor is gone whatever close says, so it is never closed twice; EINTR only
    // means the close was interrupted after the file was let go.
    return ::close(descriptor) == 0 || errno == EINTR ? 0 : LastError();
}

int RenameFile(const QString& from, const QString& to)
{
    if (const int injected = InjectedFailure(FileStep::Rename))
        return injected;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : LastError();
}

// Forces the folder's entries to the disk. Syncing a file does not cover its name, so a rename
// could otherwise be lost in a power failure.
int SyncFolder(const QString& folder)
{
    if (const int injected = InjectedFailure(FileStep::SyncFolder))
        return injected;
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return LastError();
    // The error is taken before close, which may change errno.
    const int error = ::fsync(descriptor) == 0 ? 0 : LastError();
    ::close(descriptor);
    return error;
}

QString FileErrorText(const QString& path, int error)
{
    return QStringLiteral("%1: %2").arg(path, qt_error_string(error));
}

// Up to the rename the old file is untouched, and a failure there removes the temporary.
// `newFileMode` counts only when there is no file at `path` yet.
bool ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString& error, mode_t newFileMode,
                      FolderSync folderSync)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray target = QFile::encodeName(absolute);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode;

    // The temporary lies beside the target because a rename cannot cross file systems.
    QByteArray temporary = target + QByteArrayLiteral(".XXXXXX");
    int failure = 0;
    const int descriptor = CreateUniqueFile(temporary, failure);
    if (descriptor < 0) {
        error = FileErrorText(absolute, failure);
        return false;
    }
    // mkostemp already gives 0600, so only another mode needs setting. fchmod ignores the umask,
    // so the mode is taken exactly.
    if (mode != 0600 && ::fchmod(descriptor, mode) != 0)
        failure = LastError();
    if (failure == 0)
        failure = WriteFully(descriptor, bytes.data(), bytes.size());
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (failure == 0)
        failure = SyncFile(descriptor);
    // The close runs whatever happened before, but its error is kept only if no earlier step
    // failed.
    if (const int closed = CloseFile(descriptor); failure == 0)
        failure = closed;
    const QString temporaryName = QFile::decodeName(temporary);
    if (failure == 0)
        failure = RenameFile(temporaryName, absolute);
    if (failure != 0) {
        ::unlink(temporary.constData());
        error = FileErrorText(absolute, failure);
        return false;
    }
    // The new content is already in place here, so a false from this part does not mean that the
    // old file is still there.
    if (folderSync == FolderSync::Yes) {
        if (const int synced = SyncFolder(QFileInfo(absolute).absolutePath()); synced != 0) {
            error = QStringLiteral("%1 was written, but its place in the folder could not be "
                                   "forced to the disk: %2")
                        .arg(absolute, qt_error_string(synced));
            return false;
        }
    }
    return true;
}

// For "data.db" the prefix is "data.db." and a match has 14 characters: "data.db.a1B2c3" is found,
// "data.db.bak" is not. The temporary of a write still under way matches too, so nothing may be
// replacing `path` meanwhile.
QStringList UnplacedReplacements(const QString& path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + u'.';
    // The six characters mkstemp puts in place of "XXXXXX": letters and digits.
    const auto isUnplaced = [&prefix](const QString& name) {
        return name.size() == prefix.size() + 6 && name.startsWith(prefix) &&
               std::all_of(name.begin() + prefix.size(), name.end(),
                           [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
    };
    const QDir folder = target.absoluteDir();
    QStringList found;
    // Hidden entries are included because the temporary of a dot file starts with a dot as well.
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (isUnplaced(name))
            found.append(folder.filePath(name));
    }
    return found;
}

// Counts the files actually deleted; one that cannot be removed stays and is not reported.
int RemoveUnplacedReplacements(const QString& path)
{
    const QStringList found = UnplacedReplacements(path);
    return static_cast<int>(std::count_if(found.begin(), found.end(),
                                          [](const QString& file) { return QFile::remove(file); }));
}

namespace {

/// Drops the new file of `file` and gives the reason it could not be written: the error of the
/// last system call when there is one (a short write leaves the file itself without an error).
bool DropSaveFile(QSaveFile& file, int failure, QString* error)
{
    // The reason is read before the writing is cancelled, so it is that of the original failure.
    if (error)
        *error = failure != 0 ? qt_error_string(failure) : file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace

bool CommitSaveFile(QSaveFile& file, QString* error)
{
    // Cleared so that a number left by an earlier, unrelated call is not reported as the reason.
    errno = 0;
    // Flushing separately brings out a write error, such as a full disk, while errno still holds
    // its cause.
    if (!file.flush())
        return DropSaveFile(file, errno, error);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteAndCommitSaveFile(QSaveFile& file, QByteArrayView bytes, QString* error)
{
    errno = 0;
    // A full count may only mean that the bytes reached the buffer, so success is not settled
    // until CommitSaveFile has flushed and committed them.
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        return DropSaveFile(file, errno, error);
    return CommitSaveFile(file, error);
}
