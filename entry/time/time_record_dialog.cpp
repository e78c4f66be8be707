/*
 * Puts a Qt window around the time record rules. Widget signals become calls into the rules
 * object, which answers through the view overrides that find most widgets by control id. The
 * constructor builds the widgets, connects them and only then lets the rules fill them. Edits go
 * straight into the records passed in by reference, so those must outlive the dialog. Both ways of
 * closing pass on the code the rules return, and a handheld build runs a separate sheet instead.
 */
#include "entry/time/time_record_dialog.h"

#include "core/document/app_object.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/widgets/drop_down_combo_box.h"
#include "entry/shared/record_dialog_controls.h"
#include "entry/time/dialog_timer.h"
#include "entry/time/duration_entry_dialog.h"
#include "entry/time/record_dialog_widgets.h"
#include "entry/time/time_picker_dialog.h"
#include "entry/time/time_record_sheet.h"
#include "platform/control_id.h"
#include "ui_time_record_dialog.h"

#include <QCheckBox>
#include <QPainter>
#include <QTimer>

namespace {

/// The stopwatch's state pictures: a clock face, grey when idle, green while it runs and amber
/// while it waits.
QPixmap StateIndicator(const QColor& face)
{
    QPixmap pixmap(18, 18);
    // A new pixmap has undefined content, so it is cleared to transparent before the antialiased
    // edge is blended over it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
    p.setBrush(face);
    // The circle runs from 1.5 to 16.5, which centres it on (9, 9), where both hands start. The
    // 1.5 margin leaves room for the half of the 1.2 wide pen that falls outside the circle.
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    p.drawLine(QPointF(9, 9), QPointF(9, 4.5));
    p.drawLine(QPointF(9, 9), QPointF(12.5, 9));
    return pixmap;
}

} // namespace

TimeRecordDialog::TimeRecordDialog(QWidget* parent, CTRecord& record, CTRecord& pickerScratch,
                                   CTRecord& durationScratch, int mode, bool editsTemplate)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TimeRecordDialog>())
    , m_rules(*this, record, pickerScratch, durationScratch, mode, editsTemplate)
    , m_clock(new QTimer(this))
{
    m_ui->setupUi(this);
    record_dialog::PrepareDateControl(m_ui->dateEdit);
    for (StopwatchButton* button :
         {m_ui->stopButton, m_ui->startStopwatchButton, m_ui->pauseButton})
        button->SetRecordId(record.GetId());
    SetStateIndicators();
    record_dialog::KeepNamesReadable(
        {m_ui->clientCombo, m_ui->projectCombo, m_ui->subprojectCombo, m_ui->taskCombo});
    m_clock->setInterval(1000);
    ApplyTermsToDialog(this, time_dialog::kDialogId);
    ConnectControls();
    m_rules.InitDialog();
}

// Defined here because the header only forward-declares the generated form class, and the
// unique_ptr needs the complete type to delete it.
TimeRecordDialog::~TimeRecordDialog() = default;

void TimeRecordDialog::SetStateIndicators()
{
    // The pictures are painted once; afterwards a change of stopwatch state only needs to show or
    // hide these three widgets.
    m_ui->idleIndicator->setPixmap(StateIndicator(QColor(0xC8, 0xC8, 0xC8)));
    m_ui->runningIndicator->setPixmap(StateIndicator(QColor(0x50, 0xC0, 0x60)));
    m_ui->pausedIndicator->setPixmap(StateIndicator(QColor(0xF0, 0xB0, 0x30)));
}

void TimeRecordDialog::ConnectControls()
{
    using namespace time_dialog;
    for (const ComboList& entry : kComboLists) {
        // The lambdas run long after the loop has ended, so they capture the id by value.
        const int id = entry.controlId;
        record_dialog::BindPulldownCombo(
            FindCtl<DropDownComboBox>(this, id), this, [this, id] { m_rules.OnComboDropDown(id); },
            [this, id] { m_rules.OnComboActivated(id); },
            [this, id] { m_rules.OnComboTextEdited(id); });
    }
    // The boxes use clicked, which setChecked does not emit. The rules can therefore tick boxes
    // while filling the dialog without setting off their own handlers.
    connect(m_ui->billableBox, &QCheckBox::clicked, this, [this] { m_rules.OnBillableClicked(); });
    connect(m_ui->billedBox, &QCheckBox::clicked, this, [this] { m_rules.OnBilledClicked(); });
    connect(m_ui->cumulativeBox, &QCheckBox::clicked, this,
            [this] { m_rules.OnOptionClicked(kCumulative); });
    connect(m_ui->lockDurationBox, &QCheckBox::clicked, this,
            [this] { m_rules.OnOptionClicked(kLockDuration); });
    for (QPushButton* button :
         {m_ui->startButton, m_ui->endButton, m_ui->durationButton, m_ui->breakButton}) {
        // The id comes from a property on the widget. A button without it would give 0, which
        // matches no case in the rules' switch.
        const int id = button->property(kCtlIdProperty).toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { m_rules.OnTimeButton(id); });
    }
    for (StopwatchButton* button :
         {m_ui->stopButton, m_ui->startStopwatchButton, m_ui->pauseButton}) {
        const int id = button->property(kCtlIdProperty).toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { m_rules.OnStopwatchButton(id); });
    }
    // The signal names the base class slot, but the call is virtual and ends in the override
    // below.
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_clock, &QTimer::timeout, this, [this] { m_rules.OnClockTick(); });
}

void TimeRecordDialog::accept()
{
    // The rules read the controls into the record before done closes the window. Their return
    // value becomes the result of exec.
    done(m_rules.OnOk());
}

// Escape and the window's close box also come through here, so the stopwatch is let go of on those
// paths too. The result is 2, where QDialog's own reject would give 0.
void TimeRecordDialog::reject()
{
    done(m_rules.OnCancel());
}

void TimeRecordDialog::SetControlText(int controlId, const QString& text)
{
    record_dialog::SetControlText(this, controlId, text);
}

QString TimeRecordDialog::ControlText(int controlId) const
{
    return record_dialog::ControlText(this, controlId);
}

void TimeRecordDialog::EnableControl(int controlId, bool enable)
{
    record_dialog::EnableControl(this, controlId, enable);
}

void TimeRecordDialog::SetChecked(int controlId, bool checked)
{
    record_dialog::SetControlChecked(this, controlId, checked);
}

bool TimeRecordDialog::IsChecked(int controlId) const
{
    return record_dialog::IsControlChecked(this, controlId);
}

void TimeRecordDialog::ShowControl(int controlId, bool show)
{
    if (QWidget* control = FindCtl(this, controlId))
        control->setVisible(show);
}

void TimeRecordDialog::RepaintControl(int controlId)
{
    // update only schedules a paint, so several requests in one pass of the event loop can merge
    // into one.
    if (QWidget* control = FindCtl(this, controlId))
        control->update();
}

void TimeRecordDialog::FocusControl(int controlId)
{
    record_dialog::FocusControl(this, controlId);
}

QComboBox* TimeRecordDialog::Combo(int controlId)
{
    return FindCtl<QComboBox>(this, controlId);
}

bool TimeRecordDialog::SetDate(const QDate& date)
{
    return record_dialog::SetDateControl(m_ui->dateEdit, date);
}

QDate TimeRecordDialog::Date() const
{
    return m_ui->dateEdit->date();
}

bool TimeRecordDialog::StartClockTimer(long& /*error*/)
{
    // Starting a timer that already runs restarts its interval, so the next tick comes a full
    // second later. This view reports no failure and leaves the error argument untouched.
    m_clock->start();
    return true;
}

void TimeRecordDialog::StopClockTimer()
{
    m_clock->stop();
}

int TimeRecordDialog::PickTime(CTRecord& scratch, int which, int variant)
{
    return TimePickerDlg::Run(this, scratch, which, variant);
}

int TimeRecordDialog::EnterDuration(CTRecord& scratch, int hours, int minutes)
{
    DurationEntryDlg entry(this, scratch);
    // The initial values are members of the entry dialog and have to be set before DoModal runs
    // it.
    entry.m_nInitialHours = hours;
    entry.m_nInitialMinutes = minutes;
    return entry.DoModal();
}

int ShowTimeRecordDlg(QWidget* parent, int mode, bool editsTemplate)
{
    // The handheld's screen takes the dialog as full-screen pages.
    if (GetBuildVariant() == BuildVariant::Handheld)
        return RunTimeRecordSheet(parent, mode, editsTemplate);
    HourloomAppObject* app = GetAppObject();
    // The dialog takes references, so all three records must exist before it is built. The early
    // result equals Cancel, and a caller cannot tell the two apart.
    if (!app || !app->GetWorkingTimeRecord() || !app->GetTimePickerRecord() ||
        !app->GetDurationEntryRecord())
        return 2;
    TimeRecordDialog dialog(parent, *app->GetWorkingTimeRecord(), *app->GetTimePickerRecord(),
                            *app->GetDurationEntryRecord(), mode, editsTemplate);
    return dialog.exec();
}

#include "moc_time_record_dialog.cpp"
