#include "shell/frame/report_mode.h"

#include "shell/frame/splitter_window.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ReportModeMemory, LeavingBringsBackOnlyWhatWasShownAndOnlyOnce)
{
    ReportModeMemory memory;
    memory.Enter(false, {true, false, true});
    EXPECT_TRUE(memory.HidesTree());
    EXPECT_EQ(memory.TakeBarsToShow(3), (QList<bool>{true, false, true}));
    // A second leave, as closing the window after closing the report, shows nothing more.
    EXPECT_EQ(memory.TakeBarsToShow(3), (QList<bool>{false, false, false}));
    // Leaving without entering shows nothing, whatever the number of bars.
    EXPECT_EQ(ReportModeMemory().TakeBarsToShow(2), (QList<bool>{false, false}));
}

TEST(ReportModeMemory, TheTreeComesBackOnlyWhenReportModeHidIt)
{
    const struct {
        bool hiddenOnEntering;
        bool hiddenOnLeaving;
        bool showsAgain;
    } cases[] = {
        {false, true, true},
        {false, false, false}, // the user brought it back already
        {true, true, false},   // the user had hidden it
        {true, false, false},
    };
    for (const auto& test : cases) {
        ReportModeMemory memory;
        memory.Enter(test.hiddenOnEntering, {});
        EXPECT_EQ(memory.HidesTree(), !test.hiddenOnEntering);
        EXPECT_EQ(memory.ShowsTreeAgain(test.hiddenOnLeaving), test.showsAgain)
            << test.hiddenOnEntering << test.hiddenOnLeaving;
    }
}

/// A window with three bars, the middle one hidden by the user, and the splitter with its tree.
class ReportModeWindow : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            m_bars << new QWidget(&m_window);
        m_bars[1]->hide();
        m_splitter = new ST_SplitterWnd(0, &m_window);
        ASSERT_TRUE(m_splitter->CreateSplit([](QWidget* parent) { return new QTreeWidget(parent); },
                                            {}, true));
        m_window.show();
    }

    QList<bool> Shown() const
    {
        QList<bool> shown;
        for (const QWidget* bar : m_bars)
            shown << bar->isVisibleTo(&m_window);
        return shown;
    }

    QWidget m_window;
    QList<QWidget*> m_bars;
    ST_SplitterWnd* m_splitter = nullptr;
    ReportMode m_mode{m_window, [this] { return m_bars; }};
};

TEST_F(ReportModeWindow, HidesTheTreeAndBarsAndBringsBackTheUsersOwn)
{
    m_mode.Enter(*m_splitter);
    EXPECT_EQ(Shown(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(m_splitter->IsPaneHidden(0));

    m_mode.Leave(*m_splitter);
    EXPECT_EQ(Shown(), (QList<bool>{true, false, true}));
    EXPECT_FALSE(m_splitter->IsPaneHidden(0));
}

TEST_F(ReportModeWindow, ATreeTheUserHadHiddenStaysHidden)
{
    m_splitter->TogglePane(0);
    ASSERT_TRUE(m_splitter->IsPaneHidden(0));
    m_mode.Enter(*m_splitter);
    m_mode.Leave(*m_splitter);
    EXPECT_TRUE(m_splitter->IsPaneHidden(0));
    EXPECT_EQ(Shown(), (QList<bool>{true, false, true}));
}

} // namespace
