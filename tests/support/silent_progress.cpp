/*
 * Plays a progress window without drawing one: calls move a ProgressState and leave their trace in
 * a log shared with the factory. Once that log says destroyed or cancelled, steps, ranges and
 * texts are ignored, though pumps still count. A scripted cancel happens only in PumpMessages, so
 * an operation that never pumps is never cancelled.
 */
#include "tests/support/silent_progress.h"

SilentProgress::SilentProgress(const QString& title, bool cancelButton)
    : m_state(title)
{
    m_log->title = title;
    m_log->caption = title;
    m_log->cancelButton = cancelButton;
}

bool SilentProgress::BeginModal(const QString& /*title*/, bool /*smooth*/)
{
    m_log->destroyed = false;
    m_log->modal = true;
    return true;
}

void SilentProgress::SetRange(int lower, int upper, int step)
{
    if (HasWindow()) {
        m_state.SetRange(lower, upper, step);
    }
}

void SilentProgress::SetCycling(bool on)
{
    m_state.SetCycling(on);
    if (on) {
        SetRange(0, 50, 1);
    }
}

int SilentProgress::StepIt()
{
    if (!HasWindow()) {
        return m_state.Position();
    }
    ++m_log->steps;
    return SetPos(m_state.Position() + m_state.Step());
}

int SilentProgress::SetPos(int position)
{
    const int previous = m_state.Position();
    if (!HasWindow()) {
        return previous;
    }
    const ProgressState::Move move = m_state.SetPos(position);
    if (move.caption) {
        m_log->caption = *move.caption;
    }
    m_log->positions.append(move.position);
    return previous;
}

void SilentProgress::PumpMessages(bool /*escapeCancels*/)
{
    ++m_log->pumps;
    // After CancelAfterSteps(3), pumps following steps 1 and 2 do nothing and the first one after
    // step 3 cancels; the default -1 never cancels.
    if (m_log->cancelButton && m_cancelAfterSteps >= 0 && m_log->steps >= m_cancelAfterSteps &&
        !m_log->cancelled) {
        m_log->cancelled = true;
        if (m_log->modal) {
            DestroyWindow();
        }
    }
}

bool SilentProgress::DestroyWindow()
{
    if (m_log->destroyed) {
        return false;
    }
    m_log->destroyed = true;
    m_log->modal = false;
    return true;
}

void SilentProgress::ShowText(const QString& text)
{
    if (HasWindow()) {
        m_log->texts.append(text);
    }
}

SilentProgressFactory::SilentProgressFactory()
    : m_installed([this](QWidget*, const QString& title, bool cancelButton) {
        // The step count is copied at opening, so changing it later leaves open windows alone.
        // Sharing the log keeps it readable once the operation has deleted its window.
        auto progress = std::make_unique<SilentProgress>(title, cancelButton);
        progress->CancelAfterSteps(m_cancelAfterSteps);
        m_opened.push_back(progress->SharedLog());
        return std::unique_ptr<ProgressWindow>(std::move(progress));
    })
{
}

SilentProgressFactory::~SilentProgressFactory() = default;
