/*
 * Checks the texts of the status bar's lock panes against lock states that the test supplies
 * itself, then against those of a main frame that runs without an X display.
 */
#include "shell/frame/keyboard_locks.h"

#include "tests/shell/startup_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>

#include <gtest/gtest.h>

TEST(KeyboardLockIndicators, EachPaneShowsItsTextOnlyWhileItsLockIsOn)
{
    QStatusBar bar;
    std::optional<KeyboardLocks> locks = KeyboardLocks{true, false, false};
    // The reader captures the variable by reference, so a later assignment to it is what the next
    // refresh sees.
    KeyboardLockIndicators indicators(&bar, [&locks] { return locks; });
    EXPECT_EQ(indicators.Texts(), (QStringList{"CAP", "", ""}));

    locks = KeyboardLocks{false, true, true};
    indicators.Refresh();
    EXPECT_EQ(indicators.Texts(), (QStringList{"", "NUM", "SCRL"}));

    // A key released anywhere in the program reads the states again.
    locks = KeyboardLocks{true, true, false};
    QEvent release(QEvent::KeyRelease);
    // Sent to the status bar, with no call to Refresh.
    QCoreApplication::sendEvent(&bar, &release);
    EXPECT_EQ(indicators.Texts(), (QStringList{"CAP", "NUM", ""}));

    locks.reset();
    indicators.Refresh();
    EXPECT_EQ(indicators.Texts(), (QStringList{"", "", ""})) << "no keyboard state: all off";
}

TEST_F(MainFrameTest, TheStatusBarEndsWithTheLockPanesOffWithoutAnXKeyboard)
{
    ASSERT_FALSE(ReadXKeyboardLocks().has_value()) << "the tests run without an X display";
    EXPECT_EQ(m_frame->LockIndicators().Texts(), (QStringList{"", "", ""}));
}
