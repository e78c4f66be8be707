#pragma once

// The Options menu's dialogs as commands of the main window: pulldown auto-save, the Options
// sheet, the record list columns, the context tree layout and the regional settings.

class CMainFrame;
class CommandTable;
class QWidget;

/// Registers the option commands in the window's table.
void AddOptionCommands(CommandTable& table, CMainFrame& frame);

/// The commands' bodies; each stores the configuration's binary values afterwards as the
/// command requires. The sheet gives -1 when it cannot be shown.
int DoMainWndAutoSaveOptions(QWidget* owner);
int DoMainWndOptions(QWidget* owner);
/// Column chooser over the list columns (`tree` false) or the tree levels of the current record
/// kind; 0 and nothing shown outside the time and expense kinds.
int DoMainWndColumnOptions(QWidget* owner, bool tree);
