#pragma once

// Backup and Restore as commands of the main window.

class CMainFrame;
class CommandTable;

/// Registers Backup and Restore in the main window's table, on the window as host.
void AddBackupCommands(CommandTable& table, CMainFrame& frame);
