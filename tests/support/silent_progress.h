#pragma once

#include "core/widgets/progress_window.h"
#include "tests/support/scoped_slot.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

/// What an operation did with a silent progress window; it outlives the window.
struct ProgressLog {
    QString title;
    bool cancelButton = true;
    bool modal = false;
    bool destroyed = false;
    bool cancelled = false;
    QString caption; ///< the caption the window would show now
    QStringList texts;
    int steps = 0;
    int pumps = 0;
    QList<int> positions; ///< the bar position after each move
};

/// A progress window that shows nothing and follows the real one's rules for positions and
/// captions. It can play a user who cancels at a given point.
class SilentProgress : public ProgressWindow {
public:
    SilentProgress(const QString& title, bool cancelButton);

    /// The user cancels during the first pump after `steps` steps (Cancel must be offered).
    void CancelAfterSteps(int steps) { m_cancelAfterSteps = steps; }
    const ProgressLog& Log() const { return *m_log; }
    std::shared_ptr<const ProgressLog> SharedLog() const { return m_log; }

    bool BeginModal(const QString& title, bool smooth) override;
    void SetRange(int lower, int upper, int step) override;
    void SetCycling(bool on) override;
    int StepIt() override;
    int SetPos(int position) override;
    void Show() override {}
    void Hide() override {}
    void PumpMessages(bool escapeCancels) override;
    bool IsCancelled() const override { return m_log->cancelled; }
    bool DestroyWindow() override;

protected:
    void ShowText(const QString& text) override;

private:
    bool HasWindow() const { return !m_log->destroyed && !m_log->cancelled; }

    std::shared_ptr<ProgressLog> m_log = std::make_shared<ProgressLog>();
    ProgressState m_state;
    int m_cancelAfterSteps = -1;
};

/// While it lives, every progress window an operation opens is a silent one; the logs of all
/// of them stay readable after the operation.
class SilentProgressFactory {
public:
    SilentProgressFactory();
    ~SilentProgressFactory();
    SilentProgressFactory(const SilentProgressFactory&) = delete;
    SilentProgressFactory& operator=(const SilentProgressFactory&) = delete;

    /// The user cancels each window opened from now on after `steps` steps.
    void CancelAfterSteps(int steps) { m_cancelAfterSteps = steps; }

    const std::vector<std::shared_ptr<const ProgressLog>>& Opened() const { return m_opened; }

private:
    int m_cancelAfterSteps = -1;
    std::vector<std::shared_ptr<const ProgressLog>> m_opened;
    testsupport::ScopedSlot<&SetProgressFactory> m_installed;
};
