#pragma once

// The question asked after an export wrote records: what happens to them now. The program
// installs the exports' dialog at start and the main window asks through this slot, so a test
// gives its own answer.

#include "core/records/record_id_lists.h"

#include <functional>

class CMainFrame;

/// Asks the user and returns the post-export action: 1 nothing, 2 delete, 3 mark exported,
/// 4 move to the other set, 5 mark exported and move.
using PostExportPrompt = std::function<int()>;

/// Installs the prompt (an empty one: none) and returns the one it replaces.
PostExportPrompt SetPostExportPrompt(PostExportPrompt prompt);

/// The installed prompt's answer; 1 (do nothing) when none is installed.
int AskPostExportAction();

/// After an export wrote `ids`: asks what happens to them and does it on the main window's
/// document. The number of identifiers; 0, without asking, for an empty list.
int ProcessAfterExport(CMainFrame& frame, const UnivDataRefCol& ids);
