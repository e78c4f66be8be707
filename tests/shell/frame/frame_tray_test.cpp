/*
 * Checks the tray at two levels: the rule functions get plain flags, then a FrameTray is driven
 * over a real window with a floating pane. The tray is built from the window and two callbacks,
 * one answering a command's state and one receiving the command to run. A click on the icon only
 * sends a command, so the tests call Hide and Restore themselves. Create comes first, because the
 * icon and the menu are read after it.
 */
#include "shell/frame/frame_tray.h"

#include "resources/command_ids.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Reason = QSystemTrayIcon::ActivationReason;

// The hidden flag alone picks the command for both kinds of left click, and 0 means that the click
// runs nothing.
TEST(TrayRules, ClicksOnTheIconHideAVisibleWindowAndRestoreAHiddenOne)
{
    const struct {
        Reason reason;
        bool hidden;
        int command;
    } cases[] = {
        {QSystemTrayIcon::Trigger, false, ids::ID_TRAY_HIDE},
        {QSystemTrayIcon::Trigger, true, ids::ID_TRAY_RESTORE},
        {QSystemTrayIcon::DoubleClick, false, ids::ID_TRAY_HIDE},
        {QSystemTrayIcon::DoubleClick, true, ids::ID_TRAY_RESTORE},
        {QSystemTrayIcon::Context, true, 0},
        {QSystemTrayIcon::MiddleClick, false, 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(tray_rules::ActivationCommand(test.reason, test.hidden), test.command)
            << test.reason << ' ' << test.hidden;
    }
}

TEST(TrayRules, HideAndRestoreAreOfferedOnlyWhereTheyMeanSomething)
{
    // Restoring is for a window hidden in the tray, never for a minimised one.
    EXPECT_TRUE(tray_rules::RestoreEnabled(false, false));
    EXPECT_FALSE(tray_rules::RestoreEnabled(true, false));
    EXPECT_FALSE(tray_rules::RestoreEnabled(false, true));
    // One combination enables hiding; the three lines after it flip one argument each, so each
    // flag is shown to block hiding by itself.
    EXPECT_TRUE(tray_rules::HideEnabled(true, true, false));
    EXPECT_FALSE(tray_rules::HideEnabled(false, true, false));
    EXPECT_FALSE(tray_rules::HideEnabled(true, false, false));
    EXPECT_FALSE(tray_rules::HideEnabled(true, true, true));
    // Minimising goes on into the tray only with an icon and the setting on.
    EXPECT_TRUE(tray_rules::HidesOnMinimize(true, true, true));
    EXPECT_FALSE(tray_rules::HidesOnMinimize(false, true, true));
    EXPECT_FALSE(tray_rules::HidesOnMinimize(true, false, true));
    EXPECT_FALSE(tray_rules::HidesOnMinimize(true, true, false));
}

/// A window with a floating pane, and the tray of it whose commands are recorded.
class FrameTrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_pane = new QDockWidget(&m_window);
        m_window.addDockWidget(Qt::RightDockWidgetArea, m_pane);
        // A floating pane is a window of its own, so the tests check its visibility apart from the
        // main window's.
        m_pane->setFloating(true);
        m_window.show();
        m_pane->show();
    }

    QMainWindow m_window;
    // Owned by m_window through its parent, so the fixture does not delete it.
    QDockWidget* m_pane = nullptr;
    QList<int> m_executed;
};

TEST_F(FrameTrayTest, WithoutANotificationAreaThereIsAMenuButNoIconAndNoHiding)
{
    // Declared before the tray, so it is still in force when the tray is destroyed.
    ScopedNotificationArea none(false);
    FrameTray tray(
        m_window, [](int) { return CommandUpdate{}; }, [](int) {});
    tray.Create();
    EXPECT_EQ(tray.Icon(), nullptr);
    ASSERT_NE(tray.Menu()->Item(ids::ID_TRAY_HIDE), nullptr);
    EXPECT_EQ(tray.Menu()->defaultAction(), tray.Menu()->Item(ids::ID_TRAY_HIDE));

    // The request is ignored whole: without an icon the user would have nothing to click to get
    // the window back.
    tray.Hide({m_pane});
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_TRUE(m_pane->isVisible());
}

TEST_F(FrameTrayTest, HidingTakesTheFloatingPanesAlongAndRestoringGivesThemBack)
{
    ScopedNotificationArea area(true);
    FrameTray tray(
        m_window, [](int) { return CommandUpdate{}; },
        [this](int command) { m_executed << command; });
    tray.Create();
    ASSERT_NE(tray.Icon(), nullptr);

    // Minimised first, so that the check below shows hiding to clear the minimised state as well.
    m_window.showMinimized();
    tray.Hide({m_pane});
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_FALSE(m_window.isMinimized());
    EXPECT_FALSE(m_pane->isVisible());
    EXPECT_EQ(tray.Menu()->defaultAction(), tray.Menu()->Item(ids::ID_TRAY_RESTORE));
    // Emitting the signal takes the place of a click. The callback only records the command, so
    // the window stays hidden until Restore is called.
    emit tray.Icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(m_executed, QList<int>{ids::ID_TRAY_RESTORE});

    EXPECT_EQ(tray.Restore(), QList<QDockWidget*>{m_pane});
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_TRUE(m_window.isVisible());
    EXPECT_EQ(tray.Menu()->defaultAction(), tray.Menu()->Item(ids::ID_TRAY_HIDE));
    // The panes are given back once only.
    tray.Hide({});
    // The second Hide was given no panes, so a pane left over from the first round would turn up
    // here.
    EXPECT_TRUE(tray.Restore().isEmpty());
}

} // namespace
