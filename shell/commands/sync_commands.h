#pragma once

// The handheld commands of the main window: Set Up Synchronization, Synchronize Now (also in
// the tray's menu) and Remove Synchronization.

class AppDataSource;
class CMainFrame;
class CommandTable;

/// Registers the three commands in the window's table; the set-up copies the database of
/// `dataSource`.
void AddSyncCommands(CommandTable& table, CMainFrame& frame, AppDataSource& dataSource);
