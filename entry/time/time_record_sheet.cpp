/*
 * Puts the time record on three pages and passes the user's actions on them to m_rules, which
 * decides what each one does. The constructor registers every page with callbacks to set it up,
 * refresh it when shown again and read it back when left. The rules reach the controls, the clock
 * timer and the picker dialogs through the overrides of TimeRecordView further down. The Basic
 * page's buttons are also laid out here: FindTimeButtons records the template's layout in
 * m_timeRows, and FitTimeButtons works from that record whenever a text changes.
 */
#include "entry/time/time_record_sheet.h"

#include "core/document/app_object.h"
#include "core/records/time_record.h"
#include "core/widgets/drop_down_combo_box.h"
#include "core/widgets/edit_menu.h"
#include "entry/shared/record_dialog_controls.h"
#include "entry/time/dialog_timer.h"
#include "entry/time/duration_entry_dialog.h"
#include "entry/time/record_dialog_widgets.h"
#include "entry/time/time_picker_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>

using namespace time_dialog;

namespace {

/// The Basic page's rows of time and span buttons, from left to right.
const QList<QList<int>> kTimeButtonRows = {{kStart, kEnd, kDuration}, {kBreak, kEffective}};

} // namespace

// The rules take the sheet as their view while it is still being built. They are declared before
// m_clock, so their constructor must not start or stop the clock timer: the pointer has no value
// yet.
TimeRecordSheet::TimeRecordSheet(QWidget* parent, CTRecord& record, CTRecord& pickerScratch,
                                 CTRecord& durationScratch, int mode, bool editsTemplate)
    : RecordSheetView<TimeRecordView>(parent, time_sheet::kPageIds, kDate)
    , m_rules(*this, record, pickerScratch, durationScratch, mode, editsTemplate)
    , m_clock(new QTimer(this))
{
    // One tick a second. The timer is only prepared here and stays idle until StartClockTimer; as
    // a child of the sheet it is deleted with it.
    m_clock->setInterval(1000);
    QObject::connect(m_clock, &QTimer::timeout, this, [this] { m_rules.OnClockTick(); });
    // Basic: the date and the stopwatch are read back when it is left; shown again, it takes
    // the stopwatch display back. Advanced: the fields; shown again, amount and rate as the
    // times left them. The Basic page alone has no edit field for the edit menu.
    AddRecordPage(time_sheet::kBasicPage, ids::IDS_BASIC, false,
                  {[this](RecordSheetPage& page) { SetUpBasic(page); },
                   [this] { m_rules.OnTimesShownAgain(); }, [this] { m_rules.ReadTimes(); }});
    AddRecordPage(time_sheet::kAdvancedPage, ids::IDS_ADVANCED, true,
                  {[this](RecordSheetPage& page) { SetUpAdvanced(page); },
                   [this] { m_rules.OnFieldsShownAgain(); }, [this] { m_rules.ReadFields(); }});
    // The empty second callback means that the note needs no refresh when its page is shown again.
    AddRecordPage(
        time_sheet::kNotePage, ids::IDS_NOTE, true,
        {[this](RecordSheetPage& page) { SetUpNote(page); }, {}, [this] { m_rules.ReadNote(); }});
}

TimeRecordSheet::~TimeRecordSheet() = default;

void TimeRecordSheet::SetUpBasic(RecordSheetPage& page)
{
    // Each of the three set-ups puts the accepted result in place first, so it stands unless
    // something later replaces it.
    SetResult(record_sheet::kAccepted);
    if (auto* date = FindCtl<QDateEdit>(&page, kDate))
        record_dialog::PrepareDateControl(date);
    // The template leaves the stopwatch buttons to be drawn: they show their stopwatch's state.
    const QString recordId = m_rules.WorkingTimeRecord().GetId();
    for (const int id :
         {dialog_timer::kStopButton, dialog_timer::kStartButton, dialog_timer::kPauseButton}) {
        QWidget* drawn = FindCtl(&page, id);
        if (!drawn)
            continue;
        auto* button = new StopwatchButton(&page);
        button->setGeometry(drawn->geometry());
        button->SetRecordId(recordId);
        SetCtlId(button, id);
        // The placeholder goes only after its geometry was copied. Once it is gone the id belongs
        // to the new button alone, so a later lookup by id cannot find the template's button.
        delete drawn;
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, id] { m_rules.OnStopwatchButton(id); });
    }
    for (const int id : {kStart, kEnd, kDuration, kBreak}) {
        if (auto* button = FindCtl<QPushButton>(&page, PageControlId(id)))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, id] { m_rules.OnTimeButton(id); });
    }
    // The effective duration is shown, never pressed.
    if (QWidget* effective = FindCtl(&page, PageControlId(kEffective)))
        effective->setEnabled(false);
    // PageControlId gives the id used on the page, while the lambda keeps the dialog's id. The
    // lock box is 1042 on the page, but the rules still receive kLockDuration.
    for (const int id : {kCumulative, kLockDuration}) {
        if (auto* box = FindCtl<QCheckBox>(&page, PageControlId(id)))
            QObject::connect(box, &QCheckBox::clicked, this,
                             [this, id] { m_rules.OnOptionClicked(id); });
    }
    // The buttons must be found first, while they still have the template's geometry: after a fit,
    // the widths and gaps recorded would be the stretched ones. The closing fit also covers texts
    // that did not come through SetControlText.
    FindTimeButtons(page);
    m_rules.InitTimes();
    FitTimeButtons();
}

// Fills m_timeRows afresh with one entry for each button found. A button the page lacks is left
// out, and the gap of the one before it then reaches to the next button present. A row can end up
// empty, which FitTimeButtons has to allow for.
void TimeRecordSheet::FindTimeButtons(RecordSheetPage& page)
{
    m_timeRows.clear();
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    for (const QList<int>& ids : kTimeButtonRows) {
        QList<TimeButton> row;
        for (const int id : ids) {
            auto* button = FindCtl<QPushButton>(&page, PageControlId(id));
            if (!button)
                continue;
            // The caption is the nearest label above the button that starts where it starts.
            QLabel* caption = nullptr;
            for (QLabel* label : labels) {
                const QRect place = label->geometry();
                // Of the labels that share the button's left edge and end above it, the lowest
                // wins. For a button at y 70, labels with bottoms at 21 and 60 both qualify and
                // the second is taken. The caption stays null when none qualifies.
                if (place.left() == button->x() && place.bottom() < button->y() &&
                    (!caption || place.bottom() > caption->geometry().bottom()))
                    caption = label;
            }
            row.append({button, caption, button->width(), 0});
        }
        // QRect::right() is the last pixel inside the button, hence the extra 1. A button at x 10
        // and 50 wide has right() 59; with the next one at x 66 the gap is 66 - 59 - 1 = 6. The
        // last button of a row keeps gap 0.
        for (qsizetype i = 0; i + 1 < row.size(); ++i)
            row[i].gap = row[i + 1].button->x() - row[i].button->geometry().right() - 1;
        m_timeRows.append(row);
    }
}

// Can be run any number of times: the first button never moves, and widths start from the
// template's, not from the current ones, so a row shrinks back when a text gets shorter. Before
// FindTimeButtons has run there are no rows and nothing happens.
void TimeRecordSheet::FitTimeButtons()
{
    for (const QList<TimeButton>& row : std::as_const(m_timeRows)) {
        if (row.isEmpty())
            continue;
        int x = row.first().button->x();
        for (const TimeButton& entry : row) {
            QPushButton* button = entry.button;
            const QStyle* style = button->style();
            // Room for the style's margin and frame on both sides, plus one pixel each. With a
            // button margin of 6 and a frame of 2 that is 2 * (3 + 2 + 1) = 12; the halving rounds
            // an odd margin down.
            const int margins =
                2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                     style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) + 1);
            const int needed = button->fontMetrics().horizontalAdvance(button->text()) + margins;
            const int width = std::max(entry.width, needed);
            button->setGeometry(x, button->y(), width, button->height());
            if (entry.caption)
                entry.caption->move(x, entry.caption->y());
            // With x 10, a template width of 50, a needed width of 60 and a gap of 6, the next
            // button starts at 76 instead of the template's 66.
            x += width + entry.gap;
        }
    }
}

// The text is set before the fit because FitTimeButtons measures what the button shows. The rows
// hold the dialog's ids, so `controlId` must be one of those and not the page's.
void TimeRecordSheet::SetControlText(int controlId, const QString& text)
{
    RecordSheetView<TimeRecordView>::SetControlText(controlId, text);
    const bool timeButton =
        std::any_of(kTimeButtonRows.cbegin(), kTimeButtonRows.cend(),
                    [controlId](const QList<int>& row) { return row.contains(controlId); });
    if (timeButton)
        FitTimeButtons();
}

void TimeRecordSheet::SetUpAdvanced(RecordSheetPage& page)
{
    SetResult(record_sheet::kAccepted);
    ApplyTermsToDialog(&page, time_sheet::kAdvancedPage);
    for (const ComboList& entry : kComboLists) {
        const int id = entry.controlId;
        if (auto* combo = FindCtl<DropDownComboBox>(&page, PageControlId(id)))
            record_dialog::BindPulldownCombo(
                combo, this, [this, id] { m_rules.OnComboDropDown(id); },
                [this, id] { m_rules.OnComboActivated(id); },
                [this, id] { m_rules.OnComboTextEdited(id); });
    }
    // Qt emits clicked for the user's clicks but not for setChecked, so a state set by the program
    // does not come back to the rules as a choice.
    if (auto* billable = FindCtl<QCheckBox>(&page, kBillable))
        QObject::connect(billable, &QCheckBox::clicked, this,
                         [this] { m_rules.OnBillableClicked(); });
    if (auto* billed = FindCtl<QCheckBox>(&page, kBilled))
        QObject::connect(billed, &QCheckBox::clicked, this, [this] { m_rules.OnBilledClicked(); });
    m_rules.InitFields();
}

void TimeRecordSheet::SetUpNote(RecordSheetPage& page)
{
    SetResult(record_sheet::kAccepted);
    // The limit is attached to the control before InitNote runs.
    if (QWidget* note = FindCtl(&page, PageControlId(kNote)))
        note->setProperty(kMaxCharsProperty, record_dialog::kMaxNoteChars);
    m_rules.InitNote();
}

void TimeRecordSheet::AfterCancel()
{
    m_rules.ReleaseStopwatchOnCancel();
}

// A control that is not found is passed over, so the rules need not know whether it is there.
void TimeRecordSheet::ShowControl(int controlId, bool show)
{
    if (QWidget* control = Control(controlId))
        control->setVisible(show);
}

void TimeRecordSheet::RepaintControl(int controlId)
{
    if (QWidget* control = Control(controlId))
        control->update();
}

// Starting a QTimer cannot report a failure here, so the result is always true and the error
// argument is left untouched. Calling it while the timer runs begins a new full second.
bool TimeRecordSheet::StartClockTimer(long& /*error*/)
{
    m_clock->start();
    return true;
}

void TimeRecordSheet::StopClockTimer()
{
    m_clock->stop();
}

int TimeRecordSheet::PickTime(CTRecord& scratch, int which, int variant)
{
    return TimePickerDlg::Run(this, scratch, which, variant);
}

int TimeRecordSheet::EnterDuration(CTRecord& scratch, int hours, int minutes)
{
    DurationEntryDlg entry(this, scratch);
    entry.m_nInitialHours = hours;
    entry.m_nInitialMinutes = minutes;
    return entry.DoModal();
}

int RunTimeRecordSheet(QWidget* parent, int mode, bool editsTemplate)
{
    HourloomAppObject* app = GetAppObject();
    // The sheet takes the three records by reference, so each must exist before it is built. If
    // one is missing, the caller gets the same result as after a cancel and no sheet appears.
    if (!app || !app->GetWorkingTimeRecord() || !app->GetTimePickerRecord() ||
        !app->GetDurationEntryRecord())
        return record_sheet::kCancelled;
    TimeRecordSheet sheet(parent, *app->GetWorkingTimeRecord(), *app->GetTimePickerRecord(),
                          *app->GetDurationEntryRecord(), mode, editsTemplate);
    return sheet.Run();
}
