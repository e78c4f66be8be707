#pragma once

// The program's commands on the main window: every command of the window's table beyond the
// window's own (its bars, tray, splitter, record modes and report view).

class AppDataSource;
class CMainFrame;

/// Registers the record, QuickNav, option, tool, template, user, pulldown, data source,
/// backup, accounting, handheld and report commands in the window's table, and installs the record
/// editor; `dataSource` is the application's, for switching the user and the database.
void AddMainFrameCommands(CMainFrame& frame, AppDataSource& dataSource);
