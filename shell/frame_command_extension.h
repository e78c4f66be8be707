#pragma once

// Commands whose code is built on top of the shell (backup and restore, the accounting exports
// and list imports) reach the main window's command table through this slot, which the program
// fills at start.

#include <functional>

class CMainFrame;
class CommandTable;

/// Adds commands to the main window's table as the window builds it.
using FrameCommandExtension = std::function<void(CommandTable& table, CMainFrame& frame)>;

/// Installs the extension (an empty one: none) and returns the one it replaces.
FrameCommandExtension SetFrameCommandExtension(FrameCommandExtension extension);

/// Runs the installed extension; nothing when none is installed.
void ExtendFrameCommands(CommandTable& table, CMainFrame& frame);
