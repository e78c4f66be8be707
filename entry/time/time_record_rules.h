#pragma once

// The rules of the time record dialog: what it shows for each mode, how its time buttons,
// stopwatch, pulldown combos, rate and amount and billable box change the working record, and
// what OK and Cancel leave behind. The dialog window only binds its controls to these rules
// through `TimeRecordView`, so they run in tests without a window.

#include "entry/time/stopwatch_dialog.h"

#include "entry/shared/record_dialog_support.h"

#include <QDate>
#include <QString>

class CRecordDate;
class CTRecord;
class CTSpan;
class QComboBox;

/// Control ids of the time record dialog.
namespace time_dialog {
inline constexpr int kDialogId = 120;
inline constexpr int kDate = 1063;
inline constexpr int kStart = 1053;
inline constexpr int kEnd = 1054;
inline constexpr int kDuration = 1065;
inline constexpr int kBreak = 1066;
inline constexpr int kEffective = 1047;
inline constexpr int kCumulative = 1041;
inline constexpr int kLockDuration = 1074;
inline constexpr int kClient = 1056;
inline constexpr int kProject = 1017;
inline constexpr int kSubproject = 1071;
inline constexpr int kTask = 1072;
inline constexpr int kRate = 1070;
inline constexpr int kCurrency = 1059;
inline constexpr int kAmount = 1060;
inline constexpr int kBillable = 1073;
inline constexpr int kBilled = 1024;
inline constexpr int kNote = 1032;

/// The combos and their pulldown lists, in the dialog's table order.
using ComboList = record_dialog::ComboList;
inline constexpr ComboList kComboLists[] = {{kRate, 34},     {kSubproject, 32}, {kTask, 33},
                                            {kCurrency, 72}, {kAmount, 73},     {kClient, 16},
                                            {kProject, 17}};
/// The combos of the time dependency tree, from its first level down.
inline constexpr int kTreeLevels[] = {kClient, kProject, kSubproject, kTask, kRate};

/// The dialog's modes (who opened it and what it starts from).
enum Mode {
    kNextStartsNow = 1,
    kNew = 2,
    kEdit = 3,
    kTemplateStartsNow = 4,
    kFromTemplate = 5,
    kNextStartsAtEnd = 6,
    kTemplateStartsAtEnd = 7,
};
} // namespace time_dialog

/// What the rules need of the time dialog window besides its controls' texts and states (the
/// time buttons' captions and the effective duration among them): its stopwatch controls and
/// clock, and the time picker and duration entry.
class TimeRecordView : public record_dialog::RecordDialogView {
public:
    virtual void ShowControl(int controlId, bool show) = 0;
    virtual void RepaintControl(int controlId) = 0;
    /// The one-second clock of a running stopwatch.
    virtual bool StartClockTimer(long& error) = 0;
    virtual void StopClockTimer() = 0;
    /// Runs the start (3) or end (4) time picker over `scratch`, opening at the scratch time
    /// (`variant` 2) or at the current time (1); 1 when it ended with a time or a clear.
    virtual int PickTime(CTRecord& scratch, int which, int variant) = 0;
    /// Runs the duration entry over `scratch`, starting at the given span; 1 when it ended
    /// with a span or a clear.
    virtual int EnterDuration(CTRecord& scratch, int hours, int minutes) = 0;
};

class TimeRecordDlgRules : public StopwatchDialog {
public:
    /// `record` is the working record the dialog edits; the two scratch records are the time
    /// picker's and the duration entry's. A template has no stopwatch: nothing would show a
    /// stopwatch that ran on after the dialog.
    TimeRecordDlgRules(TimeRecordView& view, CTRecord& record, CTRecord& pickerScratch,
                       CTRecord& durationScratch, int mode, bool editsTemplate);

    int Mode() const { return m_mode; }
    bool OffersStopwatch() const { return !m_editsTemplate; }

    /// What the dialog shows when it opens: the times, the fields and the note.
    void InitDialog();
    /// The date, the stopwatch, the option boxes, the times and the spans.
    void InitTimes();
    /// The client, project, subproject, task, billing and money.
    void InitFields();
    void InitNote();
    /// The times shown again after other controls were: the stopwatch display back on.
    void OnTimesShownAgain();
    /// The fields shown again: amount and rate as the record now holds them.
    void OnFieldsShownAgain() { ShowMoney(); }

    // Pulldown combos.

    /// Refills a combo as its list drops down, keeping the typed text.
    void OnComboDropDown(int controlId);
    /// The user chose a list entry (already in the edit text).
    void OnComboActivated(int controlId);
    /// The user typed into the combo's edit text.
    void OnComboTextEdited(int controlId);

    // Boxes and buttons.

    void OnBillableClicked();
    void OnBilledClicked();
    /// "cumulative" (1041) or "lock duration" (1074): the configuration keeps the choice.
    void OnOptionClicked(int controlId);
    /// Stopwatch stop (200), start (201) and pause (202).
    void OnStopwatchButton(int controlId);
    /// Start, end, duration and break buttons; refused while the stopwatch is not idle.
    void OnTimeButton(int controlId);
    /// Each second of the clock timer.
    void OnClockTick();

    /// Reads the controls into the record and adds new values to their lists; 1.
    int OnOk();
    /// The date, then the stopwatch display let go of (an idle stopwatch forgotten).
    void ReadTimes();
    /// The fields, each new value added to its list when the configuration asks for it.
    void ReadFields();
    void ReadNote();
    /// Lets go of a new record's stopwatch and of a new record; 2.
    int OnCancel();
    /// Lets go of the stopwatch as Cancel does: a new record's whatever it does, an existing
    /// record's only when idle.
    void ReleaseStopwatchOnCancel() { ReleaseStopwatch(IsNewRecord()); }

    // StopwatchDialog

    /// Makes hours and minutes the record's duration (rounded unless the clock runs), moving
    /// the end or the start, and shows times, spans and money again.
    int SetDuration(int hours, int minutes, int seconds, int running) override;
    const CTRecord& WorkingTimeRecord() const override { return m_record; }
    bool StartClockTimer(long& error) override { return m_view.StartClockTimer(error); }
    void StopClockTimer() override { m_view.StopClockTimer(); }
    void ShowControl(int controlId, bool show) override { m_view.ShowControl(controlId, show); }
    void RepaintControl(int controlId) override { m_view.RepaintControl(controlId); }
    QWidget* Window() override { return m_view.Window(); }

    /// "%d hrs, %d mins (%s)" with the decimal hours in the locale's form, on the handheld the
    /// shorter "%dh, %dm"; "--:--" when unset.
    static QString FormatSpanText(const CTSpan& span);

private:
    bool ShowsRecordValues() const;
    bool TakesNewDate() const;
    bool StartsNow() const;
    bool StartsAtEnd() const;
    bool IsNewRecord() const;

    /// Shows a set date; tells the user when the control cannot hold it.
    void PutDate(const CRecordDate& date);
    void ShowTimes();
    void ShowSpans(int seconds, bool running);
    void ShowMoney();
    void ShowFields();
    void EnableBilling(bool billable);
    void PickTime(int which);
    /// Runs the duration entry from `current` (0:00 when unset), which it gives back as hours and
    /// minutes; false when the user cancelled.
    bool EnterSpan(const CTSpan& current, int& hours, int& minutes);
    void EditDuration();
    void EditBreak();
    bool StopwatchIsActive();
    void ReleaseStopwatch(bool removeAnyState);

    TimeRecordView& m_view;
    CTRecord& m_record;
    CTRecord& m_pickerScratch;
    CTRecord& m_durationScratch;
    int m_mode;
    bool m_editsTemplate;
};
