#pragma once

// Files and folders the program makes for the user alone: folders it creates get mode 0700,
// files 0600. What exists already keeps its mode: the user may have chosen it.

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

enum class LockOutcome {
    Taken,         // this process holds the lock now
    HeldElsewhere, // another running process holds it
    Unavailable,   // the lock file cannot be opened or made (no such folder, no right to
                   // write, the name taken by a folder)
};

/// An advisory lock (flock) on a lock file that is made once and then kept, held as long as the
/// object lives. Taking it writes nothing that must reach the disk, and the system drops it with
/// its holder, so a holder that was killed or crashed leaves nothing to wait out or take over.
/// The lock file is not inherited by programs this process starts.
class ProcessLock {
public:
    explicit ProcessLock(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

private:
    int m_descriptor;
};

/// Takes the lock at `path` for this process, making the lock file (mode 0600) when missing,
/// and waiting up to `waitMs` for another holder to free it. Null unless `outcome` is Taken;
/// when it is Unavailable, `problem` (when given) says why in the system's words.
std::unique_ptr<ProcessLock> TakeProcessLock(const QString& path, int waitMs, LockOutcome& outcome,
                                             QString* problem = nullptr);

/// Whether a running process holds the lock at `path` now. Makes no file; the test shares the
/// lock for an instant, which a start that waits for a closing holder rides out.
bool IsProcessLockHeld(const QString& path);
