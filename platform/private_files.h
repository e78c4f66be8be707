#pragma once

// Files and folders the program makes for the user alone: folders it creates get mode 0700,
// files 0600. What exists already keeps its mode: the user may have chosen it.

#include <QLockFile>
#include <QString>

#include <memory>

/// Makes `path` and every missing folder above it, each new one with mode 0700. True when
/// `path` is a folder afterwards.
bool MakePrivateFolder(const QString& path);

/// Gives the file at `path` mode 0600. True when it has it afterwards.
bool MakeFilePrivate(const QString& path);

/// The program's folder in the user's runtime folder ("<runtime>/hourloom"), for locks and
/// sockets that must never live where other users can write; made for the user alone when
/// missing. The runtime folder is the user's own, which Qt checks for owner and mode.
QString PrivateRuntimeFolder();

/// The stale time to give a lock file (QLockFile) of the program's. A running owner keeps its
/// lock however long it holds it: the system's lock on the open file guards it. A lock whose
/// owner ended is taken over at once when it names its owner, and after this many milliseconds
/// when it does not: a process killed while it was making the file leaves it empty.
inline constexpr int kAbandonedLockMs = 5000;

enum class LockOutcome {
    Taken,         // this process holds the lock now
    HeldElsewhere, // another running process holds it
    Unavailable,   // the lock file cannot be made or replaced (no such folder, no right to
                   // write, a full disk)
};

/// Takes the lock file at `path` for this process, waiting up to `waitMs` for another holder to
/// free it; a lock left by a process that ended is taken over (kAbandonedLockMs). The lock is
/// held as long as the returned object lives; null unless `outcome` is Taken.
std::unique_ptr<QLockFile> TakeProcessLock(const QString& path, int waitMs, LockOutcome& outcome);

/// Why nothing can be written into `folder`, in the system's words ("No space left on device",
/// "Read-only file system"); empty when a small file can be written there.
QString FolderWriteProblem(const QString& folder);
