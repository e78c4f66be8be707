/*
 * Connects the open time record dialog with the global stopwatch table. The table entry holds the
 * state and the elapsed time and outlives the dialog, whose clock timer just advances and redraws
 * it. The buttons follow one path: change the entry, update the displayed time, refresh the
 * indicators and buttons, then broadcast the change. g_strDialogClockId has to name the dialog's
 * record before the clock timer ticks, because a tick carries no identifier of its own.
 */
#include "entry/time/dialog_timer.h"

#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/window_helpers.h"
#include "entry/time/record_time_setting.h"
#include "entry/time/stopwatch_dialog.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QPainter>

QString g_strDialogClockId;

namespace dialog_timer {

namespace {

// Looking up an entry can create it, so even a query for the state or a button's drawing may add
// an idle one. The result refers to the table's own entry, and changes through it are seen by
// later lookups.
GlobalTimerEntry& Entry(const QString& id)
{
    return GetGlobalTimerManager().FindOrAdd(id);
}

/// The dialog's running display of the entry's time.
void ShowRunning(const QString& id, StopwatchDialog& dialog)
{
    const GlobalTimerEntry& entry = Entry(id);
    // The last argument is 1 for a running display; StopRecordTimer passes 0 for the final
    // duration.
    dialog.SetDuration(entry.m_nHours, entry.m_nMinutes, entry.m_nSeconds, 1);
}

/// Starts the dialog's clock timer; a timer that cannot be created is reported to the user.
bool StartClock(StopwatchDialog& dialog)
{
    long error = 0;
    if (dialog.StartClockTimer(error)) {
        return true;
    }
    AppMessageBox(dialog.Window(),
                  FormatText(GetResString(ids::IDS_HOURLOOM_FAILED_TO_SETUP_ITS), {error}),
                  GetResString(ids::IDS_REAL_TIME_CLOCK_PROBLEM), MB_ICONEXCLAMATION);
    return false;
}

/// Tells every view and pane that the working record's stopwatch changed.
void Announce(StopwatchDialog& dialog, int hint)
{
    // The identifier comes from the dialog's working record, not from the id given to the timer
    // functions. The list is a local, so the pointer in the broadcast is good only until this
    // function returns.
    const VORecPtrCol ids{dialog.WorkingTimeRecord().GetId()};
    BroadcastToMainFrame(hint, &ids);
}

int StateIndicator(int state)
{
    switch (state) {
    case kTimerRunning:
        return kRunningIndicator;
    case kTimerPaused:
        return kPausedIndicator;
    // States other than running and paused show the idle indicator, so one of the three is always
    // visible.
    default:
        return kIdleIndicator;
    }
}

} // namespace

// Reads the state from the table, so callers have to change the entry first. The buttons are
// repainted because their bitmaps depend on that state too.
void ShowTimerState(const QString& id, StopwatchDialog& dialog)
{
    const int shown = StateIndicator(Entry(id).m_nState);
    for (const int indicator : {kIdleIndicator, kRunningIndicator, kPausedIndicator}) {
        dialog.ShowControl(indicator, indicator == shown);
    }
    for (const int button : {kStopButton, kStartButton, kPauseButton}) {
        dialog.RepaintControl(button);
    }
}

void AttachTimerDisplay(const QString& id, StopwatchDialog& dialog)
{
    GlobalTimerEntry& entry = Entry(id);
    if (entry.m_nState == kTimerRunning) {
        // Brings the entry up to date before it is shown, as no dialog clock was advancing it
        // while the dialog was closed.
        entry.Advance();
        ShowRunning(id, dialog);
        if (!StartClock(dialog)) {
            return;
        }
    } else if (entry.m_nState == kTimerPaused) {
        ShowRunning(id, dialog);
    } else {
        return;
    }
    ShowTimerState(id, dialog);
}

// The entry's state is left alone: a running stopwatch stays running in the table, and the next
// AttachTimerDisplay picks it up.
void DetachTimerDisplay(const QString& id, StopwatchDialog& dialog)
{
    const int state = Entry(id).m_nState;
    if (state == kTimerRunning) {
        ShowRunning(id, dialog);
        dialog.StopClockTimer();
    } else if (state == kTimerPaused) {
        ShowRunning(id, dialog);
    }
}

void TimerDialogTimerProc(StopwatchDialog& dialog)
{
    Entry(g_strDialogClockId).Advance();
    ShowRunning(g_strDialogClockId, dialog);
}

int StartRecordTimer(const QString& id, StopwatchDialog& dialog)
{
    GlobalTimerEntry& entry = Entry(id);
    // Returning early keeps a second press from creating another clock timer or broadcasting the
    // start again.
    if (entry.m_nState == kTimerRunning) {
        return 1;
    }
    // The entry is running from here on. If the clock timer then fails, the function returns 0
    // before the indicators change and before the broadcast.
    entry.Start(dialog.WorkingTimeRecord().Spans().Duration());
    ShowRunning(id, dialog);
    if (!StartClock(dialog)) {
        return 0;
    }
    ShowTimerState(id, dialog);
    Announce(dialog, HINT_TIMER_STARTED);
    return 1;
}

int StopRecordTimer(const QString& id, StopwatchDialog& dialog)
{
    GlobalTimerEntry& entry = Entry(id);
    if (entry.m_nState == kTimerIdle) {
        return 1;
    }
    // Only a running stopwatch has a clock timer to stop; for a paused one PauseRecordTimer has
    // already stopped it.
    if (entry.m_nState == kTimerRunning) {
        dialog.StopClockTimer();
    }
    // The last stretch of time is added while the state is still running; once the entry is idle
    // it would be lost.
    entry.Advance();
    entry.m_nState = kTimerIdle;
    // Seconds are dropped: 1 h 29 min 50 s is handed over as 1, 29, 0. The values are copied and
    // the entry is looked up again after SetDuration, so the code does not rely on the old
    // reference across that call.
    const int hours = entry.m_nHours;
    const int minutes = entry.m_nMinutes;
    dialog.SetDuration(hours, minutes, 0, 0);
    Entry(id).ClearTime();
    ShowTimerState(id, dialog);
    Announce(dialog, HINT_TIMER_STOPPED);
    return 1;
}

int PauseRecordTimer(const QString& id, StopwatchDialog& dialog)
{
    GlobalTimerEntry& entry = Entry(id);
    if (entry.m_nState != kTimerRunning) {
        return 1;
    }
    dialog.StopClockTimer();
    // As in StopRecordTimer, the time is advanced before the state changes, so the part since the
    // last tick counts.
    entry.Advance();
    entry.m_nState = kTimerPaused;
    ShowRunning(id, dialog);
    ShowTimerState(id, dialog);
    Announce(dialog, HINT_TIMER_PAUSED);
    return 1;
}

int TimerButtonBitmap(int entryState, const TimerButtonDrawItem& item)
{
    struct ButtonBitmaps {
        int controlId;
        // The stop button has -1 because it has no active look, and its active bitmap of 0 is not
        // meant to be drawn.
        int activeState; ///< the entry state in which the button shows as active, or -1
        int active;
        int otherwise;
        int pressed;
    };
    static constexpr ButtonBitmaps kButtons[] = {
        {kStopButton, -1, 0, 205, 201},
        {kStartButton, kTimerRunning, 204, 203, 204},
        {kPauseButton, kTimerPaused, 202, 206, 202},
    };
    for (const ButtonBitmaps& button : kButtons) {
        if (button.controlId != item.controlId) {
            continue;
        }
        // For the start button a running entry gives 204 and any other state 203.
        const int stateBitmap = entryState == button.activeState ? button.active : button.otherwise;
        // A full draw wins over a selection change: action 3 on a pressed start button of an idle
        // entry gives 203, not 204. A request with just kDrawFocus falls through to 0.
        if (item.action & TimerButtonDrawItem::kDrawEntire) {
            return stateBitmap;
        }
        if (item.action & TimerButtonDrawItem::kDrawSelect) {
            return (item.state & TimerButtonDrawItem::kSelected) ? button.pressed : stateBitmap;
        }
        return 0;
    }
    return 0;
}

int DrawTimerButton(const QString& id, QPainter& painter, const TimerButtonDrawItem& item)
{
    const int bitmap = TimerButtonBitmap(Entry(id).m_nState, item);
    if (bitmap != 0) {
        DrawBitmapAt(painter, item.rect.left(), item.rect.top(), bitmap);
    }
    return 0;
}

} // namespace dialog_timer
