/*
 * Applies the user's actions in the time record dialog to the working record and redraws from it
 * through the view. Opening fills times, then fields, then the note. Time buttons, money edits and
 * the billing boxes change the record at once, while the date, names and note are read only at OK.
 * The record's id links the dialog to a stopwatch in the global timer manager: it is attached at
 * opening, blocks the time buttons unless idle, and is released at OK or Cancel.
 */
#include "entry/time/time_record_rules.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/shared/record_dialog_support.h"
#include "entry/time/dialog_timer.h"
#include "entry/time/record_time_setting.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QComboBox>

using namespace time_dialog;

namespace {

// Hidden together when a template is edited.
constexpr int kStopwatchControls[] = {
    dialog_timer::kStopButton,    dialog_timer::kStartButton,      dialog_timer::kPauseButton,
    dialog_timer::kIdleIndicator, dialog_timer::kRunningIndicator, dialog_timer::kPausedIndicator};

const QString kNoTime = QStringLiteral("--:--");

/// A money text read as the user typed it; false when it is no number.
bool ParseMoney(const QString& text, float& value)
{
    static LocaleFormatCache format;
    // Only a result of 1 counts as a number. On false the callers do not use the value.
    return format.Get().ParseFloat(text, value) == 1;
}

/// The configuration's flag, or off without a configuration.
bool ConfigFlag(bool CHLMAppCfg::*item)
{
    // The pointer to member lets one helper read whichever flag is asked for. A missing
    // configuration reads as false, so a caller that negates the result gets true.
    const CHLMAppCfg* config = GetAppCfg();
    return config && config->*item;
}

} // namespace

// Only stores its arguments. The dialog passes itself in from its initialiser list, before its
// widgets exist, so the view must not be called until InitDialog.
TimeRecordDlgRules::TimeRecordDlgRules(TimeRecordView& view, CTRecord& record,
                                       CTRecord& pickerScratch, CTRecord& durationScratch, int mode,
                                       bool editsTemplate)
    : m_view(view)
    , m_record(record)
    , m_pickerScratch(pickerScratch)
    , m_durationScratch(durationScratch)
    , m_mode(mode)
    , m_editsTemplate(editsTemplate)
{
}

// True for modes 3, 4, 5 and 7. Modes 1, 2 and 6 leave names and note blank, and PickTime uses the
// same test to choose where the picker opens.
bool TimeRecordDlgRules::ShowsRecordValues() const
{
    return m_mode == kEdit || m_mode == kTemplateStartsNow || m_mode == kFromTemplate ||
           m_mode == kTemplateStartsAtEnd;
}

// True for modes 2, 4 and 5. Mode 1 gets neither this date nor the record's, so the date control
// stays as the window prepared it.
bool TimeRecordDlgRules::TakesNewDate() const
{
    return m_mode == kNew || m_mode == kTemplateStartsNow || m_mode == kFromTemplate;
}

bool TimeRecordDlgRules::StartsNow() const
{
    return m_mode == kNextStartsNow || m_mode == kTemplateStartsNow;
}

bool TimeRecordDlgRules::StartsAtEnd() const
{
    return m_mode == kNextStartsAtEnd || m_mode == kTemplateStartsAtEnd;
}

// Decides whether Cancel discards the record's stopwatch even while it runs.
bool TimeRecordDlgRules::IsNewRecord() const
{
    return m_mode != kEdit;
}

void TimeRecordDlgRules::InitDialog()
{
    InitTimes();
    InitFields();
    InitNote();
}

void TimeRecordDlgRules::InitTimes()
{
    // A new record shows empty fields and unset times, so it starts empty whatever the working
    // record last held (a record edited and cancelled, say): OK keeps only what was shown.
    if (m_mode == kNew) {
        m_record.Reset();
    }
    // ReadFields later asks whether rate or amount is derived, to keep calculated values out of
    // the pulldown lists. Marks from earlier use of the record must not count.
    m_record.ClearDerivedFlags();
    g_strDialogClockId = m_record.GetId();
    if (OffersStopwatch()) {
        dialog_timer::AttachTimerDisplay(m_record.GetId(), *this);
        dialog_timer::ShowTimerState(m_record.GetId(), *this);
    } else {
        for (const int control : kStopwatchControls) {
            m_view.ShowControl(control, false);
        }
    }
    // Both option boxes come from the configuration, so they look the same for each record.
    m_view.SetChecked(kCumulative, ConfigFlag(&CHLMAppCfg::m_bAddToExistingTime));
    m_view.SetChecked(kLockDuration, ConfigFlag(&CHLMAppCfg::m_bKeepDuration));

    if (ShowsRecordValues() || StartsAtEnd()) {
        PutDate(m_record.m_Date);
    }
    // Modes 4 and 5 pass both tests, so this date replaces the record's date shown just above.
    // Modes 3, 6 and 7 keep the record's own.
    if (TakesNewDate()) {
        const CHourloomDoc* document = GetActiveRecordDoc();
        m_view.SetDate(
            record_dialog::NewRecordDate(document ? &document->GetTimeFilter() : nullptr));
    }
    // Has to come before ShowTimes, or the start button would still show the old time.
    if (StartsNow()) {
        SetRecordTimeToNow(m_record, kRecordTimeStart);
    }
    // The buttons always show the record's own times, so what OK keeps is what the user saw.
    ShowTimes();
    // A stopwatch may still be running from an earlier dialog, because OK leaves it going. Its
    // seconds then appear at once instead of after the first tick. A negative index means the
    // record has none.
    const qsizetype timer = GetGlobalTimerManager().Find(m_record.GetId());
    const bool running = OffersStopwatch() && timer >= 0 &&
                         GetGlobalTimerManager().at(timer).m_nState == kTimerRunning;
    ShowSpans(running ? GetGlobalTimerManager().at(timer).m_nSeconds : 0, running);
}

// Only reconnects the stopwatch display. Running InitTimes again would reset a new record and
// overwrite times the user has already changed.
void TimeRecordDlgRules::OnTimesShownAgain()
{
    if (OffersStopwatch()) {
        dialog_timer::AttachTimerDisplay(m_record.GetId(), *this);
        dialog_timer::ShowTimerState(m_record.GetId(), *this);
    }
}

void TimeRecordDlgRules::InitFields()
{
    m_view.FocusControl(kClient);
    if (ShowsRecordValues()) {
        ShowFields();
    }
    // Follows the box rather than the record, so it also fits the modes where ShowFields did not
    // run.
    EnableBilling(m_view.IsChecked(kBillable));
    ShowMoney();
}

void TimeRecordDlgRules::InitNote()
{
    if (ShowsRecordValues()) {
        m_view.SetControlText(kNote, m_record.m_strNote);
    }
}

void TimeRecordDlgRules::PutDate(const CRecordDate& date)
{
    // An unset date leaves the control showing what it had.
    if (!date.IsSet()) {
        return;
    }
    const QDate shown(date.Year(), date.Month(), date.Day());
    // Two refusals share one message: a date that does not exist, such as 30 February, and one the
    // control will not take. The first test keeps an invalid date from reaching the control.
    if (!shown.isValid() || !m_view.SetDate(shown)) {
        record_dialog::ReportRefusedDate(m_view.Window(),
                                         ids::IDS_WARNING_DODATAEXCHANGE_WINDOWS_CE_DATE);
    }
}

void TimeRecordDlgRules::ShowTimes()
{
    m_view.SetControlText(kStart, FormatRecordTimeText(m_record, kRecordTimeStart));
    m_view.SetControlText(kEnd, FormatRecordTimeText(m_record, kRecordTimeEnd));
}

QString TimeRecordDlgRules::FormatSpanText(const CTSpan& span)
{
    if (!span.IsSet()) {
        return kNoTime;
    }
    if (GetBuildVariant() == BuildVariant::Handheld) {
        return FormatText(GetResString(ids::IDS_H_M), {span.Hours(), span.Minutes()});
    }
    // The third value is the span in decimal hours, so 1:30 gives 1.5. It is formatted beforehand
    // to get the locale's decimal sign.
    return FormatText(GetResString(ids::IDS_HRS_MINS),
                      {span.Hours(), span.Minutes(), FormatLocaleNumber(span.DecimalHours())});
}

void TimeRecordDlgRules::ShowSpans(int seconds, bool running)
{
    const CTRecordSpans& spans = m_record.Spans();
    const CTSpan& duration = spans.Duration();
    // A span holds no seconds, so the caller supplies them. With 1 hour, 5 minutes and 9 seconds a
    // running clock shows 01:05:09. An unset duration shows dashes even while running.
    m_view.SetControlText(kDuration, running && duration.IsSet()
                                         ? QString::asprintf("%02d:%02d:%02d", duration.Hours(),
                                                             duration.Minutes(), seconds)
                                         : FormatSpanText(duration));
    m_view.SetControlText(kBreak, FormatSpanText(spans.Break()));
    m_view.SetControlText(kEffective, FormatSpanText(spans.Effective()));
}

void TimeRecordDlgRules::ShowMoney()
{
    // Both texts come from the record, so a value it has worked out from the other one appears as
    // well.
    m_view.SetControlText(kAmount, m_record.GetAmountText());
    m_view.SetControlText(kRate, m_record.GetRateText());
}

void TimeRecordDlgRules::ShowFields()
{
    m_view.SetControlText(kClient, m_record.m_strClient);
    m_view.SetControlText(kProject, m_record.m_strProject);
    m_view.SetControlText(kSubproject, m_record.m_strSubproject);
    m_view.SetControlText(kTask, m_record.m_strTask);
    m_view.SetChecked(kBillable, m_record.m_bBillable);
    // For a record that is not billable, currency and billed are left untouched. InitFields shows
    // rate and amount separately.
    if (m_record.m_bBillable) {
        m_view.SetControlText(kCurrency, m_record.m_strCurrency);
        m_view.SetChecked(kBilled, m_record.m_bBilled);
    }
}

void TimeRecordDlgRules::EnableBilling(bool billable)
{
    // Only switches the controls on or off; clearing their contents is left to OnBillableClicked.
    for (const int control : {kRate, kAmount, kCurrency, kBilled}) {
        m_view.EnableControl(control, billable);
    }
}

// Pulldown combos.

void TimeRecordDlgRules::OnComboDropDown(int controlId)
{
    // The lambda reads the other combos' current texts from the screen, because the record does
    // not receive typed names until OK.
    record_dialog::RefillDialogCombo(m_view.Combo(controlId), controlId, kComboLists, kTreeLevels,
                                     PulldownInfoCache::kTimeSeries,
                                     [this](int control) { return m_view.ControlText(control); });
}

void TimeRecordDlgRules::OnComboActivated(int controlId)
{
    // Choosing and typing share one path, so a rate picked from the list updates the amount just
    // as a typed one does.
    OnComboTextEdited(controlId);
}

void TimeRecordDlgRules::OnComboTextEdited(int controlId)
{
    float value = 0;
    // Amount and rate drive each other: the edited one goes into the record and the other is shown
    // again from it. The edited box is never rewritten, which would disturb the typing. Text that
    // is no number leaves the record's last value in place. Other combos do nothing here.
    if (controlId == kAmount) {
        if (ParseMoney(m_view.ControlText(kAmount), value)) {
            m_record.SetAmount(value);
        }
        m_view.SetControlText(kRate, m_record.GetRateText());
    } else if (controlId == kRate) {
        if (ParseMoney(m_view.ControlText(kRate), value)) {
            m_record.SetRate(value);
        }
        m_view.SetControlText(kAmount, m_record.GetAmountText());
    }
}

// Boxes and buttons.

void TimeRecordDlgRules::OnBillableClicked()
{
    const bool billable = m_view.IsChecked(kBillable);
    m_record.m_bBillable = billable;
    // The texts are blanked along with the record's values because ReadFields reads these controls
    // at OK even when disabled. An old text left there would bring the money back.
    if (!billable) {
        m_record.m_fAmount = CTRecord::kNoMoney;
        m_record.m_fRate = CTRecord::kNoMoney;
        m_record.m_strCurrency.clear();
        for (const int control : {kRate, kAmount, kCurrency}) {
            m_view.SetControlText(control, QString());
        }
        m_view.SetChecked(kBilled, false);
    }
    EnableBilling(billable);
}

void TimeRecordDlgRules::OnBilledClicked()
{
    m_record.m_bBilled = m_view.IsChecked(kBilled);
}

void TimeRecordDlgRules::OnOptionClicked(int controlId)
{
    CHLMAppCfg* config = GetAppCfg();
    // Without a configuration the tick still works for this dialog, since EditDuration, EditBreak
    // and PickTime read the box itself.
    if (!config) {
        return;
    }
    if (controlId == kCumulative) {
        // The choice goes to the configuration at once, so Cancel does not take it back.
        config->m_bAddToExistingTime = m_view.IsChecked(kCumulative);
    } else if (controlId == kLockDuration) {
        config->m_bKeepDuration = m_view.IsChecked(kLockDuration);
    }
}

void TimeRecordDlgRules::OnStopwatchButton(int controlId)
{
    if (!OffersStopwatch()) {
        return;
    }
    switch (controlId) {
    case dialog_timer::kStartButton:
        dialog_timer::StartRecordTimer(m_record.GetId(), *this);
        break;
    case dialog_timer::kPauseButton:
        dialog_timer::PauseRecordTimer(m_record.GetId(), *this);
        break;
    case dialog_timer::kStopButton:
        dialog_timer::StopRecordTimer(m_record.GetId(), *this);
        break;
    default:
        break;
    }
}

void TimeRecordDlgRules::OnClockTick()
{
    dialog_timer::TimerDialogTimerProc(*this);
}

bool TimeRecordDlgRules::StopwatchIsActive()
{
    // The template test comes first so that no lookup is made for a template. The lookup can leave
    // an idle entry behind for a record that had none, which ReleaseStopwatch removes again.
    return OffersStopwatch() &&
           GetGlobalTimerManager().FindOrAdd(m_record.GetId()).m_nState != kTimerIdle;
}

void TimeRecordDlgRules::OnTimeButton(int controlId)
{
    // A paused stopwatch blocks the buttons too, as only idle lets them through. Otherwise a
    // hand-set time and the clock could both be changing the same duration.
    if (StopwatchIsActive()) {
        AppMessageBox(m_view.Window(), GetResString(ids::IDS_HOURLOOM_CLOCK_IS_STILL_ACTIVE),
                      GetResString(ids::IDS_REAL_TIME_CLOCK), MB_ICONINFORMATION);
        return;
    }
    switch (controlId) {
    case kStart:
        PickTime(kRecordTimeStart);
        break;
    case kEnd:
        PickTime(kRecordTimeEnd);
        break;
    case kDuration:
        EditDuration();
        break;
    case kBreak:
        EditBreak();
        break;
    default:
        break;
    }
}

void TimeRecordDlgRules::PickTime(int which)
{
    const bool start = which == kRecordTimeStart;
    // The scratch record is shared between runs, so a time from an earlier pick must not show up
    // in this one.
    m_pickerScratch.Reset();
    int variant = 1;
    int hour = RecordTimes::kUnsetHour;
    int minute = 0;
    bool pm = false;
    if (ShowsRecordValues()) {
        // An unset time reaches the scratch record as hour 50, which it takes as 12 AM.
        start ? m_record.GetStartTime(hour, minute, pm) : m_record.GetEndTime(hour, minute, pm);
        start ? m_pickerScratch.SetStartTime(hour, minute, pm)
              : m_pickerScratch.SetEndTime(hour, minute, pm);
        // The variant depends on the mode and not on whether a time is set. In modes 1, 2 and 6
        // the picker opens at the current time even after an earlier pick.
        variant = 2;
    }
    // Any other result means the user backed out, and the working record is still unchanged at
    // this point.
    if (m_view.PickTime(m_pickerScratch, which, variant) != 1) {
        return;
    }
    const bool picked = start ? m_pickerScratch.GetStartTime(hour, minute, pm)
                              : m_pickerScratch.GetEndTime(hour, minute, pm);
    // The picker also ends with 1 after a clear. The scratch time is then unset and the record's
    // time is removed below.
    if (picked) {
        int otherHour = 0;
        int otherMinute = 0;
        bool otherPm = false;
        const bool otherSet = start ? m_record.GetEndTime(otherHour, otherMinute, otherPm)
                                    : m_record.GetStartTime(otherHour, otherMinute, otherPm);
        // With both times known, the old duration is dropped before the new time goes in. For 9:00
        // to 10:00 with a duration of 1:00, moving the start to 8:00 first unsets that 1:00. A
        // ticked lock box keeps the duration, and so does an unset other time, as there are no two
        // times to measure between.
        if (m_record.Spans().Duration().IsSet() && otherSet && !m_view.IsChecked(kLockDuration)) {
            m_record.SetDurationSpan(-1, -1);
        }
        const CHLMAppCfg* config = GetAppCfg();
        // Start and end have separate rounding steps and modes. Without a configuration both
        // values are 0.
        const int step = !config ? 0
                         : start ? config->m_nStartRoundMinutes
                                 : config->m_nEndRoundMinutes;
        const int mode = !config ? 0 : start ? config->m_nStartRoundMode : config->m_nEndRoundMode;
        // Converts the 12-hour clock to 24 hours: 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        // The remainder is needed because 12 stands for zero in both halves of the day.
        SetRecordTimeOfDay(m_record, which, hour % 12 + (pm ? 12 : 0), minute, step, mode);
    } else if (start) {
        m_record.ClearStartTime();
    } else {
        m_record.ClearEndTime();
    }
    ShowTimes();
    // No seconds are shown, because OnTimeButton lets nobody in here while the stopwatch is
    // active.
    ShowSpans(0, false);
    ShowMoney();
}

// The result of the entry is left in the scratch record's duration. The two reference arguments
// return the span as it was before, which the callers need for adding.
bool TimeRecordDlgRules::EnterSpan(const CTSpan& current, int& hours, int& minutes)
{
    m_durationScratch.Reset();
    hours = current.IsSet() ? current.Hours() : 0;
    minutes = current.IsSet() ? current.Minutes() : 0;
    return m_view.EnterDuration(m_durationScratch, hours, minutes) == 1;
}

void TimeRecordDlgRules::EditDuration()
{
    int hours = 0;
    int minutes = 0;
    if (!EnterSpan(m_record.Spans().Duration(), hours, minutes)) {
        return;
    }
    const CTSpan& entered = m_durationScratch.Spans().Duration();
    // The user cleared the entry. Passing -1 for both parts unsets the duration, and zero would be
    // a real span of no length.
    if (!entered.IsSet()) {
        m_record.SetDurationSpan(-1, -1);
        ShowTimes();
        ShowSpans(0, false);
        ShowMoney();
        return;
    }
    const bool add = m_view.IsChecked(kCumulative);
    // In cumulative mode 0:45 entered over 1:30 is passed on as 1 hour and 75 minutes; no minutes
    // are carried into the hours here. The last zero says no clock is running, so SetDuration
    // rounds the sum.
    SetDuration(entered.Hours() + (add ? hours : 0), entered.Minutes() + (add ? minutes : 0), 0, 0);
}

void TimeRecordDlgRules::EditBreak()
{
    int hours = 0;
    int minutes = 0;
    if (!EnterSpan(m_record.Spans().Break(), hours, minutes)) {
        return;
    }
    // The entry dialog writes to the scratch record's duration for a break as well.
    const CTSpan& entered = m_durationScratch.Spans().Duration();
    if (entered.IsSet()) {
        const bool add = m_view.IsChecked(kCumulative);
        int breakHours = entered.Hours() + (add ? hours : 0);
        int breakMinutes = entered.Minutes() + (add ? minutes : 0);
        // Rounded here because a break goes straight to the record and does not pass through
        // SetDuration. The sum is rounded, not the added part alone.
        RoundByDurationSetting(breakHours, breakMinutes);
        m_record.SetBreak(breakHours, breakMinutes);
    } else {
        m_record.SetBreak(-1, -1);
    }
    // Start and end are not redrawn, unlike after a change of duration.
    ShowSpans(0, false);
    ShowMoney();
}

int TimeRecordDlgRules::SetDuration(int hours, int minutes, int seconds, int running)
{
    // A running clock must show its exact minutes. Rounding each update would make the display
    // jump by whole steps.
    if (!running) {
        RoundByDurationSetting(hours, minutes);
    }
    // With both times set the configuration chooses which one moves; otherwise the unset one
    // follows the set one.
    m_record.SetDuration(hours, minutes, !ConfigFlag(&CHLMAppCfg::m_bDurationMovesEnd));
    // The record may have moved its start or end to fit the duration, so the time buttons are
    // redrawn as well as the spans.
    ShowTimes();
    ShowSpans(seconds, running != 0);
    ShowMoney();
    return 0;
}

// OK and Cancel.

int TimeRecordDlgRules::OnOk()
{
    // Start, end, duration and break need no reading, because their handlers have already put them
    // in the record.
    ReadTimes();
    ReadFields();
    ReadNote();
    return 1;
}

void TimeRecordDlgRules::ReadTimes()
{
    record_dialog::ReadDateControl(m_record.m_Date, m_view.Date());
    // Passing false keeps a running or paused stopwatch in the manager, so it goes on after the
    // dialog closes.
    ReleaseStopwatch(false);
}

void TimeRecordDlgRules::ReadFields()
{
    using record_dialog::AddValueIfNew;
    // Each text is cut to the field limit before it is stored or parsed.
    auto field = [this](int controlId) {
        return CutDialogText(m_view.ControlText(controlId), record_dialog::kMaxFieldChars);
    };
    auto money = [&field](int controlId) {
        float value = 0;
        // A blank or unreadable text becomes the no-money value, which keeps it apart from an
        // amount of zero.
        return ParseMoney(field(controlId), value) ? value : CTRecord::kNoMoney;
    };
    m_record.m_strClient = field(kClient);
    // The list numbers match those paired with the combos in kComboLists: 16 for clients, 17 for
    // projects.
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeClient), m_record.m_strClient, 16);
    m_record.m_strProject = field(kProject);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeProject), m_record.m_strProject, 17);
    // Rate and amount are assigned directly, without the setters used while typing. Each keeps
    // what its own box shows and neither recalculates the other.
    m_record.m_fRate = money(kRate);
    // Only a rate the user entered is worth offering again. One calculated from the amount stays
    // out of the list, and the same holds for the amount below.
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeRate) && !m_record.IsRateDerived(),
                  m_record.GetRateText(), 34);
    m_record.m_strSubproject = field(kSubproject);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeSubproject), m_record.m_strSubproject, 32);
    m_record.m_strTask = field(kTask);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeTask), m_record.m_strTask, 33);
    m_record.m_strCurrency = field(kCurrency);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeCurrency), m_record.m_strCurrency, 72);
    m_record.m_fAmount = money(kAmount);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddTimeAmount) && !m_record.IsAmountDerived(),
                  m_record.GetAmountText(), 73);
    m_record.m_bBillable = m_view.IsChecked(kBillable);
    m_record.m_bBilled = m_view.IsChecked(kBilled);
}

void TimeRecordDlgRules::ReadNote()
{
    // The note has a length limit of its own, separate from the one for fields.
    m_record.m_strNote = CutDialogText(m_view.ControlText(kNote), record_dialog::kMaxNoteChars);
}

int TimeRecordDlgRules::OnCancel()
{
    // The stopwatch is found by the record's id, so it has to be released before the record is
    // reset.
    ReleaseStopwatchOnCancel();
    // Modes 1, 2 and 6 empty the record. In the other modes, changes the handlers already made,
    // such as a picked time, stay in it.
    if (m_mode == kNextStartsNow || m_mode == kNew || m_mode == kNextStartsAtEnd) {
        m_record.Reset();
    }
    return 2;
}

void TimeRecordDlgRules::ReleaseStopwatch(bool discard)
{
    if (!OffersStopwatch()) {
        return;
    }
    // The id is copied because it is needed for the display, the lookup and the broadcast.
    const QString id = m_record.GetId();
    // The display is detached while the dialog still exists, so that stopwatch code is not left
    // updating a closed window.
    dialog_timer::DetachTimerDisplay(id, *this);
    GlobalTimerManager& timers = GetGlobalTimerManager();
    const qsizetype index = timers.Find(id);
    // After OK an idle stopwatch is forgotten, while a running or paused one stays. Cancelling a
    // new record removes it in any state.
    if (index >= 0 && (discard || timers.at(index).m_nState == kTimerIdle)) {
        timers.removeAt(index);
    }
    // Sent for each discard, even when the lookup found no entry. The id list is local and lives
    // only until this block ends.
    if (discard) {
        const VORecPtrCol ids{id};
        BroadcastToMainFrame(HINT_TIMER_STOPPED, &ids);
    }
}
