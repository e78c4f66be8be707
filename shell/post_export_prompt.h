#pragma once

// The question asked after an export wrote records: what happens to them now. Its dialog lives
// with the exports, which are built on top of the shell, so the program installs it at start
// and the main window asks through this slot.

#include <functional>

/// Asks the user and returns the post-export action: 1 nothing, 2 delete, 3 mark exported,
/// 4 move to the other set, 5 mark exported and move.
using PostExportPrompt = std::function<int()>;

/// Installs the prompt (an empty one: none) and returns the one it replaces.
PostExportPrompt SetPostExportPrompt(PostExportPrompt prompt);

/// The installed prompt's answer; 1 (do nothing) when none is installed.
int AskPostExportAction();
