#pragma once

// The main window's commands of the accounting exports and list imports.

class CMainFrame;
class CommandTable;

/// Adds the Quicken, QuickBooks and Timeslips exports and the QuickBooks and Timeslips list
/// imports to the window's table. The exports work on the checked rows of the record list and
/// are enabled by the record command rules; the imports are always there.
void AddAccountingCommands(CommandTable& table, CMainFrame& frame);
