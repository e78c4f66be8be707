/*
 * Turns a splitter's saved text into numbers and back, and keeps the pane state that needs no
 * window. Text is accepted as a whole or not at all, so callers fall back to the default panes. At
 * most one pane is hidden in an orientation as long as changes go through ToggleAction.
 */
#include "shell/frame/splitter_pane_state.h"

#include "core/values/resource_strings.h"
#include "core/values/text_scan.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QWidget>

#include <utility>
#include <vector>

namespace {

bool IsPaneIndex(int value)
{
    return value >= -1 && value <= 1;
}

/// -1 stands for a size not known yet; anything larger than a window can be is damage.
bool IsPaneSize(int value)
{
    return value >= -1 && value <= QWIDGETSIZE_MAX;
}

} // namespace

std::optional<SplitterSavedPanes> ParseSplitterPanes(const QString& text)
{
    std::vector<ScannedValue> values;
    if (ScanText(text, GetResString(ids::IDS_FMT_23107), values) != 4)
        return std::nullopt;
    const SplitterSavedPanes panes{std::get<qint32>(values[0]), std::get<qint32>(values[1]),
                                   std::get<qint32>(values[2]), std::get<qint32>(values[3])};
    if (!IsPaneIndex(panes.hiddenColumn) || !IsPaneIndex(panes.hiddenRow) ||
        !IsPaneSize(panes.size0) || !IsPaneSize(panes.size1))
        return std::nullopt;
    return panes;
}

SplitterSavedPanes DefaultSplitterPanes()
{
    // If the default text itself cannot be read, the struct's own initial values apply.
    return ParseSplitterPanes(GetResString(ids::IDS_1_150_1_150)).value_or(SplitterSavedPanes{});
}

QString FormatSplitterPanes(const SplitterSavedPanes& panes)
{
    const auto written = [](int size) { return size == -1 ? 100 : size; };
    return FormatText(GetResString(ids::IDS_FMT_23107), {panes.hiddenColumn, written(panes.size0),
                                                         panes.hiddenRow, written(panes.size1)});
}

QString SplitterProfileSection()
{
    return GetResString(ids::IDS_SPLITTERWND);
}

QString SplitterProfileEntry(int splitterNumber)
{
    return FormatText(GetResString(ids::IDS_PANES), {splitterNumber});
}

SplitterPaneState::Toggle SplitterPaneState::ToggleAction(int pane) const
{
    if (pane < 0 || pane > 1)
        return Toggle::None;
    // With pane 0 hidden, toggling pane 1 does nothing, so the splitter cannot end up empty.
    if (HiddenPane() == -1)
        return Toggle::Hide;
    return HiddenPane() == pane ? Toggle::Show : Toggle::None;
}

void SplitterPaneState::SwitchOrientation()
{
    // Both lines are needed to keep the same pane hidden: column 0 and row -1 become column -1 and
    // row 0, and HiddenPane, now reading the row, still gives 0.
    std::swap(m_hiddenColumn, m_hiddenRow);
    m_sideBySide = !m_sideBySide;
}

void SplitterPaneState::ReadSizes(const std::array<int, 2>& current,
                                  const std::array<int, 2>& minimum)
{
    if (HiddenPane() != -1)
        return;
    m_sizes = current;
    m_minSizes = minimum;
}

SplitterSavedPanes SplitterPaneState::Saved() const
{
    return {m_hiddenColumn, m_sizes[0], m_hiddenRow, m_sizes[1]};
}
