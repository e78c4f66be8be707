/*
 * Enter notes whether pane 0 and each listed bar are visible and then hides them; Leave shows
 * again what that note says was visible, so the two calls have to alternate.
 */
#include "shell/frame/report_mode.h"

#include "shell/frame/splitter_window.h"

#include <QWidget>

void ReportModeMemory::Enter(bool treeHidden, const QList<bool>& barsShown)
{
    m_treeHidden = treeHidden;
    m_barsShown = barsShown;
}

QList<bool> ReportModeMemory::TakeBarsToShow(qsizetype barCount)
{
    // Flags go by position. Two flags {true, false} for three bars become {true, false, false}, so
    // a bar without a record stays hidden.
    QList<bool> shown = m_barsShown.mid(0, barCount);
    shown.resize(barCount, false);
    m_barsShown.clear();
    return shown;
}

ReportMode::ReportMode(const QWidget& window, BarList bars)
    : m_window(window)
    , m_bars(std::move(bars))
{
}

void ReportMode::Enter(ST_SplitterWnd& splitter)
{
    const QList<QWidget*> bars = m_bars();
    QList<bool> shown;
    for (const QWidget* bar : bars)
        shown << bar->isVisibleTo(&m_window);
    m_memory.Enter(splitter.IsPaneHidden(0), shown);
    if (m_memory.HidesTree())
        splitter.TogglePane(0);
    for (QWidget* bar : bars)
        bar->hide();
}

void ReportMode::Leave(ST_SplitterWnd& splitter)
{
    const QList<QWidget*> bars = m_bars();
    const QList<bool> show = m_memory.TakeBarsToShow(bars.size());
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (show[i])
            bars[i]->show();
    }
    if (m_memory.ShowsTreeAgain(splitter.IsPaneHidden(0)))
        splitter.TogglePane(0);
}
