#pragma once

class CTRecord;
class QWidget;

/// What the stopwatch operations need of the time record dialog: its duration display, its
/// working record, its one-second clock timer and the controls that show the stopwatch.
class StopwatchDialog {
public:
    virtual ~StopwatchDialog() = default;

    /// Shows a stopwatch time and makes it the working record's duration. With `running` 0
    /// the hours and minutes are first rounded by the duration rounding setting; with 1 the
    /// display shows the seconds too. Returns 0.
    virtual int SetDuration(int hours, int minutes, int seconds, int running) = 0;
    /// The record the dialog edits.
    virtual const CTRecord& WorkingTimeRecord() const = 0;
    /// Starts the dialog's one-second clock timer, whose every tick calls
    /// `dialog_timer::TimerDialogTimerProc` with this dialog; setting it again restarts its
    /// period. False, with the system's error code, when it cannot be created.
    virtual bool StartClockTimer(long& error) = 0;
    virtual void StopClockTimer() = 0;
    /// Shows or hides the dialog's control `controlId`.
    virtual void ShowControl(int controlId, bool show) = 0;
    /// Has the dialog's control `controlId` painted again.
    virtual void RepaintControl(int controlId) = 0;
    /// The dialog as the owner of its messages.
    virtual QWidget* Window() = 0;
};
