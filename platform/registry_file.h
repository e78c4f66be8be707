#pragma once

// One registry file as this process sees it: the parsed content, kept in memory and read again
// only when the file changed on disk, and the changes waiting to be written. Every store of a
// process on the same path shares one of these, so a batch begun through any of them covers
// the writes made through all of them.

#include "platform/ini_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

enum class RegistryError : long;

class RegistryFile {
public:
    using Change = std::function<void(IniDocument&)>;

    /// The shared state of the file at `path`. With `confinedTo`, the file is read and
    /// written only while the way to it, and to its lock, leads through no link out of that
    /// folder (confined_path.h); a file reached through one is refused as if access were denied.
    static std::shared_ptr<RegistryFile> ForPath(const QString& path,
                                                 const QString& confinedTo = QString());

    explicit RegistryFile(QString path);

    /// The content as it is on disk now, with this process's pending changes applied; nothing
    /// (and the reason in `error`) when the file cannot be read or is beyond the bounds.
    const IniDocument* Current(RegistryError& error);

    /// Applies `change` to the content and, outside a batch, writes the file at once. The
    /// change is kept until written, so it is made again on a file that another process
    /// changed meanwhile.
    RegistryError Apply(Change change);

    /// Batches nest; the outermost commit writes every change made since its begin in one
    /// rewrite of the file.
    void BeginBatch();
    RegistryError CommitBatch();
    bool InBatch() const { return m_batchDepth > 0; }

    /// Removes the new files that writes of this file left beside it unplaced (a process
    /// killed half-way, the folder taken away under it), holding the lock that every writer
    /// takes, so that no write under way loses its new file. Gives how many it removed, or -1
    /// when the lock could not be taken or the file is refused.
    int RemoveUnplacedWrites();

    /// Why the last write failed, or the file was refused, in the system's words where it gave
    /// any; empty after a write that succeeded.
    const QString& WriteProblem() const { return m_problem; }

private:
    /// What identifies one state of the file without reading it.
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    /// Whether the file or its lock is reached through a link out of the folder it is
    /// confined to; the problem then says so.
    bool LeavesFolder();
    QString LockPath() const { return m_path + QStringLiteral(".lock"); }
    std::optional<Stamp> ReadStamp(RegistryError& error) const;
    /// Reads and parses the file when it may have changed since it was last seen.
    RegistryError Refresh();
    std::optional<QByteArray> ReadBytes(RegistryError& error) const;
    RegistryError Write();
    RegistryError WriteLocked();
    void Forget();

    QString m_path;
    /// The folder the file must not be reached out of through a link; empty for none.
    QString m_confinedTo;
    /// m_path as the file system spells it, made once: the file is looked at on every read.
    QByteArray m_encodedPath;
    std::optional<IniDocument> m_document;
    QByteArray m_bytes; // the file's bytes as last read or written
    Stamp m_stamp;
    bool m_loaded = false;
    /// The file changed so recently that a further change might keep its stamp: its content
    /// is compared at the next look.
    bool m_racy = false;
    int m_batchDepth = 0;
    QList<Change> m_pending;
    QString m_problem;
};
