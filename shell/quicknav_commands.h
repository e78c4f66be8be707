#pragma once

// The QuickNav commands of the main window: the periods (today, week, two weeks, month, all,
// a chosen day), back and forward, the reset and the field filters. Each edits a copy of the
// current record kind's filter and applies it through the window.

class CMainFrame;
class CommandTable;

/// Registers the QuickNav commands with their check and enable rules in the window's table.
void AddQuickNavCommands(CommandTable& table, CMainFrame& frame);
