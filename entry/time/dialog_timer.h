#pragma once

// The time record dialog's side of the record stopwatches: its three stopwatch buttons, its
// state indicators and its running display. Each operation works on the stopwatch table's
// entry of the record identifier it is given (creating an idle one when there is none), shows
// the time through the dialog, and tells the program's views of starts, pauses and stops.

#include <QRect>
#include <QString>

class QPainter;
class StopwatchDialog;

/// The identifier of the record whose stopwatch the open time record dialog shows; the dialog
/// sets it before it attaches its display, and its clock timer advances that entry.
extern QString g_strDialogClockId;

namespace dialog_timer {

inline constexpr int kStopButton = 200;
inline constexpr int kStartButton = 201;
inline constexpr int kPauseButton = 202;
inline constexpr int kIdleIndicator = 2000;
inline constexpr int kRunningIndicator = 2001;
inline constexpr int kPausedIndicator = 2002;

/// The owner-draw request of one stopwatch button: what to draw and the button's state.
struct TimerButtonDrawItem {
    enum Action { kDrawEntire = 1, kDrawSelect = 2, kDrawFocus = 4 };
    enum State { kSelected = 1 };
    int controlId = 0;
    int action = 0;
    int state = 0;
    QRect rect;
};

/// Shows the indicator of the entry's state, hides the other two and repaints the buttons.
void ShowTimerState(const QString& id, StopwatchDialog& dialog);
/// When the dialog opens: a running entry advances, is shown and gets the dialog's clock timer;
/// a paused one is shown; the state follows, except for an idle entry and after a timer that
/// could not be created (its message is shown instead).
void AttachTimerDisplay(const QString& id, StopwatchDialog& dialog);
/// When the dialog closes: a running entry is shown and the clock timer stopped (the stopwatch
/// runs on in the table); a paused one is shown.
void DetachTimerDisplay(const QString& id, StopwatchDialog& dialog);
/// Every tick of the dialog's clock timer: the entry of `g_strDialogClockId` advances when it
/// runs, and is shown.
void TimerDialogTimerProc(StopwatchDialog& dialog);

/// Start button: an idle stopwatch starts from the working record's duration (zero without
/// one), a paused one resumes with its time. Broadcasts "started". 1, or 0 when the clock
/// timer cannot be created (the stopwatch runs all the same); starting a running one gives 1
/// and changes nothing.
int StartRecordTimer(const QString& id, StopwatchDialog& dialog);
/// Stop button: the stopwatch's hours and minutes become the working record's duration
/// (rounded by the dialog) and the entry goes back to idle at zero. Broadcasts "stopped".
/// Always 1; an idle stopwatch is left as it is.
int StopRecordTimer(const QString& id, StopwatchDialog& dialog);
/// Pause button: a running stopwatch keeps its time and waits. Broadcasts "paused". Always 1;
/// a stopwatch that does not run is left as it is.
int PauseRecordTimer(const QString& id, StopwatchDialog& dialog);

/// The bitmap a stopwatch button shows for a drawing request, or 0 for a request that draws
/// nothing or a control that is no stopwatch button.
int TimerButtonBitmap(int entryState, const TimerButtonDrawItem& item);
/// Paints the bitmap of `TimerButtonBitmap` at the button's top-left corner. Returns 0.
int DrawTimerButton(const QString& id, QPainter& painter, const TimerButtonDrawItem& item);

} // namespace dialog_timer
