/*
 * Drives a bare widget with made-up mouse events and counts the tap-and-holds that follow, then
 * checks message pumping and the progress window opened while a HandheldApp exists. The gesture
 * tests run in real time, since each case waits out its 800 ms in the event loop. The pumping
 * tests queue work on the shared qApp and count what has run once the pump returns.
 */
#include "core/widgets/tap_and_hold.h"
#include "handheld/handheld_app.h"
#include "handheld/pump_messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

void Send(QWidget& widget, QEvent::Type type, Qt::MouseButton button, const QPoint& point)
{
    // A mouse event carries the buttons still down after it, so a release reports none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, held,
                      Qt::NoModifier);
    // Delivery is synchronous, so the event can live on the stack and the widget need not be
    // shown.
    QCoreApplication::sendEvent(&widget, &event);
}

/// A press at (20, 20), then a move by `moved`, then, after `releaseAfterMs` (never when
/// negative), the release; gives how many tap-and-holds came within 800 ms of the press.
int HoldsAfter(QPoint moved, int releaseAfterMs, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget widget;
    widget.resize(100, 100);
    TapAndHold tap(&widget);
    QSignalSpy held(&tap, &TapAndHold::held);
    Send(widget, QEvent::MouseButtonPress, button, {20, 20});
    Send(widget, QEvent::MouseMove, button, QPoint(20, 20) + moved);
    if (releaseAfterMs >= 0) {
        QTest::qWait(releaseAfterMs);
        Send(widget, QEvent::MouseButtonRelease, button, QPoint(20, 20) + moved);
    }
    // Keeps the total near 800 ms: a release at 200 leaves 600 to wait, and -1 counts as 0 and
    // leaves all 800.
    QTest::qWait(800 - std::max(releaseAfterMs, 0));
    return static_cast<int>(held.count());
}

TEST(TapAndHold, AHeldPressWithinFivePixelsOrARightClickOpensTheMenu)
{
    EXPECT_EQ(HoldsAfter({0, 0}, -1), 1);
    // The limit holds for each axis on its own: (5, -5) is about 7 pixels away in a straight line
    // and still counts.
    EXPECT_EQ(HoldsAfter({5, -5}, -1), 1);
    EXPECT_EQ(HoldsAfter({0, 0}, 0, Qt::RightButton), 1);
}

TEST(TapAndHold, AShortTapOrAPressThatMovesIsNoTapAndHold)
{
    EXPECT_EQ(HoldsAfter({0, 0}, 200), 0);
    EXPECT_EQ(HoldsAfter({6, 0}, -1), 0);
    EXPECT_EQ(HoldsAfter({0, -6}, -1), 0);
}

TEST(PumpPendingMessages, DispatchesWhatWaitsAndKeepsAQuitForTheMainLoop)
{
    int ran = 0;
    QMetaObject::invokeMethod(
        qApp, [&] { ++ran; }, Qt::QueuedConnection);
    QTimer::singleShot(0, qApp, [&] { ++ran; });
    PumpPendingMessages();
    EXPECT_EQ(ran, 2);

    // A long operation in the main loop pumps while a quit arrives: the operation finishes and
    // the main loop still ends.
    bool finished = false;
    QTimer::singleShot(0, qApp, [&] {
        // Queued, so the quit is still waiting when the pump below starts and is met there, not
        // before.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        PumpPendingMessages();
        finished = true;
    });
    QTimer guard;
    guard.setSingleShot(true);
    // If the quit were lost, exec() would return 3 after five seconds instead of hanging the test.
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(finished);
}

} // namespace

TEST(PumpPendingMessages, TheProgramsLongOperationsShowNoWindowHaveNoCancelAndPump)
{
    // Declared outside the block so that the window outlives the app and is used after it below.
    std::unique_ptr<ProgressWindow> progress;
    {
        const HandheldApp app;
        progress = OpenProgressWnd(nullptr, QStringLiteral("Backup"), true);
        ASSERT_NE(dynamic_cast<HiddenProgressWindow*>(progress.get()), nullptr);
    }
    // The program's end gives the shared code its window back.
    EXPECT_EQ(dynamic_cast<HiddenProgressWindow*>(
                  OpenProgressWnd(nullptr, QStringLiteral("Backup"), true).get()),
              nullptr);

    // Compared with a later count, so top-level widgets that already exist don't matter.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    ASSERT_TRUE(progress->BeginModal(QStringLiteral("Backup"), false));
    progress->SetRange(0, 10, 1);
    progress->StepIt();
    progress->Show();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    int ran = 0;
    QTimer::singleShot(0, qApp, [&] { ++ran; });
    progress->PumpMessages(true);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(progress->IsCancelled());
}
