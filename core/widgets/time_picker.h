#pragma once

#include "core/values/date_time_value.h"
#include "core/values/record_times.h"

#include <QTime>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QTimeEdit;

/// A time-of-day picker that can also hold no time, shown as "--:--". The check box in front
/// says whether the picker holds a time; the time edit keeps its time while it is off.
class TimePicker : public QWidget {
    Q_OBJECT

public:
    explicit TimePicker(QWidget* parent = nullptr);

    bool HasTime() const;
    /// The time shown, or an invalid time while the picker holds none.
    QTime Time() const;
    /// Shows a valid time; false, with nothing changed, for an invalid one.
    bool SetTime(const QTime& time);
    void ClearTime();
    /// Takes a display format in the system picker's terms (" HH:mm", " hh:mm tt").
    void SetDisplayFormat(const QString& pickerFormat);
    QString DisplayFormat() const;
    /// What the picker shows.
    QString Text() const;

    /// The Qt form of a picker display format: "tt" (the AM/PM marker) becomes "AP".
    static QString ToQtDisplayFormat(const QString& pickerFormat);

signals:
    void timeChanged();

private:
    void ShowTimePage(bool hasTime);

    QCheckBox* m_hasTime;
    QStackedWidget* m_pages;
    QTimeEdit* m_edit;
    QLineEdit* m_noTime;
};

/// The picker's time into `value` by `CDateTimeValue::SetTime`; false, with `value`
/// unchanged, when the picker holds no time.
bool GetPickerTime(CDateTimeValue& value, const TimePicker& picker);
/// The picker's time as the record's start (`RecordTimes::StartTime`) or end time; 0 when the
/// picker holds no time or `which` names neither.
int ReadRecordTimeFromPicker(const TimePicker& picker, RecordTimes& record, int which);
/// Shows the record's start or end time; an unset or invalid time shows 12:00 AM. 0 when
/// `which` names neither time.
int SetPickerFromRecordTime(TimePicker& picker, const RecordTimes& record, int which);
/// " HH:mm" on the 24-hour clock of the display settings, else " hh:mm tt".
bool SetPickerTimeFormat(TimePicker& picker);
