#pragma once

// The accounting exports and list imports (QuickBooks, Quicken, Timeslips) live with the
// exchange code, which is built on top of the shell; the program installs their commands at
// start, and the main window adds them to its command table when it builds it.

#include <functional>

class CMainFrame;
class CommandTable;

/// Adds the accounting commands of `frame` to `table`.
using AccountingCommandInstaller = std::function<void(CommandTable& table, CMainFrame& frame)>;

/// Installs the installer (an empty one: none) and returns the one it replaces.
AccountingCommandInstaller SetAccountingCommandInstaller(AccountingCommandInstaller installer);

/// Runs the installed installer; nothing when none is installed.
void InstallAccountingCommands(CommandTable& table, CMainFrame& frame);
