#pragma once

#include <QString>

#include <array>
#include <optional>

/// A splitter's panes as the profile keeps them: hidden column, size of pane 0, hidden row,
/// size of pane 1 ("%d %d %d %d").
struct SplitterSavedPanes {
    int hiddenColumn = -1;
    int size0 = 150;
    int hiddenRow = -1;
    int size1 = 150;

    bool operator==(const SplitterSavedPanes&) const = default;
};

/// The saved text read by the profile format. Nothing when the text does not hold four numbers,
/// a hidden index other than -1, 0 or 1, or a size below -1 or beyond what a window can be
/// (a damaged or hand-edited value must not lay the window out absurdly).
std::optional<SplitterSavedPanes> ParseSplitterPanes(const QString& text);

/// The panes of a first start: the profile's default text.
SplitterSavedPanes DefaultSplitterPanes();

/// The saved text; a size of -1 (not known yet) is written as 100.
QString FormatSplitterPanes(const SplitterSavedPanes& panes);

/// The profile section of every splitter ("SplitterWnd").
QString SplitterProfileSection();

/// The profile entry of splitter `splitterNumber` ("Panes_0" for the main window's).
QString SplitterProfileEntry(int splitterNumber);

/// What a two-pane splitter knows about its panes apart from the windows in them: orientation,
/// which pane is hidden, and the pane sizes and minimum sizes as last read or loaded. Sizes are
/// widths while the panes are side by side and heights while they are stacked.
class SplitterPaneState {
public:
    bool IsSideBySide() const { return m_sideBySide; }
    void SetSideBySide(bool sideBySide) { m_sideBySide = sideBySide; }

    /// The hidden column (side by side) or row (stacked); -1 when none.
    int HiddenColumn() const { return m_hiddenColumn; }
    int HiddenRow() const { return m_hiddenRow; }

    /// The hidden pane of the current orientation, -1 when both are shown.
    int HiddenPane() const { return m_sideBySide ? m_hiddenColumn : m_hiddenRow; }
    bool IsPaneHidden(int pane) const { return pane >= 0 && HiddenPane() == pane; }
    void SetHiddenPane(int pane) { (m_sideBySide ? m_hiddenColumn : m_hiddenRow) = pane; }

    enum class Toggle { None, Hide, Show };
    /// What toggling `pane` does: hide it when nothing is hidden, show it again when it is the
    /// hidden one, otherwise nothing.
    Toggle ToggleAction(int pane) const;

    /// Side by side <-> stacked. The sizes keep their values; a hidden pane stays hidden, now
    /// as a row instead of a column or the reverse.
    void SwitchOrientation();

    int Size(int pane) const { return m_sizes.at(pane); }
    int MinSize(int pane) const { return m_minSizes.at(pane); }
    void SetSizes(int size0, int size1) { m_sizes = {size0, size1}; }

    /// Takes the panes' current and minimum sizes, unless a pane is hidden: the sizes from
    /// before hiding are the ones to come back to.
    void ReadSizes(const std::array<int, 2>& current, const std::array<int, 2>& minimum);

    SplitterSavedPanes Saved() const;

private:
    bool m_sideBySide = true;
    int m_hiddenColumn = -1;
    int m_hiddenRow = -1;
    std::array<int, 2> m_sizes{50, 50};
    std::array<int, 2> m_minSizes{10, 10};
};
