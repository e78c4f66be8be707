#pragma once

// Backup and Restore as the user runs them: the user names a file, the backup engine writes or
// verifies and loads it, and the outcome is reported. Restore asks twice before it
// replaces anything. Both work through a data-source manager of their own on the program's
// database.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CVOSrcMgr;
class QWidget;

/// What the commands use of the program around them; the main window provides the real one.
class BackupCommandHost {
public:
    virtual ~BackupCommandHost() = default;
    /// The window that owns the dialogs and messages.
    virtual QWidget* Owner() = 0;
    /// The commands do nothing while there is no active document.
    virtual bool HasActiveDocument() = 0;
    /// A manager of its own on the program's database; null when that is not there.
    virtual std::unique_ptr<CVOSrcMgr> OpenDataSource() = 0;
    /// The save dialog, starting with `name` in `folder` (the dialog's own choice when empty);
    /// nothing when cancelled.
    virtual std::optional<QString> PromptSaveName(const QString& name, const QString& folder) = 0;
    /// The open dialog of backup files; nothing when cancelled.
    virtual std::optional<QString> PromptOpenName() = 0;
    /// Reloads the document and every view from the database.
    virtual void RefreshAll() = 0;
};

/// The default name of a backup taken at `now`: "backup" and the year, month, day, hour and
/// minute, without separators.
QString DefaultBackupName(const QDateTime& now);

/// The folder kept as the last backup folder: the text before the last separator of `path`
/// ('/' or '\'), or nothing when it has none or only the first character is one.
std::optional<QString> BackupFolderOf(const QString& path);

/// On the handheld the backup's save dialog starts in the dialog's own folder and no last
/// backup folder is kept.
void OnBackup(BackupCommandHost& host);
void OnRestore(BackupCommandHost& host);

/// Runs `action` at once while no Backup or Restore runs; else queues it to run after the
/// running one has ended, its file complete and its outcome reported. A request to end the
/// program that arrives while the long operation pumps events waits so.
void AfterBackupCommand(std::function<void()> action);

/// The program's database through a manager of the backup's own: nothing is created, and only
/// a database that is there is opened.
std::unique_ptr<CVOSrcMgr> OpenBackupDataSource();

/// The host's file prompts as the program shows them, the plain file dialogs, and its data
/// source the backup's own manager; the window around the commands gives the rest.
class BackupFileDialogs : public BackupCommandHost {
public:
    std::unique_ptr<CVOSrcMgr> OpenDataSource() override;
    std::optional<QString> PromptSaveName(const QString& name, const QString& folder) override;
    std::optional<QString> PromptOpenName() override;
};
