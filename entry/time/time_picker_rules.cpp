/*
 * Carries one start or end time between the scratch record, the picker, the pushed buttons and the
 * caption. A button press reads the record's time, replaces the pressed part, stores it and then
 * refreshes caption and picker; a change in the picker goes the other way, into the record and
 * then the caption. Init has to run before user actions arrive, as it brings picker and record
 * into step. The pressed button ids live in a memory shared by all pickers of the run.
 */
#include "entry/time/time_picker_rules.h"

#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

using namespace time_picker_ids;

namespace {

bool InRange(int id, int first, int last)
{
    return id >= first && id <= last;
}

void AppendRange(QList<int>& ids, int first, int last)
{
    for (int id = first; id <= last; ++id) {
        ids << id;
    }
}

} // namespace

TimePickerButtonMemory& GetTimePickerButtonMemory()
{
    // Outlives each dialog, so a remembered id may come from an earlier picker, for the start or
    // the end.
    static TimePickerButtonMemory memory;
    return memory;
}

TimePickerRules::TimePickerRules(TimePickerView& view, CTRecord& scratch, int which,
                                 bool twentyFourHour)
    : m_view(view)
    , m_scratch(scratch)
    , m_which(which)
    , m_b24Hour(twentyFourHour)
{
}

void TimePickerRules::Init(int variant)
{
    if (variant == kBlank) {
        m_view.ReadPickerInto(m_scratch, m_which);
    } else {
        long error = 0;
        if (!m_view.SetPickerFrom(m_scratch, m_which, error)) {
            ShowMessage(ids::IDS_TIME_PICKER_INITIALIZATION_FAILED_ERROR, error);
        }
    }
    m_view.SetCaption(Caption());
}

void TimePickerRules::OnPickerChanged()
{
    m_view.ReadPickerInto(m_scratch, m_which);
    // A picked time need not match a button, so none stays down. The remembered ids are kept; the
    // next press merely releases one that is already up.
    for (const int id : TimeButtonIds()) {
        m_view.SetButtonPushed(id, false);
    }
    m_view.SetCaption(Caption());
}

bool TimePickerRules::IsTimeButton(int id) const
{
    return TimeButtonIds().contains(id);
}

QList<int> TimePickerRules::TimeButtonIds() const
{
    QList<int> ids;
    AppendRange(ids, kFirstHour, kLastHour);
    if (m_b24Hour) {
        AppendRange(ids, kFirstAfternoonHour, kLastAfternoonHour);
    }
    AppendRange(ids, kFirstMinute, kLastMinute);
    if (!m_b24Hour) {
        ids << kAm << kPm;
    }
    return ids;
}

int& TimePickerRules::RememberedButton(int id) const
{
    // The returned reference lets the caller replace the id in place. An id outside the minute and
    // AM/PM groups is taken as an hour, so it must have passed IsTimeButton first.
    TimePickerButtonMemory& memory = GetTimePickerButtonMemory();
    if (InRange(id, kFirstMinute, kLastMinute)) {
        return m_b24Hour ? memory.minute24 : memory.minute12;
    }
    if (id == kAm || id == kPm) {
        return memory.amPm12;
    }
    return m_b24Hour ? memory.hour24 : memory.hour12;
}

void TimePickerRules::ReadTime(int& hour, int& minute, bool& pm) const
{
    hour = RecordTimes::kUnsetHour;
    minute = 0;
    pm = false;
    if (m_which == RecordTimes::StartTime) {
        m_scratch.GetStartTime(hour, minute, pm);
    } else {
        m_scratch.GetEndTime(hour, minute, pm);
    }
}

bool TimePickerRules::OnTimeButton(int id)
{
    if (!IsTimeButton(id)) {
        return false;
    }
    int hour = 0;
    int minute = 0;
    bool pm = false;
    ReadTime(hour, minute, pm);
    if (InRange(id, kFirstMinute, kLastMinute)) {
        // Id 1040 gives 5 * (1040 - 1037) = 15; the hour and the half of the day stay as read.
        minute = 5 * (id - kFirstMinute);
    } else if (id == kAm || id == kPm) {
        pm = id == kPm;
    } else if (InRange(id, kFirstAfternoonHour, kLastAfternoonHour)) {
        // Stored on the 12-hour clock: hour 0 PM becomes 12 PM when it is set.
        hour = id - kFirstAfternoonHour;
        // Id 1051 gives 2 PM, which is 14:00.
        pm = true;
    } else if (m_b24Hour) {
        hour = id - kFirstHour;
        pm = false;
    } else {
        // The AM or PM already read is kept: id 1025 turns 3 PM into 12 PM.
        hour = id == kFirstHour ? 12 : id - kFirstHour;
    }
    if (m_which == RecordTimes::StartTime) {
        m_scratch.SetStartTime(hour, minute, pm);
    } else {
        m_scratch.SetEndTime(hour, minute, pm);
    }

    // Pushed explicitly because a click on a checkable button that is already down would otherwise
    // leave it up.
    m_view.SetButtonPushed(id, true);
    int& remembered = RememberedButton(id);
    if (remembered != 0 && remembered != id) {
        m_view.SetButtonPushed(remembered, false);
    }
    remembered = id;
    ShowTime();
    return true;
}

void TimePickerRules::ShowTime()
{
    m_view.SetCaption(Caption());
    long error = 0;
    m_view.SetPickerFrom(m_scratch, m_which, error);
}

int TimePickerRules::OnNow()
{
    long error = 0;
    if (!m_view.SetPickerToNow(error)) {
        ShowMessage(ids::IDS_ERROR_TIME_PICKER_RESET_FAILED, error);
        return kStayOpen;
    }
    // The scratch time is taken from the picker, not from the clock, so both hold the same value.
    if (!m_view.ReadPickerInto(m_scratch, m_which)) {
        AppMessageBox(m_view.Window(), GetResString(ids::IDS_FAILED_TO_OBTAIN_CURRENT_DEVICE),
                      GetResString(ids::IDS_ERROR), MB_ICONEXCLAMATION);
        return kCancel;
    }
    return kOk;
}

int TimePickerRules::OnClear()
{
    if (m_which == RecordTimes::StartTime) {
        m_scratch.ClearStartTime();
    } else {
        m_scratch.ClearEndTime();
    }
    // Ends like OK, so that the unset time counts as the answer and not as a cancelled choice.
    return kOk;
}

QString TimePickerRules::Caption() const
{
    int hour = 0;
    int minute = 0;
    bool pm = false;
    ReadTime(hour, minute, pm);
    if (hour < 1 || hour > 12) {
        // The picker shows an unset time as 12:00 AM, and so does the caption.
        hour = 12;
        minute = 0;
        pm = false;
    }
    const bool start = m_which == RecordTimes::StartTime;
    if (m_b24Hour) {
        // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        const int hour24 = hour % 12 + (pm ? 12 : 0);
        return FormatText(GetResString(start ? ids::IDS_START_TIME_24_HOUR_CAPTION
                                             : ids::IDS_END_TIME_24_HOUR_CAPTION),
                          {hour24, minute});
    }
    return FormatText(GetResString(start ? ids::IDS_START_TIME_12_HOUR_CAPTION
                                         : ids::IDS_END_TIME_12_HOUR_CAPTION),
                      {hour, minute, GetResString(pm ? ids::IDS_PM_21175 : ids::IDS_AM_21176)});
}

void TimePickerRules::ShowMessage(int textId, long error)
{
    AppMessageBox(m_view.Window(), FormatText(GetResString(textId), {error}),
                  GetResString(ids::IDS_ERROR), MB_ICONEXCLAMATION);
}
