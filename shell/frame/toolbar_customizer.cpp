/*
 * Applies the user's edits to a toolbar arrangement, asking the host for leave first and telling
 * it the result after each change. The offered buttons are read once at construction; the
 * available list is derived from them and the current list, and is rebuilt whenever the current
 * list changes. Each Can method is the full test for its action, and the action runs it again
 * itself. End closes the session, after which edits are refused.
 */
#include "shell/frame/toolbar_customizer.h"

#include <algorithm>

namespace {

/// The host may offer any number of buttons; a list that never ends is cut here.
constexpr int kMaxOffered = 1024;

bool IsIndex(int index, qsizetype count)
{
    return index >= 0 && index < count;
}

} // namespace

ToolbarCustomizer::ToolbarCustomizer(ToolbarCustomizeHost& host, const ToolbarButtons& current)
    : m_host(host)
{
    // `info` is cleared after each call so that a field the host leaves unset does not carry over
    // from the button before.
    ToolbarButtonInfo info;
    for (int i = 0; i < kMaxOffered && m_host.GetButtonInfo(i, info); ++i) {
        if (!info.IsSeparator()) {
            m_offered.append(info);
        }
        info = ToolbarButtonInfo{};
    }
    // Must follow the loop: texts and the available list are both taken from m_offered.
    SetCurrent(current);
}

// `before` may equal the count, which appends; the host is asked only once both indexes are in
// range.
bool ToolbarCustomizer::CanAdd(int available, int before) const
{
    return !m_ended && IsIndex(available, m_available.size()) && before >= 0 &&
           before <= m_current.size() && m_host.QueryInsert(before);
}

bool ToolbarCustomizer::Add(int available, int before)
{
    if (!CanAdd(available, before)) {
        return false;
    }
    m_current.insert(before, m_available[available]);
    Changed();
    return true;
}

bool ToolbarCustomizer::CanRemove(int index) const
{
    return !m_ended && IsIndex(index, m_current.size()) && m_host.QueryDelete(index);
}

bool ToolbarCustomizer::Remove(int index)
{
    if (!CanRemove(index)) {
        return false;
    }
    m_current.removeAt(index);
    Changed();
    return true;
}

bool ToolbarCustomizer::CanMoveUp(int index) const
{
    // A move takes the button out and puts it back in: both must be allowed.
    return CanRemove(index) && index > 0 && m_host.QueryInsert(index - 1);
}

bool ToolbarCustomizer::MoveUp(int index)
{
    return CanMoveUp(index) && Move(index, index - 1);
}

// With three buttons, index 1 can move to 2, but index 2 is refused because 3 is not below the
// count.
bool ToolbarCustomizer::CanMoveDown(int index) const
{
    return CanRemove(index) && index + 1 < m_current.size() && m_host.QueryInsert(index + 1);
}

bool ToolbarCustomizer::MoveDown(int index)
{
    return CanMoveDown(index) && Move(index, index + 1);
}

void ToolbarCustomizer::Reset()
{
    if (m_ended) {
        return;
    }
    // SetCurrent already rebuilds the available list, so the host is told directly instead of
    // through Changed.
    SetCurrent(m_host.Reset());
    m_host.ToolbarChange(m_current);
}

void ToolbarCustomizer::End()
{
    if (m_ended) {
        return;
    }
    // Set before the host is called, so an End made from within EndCustomize returns at once.
    m_ended = true;
    m_host.EndCustomize(m_current);
}

bool ToolbarCustomizer::Move(int from, int to)
{
    m_current.move(from, to);
    Changed();
    return true;
}

// Texts are replaced by the offered ones, whatever `buttons` carried; a button whose command is
// not offered stays on the bar with an empty text.
void ToolbarCustomizer::SetCurrent(const ToolbarButtons& buttons)
{
    m_current = buttons;
    for (ToolbarButtonInfo& button : m_current) {
        const auto offered =
            std::find_if(m_offered.cbegin(), m_offered.cend(), [&button](const auto& known) {
                return known.commandId == button.commandId;
            });
        button.text =
            button.IsSeparator() || offered == m_offered.cend() ? QString() : offered->text;
    }
    RebuildAvailable();
}

void ToolbarCustomizer::Changed()
{
    RebuildAvailable();
    m_host.ToolbarChange(m_current);
}

void ToolbarCustomizer::RebuildAvailable()
{
    // The separator holds index 0 and is added without a look at the bar, so it can be inserted
    // repeatedly.
    m_available = {ToolbarButtonInfo{}};
    for (const ToolbarButtonInfo& button : m_offered) {
        const bool onBar =
            std::any_of(m_current.cbegin(), m_current.cend(), [&button](const auto& current) {
                return current.commandId == button.commandId;
            });
        if (!onBar) {
            m_available.append(button);
        }
    }
}
