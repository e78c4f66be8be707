/*
 * A time field that can also hold no time: a check box beside a time edit, whose place a fixed
 * "--:--" takes while the box is clear. The check box is the one record of whether there is a
 * time, and the visible page has to follow it, through the toggled signal for the user and by
 * direct calls in SetTime and ClearTime. timeChanged therefore reports the user's changes, not
 * those made by these two methods. The free functions below carry times between a picker and a
 * record.
 */
#include "core/widgets/time_picker.h"

#include "core/values/clock.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/values/time_of_day.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimeEdit>

TimePicker::TimePicker(QWidget* parent)
    : QWidget(parent)
    , m_hasTime(new QCheckBox(this))
    , m_pages(new QStackedWidget(this))
    , m_edit(new QTimeEdit(m_pages))
    , m_noTime(new QLineEdit(QStringLiteral("--:--"), m_pages))
{
    m_hasTime->setObjectName(QStringLiteral("hasTime"));
    m_edit->setObjectName(QStringLiteral("timeEdit"));
    m_noTime->setObjectName(QStringLiteral("noTime"));
    // AM and PM read the same in every locale, as the time texts write them.
    m_edit->setLocale(QLocale::c());
    // Ticking the box for the first time offers the time at which the picker was made.
    m_edit->setTime(CurrentClock().Now().time());
    m_noTime->setReadOnly(true);
    m_noTime->setFocusPolicy(Qt::NoFocus);
    m_pages->addWidget(m_edit);
    m_pages->addWidget(m_noTime);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_hasTime);
    layout->addWidget(m_pages, 1);
    setFocusProxy(m_edit);

    // The box starts clear without emitting toggled, so the matching page is chosen by hand.
    ShowTimePage(false);
    connect(m_hasTime, &QCheckBox::toggled, this, [this](bool on) {
        ShowTimePage(on);
        emit timeChanged();
    });
    connect(m_edit, &QTimeEdit::timeChanged, this, [this] {
        if (HasTime()) {
            emit timeChanged();
        }
    });
}

void TimePicker::ShowTimePage(bool hasTime)
{
    // The cast gives both branches a common type; the two edit classes have none that the
    // conditional operator would find.
    m_pages->setCurrentWidget(hasTime ? static_cast<QWidget*>(m_edit) : m_noTime);
}

bool TimePicker::HasTime() const
{
    return m_hasTime->isChecked();
}

QTime TimePicker::Time() const
{
    return HasTime() ? m_edit->time() : QTime();
}

// An invalid time is refused before anything changes, so the picker keeps its former state.
bool TimePicker::SetTime(const QTime& time)
{
    if (!time.isValid()) {
        return false;
    }
    // With both signals blocked no timeChanged goes out, but the handler that switches the page
    // does not run either; hence the call of ShowTimePage below.
    const QSignalBlocker blockEdit(m_edit);
    const QSignalBlocker blockCheck(m_hasTime);
    m_edit->setTime(time);
    m_hasTime->setChecked(true);
    ShowTimePage(true);
    return true;
}

// The edit keeps its hidden time, so ticking the box again brings it back.
void TimePicker::ClearTime()
{
    const QSignalBlocker blockCheck(m_hasTime);
    m_hasTime->setChecked(false);
    ShowTimePage(false);
}

// Qt writes the AM/PM mark as "AP": "h:mm tt" becomes "h:mm AP" and shows 14:05 as 2:05 PM.
QString TimePicker::ToQtDisplayFormat(const QString& pickerFormat)
{
    QString format = pickerFormat;
    format.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return format;
}

void TimePicker::SetDisplayFormat(const QString& pickerFormat)
{
    m_edit->setDisplayFormat(ToQtDisplayFormat(pickerFormat));
}

// Gives the format in Qt's form, with "AP" where SetDisplayFormat was given "tt".
QString TimePicker::DisplayFormat() const
{
    return m_edit->displayFormat();
}

QString TimePicker::Text() const
{
    return HasTime() ? m_edit->text() : m_noTime->text();
}

// `value` is left alone when the picker holds no time.
bool GetPickerTime(CDateTimeValue& value, const TimePicker& picker)
{
    if (!picker.HasTime()) {
        return false;
    }
    const QTime time = picker.Time();
    SystemTime parts;
    parts.wHour = time.hour();
    parts.wMinute = time.minute();
    parts.wSecond = time.second();
    return value.SetTime(parts);
}

// Gives 1 once the record is written; for another `which` or a picker without a time it gives 0
// and leaves the record as it was.
int ReadRecordTimeFromPicker(const TimePicker& picker, RecordTimes& record, int which)
{
    if (which != RecordTimes::StartTime && which != RecordTimes::EndTime) {
        return 0;
    }
    CDateTimeValue value;
    if (!GetPickerTime(value, picker)) {
        return 0;
    }
    if (which == RecordTimes::StartTime) {
        record.SetStartTime(value.Hour(), value.Minute(), value.IsPM());
    } else {
        record.SetEndTime(value.Hour(), value.Minute(), value.IsPM());
    }
    return 1;
}

// Ends with the box ticked and no timeChanged emitted, as SetTime does. Another `which` gives 0
// before the picker is touched.
int SetPickerFromRecordTime(TimePicker& picker, const RecordTimes& record, int which)
{
    int hour = RecordTimes::kUnsetHour;
    int minute = 0;
    bool pm = false;
    if (which == RecordTimes::StartTime) {
        record.GetStartTime(hour, minute, pm);
    } else if (which == RecordTimes::EndTime) {
        record.GetEndTime(hour, minute, pm);
    } else {
        return 0;
    }
    // Every time the conversion gives lies within the day, so the picker always takes it.
    picker.SetTime(TimeToSystemTime(hour, minute, pm).ToQTime());
    return 1;
}

// The setting is read at the moment of the call, so a picker has to be given its format again
// after the setting changes.
bool SetPickerTimeFormat(TimePicker& picker)
{
    picker.SetDisplayFormat(
        GetResString(CurrentDisplaySettings().Is24Hour() ? ids::IDS_HH_MM : ids::IDS_HH_MM_TT));
    picker.update();
    return true;
}

#include "moc_time_picker.cpp"
