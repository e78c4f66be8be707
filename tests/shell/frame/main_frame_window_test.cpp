// The main window as a window among others: its size on small screens, its floating panes and
// the tray, its menus' check marks and its tool tips.

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "resources/command_ids.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/tray_menu.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "tests/shell/startup_fixture.h"

#include <QDockWidget>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

namespace {

// Gives posted layout and window events time to take effect, in five rounds of event processing
// with a 10 ms wait after each. A single pass may fall short where handling one event posts
// another, as a resize does with a new layout.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

/// True when every shown button of `bar` lies inside the bar.
bool ButtonsInside(const CWrapFixedToolBar& bar)
{
    // An empty rectangle stands for a button that is not shown and is skipped. A button only
    // partly outside fails too, since contains() needs the whole rectangle.
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const QRect item = bar.GetItemRect(i);
        if (!item.isEmpty() && !bar.rect().contains(item))
            return false;
    }
    return true;
}

TEST_F(MainFrameTest, TheWindowResizesTo640By480WithEveryBarOnMoreRows)
{
    m_frame->showNormal();
    m_frame->resize(640, 480);
    Settle();
    EXPECT_EQ(m_frame->size(), QSize(640, 480));
    // Both the minimum set on the window and the one its layout asks for are checked, since either
    // could keep it taller than 480.
    EXPECT_LE(m_frame->minimumSize().height(), 480);
    EXPECT_LE(m_frame->minimumSizeHint().height(), 480);

    CWrapFixedToolBar* bars[] = {m_frame->MainToolBar(), m_frame->QuickNavToolBar()};
    for (CWrapFixedToolBar* bar : bars) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_LE(bar->width(), 640);
        // The height must be just what the bar asks for at its present width: less would cut off a
        // row, more would leave an empty strip.
        EXPECT_EQ(bar->height(), bar->heightForWidth(bar->width()));
        EXPECT_TRUE(ButtonsInside(*bar));
    }
    EXPECT_GT(m_frame->MainToolBar()->GetRowCount(), 1);
    EXPECT_TRUE(m_frame->AppStatusBar()->isVisible());
    EXPECT_TRUE(m_frame->statusBar()->isVisible());
    // The panes below the bars keep room of their own.
    EXPECT_GT(m_frame->Splitter()->height(), 0);
    EXPECT_LE(m_frame->statusBar()->geometry().bottom(), 480);
}

TEST_F(MainFrameTest, AStoredPlacementLargerThanTheScreenComesBackFitted)
{
    const QRect available = m_frame->screen()->availableGeometry();
    m_frame->showNormal();
    // On a 1920 by 1080 area at the origin this asks for 5760 by 3240 at -300, -200, so neither
    // position nor size can be restored as it was.
    m_frame->setGeometry(available.left() - 300, available.top() - 200, available.width() * 3,
                         available.height() * 3);
    Settle();
    Close(m_app);

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    // m_frame still points at the window of the run just closed, so it is fetched from the new
    // application before any use.
    m_frame = m_app->GetMainFrame();
    Settle();
    // frameGeometry() includes the title bar and borders, so the window has to fit with its
    // decoration; the failure message prints the geometry without it.
    EXPECT_TRUE(available.contains(m_frame->frameGeometry()))
        << m_frame->geometry().x() << "," << m_frame->geometry().y() << " "
        << m_frame->geometry().width() << "x" << m_frame->geometry().height();
}

TEST_F(MainFrameTest, AFloatingPaneComesBackShownAndOwnedByTheWindow)
{
    m_frame->CalendarPane()->setFloating(true);
    Settle();
    Close(m_app);

    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    Settle();
    QDockWidget* pane = m_frame->CalendarPane();
    ASSERT_TRUE(pane->isFloating());
    EXPECT_TRUE(pane->isVisible());
    // Its owner window keeps it above the main window.
    ASSERT_NE(pane->windowHandle(), nullptr);
    EXPECT_EQ(pane->windowHandle()->transientParent(), m_frame->windowHandle());
    EXPECT_FALSE(m_frame->RecordPreviewPane()->isFloating());
}

TEST_F(MainFrameTest, KeysInAFloatingPaneGoThroughTheWindowsKeyboardContext)
{
    QDockWidget* pane = m_frame->DayViewPane();
    pane->setFloating(true);
    pane->show();
    Settle();
    QSignalSpy executed(m_frame, &CMainFrame::commandExecuted);
    // The key goes to the pane's content, whose top-level window is now the floating pane and not
    // the main window. A count of exactly one also rules out the command running twice.
    QTest::keyClick(pane->widget(), Qt::Key_F5);
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed.first().first().toInt(), ids::ID_REFRESH);
}

TEST_F(MainFrameTest, TrayMenuItemsFollowTheirCommandsUpdateHandlers)
{
    TrayMenu* menu = m_frame->GetTrayMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    // Synchronize Now is the window's command: chosen in the tray, the window runs it.
    ASSERT_NE(menu->Item(ids::ID_SYNC_NOW), nullptr);
    EXPECT_TRUE(menu->Item(ids::ID_SYNC_NOW)->isEnabled());
    QSignalSpy synchronised(m_frame, &CMainFrame::commandExecuted);
    menu->Item(ids::ID_SYNC_NOW)->trigger();
    ASSERT_EQ(synchronised.count(), 1);
    EXPECT_EQ(synchronised.first().first().toInt(), ids::ID_SYNC_NOW);
    ASSERT_NE(menu->Item(ids::ID_NEW_RECORD), nullptr);
    EXPECT_TRUE(menu->Item(ids::ID_NEW_RECORD)->isEnabled());
    EXPECT_FALSE(menu->Item(ids::ID_TRAY_RESTORE)->isEnabled());
    // Without a notification area there is no hiding to it.
    EXPECT_FALSE(menu->Item(ids::ID_TRAY_HIDE)->isEnabled());

    // The window is hidden directly, because the tray's own hide item is disabled here. The signal
    // is then emitted again so that the restore item is brought up to date.
    m_frame->hide();
    emit menu->aboutToShow();
    ASSERT_TRUE(menu->Item(ids::ID_TRAY_RESTORE)->isEnabled());
    QSignalSpy executed(m_frame, &CMainFrame::commandExecuted);
    menu->Item(ids::ID_TRAY_RESTORE)->trigger();
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed.first().first().toInt(), ids::ID_TRAY_RESTORE);
    EXPECT_TRUE(m_frame->isVisible());
}

/// The program started on a desktop with a notification area.
class TrayFrameTest : public MainFrameTest {
protected:
    // GoogleTest constructs the whole fixture before it calls SetUp and destroys it after
    // TearDown, so this member covers both.
    ScopedNotificationArea m_notificationArea{true};
};

TEST_F(TrayFrameTest, FloatingPanesGoIntoTheTrayWithTheWindowAndComeBack)
{
    ASSERT_NE(m_frame->TrayIcon(), nullptr);
    QDockWidget* shown = m_frame->DayViewPane();
    QDockWidget* closed = m_frame->CalendarPane();
    for (QDockWidget* pane : {shown, closed}) {
        pane->setFloating(true);
        pane->show();
    }
    // One pane is closed before the window hides, so that restoring has to tell a pane hidden
    // along with the window from one that was already closed.
    closed->close();
    Settle();
    TrayMenu* menu = m_frame->GetTrayMenu();
    emit menu->aboutToShow();
    EXPECT_EQ(menu->defaultAction(), menu->Item(ids::ID_TRAY_HIDE));
    ASSERT_TRUE(menu->Item(ids::ID_TRAY_HIDE)->isEnabled());

    menu->Item(ids::ID_TRAY_HIDE)->trigger();
    EXPECT_FALSE(m_frame->isVisible());
    EXPECT_FALSE(shown->isVisible());
    // The default action has to change with the hiding itself: the menu's aboutToShow is not
    // emitted between the trigger and this check.
    EXPECT_EQ(menu->defaultAction(), menu->Item(ids::ID_TRAY_RESTORE));

    // The restore item has to be enabled first, since a disabled action ignores trigger().
    emit menu->aboutToShow();
    menu->Item(ids::ID_TRAY_RESTORE)->trigger();
    Settle();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isFloating());
    EXPECT_FALSE(closed->isVisible());
    EXPECT_EQ(shown->windowHandle()->transientParent(), m_frame->windowHandle());
}

TEST_F(MainFrameTest, ToolTipsWrapAt128PixelsInsideFourPixelMargins)
{
    QToolButton* button = m_frame->MainToolBar()->GetButton(0);
    ASSERT_NE(button, nullptr);
    button->setToolTip(QStringLiteral("Creates a new record of the current kind, dated today, "
                                      "for the client chosen last"));
    const QPoint centre = button->rect().center();
    // Sending the help event straight to the button shows the tip without waiting for the pointer
    // to hover.
    QHelpEvent help(QEvent::ToolTip, centre, button->mapToGlobal(centre));
    QApplication::sendEvent(button, &help);

    QLabel* tip = nullptr;
    // Qt's tip label is a private class, so it is found by its class name among the top-level
    // windows and then used through its QLabel base.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            tip = qobject_cast<QLabel*>(window);
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), button->toolTip());
    EXPECT_EQ(tip->margin(), 4);
    // The text may take 128 pixels and the margin adds 4 on either side, so the limit is 136.
    EXPECT_LE(tip->width(), 128 + 2 * 4);
    EXPECT_GE(tip->height(), 3 * tip->fontMetrics().lineSpacing());
    QToolTip::hideText();
}

} // namespace
