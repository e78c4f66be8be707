/*
 * Tests the stopwatch behind the time record dialog: start, pause, stop, timer ticks, opening and
 * closing the dialog, and the drawing of its buttons. The running state sits in a global table
 * with one entry per record id, while the dialog only displays it, so a fake dialog logs what it
 * is told to show. Time moves only when a test sets the pinned clock, which has to happen before
 * the call being measured. State changes are also broadcast as hints, and a log collects them for
 * comparison.
 */
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box_rules.h"
#include "entry/time/dialog_timer.h"
#include "entry/time/stopwatch_dialog.h"
#include "resources/resource_module.h"
#include "tests/support/hint_log.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

using namespace dialog_timer;

namespace {

// All times lie in March 2026, where the 13th is a Friday and the 16th a Monday.
QDateTime At(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
}

/// Stands in for the time record dialog: records what the stopwatch shows and asks of it.
class FakeTimeRecordDialog : public StopwatchDialog {
public:
    // Logs one line for each call, such as "0:01:25" while the stopwatch is in use or "0:01:00
    // stopped" when the last argument is 0. The tests compare these lines in order.
    int SetDuration(int hours, int minutes, int seconds, int running) override
    {
        shown << QString::asprintf("%d:%02d:%02d%s", hours, minutes, seconds,
                                   running ? "" : " stopped");
        return 0;
    }
    const CTRecord& WorkingTimeRecord() const override { return record; }
    // A non-zero timerError makes the start fail: the code goes out through the parameter and
    // clockTimer keeps its value.
    bool StartClockTimer(long& error) override
    {
        if (timerError != 0) {
            error = timerError;
            return false;
        }
        clockTimer = true;
        return true;
    }
    void StopClockTimer() override { clockTimer = false; }
    void ShowControl(int controlId, bool show) override { visible[controlId] = show; }
    void RepaintControl(int controlId) override { repainted << controlId; }
    QWidget* Window() override { return &window; }

    /// The indicators shown, in id order.
    QList<int> ShownIndicators() const
    {
        QList<int> ids;
        for (auto it = visible.begin(); it != visible.end(); ++it) {
            if (it.value()) {
                ids << it.key();
            }
        }
        return ids;
    }
    // Hands over the log and leaves it empty, so the next check sees only the lines added since.
    QStringList TakeShown() { return std::exchange(shown, {}); }

    CTRecord record;
    QWidget window;
    long timerError = 0;
    bool clockTimer = false;
    QStringList shown;
    // The last visibility set for each control. A control that was not touched has no entry, so an
    // empty map means that no indicator was set at all.
    QMap<int, bool> visible;
    QList<int> repainted;
};

/// A dialog over a new record whose stopwatch it shows, a pinned clock, an empty stopwatch
/// table and a main frame broadcast that records the notices.
class DialogTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The table is global, so entries left by another test would otherwise be found here.
        GetGlobalTimerManager().clear();
        m_dialog.record.GenUnique();
        m_id = m_dialog.record.GetId();
        // The tick function is given a dialog but no id, so the id of the record on display is put
        // here before a test sends any ticks.
        g_strDialogClockId = m_id;
    }
    void TearDown() override
    {
        GetGlobalTimerManager().clear();
        g_strDialogClockId.clear();
    }

    // Looks up this record's entry and creates an idle one if there is none. The reference points
    // at the table's own entry, so tests can also set a state through it.
    GlobalTimerEntry& TheEntry() { return GetGlobalTimerManager().FindOrAdd(m_id); }
    QString EntryTime()
    {
        const GlobalTimerEntry& entry = TheEntry();
        return QString::asprintf("%d:%02d:%02d", entry.m_nHours, entry.m_nMinutes,
                                 entry.m_nSeconds);
    }
    // Moves the clock first and then presses the button, because the functions measure up to the
    // current time. The expected 1 holds also for presses that change nothing; a failing clock
    // timer returns 0, so that test calls the function directly.
    void Press(int button, const QDateTime& when)
    {
        m_clock.Set(when);
        switch (button) {
        case kStartButton:
            EXPECT_EQ(StartRecordTimer(m_id, m_dialog), 1);
            break;
        case kPauseButton:
            EXPECT_EQ(PauseRecordTimer(m_id, m_dialog), 1);
            break;
        default:
            EXPECT_EQ(StopRecordTimer(m_id, m_dialog), 1);
        }
    }

    SettableClock m_clock;
    HintLog m_hints;
    // The two slots hold the addresses of the clock and the hint log, so both must stay declared
    // above them to outlive them.
    testsupport::ScopedSlot<&SetClock> m_clockSlot{&m_clock};
    testsupport::ScopedSlot<&SetMainFrameBroadcast> m_broadcastSlot{&m_hints};
    FakeTimeRecordDialog m_dialog;
    QString m_id;
};

TEST_F(DialogTimerTest, StopHandsTheMeasuredHoursAndMinutesToTheDialog)
{
    struct Step {
        int button;
        QDateTime when;
    };
    struct Case {
        const char* what;
        QList<Step> presses;
        const char* stopped;
    };
    // Seconds are dropped from the result. Case one measures 40 + 60 = 100 seconds and hands over
    // 0:01:00, leaving out the pause. Case two is 30 + 30 seconds over midnight. Case three runs
    // from Friday 17:30:00 to Monday 8:45:59, which is 63:15:59, so the hours go past 24 without
    // wrapping and the 59 seconds fall away.
    const QList<Case> cases = {
        {"paused and resumed",
         {{kStartButton, At(14, 10, 0, 0)},
          {kPauseButton, At(14, 10, 0, 40)},
          {kStartButton, At(14, 10, 5, 0)},
          {kStopButton, At(14, 10, 6, 0)}},
         "0:01:00 stopped"},
        {"across midnight",
         {{kStartButton, At(14, 23, 59, 30)}, {kStopButton, At(15, 0, 0, 30)}},
         "0:01:00 stopped"},
        {"over a weekend",
         {{kStartButton, At(13, 17, 30, 0)}, {kStopButton, At(16, 8, 45, 59)}},
         "63:15:00 stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Step& press : c.presses) {
            Press(press.button, press.when);
        }
        EXPECT_EQ(m_dialog.shown.last(), c.stopped);
        // Stopping empties the entry as well, so the time handed over is not counted again at the
        // next start.
        EXPECT_EQ(TheEntry().m_nState, kTimerIdle);
        EXPECT_EQ(EntryTime(), "0:00:00");
        EXPECT_FALSE(m_dialog.clockTimer);
        EXPECT_EQ(m_dialog.ShownIndicators(), QList<int>{kIdleIndicator});
        // Each press here changes the state, so exactly one notice per press is expected, with the
        // hint's name and the record id, in the order of the presses.
        QStringList hints;
        for (const Step& press : c.presses) {
            const int hint = press.button == kStartButton   ? HINT_TIMER_STARTED
                             : press.button == kPauseButton ? HINT_TIMER_PAUSED
                                                            : HINT_TIMER_STOPPED;
            hints << HintName(hint) + u' ' + m_id;
        }
        EXPECT_EQ(m_hints.Take(), hints);
        // The cases share one dialog, so its log is emptied here; the hints were already taken by
        // the check above.
        m_dialog.TakeShown();
    }
}

TEST_F(DialogTimerTest, RunningDisplayFollowsTheTicksAndPausesShowTheSeconds)
{
    Press(kStartButton, At(14, 10, 0, 0));
    EXPECT_TRUE(m_dialog.clockTimer);
    EXPECT_EQ(m_dialog.ShownIndicators(), QList<int>{kRunningIndicator});
    // A state change can alter the look of each button, so a start repaints all three.
    EXPECT_EQ(m_dialog.repainted, (QList<int>{kStopButton, kStartButton, kPauseButton}));
    m_clock.Set(At(14, 10, 0, 20));
    TimerDialogTimerProc(m_dialog);
    // 61 seconds pass between two ticks and all of them are counted: the time comes from the
    // clock, not from the number of ticks.
    m_clock.Set(At(14, 10, 1, 21));
    TimerDialogTimerProc(m_dialog);
    Press(kPauseButton, At(14, 10, 1, 25));
    EXPECT_FALSE(m_dialog.clockTimer);
    EXPECT_EQ(m_dialog.ShownIndicators(), QList<int>{kPausedIndicator});
    // Ticks while paused only show the kept time.
    m_clock.Set(At(14, 10, 9, 0));
    TimerDialogTimerProc(m_dialog);
    // In order: the start, the ticks at 20 and 81 seconds, the pause at 85 seconds, and the tick
    // during the pause, which repeats 0:01:25 although the clock is nearly eight minutes further
    // on.
    EXPECT_EQ(m_dialog.TakeShown(),
              (QStringList{"0:00:00", "0:00:20", "0:01:21", "0:01:25", "0:01:25"}));
}

TEST_F(DialogTimerTest, IdleStartTakesTheRecordDurationAndPausedStartResumes)
{
    // An idle stopwatch goes on from the duration already in the record, so five seconds after the
    // start it shows 1:30:05.
    m_dialog.record.SetDurationSpan(1, 30);
    Press(kStartButton, At(14, 10, 0, 0));
    m_clock.Set(At(14, 10, 0, 5));
    TimerDialogTimerProc(m_dialog);
    EXPECT_EQ(m_dialog.TakeShown(), (QStringList{"1:30:00", "1:30:05"}));

    Press(kPauseButton, At(14, 10, 0, 9));
    // Changing the record during the pause must have no effect. Only an idle start reads the
    // duration; this one resumes at 1:30:09, the value shown by the pause.
    m_dialog.record.SetDurationSpan(4, 0);
    Press(kStartButton, At(14, 11, 0, 0));
    EXPECT_EQ(m_dialog.TakeShown(), (QStringList{"1:30:09", "1:30:09"}))
        << "a paused stopwatch keeps its own time";
    // Resuming moves the last tick to the present. Left at 10:00:09, the next advance would add
    // the paused hour to the time.
    EXPECT_EQ(TheEntry().m_lastTick, At(14, 11, 0, 0));
}

TEST_F(DialogTimerTest, IdleStartWithoutADurationStartsFromZero)
{
    // An idle entry that still holds a time, as a failed save in the record list leaves it.
    TheEntry().m_nMinutes = 7;
    Press(kStartButton, At(14, 10, 0, 0));
    // The seven minutes left in the entry are replaced by the record's zero duration, not added to
    // it.
    EXPECT_EQ(m_dialog.TakeShown(), QStringList{"0:00:00"});
}

TEST_F(DialogTimerTest, ButtonsThatChangeNothingSendNothing)
{
    // Stop and pause on an idle stopwatch leave it idle.
    Press(kStopButton, At(14, 10, 0, 0));
    Press(kPauseButton, At(14, 10, 0, 1));
    EXPECT_EQ(GetGlobalTimerManager().size(), 1) << "asking about a record creates its entry";
    EXPECT_EQ(TheEntry().m_nState, kTimerIdle);

    Press(kStartButton, At(14, 10, 0, 2));
    Press(kPauseButton, At(14, 10, 0, 12));
    Press(kPauseButton, At(14, 10, 0, 30));
    // The logs are emptied here so that the checks below see only the two starts.
    m_hints.Take();
    m_dialog.TakeShown();
    // The stopwatch ran from second 2 to second 12, and the second pause at 30 added nothing, so
    // the first start resumes at 0:00:10. The next one finds it running and neither sends a notice
    // nor updates the display.
    Press(kStartButton, At(14, 10, 1, 0));
    Press(kStartButton, At(14, 10, 2, 0));
    EXPECT_EQ(m_hints.Take(), QStringList{"HINT_TIMER_STARTED " + m_id});
    EXPECT_EQ(m_dialog.TakeShown(), QStringList{"0:00:10"});
    EXPECT_EQ(TheEntry().m_lastTick, At(14, 10, 1, 0)) << "the second start changed nothing";
}

TEST_F(DialogTimerTest, ClockTimerFailureIsReportedAndTheStopwatchRunsOn)
{
    RecordingMessageService messages;
    m_dialog.timerError = 1450;
    m_clock.Set(At(14, 10, 0, 0));
    // Called directly because the helper expects 1.
    EXPECT_EQ(StartRecordTimer(m_id, m_dialog), 0);
    ASSERT_EQ(messages.Requests().size(), 1);
    const MessageRequest& request = messages.Requests()[0];
    EXPECT_EQ(
        request.text,
        QStringLiteral("Hourloom failed to setup its timer: Windows CE device error: [1450]."));
    EXPECT_EQ(request.caption, QStringLiteral("Real-Time Clock Problem"));
    // The type also carries other bits, such as the button set, so the mask picks out the icon
    // part for the comparison.
    EXPECT_EQ(request.type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(request.owner, &m_dialog.window);
    // The clock timer only drives the display. The entry is running in spite of the failure, but
    // no notice is sent.
    EXPECT_EQ(TheEntry().m_nState, kTimerRunning);
    EXPECT_TRUE(m_hints.Take().isEmpty());
    EXPECT_TRUE(m_dialog.visible.isEmpty()) << "the state is not shown after a failure";

    // No tick ever arrived, yet the full 12 minutes are there, since the time is worked out from
    // the clock when the stopwatch is stopped.
    Press(kStopButton, At(14, 10, 12, 0));
    EXPECT_EQ(m_dialog.shown.last(), "0:12:00 stopped");
}

TEST_F(DialogTimerTest, OpeningTheDialogShowsAndResumesTheStopwatch)
{
    struct Case {
        int state;
        QStringList shown;
        bool clockTimer;
        QList<int> indicators;
    };
    // All entries have a last tick of 10:00:00 and the dialog opens at 10:02:03. A running one is
    // brought up to date and gets its clock timer, a paused one shows its kept time without the
    // gap, and an idle one leaves the dialog untouched.
    const Case cases[] = {
        {kTimerRunning, {"0:02:03"}, true, {kRunningIndicator}},
        {kTimerPaused, {"0:00:00"}, false, {kPausedIndicator}},
        {kTimerIdle, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        GetGlobalTimerManager().clear();
        FakeTimeRecordDialog dialog;
        // The new dialog's record takes the fixture's id, so it belongs to the same table entry.
        dialog.record.SetId(m_id);
        TheEntry().m_nState = c.state;
        TheEntry().m_lastTick = At(14, 10, 0, 0);
        m_clock.Set(At(14, 10, 2, 3));
        AttachTimerDisplay(m_id, dialog);
        EXPECT_EQ(dialog.shown, c.shown);
        EXPECT_EQ(dialog.clockTimer, c.clockTimer);
        EXPECT_EQ(dialog.ShownIndicators(), c.indicators);
    }
    // Opening only displays a state that already exists, so none of the cases may send a notice.
    EXPECT_TRUE(m_hints.Take().isEmpty());
}

TEST_F(DialogTimerTest, OpeningWithAFailingClockTimerReportsIt)
{
    RecordingMessageService messages;
    TheEntry().m_nState = kTimerRunning;
    TheEntry().m_lastTick = At(14, 10, 0, 0);
    m_dialog.timerError = 8;
    m_clock.Set(At(14, 10, 0, 1));
    AttachTimerDisplay(m_id, m_dialog);
    // The failure is reported once. The elapsed second is still shown, but the indicators are left
    // alone.
    EXPECT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(m_dialog.shown, QStringList{"0:00:01"});
    EXPECT_TRUE(m_dialog.visible.isEmpty());
}

TEST_F(DialogTimerTest, ClosingTheDialogLeavesTheStopwatchRunning)
{
    Press(kStartButton, At(14, 10, 0, 0));
    m_dialog.TakeShown();
    m_clock.Set(At(14, 10, 0, 30));
    // Closing stops the dialog's ticks but not the stopwatch, whose entry stays in the table and
    // keeps its last tick.
    DetachTimerDisplay(m_id, m_dialog);
    EXPECT_FALSE(m_dialog.clockTimer);
    EXPECT_EQ(TheEntry().m_nState, kTimerRunning);
    // The display shows the last tick's value; the half minute is added at the next advance.
    EXPECT_EQ(m_dialog.TakeShown(), QStringList{"0:00:00"});

    FakeTimeRecordDialog reopened;
    reopened.record.SetId(m_id);
    m_clock.Set(At(14, 10, 2, 0));
    AttachTimerDisplay(m_id, reopened);
    // Two minutes since the start, so the time during which the dialog was closed is included.
    EXPECT_EQ(reopened.shown, QStringList{"0:02:00"});
    EXPECT_TRUE(reopened.clockTimer);

    // The paused entry already holds its full time, so closing now shows 0:02:01 and the state
    // stays paused.
    Press(kPauseButton, At(14, 10, 2, 1));
    m_dialog.TakeShown();
    DetachTimerDisplay(m_id, m_dialog);
    EXPECT_EQ(m_dialog.TakeShown(), QStringList{"0:02:01"});
    EXPECT_EQ(TheEntry().m_nState, kTimerPaused);
}

TEST_F(DialogTimerTest, TimerTickAdvancesOnlyTheDialogsRecord)
{
    const QString other = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // Both stopwatches start from the same moment, so the one difference is which record the
    // dialog shows.
    for (const QString& id : {m_id, other}) {
        GlobalTimerEntry& entry = GetGlobalTimerManager().FindOrAdd(id);
        entry.m_nState = kTimerRunning;
        entry.m_lastTick = At(14, 10, 0, 0);
    }
    m_clock.Set(At(14, 10, 0, 9));
    TimerDialogTimerProc(m_dialog);
    EXPECT_EQ(EntryTime(), "0:00:09");
    EXPECT_EQ(GetGlobalTimerManager().FindOrAdd(other).m_nSeconds, 0);
    // The other entry keeps its old last tick, so its nine seconds are not lost; they are still to
    // be counted when it is advanced.
    EXPECT_EQ(GetGlobalTimerManager().FindOrAdd(other).m_lastTick, At(14, 10, 0, 0));
}

TEST_F(DialogTimerTest, WithoutAMainFrameNothingIsBroadcast)
{
    Press(kStartButton, At(14, 10, 0, 0));
    // Returns the receiver installed before, here the fixture's log. With null in its place the
    // stopwatch must go on working without sending notices.
    EXPECT_EQ(SetMainFrameBroadcast(nullptr), &m_hints);
    Press(kPauseButton, At(14, 10, 0, 5));
    Press(kStopButton, At(14, 10, 0, 9));
    EXPECT_EQ(m_hints.Take(), QStringList{"HINT_TIMER_STARTED " + m_id});
    // The stopwatch counted 5 seconds up to the pause, and stopping hands over whole minutes only,
    // so the dialog gets zero.
    EXPECT_EQ(m_dialog.shown.last(), "0:00:00 stopped");
}

TEST(TimerButtons, EachButtonShowsItsStateOrPressedBitmap)
{
    using Item = TimerButtonDrawItem;
    struct Case {
        int controlId, entryState, action, itemState, bitmap;
    };
    // A full draw goes by the timer state: start gives 204 while running and 203 while paused,
    // pause gives 202 while paused and 206 while running. A selection draw goes by the pressed
    // bit, as with the idle stop button's 201 and 205. A focus change and an id that is none of
    // the three buttons give 0, which means no bitmap.
    const Case cases[] = {
        {kStopButton, kTimerRunning, Item::kDrawEntire, 0, 205},
        {kStopButton, kTimerIdle, Item::kDrawSelect, Item::kSelected, 201},
        {kStopButton, kTimerIdle, Item::kDrawSelect, 0, 205},
        {kStartButton, kTimerRunning, Item::kDrawEntire, 0, 204},
        {kStartButton, kTimerPaused, Item::kDrawEntire, 0, 203},
        {kStartButton, kTimerIdle, Item::kDrawSelect, Item::kSelected, 204},
        {kStartButton, kTimerIdle, Item::kDrawSelect, 0, 203},
        {kPauseButton, kTimerPaused, Item::kDrawEntire, 0, 202},
        {kPauseButton, kTimerRunning, Item::kDrawEntire, 0, 206},
        {kPauseButton, kTimerRunning, Item::kDrawSelect, Item::kSelected, 202},
        {kPauseButton, kTimerPaused, Item::kDrawFocus, 0, 0},
        {1053, kTimerIdle, Item::kDrawEntire, 0, 0},
    };
    for (const Case& c : cases) {
        Item item;
        item.controlId = c.controlId;
        item.action = c.action;
        item.state = c.itemState;
        EXPECT_EQ(TimerButtonBitmap(c.entryState, item), c.bitmap)
            << "button " << c.controlId << " state " << c.entryState << " action " << c.action
            << " item state " << c.itemState;
    }
}

/// The program's resource module with a plain image of its own colour for each stopwatch
/// button bitmap (the desktop build of the library may not carry them).
class ButtonBitmapModule : public ResourceModule {
public:
    // Keeps a plain pointer without owning it, so the wrapped module has to outlive this one.
    explicit ButtonBitmapModule(const ResourceModule* texts)
        : m_texts(texts)
    {
    }
    // Steps the hue by 50 for each id: 201 gives 50 and 206 gives 300. All stay below 360, so the
    // six colours differ and a single pixel tells which bitmap was drawn.
    static QRgb ColorOf(int id) { return QColor::fromHsv((id - 200) * 50, 255, 255).rgb(); }

    QString LoadString(int id) const override { return m_texts->LoadString(id); }
    QList<int> StringIds() const override { return m_texts->StringIds(); }
    const MenuResource* LoadMenu(int) const override { return nullptr; }
    const MenuBarResource* LoadMenuBar(int) const override { return nullptr; }
    const AcceleratorTableResource* LoadAccelerators(int) const override { return nullptr; }
    const ToolbarResource* LoadToolbar(int) const override { return nullptr; }
    const BitmapInfo* FindBitmap(int) const override { return nullptr; }
    // Ids outside 201 to 206 give a null image. The others are 24 x 18, smaller than the button
    // rectangle used below, so stretching would be visible.
    QImage LoadBitmap(int id) const override
    {
        if (id < 201 || id > 206) {
            return {};
        }
        QImage image(24, 18, QImage::Format_ARGB32);
        image.fill(ColorOf(id));
        return image;
    }
    QImage LoadIcon(int, int) const override { return {}; }
    bool IsHandheldBuild() const override { return false; }

private:
    const ResourceModule* m_texts;
};

TEST(TimerButtons, DrawingPaintsTheStatesBitmapAtTheButtonsCorner)
{
    ButtonBitmapModule module(GetResourceModule());
    // The wrapped module is fetched one line earlier, before this replaces it. Declared after the
    // new module, the slot is also released before that module is destroyed.
    const testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule> installed(&module);
    GetGlobalTimerManager().clear();
    const QString id = QStringLiteral("00000000000000000000000000000001");
    GetGlobalTimerManager().FindOrAdd(id).m_nState = kTimerRunning;

    QImage canvas(64, 48, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        TimerButtonDrawItem item;
        item.controlId = kStartButton;
        item.action = TimerButtonDrawItem::kDrawEntire;
        // Larger than the 24 x 18 bitmap on purpose of the checks below: drawn at (5, 7) in its
        // own size it covers x 5 to 28 and y 7 to 24, so (28, 24) is coloured and (29, 7) is still
        // white.
        item.rect = QRect(5, 7, 30, 22);
        EXPECT_EQ(DrawTimerButton(id, painter, item), 0);
        item.controlId = kPauseButton;
        // This rectangle covers (4, 6), which the first button does not reach, so any drawing for
        // the focus change would show there.
        item.action = TimerButtonDrawItem::kDrawFocus;
        item.rect = QRect(0, 0, 30, 22);
        EXPECT_EQ(DrawTimerButton(id, painter, item), 0);
    }
    // These tests have no fixture to empty the global table, so it is done here. The painter's
    // block has ended by now, and the canvas can be read.
    GetGlobalTimerManager().clear();
    EXPECT_EQ(canvas.pixel(5, 7), ButtonBitmapModule::ColorOf(204));
    EXPECT_EQ(canvas.pixel(5 + 23, 7 + 17), ButtonBitmapModule::ColorOf(204));
    EXPECT_EQ(canvas.pixel(4, 6), QColor(Qt::white).rgb()) << "a focus change draws nothing";
    EXPECT_EQ(canvas.pixel(5 + 24, 7), QColor(Qt::white).rgb()) << "the bitmap in its own size";
}

} // namespace
