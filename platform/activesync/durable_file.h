#pragma once

// Files that must survive a crash or a power loss whole: written beside their place, forced to
// the disk, renamed over the old file in one step, and the rename itself forced to the disk.
// A reader finds the old file or the new one, never a part of either.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// Writes `bytes` as the file `path` that way, for the user alone. False, with the reason in
/// `error`, when any step failed; the old file then stays as it was.
bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString& error);

/// The same writing in two steps, so that the content can be written and forced to the disk
/// while other work goes on, and take its place only when the caller says so: Write makes the
/// new file beside `path`, Place renames it over the old one and forces the rename to the disk.
/// A draft that was not placed is removed with it. Write may run on a thread other than the
/// one that made the draft, but not at the same time as anything else on it.
class DurableFileDraft {
public:
    explicit DurableFileDraft(QString path);
    ~DurableFileDraft();
    DurableFileDraft(const DurableFileDraft&) = delete;
    DurableFileDraft& operator=(const DurableFileDraft&) = delete;

    bool Write(const QByteArray& bytes, QString& error);
    bool Place(QString& error);

private:
    void Discard();

    QString m_path;
    QByteArray m_draft; // the new file's name while it exists and is not placed
};

/// Forces the entries of a folder (new, renamed, removed files) to the disk.
bool SyncFolderToDisk(const QString& folder);
/// Copies the file `from` to `to`, made or emptied first, and forces the copy's content to
/// the disk. False, with the reason in `error`, when any step failed.
bool CopyFileDurably(const QString& from, const QString& to, QString& error);
/// Writes the `size` bytes at `data` as the whole content of the file `path`, which exists,
/// and forces them to the disk. 0, or the error number of the step that failed.
int OverwriteFileDurably(const QString& path, const void* data, qint64 size);
/// Writes `bytes` into the file `path`, which exists, at the offset `at`, its end, and forces
/// them to the disk; a write that fails is cut off again as far as it can be. False, with the
/// reason in `error`, when any step failed.
bool AppendFileDurably(const QString& path, qint64 at, QByteArrayView bytes, QString& error);
/// Renames `from` over `to`, replacing it in one step.
bool ReplaceFile(const QString& from, const QString& to, QString& error);
