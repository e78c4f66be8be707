#pragma once

// The steps by which the program puts files on the disk (write, force to the disk, rename),
// each checked and each giving the system's error number, and the writer built on them that
// replaces a whole file: settings files, hives, the records of the device link. A file is
// replaced by a new file beside it that takes its place in one rename only once it is
// complete, so a full disk or a failing device leaves the old file as it was.
//
// Tests fail any step through a hook, one at a time, to show that each failure leaves the old
// file and reaches the caller.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

class QSaveFile;

#include <sys/types.h>

enum class FileStep {
    Create,     // a new file made
    Write,      // bytes written into a file
    Sync,       // a file's content forced to the disk
    Close,      // a file written to closed
    Rename,     // a file put in place of another
    SyncFolder, // a folder's entries forced to the disk
};

/// Asked before each step; gives 0 to let the step run, or the error number that the step
/// fails with instead. For tests; an empty hook takes it away. Not for use while another
/// thread writes files.
using FileStepFault = std::function<int(FileStep step)>;
void SetFileStepFault(FileStepFault fault);

/// Makes a new file from `pattern`, whose last six characters are "XXXXXX" and are replaced to
/// make a name no file has, for the user alone, open for writing. The descriptor, or -1 with
/// the error number in `error`; `pattern` then holds the name made.
int CreateUniqueFile(QByteArray& pattern, int& error);
/// Writes the `size` bytes at `data` into the open file `descriptor` at its position, or at
/// `offset` when it is not negative. 0, or the error number of the write that failed.
int WriteFully(int descriptor, const char* data, qint64 size, qint64 offset = -1);
/// Forces the file's content (with `dataOnly`, only what reading it back needs) to the disk.
int SyncFile(int descriptor, bool dataOnly = false);
/// Closes a file that was written to; a close that fails may mean written bytes were lost.
int CloseFile(int descriptor);
/// Renames `from` over `to`, replacing it in one step.
int RenameFile(const QString& from, const QString& to);
/// Forces the entries of a folder (new, renamed, removed files) to the disk.
int SyncFolder(const QString& folder);

/// "<path>: <the system's words for error>".
QString FileErrorText(const QString& path, int error);

enum class FolderSync { No, Yes };

/// Writes `bytes` as the whole content of the file `path`: into a new file beside it, forced
/// to the disk, then renamed over the old one; with FolderSync::Yes the rename itself is forced
/// to the disk too. A new file gets `newFileMode`; a file that exists keeps its mode. False,
/// with the reason in `error`, when any step failed: the old file then stays byte for byte and
/// the new one is removed again. Only when the folder cannot be forced to the disk after the
/// rename is the new content in place although the call failed; `error` says so.
bool ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString& error,
                      mode_t newFileMode = 0600, FolderSync folderSync = FolderSync::Yes);

/// The new files that ReplaceFileWhole made beside `path` and has not put in its place
/// ("<name>.XXXXXX": one being written now, or one left by a process killed between its steps
/// or a folder taken away under it), by their paths.
QStringList UnplacedReplacements(const QString& path);
/// Removes them. Only for a caller that knows no replacement of `path` is under way. Gives how
/// many it removed.
int RemoveUnplacedReplacements(const QString& path);

/// Commits a QSaveFile only when everything written to it reached the file. QSaveFile::commit()
/// writes out what it still buffers on the way, but takes a failure there (a disk that filled
/// up) for success and puts the short file in place of the old one; so the buffer is written
/// out first, and on a failure the new file is dropped and the old one stays as it was. False,
/// with the system's reason in `error` when one is given, when the file was not committed.
bool CommitSaveFile(QSaveFile& file, QString* error = nullptr);
/// Writes `bytes` into the open `file` and commits it as CommitSaveFile does; a short write
/// drops the new file too.
bool WriteAndCommitSaveFile(QSaveFile& file, QByteArrayView bytes, QString* error = nullptr);
