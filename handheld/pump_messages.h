#pragma once

#include "core/widgets/progress_window.h"

#include <memory>

/// Dispatches every event waiting in the thread's queue and returns once it is empty. Long
/// operations on the device call it between their steps in place of a progress window, which
/// the device has not; there is no cancel. A request to quit that arrives meanwhile still ends
/// the program's main loop once the operation returns to it.
void PumpPendingMessages();

/// What the shared long operations get on the device when they open their progress window, for
/// SetProgressFactory: a HiddenProgressWindow whose pumps are PumpPendingMessages.
std::unique_ptr<ProgressWindow> OpenPumpOnlyProgress(QWidget* parent, const QString& title,
                                                     bool cancelButton);
