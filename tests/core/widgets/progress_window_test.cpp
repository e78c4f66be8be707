#include "core/widgets/app_window.h"
#include "core/widgets/progress_window.h"
#include "platform/control_id.h"
#include "tests/support/memory_profile.h"
#include "tests/support/qt_print.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/silent_progress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// Caption, percentage and cycling rules

QStringList captionsAfter(ProgressState& state, std::initializer_list<int> positions)
{
    // A move that leaves the caption alone returns no caption and is recorded as "-", so the list
    // keeps one entry per position and a skipped rewrite shows up in the comparison.
    QStringList captions;
    for (const int position : positions) {
        captions.append(state.SetPos(position).caption.value_or(QStringLiteral("-")));
    }
    return captions;
}

// Percentages are cut, not rounded: 2 of 3 is 66.67 and shows as 66%.
TEST(ProgressState, ThreeStepsShowThirds)
{
    ProgressState state(QStringLiteral("Loading"));
    state.SetRange(0, 3, 1);
    EXPECT_EQ(captionsAfter(state, {1, 2, 3}),
              QStringList({"Loading [33%]", "Loading [66%]", "Loading [100%]"}));
}

// With both ends at 0 there is no span to divide by, so no percentage is formed and no move asks
// for a new caption. The position is still stored, even 5, which lies above the upper end.
TEST(ProgressState, EmptyRangeKeepsThePlainTitle)
{
    ProgressState state(QStringLiteral("Loading"));
    state.SetRange(0, 0, 1);
    EXPECT_EQ(captionsAfter(state, {0, 1, 5}), QStringList({"-", "-", "-"}));
    EXPECT_EQ(state.Position(), 5);
}

// With 5000 positions, one percent is 50 steps. Positions 1 to 49 are still at 0%, which does not
// count as a change, so the first caption comes at 50 and the last at 5000, 100 in all. Going back
// to 2500 changes 100% to 50% and therefore yields a caption again: the rule compares for
// difference, not for growth.
TEST(ProgressState, CaptionIsRewrittenOnlyWhenThePercentChanges)
{
    ProgressState state(QStringLiteral("Copying"));
    state.SetRange(0, 5000, 1);
    int updates = 0;
    for (int position = 1; position <= 5000; ++position) {
        updates += state.SetPos(position).caption.has_value() ? 1 : 0;
    }
    EXPECT_EQ(updates, 100);
    EXPECT_EQ(state.SetPos(2500).caption, QStringLiteral("Copying [50%]"));
}

// Multiplying the position by 100 in int would overflow for the large values here, so the
// calculation has to be wider than that. 2,000,000,000 of 2,147,483,647 is 93.1, cut to 93. The
// lower end is subtracted first: 0 within -100 to 100 is 100 of 200, or 50. An empty range such as
// 5 to 5 gives 0 instead of dividing by zero.
TEST(ProgressState, PercentNeverOverflows)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    EXPECT_EQ(ProgressPercent(kMax, 0, kMax), 100);
    EXPECT_EQ(ProgressPercent(2'000'000'000, 0, kMax), 93);
    EXPECT_EQ(ProgressPercent(0, -100, 100), 50);
    EXPECT_EQ(ProgressPercent(7, 5, 5), 0);

    ProgressState state(QStringLiteral("Big"));
    state.SetRange(0, kMax, 1);
    // kMax is odd, so kMax / 2 lies just under one half, and cutting gives 49%, not 50%.
    EXPECT_EQ(state.SetPos(kMax / 2).caption, QStringLiteral("Big [49%]"));
}

// The top value itself is a valid position, so 50 stays 50 and only 51 wraps to 0. The caption
// returned is the bare title, since a percentage means nothing when the bar starts over.
TEST(ProgressState, CyclingWrapsAboveTheTopAndShowsOnlyTheTitle)
{
    ProgressState state(QStringLiteral("Searching"));
    state.SetCycling(true);
    state.SetRange(0, 50, 1);
    ProgressState::Move move = state.SetPos(50);
    EXPECT_EQ(move.position, 50);
    EXPECT_EQ(move.caption, QStringLiteral("Searching"));
    move = state.SetPos(51);
    EXPECT_EQ(move.position, 0);
    EXPECT_EQ(move.caption, QStringLiteral("Searching"));

    // An empty range in cycling mode goes to 0, not to the lower end 10.
    state.SetRange(10, 10, 1);
    EXPECT_EQ(state.SetPos(3).position, 0);
}

// The last valid pixel is one less than the size, so on a 1024 by 768 screen x = 1023 is accepted
// and x = 1024 is not. One bad coordinate rejects the whole pair, as in 5000, 10.
TEST(ProgressState, StoredPositionMustLieOnTheScreen)
{
    const QSize screen(1024, 768);
    const struct {
        int x;
        int y;
        std::optional<QPoint> expected;
    } cases[] = {
        {-1, -1, std::nullopt},         {5000, 10, std::nullopt},   {1024, 0, std::nullopt},
        {0, 768, std::nullopt},         {10, -3, std::nullopt},     {0, 0, QPoint(0, 0)},
        {1023, 767, QPoint(1023, 767)}, {120, 90, QPoint(120, 90)},
    };
    for (const auto& c : cases) {
        // The streamed coordinates tell which row of the table failed.
        EXPECT_EQ(RestoredProgressPosition(c.x, c.y, screen), c.expected) << c.x << "," << c.y;
    }
}

// Pumping by elapsed time

TEST(ProgressPump, PumpsOnTheFirstPassThenOnlyWhenTheIntervalWentBy)
{
    // The pump is set up with an interval of 50 and a clock reading on every fourth pass. The
    // lambda captures the time by reference, so assigning to it moves the clock for the pump
    // already built.
    SilentProgress window(QStringLiteral("Loading"), true);
    qint64 now = 1000;
    int clockReads = 0;
    ProgressPump pump(&window, 50, 4, [&] {
        ++clockReads;
        return now;
    });
    const auto pumpsIn = [&pump](int passes) {
        int pumped = 0;
        for (int pass = 0; pass < passes; ++pass) {
            pumped += pump.Pass() ? 1 : 0;
        }
        return pumped;
    };
    EXPECT_EQ(pumpsIn(1), 1);
    // Within the interval passes pump nothing and read the clock every fourth pass only.
    now = 1049;
    EXPECT_EQ(pumpsIn(40), 0);
    // One reading belongs to the first pass and ten to the 40 passes after it, 11 in all.
    EXPECT_EQ(clockReads, 1 + 40 / 4);
    // Once due, the next pass that reads the clock pumps; the interval starts again there.
    now = 1050;
    // Exactly 50 after the pump at 1000 counts as due. Four passes are run because any four in a
    // row contain one clock reading. The new interval starts at 1050, so 1099 is 49 later and too
    // early, while 1100 is due.
    EXPECT_EQ(pumpsIn(4), 1);
    now = 1099;
    EXPECT_EQ(pumpsIn(8), 0);
    now = 1100;
    EXPECT_EQ(pumpsIn(4), 1);
    EXPECT_EQ(window.Log().pumps, 3);
}

TEST(ProgressPump, CancelDuringAPumpIsSeenByTheLoop)
{
    SilentProgress window(QStringLiteral("Loading"), true);
    // A limit of zero steps lets the cancel come without any StepIt. Pass still returns true,
    // since it reports only that a pump ran; a loop has to ask IsCancelled separately.
    window.CancelAfterSteps(0);
    qint64 now = 0;
    ProgressPump pump(&window, 50, 1, [&] { return now; });
    ASSERT_TRUE(pump.Pass());
    EXPECT_TRUE(window.IsCancelled());
}

// An operation may run without a window: Pass accepts the null pointer, returns false and does not
// even read the clock.
TEST(ProgressPump, WithoutAWindowNothingHappens)
{
    int clockReads = 0;
    ProgressPump pump(nullptr, 50, 1, [&] { return ++clockReads; });
    EXPECT_FALSE(pump.Pass());
    EXPECT_EQ(clockReads, 0);
}

// The window, offscreen

class ProgressWindowTest : public testing::Test {
protected:
    // The main window gets a fixed place and is shown first, because later tests measure centring
    // against its frame and check that it becomes the active window.
    void SetUp() override
    {
        main.setGeometry(100, 100, 600, 400);
        main.show();
    }

    static const QString& Section()
    {
        static const QString section = QStringLiteral("ProgressSettings");
        return section;
    }

    // The order of these members matters, since they are destroyed in reverse. The slot goes
    // first, while the window it was given still exists, and the profile goes last.
    MemoryProfile profile;
    QWidget main;
    testsupport::ScopedSlot<&SetMainWnd, &GetMainWnd> m_mainWindow{&main};
};

TEST_F(ProgressWindowTest, CaptionTextAndBarFollowTheOperation)
{
    CProgressWnd progress(nullptr, QStringLiteral("Loading"));
    QWidget* window = progress.Window();
    ASSERT_NE(window, nullptr);
    // No parent was passed, so the window must have taken the registered main window as its
    // parent.
    EXPECT_EQ(window->parentWidget(), &main);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Loading"));
    EXPECT_EQ(FindCtl<QPushButton>(window, IDC_PROGRESS_CANCEL)->text(),
              QStringLiteral(" Cancel "));

    progress.SetText(u"Loading %d records...", {3});
    EXPECT_EQ(FindCtl<QLabel>(window, IDC_PROGRESS_TEXT)->text(),
              QStringLiteral("Loading 3 records..."));
    // Formatted text is cut to 511 characters, so the 600 given here do not arrive whole.
    progress.SetText(u"%s", {QString(600, u'x')});
    EXPECT_EQ(FindCtl<QLabel>(window, IDC_PROGRESS_TEXT)->text().size(), 511);

    progress.SetRange(0, 3, 1);
    QStringList captions;
    for (int step = 0; step < 3; ++step) {
        // StepIt returns the position before the step, which is why the first call gives 0
        // although the bar then stands at 1.
        EXPECT_EQ(progress.StepIt(), step);
        captions.append(window->windowTitle());
    }
    EXPECT_EQ(captions, QStringList({"Loading [33%]", "Loading [66%]", "Loading [100%]"}));
    EXPECT_EQ(FindCtl<QProgressBar>(window, IDC_PROGRESS_BAR)->value(), 3);
}

TEST_F(ProgressWindowTest, BarMovesAtOnceAndIsDrawnByTheNextPump)
{
    CProgressWnd progress(nullptr, QStringLiteral("Loading"));
    auto* bar = FindCtl<QProgressBar>(progress.Window(), IDC_PROGRESS_BAR);
    // Every step moves the fill by a tenth of the bar, far more than a chunk.
    progress.SetRange(0, 10, 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress.Window()));
    // Paint events left over from showing the window are handled before the counter is attached;
    // otherwise they could be counted as drawing caused by the steps.
    QApplication::processEvents();
    class PaintCounter : public QObject {
    public:
        int paints = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            // Returning false lets the event go on to the bar, so counting does not suppress the
            // drawing.
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);

    for (int step = 1; step <= 5; ++step) {
        progress.StepIt();
        EXPECT_EQ(bar->value(), step);
    }
    // A QProgressBar normally repaints inside setValue once its fill has moved far enough, so a
    // count of zero shows that drawing is held back while the value already changes.
    EXPECT_EQ(counter.paints, 0) << "a step waits for the pump to be drawn";
    progress.PumpMessages(false);
    EXPECT_GE(counter.paints, 1) << "the pump draws the bar where it stands";
    bar->removeEventFilter(&counter);
}

TEST_F(ProgressWindowTest, ControlsKeepTheirPlaces)
{
    CProgressWnd withCancel(nullptr, QStringLiteral("A"));
    CProgressWnd withoutCancel(nullptr, QStringLiteral("B"), false, false);
    const QWidget* window = withCancel.Window();
    const QRect text = FindCtl(window, IDC_PROGRESS_TEXT)->geometry();
    const QRect button = FindCtl(window, IDC_PROGRESS_CANCEL)->geometry();
    const QRect bar = FindCtl(window, IDC_PROGRESS_BAR)->geometry();
    EXPECT_EQ(text.topLeft(), QPoint(10, 10));
    EXPECT_EQ(window->width(), 410);
    EXPECT_EQ(button.right(), text.right());
    // QRect::bottom() and right() name the last pixel inside the rectangle, so 1 is added to reach
    // the edge before the gap of 10. A text ending at pixel 39 would put the button at 50.
    EXPECT_EQ(button.top(), text.bottom() + 1 + 10);
    EXPECT_EQ(bar.left(), text.left());
    EXPECT_EQ(bar.right() + 1, button.left() - 10);
    EXPECT_EQ(window->height(), button.bottom() + 1 + 10);

    // Without Cancel the row stays, so both windows are the same size.
    EXPECT_EQ(FindCtl(withoutCancel.Window(), IDC_PROGRESS_CANCEL), nullptr);
    EXPECT_EQ(withoutCancel.Window()->size(), window->size());
}

TEST_F(ProgressWindowTest, CancelInModalStateClosesAndFreesTheMainWindow)
{
    CProgressWnd progress(nullptr, QStringLiteral("Deleting"));
    ASSERT_TRUE(progress.BeginModal(QString(), false));
    QWidget* window = progress.Window();
    EXPECT_EQ(QApplication::activeModalWidget(), window);
    // A known place is set before the cancel, so that the profile values read at the end can only
    // come from saving the position when the window closes.
    window->move(40, 30);
    progress.SetRange(0, 10, 1);
    progress.StepIt();
    progress.StepIt();

    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(progress.Window(), nullptr);
    EXPECT_FALSE(progress.IsModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // After the cancel the position is frozen at 2. StepIt returns 2 without advancing, because
    // SetPos, which also returns the earlier position, would otherwise give 3. Both calls must
    // work although the window is gone, since a loop may make them before it notices the cancel.
    EXPECT_EQ(progress.StepIt(), 2);
    EXPECT_EQ(progress.SetPos(9), 2);
    EXPECT_EQ(profile.GetProfileInt(Section(), QStringLiteral("X"), -1), 40);
    EXPECT_EQ(profile.GetProfileInt(Section(), QStringLiteral("Y"), -1), 30);
}

TEST_F(ProgressWindowTest, ButtonReleaseOverCancelCancelsAModalPump)
{
    CProgressWnd progress(nullptr, QStringLiteral("Moving"));
    QWidget* other = FindCtl(progress.Window(), IDC_PROGRESS_TEXT);
    // The release is posted without a press before it, so the button's own click handling does not
    // fire and only the pump can turn it into a cancel. The event queue takes ownership of the
    // allocated event.
    const auto postRelease = [](QWidget* target) {
        const QPointF local(target->width() / 2.0, target->height() / 2.0);
        QCoreApplication::postEvent(
            target, new QMouseEvent(QEvent::MouseButtonRelease, local, target->mapToGlobal(local),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };

    postRelease(progress.CancelButton());
    progress.PumpMessages(false);
    EXPECT_FALSE(progress.IsCancelled()) << "only a modal window takes a bare release";

    ASSERT_TRUE(progress.BeginModal(QString(), false));
    // In modal state the target still matters: a release over the text is not a cancel.
    postRelease(other);
    progress.PumpMessages(false);
    EXPECT_FALSE(progress.IsCancelled());
    // Pending activation is settled first and the main window is required not to be active;
    // without this the last check could pass with nothing having brought it forward.
    QApplication::processEvents();
    ASSERT_NE(QApplication::activeWindow(), &main);
    postRelease(progress.CancelButton());
    progress.PumpMessages(false);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(progress.Window(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main) << "the main window comes to the front";
}

TEST_F(ProgressWindowTest, CyclingBarWrapsUnderThePlainTitle)
{
    CProgressWnd progress(nullptr, QStringLiteral("Searching"));
    progress.SetCycling(true);
    // SetRange is not called, so the wrap after 50 comes from the range the window has without it.
    // The 51st step returns the old position 50 while the bar already shows 0.
    for (int step = 0; step < 50; ++step) {
        progress.StepIt();
    }
    const auto* bar = FindCtl<QProgressBar>(progress.Window(), IDC_PROGRESS_BAR);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(progress.StepIt(), 50);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(progress.Window()->windowTitle(), QStringLiteral("Searching"));
}

TEST_F(ProgressWindowTest, EscapeCancelsOnlyWhenThePumpIsToldSo)
{
    CProgressWnd progress(nullptr, QStringLiteral("Importing"));
    QWidget* window = progress.Window();
    // The counter proves that the first Escape was really delivered and then ignored. Without it,
    // a key still waiting in the queue would look the same as one that does not cancel.
    int escapesSeen = 0;
    class EscapeCounter : public QObject {
    public:
        explicit EscapeCounter(int& count)
            : m_count(count)
        {
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                ++m_count;
            }
            return false;
        }

    private:
        int& m_count;
    } counter(escapesSeen);
    window->installEventFilter(&counter);
    const auto postEscape = [window] {
        QCoreApplication::postEvent(
            window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };

    postEscape();
    progress.PumpMessages(false);
    EXPECT_EQ(escapesSeen, 1);
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_TRUE(window->isVisible());

    postEscape();
    progress.PumpMessages(true);
    EXPECT_TRUE(progress.IsCancelled());
    // The window pointer is used after the cancel, so the test relies on a cancelled window that
    // is not modal being hidden, not deleted. In modal state, by contrast, Window() returns null
    // after a cancel.
    EXPECT_FALSE(window->isVisible());
    // A cancelled window stays hidden however the caller goes on.
    progress.SetRange(0, 4, 1);
    progress.StepIt();
    EXPECT_FALSE(window->isVisible());
    window->removeEventFilter(&counter);
}

TEST_F(ProgressWindowTest, RemembersItsPositionOnTheScreen)
{
    profile.WriteProfileInt(Section(), QStringLiteral("X"), 120);
    profile.WriteProfileInt(Section(), QStringLiteral("Y"), 90);
    {
        CProgressWnd progress(nullptr, QStringLiteral("Backup"));
        EXPECT_EQ(progress.Window()->pos(), QPoint(120, 90));
        // Leaving the block destroys the progress object, which writes the moved position to the
        // profile without any cancel.
        progress.Window()->move(150, 60);
    }
    EXPECT_EQ(profile.GetProfileInt(Section(), QStringLiteral("X"), -1), 150);
    EXPECT_EQ(profile.GetProfileInt(Section(), QStringLiteral("Y"), -1), 60);

    // Only X is spoiled; Y keeps the valid 60. The pair is still dropped as a whole and the window
    // is centred on the main window.
    profile.WriteProfileInt(Section(), QStringLiteral("X"), 5000);
    CProgressWnd progress(nullptr, QStringLiteral("Backup"));
    const QPoint centre = progress.Window()->frameGeometry().center();
    // Centred before its first show, when the frame around it is not known yet.
    const QPoint offset = centre - main.frameGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 4) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 4) << offset.y();
}

TEST_F(ProgressWindowTest, QuitWhilePumpingStopsThePumpAndWaitsForTheMainLoop)
{
    CProgressWnd progress(nullptr, QStringLiteral("Restoring"));
    // A quit that arrives during an operation must not be swallowed by the pump. It is marked as
    // pending and left for the main loop, and it does not count as a cancel by the user.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    progress.PumpMessages(true);
    EXPECT_TRUE(IsAppQuitPending());
    EXPECT_FALSE(progress.IsCancelled());

    // Later events wait too: the pump no longer runs.
    QObject probe;
    int probeEvents = 0;
    class Counter : public QObject {
    public:
        Counter(int& count, QEvent::Type type)
            : m_count(count)
            , m_type(type)
        {
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == m_type) {
                ++m_count;
                // Returning true consumes the event. For the quit this is essential, as the
                // application would otherwise act on it in the middle of the test run.
                return true;
            }
            return false;
        }

    private:
        int& m_count;
        QEvent::Type m_type;
    };
    Counter probeCounter(probeEvents, QEvent::User);
    probe.installEventFilter(&probeCounter);
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
    progress.PumpMessages(true);
    EXPECT_EQ(probeEvents, 0);

    // The quit is still queued for the main loop; take it here instead of quitting.
    int quits = 0;
    Counter quitCounter(quits, QEvent::Quit);
    QCoreApplication::instance()->installEventFilter(&quitCounter);
    // Only quit events addressed to the application object are sent here, so the probe's event
    // stays queued for the check at the end.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::Quit);
    QCoreApplication::instance()->removeEventFilter(&quitCounter);
    EXPECT_EQ(quits, 1);
    // The pending flag outlives the progress window. Left set, it would keep the pump from running
    // in the tests that follow.
    SetAppQuitPending(false);

    // The probe's event was held back, not lost: sent directly, it arrives exactly once.
    QCoreApplication::sendPostedEvents(&probe, QEvent::User);
    EXPECT_EQ(probeEvents, 1);
}

// The silent stand-in that tests of long operations use

TEST(SilentProgress, OperationStopsWhereTheUserCancels)
{
    // While the factory is in scope, OpenProgressWnd yields the silent window, so the loop below
    // runs as it would in a real operation.
    SilentProgressFactory progressWindows;
    progressWindows.CancelAfterSteps(2);
    int done = 0;
    {
        const std::unique_ptr<ProgressWindow> progress =
            OpenProgressWnd(nullptr, QStringLiteral("Marking"), true);
        progress->BeginModal(QString(), false);
        progress->SetText(u"%d records", {4});
        progress->SetRange(0, 4, 1);
        for (int record = 0; record < 4; ++record) {
            ++done;
            progress->StepIt();
            // The cancel takes effect in the pump, after the step. Record 0 makes one step and
            // goes on; record 1 makes the second, the pump cancels and the loop breaks. So two
            // records are done and the caption stops at 2 of 4, or 50%.
            progress->PumpMessages(true);
            if (progress->IsCancelled()) {
                break;
            }
        }
    }
    EXPECT_EQ(done, 2);
    // The log belongs to the factory and stays readable after the window is destroyed at the end
    // of the block, which is what lets the destroyed flag be checked. The assertion on the size
    // guards the call to front() below.
    ASSERT_EQ(progressWindows.Opened().size(), 1u);
    const ProgressLog& log = *progressWindows.Opened().front();
    EXPECT_EQ(log.title, QStringLiteral("Marking"));
    EXPECT_EQ(log.texts, QStringList({"4 records"}));
    EXPECT_EQ(log.caption, QStringLiteral("Marking [50%]"));
    EXPECT_TRUE(log.cancelled);
    EXPECT_TRUE(log.destroyed);
}

} // namespace
