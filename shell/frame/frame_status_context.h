#pragma once

// The information bar's context in the running program.

#include "shell/panes/app_status_elements.h"

#include <memory>

class CMainFrame;

/// The information bar's context over the main window: the window's document, the record list's
/// checked rows and the context tree's path.
std::unique_ptr<AppStatusContext> MakeFrameStatusContext(const CMainFrame& frame);
