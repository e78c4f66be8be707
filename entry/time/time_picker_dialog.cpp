#include "entry/time/time_picker_dialog.h"

#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/widgets/time_picker.h"
#include "core/widgets/window_helpers.h"
#include "entry/time/time_picker_rules.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_time_picker_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

using namespace time_picker_ids;

namespace {

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

/// The picker's window: binds the form's controls to the rules. The pushed buttons are
/// checkable buttons, checked while pushed.
class TimePickerWindow final : public QDialog, public TimePickerView {
public:
    TimePickerWindow(QWidget* owner, bool twentyFourHour)
        : QDialog(owner)
    {
        m_ui.setupUi(this);
        SetCtlId(this, twentyFourHour ? kTwentyFourHourTemplate : kTwelveHourTemplate);
        SetCtlId(m_ui.buttons->button(QDialogButtonBox::Ok), TimePickerRules::kOk);
        SetCtlId(m_ui.buttons->button(QDialogButtonBox::Cancel), TimePickerRules::kCancel);
        LabelButtons(twentyFourHour);
        m_ui.afternoonHours->setVisible(twentyFourHour);
        m_ui.amPmRow->setVisible(!twentyFourHour);
        if (!twentyFourHour) {
            MakeWindowFontBold(m_ui.amButton);
            MakeWindowFontBold(m_ui.pmButton);
        }
        MakeWindowFontBold(m_ui.nowButton);
        SetPickerTimeFormat(*m_ui.picker);
        // The picker's own initial value is the current time.
        m_ui.picker->SetTime(CurrentClock().Now().time());
    }

    /// Connects the controls once the rules have set the dialog up, so that nothing set up
    /// counts as a user's action.
    void Bind(TimePickerRules& rules)
    {
        connect(m_ui.picker, &TimePicker::timeChanged, this, [&rules] { rules.OnPickerChanged(); });
        for (const int id : rules.TimeButtonIds()) {
            connect(FindCtl<QPushButton>(this, id), &QPushButton::clicked, this,
                    [&rules, id] { rules.OnTimeButton(id); });
        }
        connect(m_ui.nowButton, &QPushButton::clicked, this, [this, &rules] {
            if (const int result = rules.OnNow(); result != TimePickerRules::kStayOpen) {
                done(result);
            }
        });
        connect(m_ui.clearButton, &QPushButton::clicked, this,
                [this, &rules] { done(rules.OnClear()); });
        connect(m_ui.buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
                [this] { done(TimePickerRules::kOk); });
        connect(m_ui.buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
                [this] { done(TimePickerRules::kCancel); });
    }

    bool ReadPickerInto(CTRecord& record, int which) override
    {
        return ReadRecordTimeFromPicker(*m_ui.picker, record, which) != 0;
    }
    bool SetPickerFrom(const CTRecord& record, int which, long& error) override
    {
        // The picker reports no system code when it refuses a time.
        error = 0;
        return SetPickerFromRecordTime(*m_ui.picker, record, which) != 0;
    }
    bool SetPickerToNow(long& error) override
    {
        error = 0;
        return m_ui.picker->SetTime(CurrentClock().Now().time());
    }
    void SetButtonPushed(int id, bool pushed) override
    {
        if (auto* button = FindCtl<QPushButton>(this, id)) {
            button->setChecked(pushed);
        }
    }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    QWidget* Window() override { return this; }

private:
    void LabelButtons(bool twentyFourHour)
    {
        for (int id = kFirstHour; id <= kLastHour; ++id) {
            const int hour = id - kFirstHour;
            Label(id, TwoDigits(hour == 0 && !twentyFourHour ? 12 : hour));
        }
        for (int id = kFirstAfternoonHour; id <= kLastAfternoonHour; ++id) {
            Label(id, TwoDigits(12 + id - kFirstAfternoonHour));
        }
        for (int id = kFirstMinute; id <= kLastMinute; ++id) {
            Label(id, TwoDigits(5 * (id - kFirstMinute)));
        }
        m_ui.amButton->setText(GetResString(ids::IDS_AM_21176));
        m_ui.pmButton->setText(GetResString(ids::IDS_PM_21175));
        m_ui.nowButton->setText(GetResString(ids::IDS_TIME_PICKER_NOW));
        m_ui.clearButton->setText(GetResString(ids::IDS_CLEAR_TIME_BUTTON));
    }
    void Label(int id, const QString& text) { FindCtl<QPushButton>(this, id)->setText(text); }

    Ui::TimePickerDialog m_ui;
};

} // namespace

namespace TimePickerDlg {

int Run(QWidget* owner, CTRecord& scratch, int which, int variant)
{
    if ((which != RecordTimes::StartTime && which != RecordTimes::EndTime) ||
        (variant != kBlank && variant != kRecord)) {
        return TimePickerRules::kCancel;
    }
    const bool twentyFourHour = CurrentDisplaySettings().Is24Hour();
    TimePickerWindow window(owner, twentyFourHour);
    TimePickerRules rules(window, scratch, which, twentyFourHour);
    rules.Init(variant);
    window.Bind(rules);
    // Escape and closing the window count as Cancel.
    return window.exec() == TimePickerRules::kOk ? TimePickerRules::kOk : TimePickerRules::kCancel;
}

} // namespace TimePickerDlg
