#include "entry/time/time_picker_dialog.h"

#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/clock.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/time_picker.h"
#include "core/widgets/window_helpers.h"
#include "entry/time/time_picker_rules.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_time_picker_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <memory>

using namespace time_picker_ids;

namespace {

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

/// The controls the rules drive besides the hour, minute, AM and PM buttons, which are found
/// by id.
struct PickerControls {
    TimePicker* picker;
    QAbstractButton* now;
    QAbstractButton* clear;
};

/// Binds a form of the picker (the desktop's or the handheld's) to the rules. The pushed
/// buttons are checkable buttons, checked while pushed.
class TimePickerForm final : public TimePickerView {
public:
    TimePickerForm(QDialog& dialog, const PickerControls& controls, bool twentyFourHour)
        : m_dialog(dialog)
        , m_controls(controls)
    {
        if (!twentyFourHour) {
            for (const int id : {kAm, kPm}) {
                if (auto* button = FindCtl<QAbstractButton>(&m_dialog, id))
                    MakeWindowFontBold(button);
            }
        }
        MakeWindowFontBold(m_controls.now);
        SetPickerTimeFormat(*m_controls.picker);
        // The picker's own initial value is the current time.
        m_controls.picker->SetTime(CurrentClock().Now().time());
    }

    /// Connects the controls once the rules have set the dialog up, so that nothing set up
    /// counts as a user's action.
    void Bind(TimePickerRules& rules)
    {
        QObject::connect(m_controls.picker, &TimePicker::timeChanged, &m_dialog,
                         [&rules] { rules.OnPickerChanged(); });
        for (const int id : rules.TimeButtonIds()) {
            auto* button = FindCtl<QAbstractButton>(&m_dialog, id);
            button->setCheckable(true);
            QObject::connect(button, &QAbstractButton::clicked, &m_dialog,
                             [&rules, id] { rules.OnTimeButton(id); });
        }
        QObject::connect(m_controls.now, &QAbstractButton::clicked, &m_dialog, [this, &rules] {
            if (const int result = rules.OnNow(); result != TimePickerRules::kStayOpen) {
                m_dialog.done(result);
            }
        });
        QObject::connect(m_controls.clear, &QAbstractButton::clicked, &m_dialog,
                         [this, &rules] { m_dialog.done(rules.OnClear()); });
    }

    bool ReadPickerInto(CTRecord& record, int which) override
    {
        return ReadRecordTimeFromPicker(*m_controls.picker, record, which) != 0;
    }
    bool SetPickerFrom(const CTRecord& record, int which, long& error) override
    {
        // The picker reports no system code when it refuses a time.
        error = 0;
        return SetPickerFromRecordTime(*m_controls.picker, record, which) != 0;
    }
    bool SetPickerToNow(long& error) override
    {
        error = 0;
        return m_controls.picker->SetTime(CurrentClock().Now().time());
    }
    void SetButtonPushed(int id, bool pushed) override
    {
        if (auto* button = FindCtl<QAbstractButton>(&m_dialog, id)) {
            button->setChecked(pushed);
        }
    }
    void SetCaption(const QString& caption) override { m_dialog.setWindowTitle(caption); }
    QWidget* Window() override { return &m_dialog; }

private:
    QDialog& m_dialog;
    PickerControls m_controls;
};

/// Runs `dialog` as the picker of `which` of `scratch`.
int RunForm(QDialog& dialog, const PickerControls& controls, CTRecord& scratch, int which,
            int variant, bool twentyFourHour)
{
    if (!controls.picker || !controls.now || !controls.clear)
        return TimePickerRules::kCancel;
    TimePickerForm form(dialog, controls, twentyFourHour);
    TimePickerRules rules(form, scratch, which, twentyFourHour);
    for (const int id : rules.TimeButtonIds()) {
        if (!FindCtl<QAbstractButton>(&dialog, id))
            return TimePickerRules::kCancel;
    }
    rules.Init(variant);
    form.Bind(rules);
    // OK (the handheld's title strip ok, which accepts) ends with 1; Escape and closing the
    // window count as Cancel.
    return dialog.exec() == TimePickerRules::kOk ? TimePickerRules::kOk : TimePickerRules::kCancel;
}

/// The handheld's full-screen form: the template of the clock, its date picker control
/// showing the time as the desktop's picker does.
int RunHandheld(QWidget* owner, CTRecord& scratch, int which, int variant, bool twentyFourHour)
{
    const std::unique_ptr<TemplateDialog> dialog =
        TemplateDialog::Load(twentyFourHour ? kTwentyFourHourTemplate : kTwelveHourTemplate, owner);
    if (!dialog)
        return TimePickerRules::kCancel;
    QWidget* client = dialog->Client();
    return RunForm(*dialog,
                   {ReplaceTemplateControl<TimePicker>(client, kPicker),
                    FindCtl<QAbstractButton>(client, kNow),
                    FindCtl<QAbstractButton>(client, kClear)},
                   scratch, which, variant, twentyFourHour);
}

/// The desktop's form, its buttons labelled from the string table.
int RunDesktop(QWidget* owner, CTRecord& scratch, int which, int variant, bool twentyFourHour)
{
    QDialog dialog(owner);
    Ui::TimePickerDialog ui;
    ui.setupUi(&dialog);
    SetCtlId(&dialog, twentyFourHour ? kTwentyFourHourTemplate : kTwelveHourTemplate);
    QPushButton* ok = ui.buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = ui.buttons->button(QDialogButtonBox::Cancel);
    SetCtlId(ok, TimePickerRules::kOk);
    SetCtlId(cancel, TimePickerRules::kCancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(TimePickerRules::kOk); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(TimePickerRules::kCancel); });
    const auto label = [&dialog](int id, const QString& text) {
        FindCtl<QPushButton>(&dialog, id)->setText(text);
    };
    for (int id = kFirstHour; id <= kLastHour; ++id) {
        const int hour = id - kFirstHour;
        label(id, TwoDigits(hour == 0 && !twentyFourHour ? 12 : hour));
    }
    for (int id = kFirstAfternoonHour; id <= kLastAfternoonHour; ++id) {
        label(id, TwoDigits(12 + id - kFirstAfternoonHour));
    }
    for (int id = kFirstMinute; id <= kLastMinute; ++id) {
        label(id, TwoDigits(5 * (id - kFirstMinute)));
    }
    ui.amButton->setText(GetResString(ids::IDS_AM_21176));
    ui.pmButton->setText(GetResString(ids::IDS_PM_21175));
    ui.nowButton->setText(GetResString(ids::IDS_TIME_PICKER_NOW));
    ui.clearButton->setText(GetResString(ids::IDS_CLEAR_TIME_BUTTON));
    ui.afternoonHours->setVisible(twentyFourHour);
    ui.amPmRow->setVisible(!twentyFourHour);
    return RunForm(dialog, {ui.picker, ui.nowButton, ui.clearButton}, scratch, which, variant,
                   twentyFourHour);
}

} // namespace

namespace TimePickerDlg {

int Run(QWidget* owner, CTRecord& scratch, int which, int variant)
{
    if ((which != RecordTimes::StartTime && which != RecordTimes::EndTime) ||
        (variant != kBlank && variant != kRecord)) {
        return TimePickerRules::kCancel;
    }
    const bool twentyFourHour = CurrentDisplaySettings().Is24Hour();
    if (GetBuildVariant() == BuildVariant::Handheld)
        return RunHandheld(owner, scratch, which, variant, twentyFourHour);
    return RunDesktop(owner, scratch, which, variant, twentyFourHour);
}

} // namespace TimePickerDlg
