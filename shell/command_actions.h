#pragma once

#include <functional>

class QAction;

/// Gives the action of a command id, or null when the program has none for it. The main window
/// keeps one action per command; toolbars and menus show those actions, so enabling, checking
/// and triggering a command look the same everywhere.
using CommandActionLookup = std::function<QAction*(int commandId)>;
