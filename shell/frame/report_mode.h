#pragma once

#include <QList>

#include <functional>

class ST_SplitterWnd;
class QWidget;

/// What report mode hid, as data: whether the context tree was hidden already, and which of
/// the bars it hides were shown, so that leaving it brings back exactly what the user had.
class ReportModeMemory {
public:
    /// Remembers the tree and the bars as they were on entering.
    void Enter(bool treeHidden, const QList<bool>& barsShown);
    /// Whether report mode hides the tree: only when it was shown.
    bool HidesTree() const { return !m_treeHidden; }
    /// Leaving: which of `barCount` bars come back, and forgets them.
    QList<bool> TakeBarsToShow(qsizetype barCount);
    /// Whether the tree comes back: report mode hid it and it is still hidden.
    bool ShowsTreeAgain(bool treeHiddenNow) const { return !m_treeHidden && treeHiddenNow; }

private:
    bool m_treeHidden = false;
    QList<bool> m_barsShown;
};

/// Report mode on the window: hides the context tree (pane 0 of the splitter) and the bars and
/// panes it names, in a fixed order, and shows again what it hid.
class ReportMode {
public:
    using BarList = std::function<QList<QWidget*>()>;

    ReportMode(const QWidget& window, BarList bars);

    /// Hides the tree and the bars, remembering which were shown.
    void Enter(ST_SplitterWnd& splitter);
    /// Shows again the bars and the tree that Enter hid.
    void Leave(ST_SplitterWnd& splitter);

private:
    const QWidget& m_window;
    BarList m_bars;
    ReportModeMemory m_memory;
};
