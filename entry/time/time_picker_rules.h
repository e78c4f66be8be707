#pragma once

// What the start/end time picker does, apart from its window: which time each hour, minute,
// AM and PM button gives, the caption that shows the chosen time, which buttons are drawn
// pushed, and what Now, clear and a change in the picker leave in the scratch record.

#include <QList>
#include <QString>

class CTRecord;
class QWidget;

namespace time_picker_ids {
inline constexpr int kTwelveHourTemplate = 109;
inline constexpr int kTwentyFourHourTemplate = 131;
inline constexpr int kPicker = 1064;
/// Hour 12 on the 12-hour clock, hour 00 on the 24-hour clock; the next eleven ids give 1 to 11.
inline constexpr int kFirstHour = 1025;
inline constexpr int kLastHour = 1036;
/// Hours 12 to 23, only on the 24-hour clock.
inline constexpr int kFirstAfternoonHour = 1049;
inline constexpr int kLastAfternoonHour = 1060;
/// Minutes 00 to 55 in steps of 5.
inline constexpr int kFirstMinute = 1037;
inline constexpr int kLastMinute = 1048;
/// Only on the 12-hour clock.
inline constexpr int kAm = 3;
inline constexpr int kPm = 4;
inline constexpr int kNow = 5;
inline constexpr int kClear = 6;
} // namespace time_picker_ids

/// The last pressed button of each group, for the whole run of the program: the hour, minute
/// and AM/PM buttons of the 12-hour picker and the hour and minute buttons of the 24-hour one
/// (0 while none was pressed). Pressing a button releases the remembered one of its group.
struct TimePickerButtonMemory {
    int hour12 = 0;
    int minute12 = 0;
    int amPm12 = 0;
    int hour24 = 0;
    int minute24 = 0;
};
TimePickerButtonMemory& GetTimePickerButtonMemory();

/// What the rules need of the picker's window.
class TimePickerView {
public:
    virtual ~TimePickerView() = default;
    /// The picker's time into the record's start (which 3) or end (4); false, with the record
    /// unchanged, when the picker holds no time.
    virtual bool ReadPickerInto(CTRecord& record, int which) = 0;
    /// The picker shows the record's start or end; false, with the system's error code, when
    /// the picker refuses the time.
    virtual bool SetPickerFrom(const CTRecord& record, int which, long& error) = 0;
    /// The picker shows the local time; false, with the system's error code, when it refuses.
    virtual bool SetPickerToNow(long& error) = 0;
    /// Draws the button pushed or released.
    virtual void SetButtonPushed(int id, bool pushed) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    /// The owner of the picker's messages.
    virtual QWidget* Window() = 0;
};

class TimePickerRules {
public:
    enum Variant { kBlank = 1, kRecord = 2 };
    enum Result { kStayOpen = 0, kOk = 1, kCancel = 2 };

    /// Edits the start (`which` 3) or end (4) of `scratch` on the 12-hour or 24-hour picker.
    TimePickerRules(TimePickerView& view, CTRecord& scratch, int which, bool twentyFourHour);

    /// Opening: the blank variant copies the picker's own time into the scratch record, the
    /// record variant shows the scratch time in the picker. Then the caption.
    void Init(int variant);
    /// The user changed the picker: its time into the scratch record, every button released.
    void OnPickerChanged();
    /// An hour, minute, AM or PM button of this clock; false for any other id.
    bool OnTimeButton(int id);
    /// Now: the picker and the scratch time become the local time and the dialog ends with 1;
    /// a picker that refuses keeps the dialog open (kStayOpen), one that cannot be read back
    /// ends it with 2.
    int OnNow();
    /// Clear: the scratch time becomes unset; ends with 1.
    int OnClear();

    /// "Start Time: hh:mm AM" or "End Time: HH:mm" for the scratch time.
    QString Caption() const;
    /// The ids of this clock's hour, minute and AM/PM buttons, in id order within each group.
    QList<int> TimeButtonIds() const;
    bool IsTimeButton(int id) const;

private:
    int& RememberedButton(int id) const;
    void ShowMessage(int textId, long error);
    void ShowTime();
    void ReadTime(int& hour, int& minute, bool& pm) const;

    TimePickerView& m_view;
    CTRecord& m_scratch;
    int m_which;
    bool m_b24Hour;
};
