#pragma once

#include "core/widgets/progress_window.h"

#include <memory>

/// Dispatches every event waiting in the thread's queue and returns once it is empty. Long
/// operations on the device call it between their steps in place of a progress window, which
/// the device has not; there is no cancel. A request to quit that arrives meanwhile still ends
/// the program's main loop once the operation returns to it.
void PumpPendingMessages();

/// What the shared long operations get on the device when they open their progress window: it
/// shows nothing and is never cancelled; each of their pumps is PumpPendingMessages.
class PumpOnlyProgress final : public ProgressWindow {
public:
    bool BeginModal(const QString&, bool) override { return true; }
    void SetRange(int, int, int) override {}
    void SetCycling(bool) override {}
    int StepIt() override { return 0; }
    int SetPos(int) override { return 0; }
    void Show() override {}
    void Hide() override {}
    void PumpMessages(bool) override { PumpPendingMessages(); }
    bool IsCancelled() const override { return false; }
    bool DestroyWindow() override { return true; }

protected:
    void ShowText(const QString&) override {}
};

/// The factory of PumpOnlyProgress, for SetProgressFactory.
std::unique_ptr<ProgressWindow> OpenPumpOnlyProgress(QWidget* parent, const QString& title,
                                                     bool cancelButton);
