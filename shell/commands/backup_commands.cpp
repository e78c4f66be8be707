/*
 * Runs Backup and Restore on the main window through a small host object, which answers their
 * questions about owner, open document and refresh from the frame and takes its file dialogs from
 * its base class.
 */
#include "shell/commands/backup_commands.h"

#include "exchange/backup/backup_restore.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/frame/main_frame.h"

namespace {

/// The main window as the commands' host, with the plain file dialogs.
class FrameBackupHost : public BackupFileDialogs {
public:
    explicit FrameBackupHost(CMainFrame& frame)
        : m_frame(frame)
    {
    }
    QWidget* Owner() override { return &m_frame; }
    bool HasActiveDocument() override { return m_frame.GetActiveDocument() != nullptr; }
    void RefreshAll() override { m_frame.RefreshAll(); }

private:
    CMainFrame& m_frame;
};

} // namespace

void AddBackupCommands(CommandTable& table, CMainFrame& frame)
{
    table.On(ids::ID_BACKUP, [&frame](int) {
        // The host lives for one run, so nothing it holds carries over to the next.
        FrameBackupHost host(frame);
        OnBackup(host);
    });
    table.On(ids::ID_RESTORE, [&frame](int) {
        FrameBackupHost host(frame);
        OnRestore(host);
    });
}
