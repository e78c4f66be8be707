#pragma once

// The main window's commands of the delimited-text imports and exports and of the clipboard
// copies. Each handler is a thin entry point: it hands the main window (and, for the record
// exports and copies, the identifiers of the checked rows) to its operation. The program
// installs these handlers in the application's command table at start, where the main window's
// route reaches them.

#include <functional>

class CMainFrame;
class CommandTable;

/// Adds the handlers of commands 40008, 32941, 32817, 40069, 40070, 40077, 40079 and 1044 to
/// `table`; `frame` gives the main window when a command runs. Empties the format settings, as
/// the main window does when it starts.
void AddExchangeCommands(CommandTable& table, std::function<CMainFrame*()> frame);
