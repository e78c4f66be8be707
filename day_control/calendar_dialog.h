#pragma once

// The pop-up day view's window: a heading that fits its font to its space, an optional date
// picker, a hosted Calendar control and a Close button, laid out on every resize; and the
// small modal window with an appointment's details that a double click opens.

#include "day_control/pin_dialog.h"
#include "day_control/slatecal_interfaces.h"

#include <QDialog>
#include <QPointer>

class QDateTimeEdit;
class QPushButton;

namespace slatecal {

class CFitStatic;

/// Control ids of the pop-up day view.
enum CalendarDialogControl {
    IDC_CLOSE = 2,
    IDC_HEADING = 201,
    IDC_DATE_PICKER = 202,
    IDC_CALENDAR = 111,
};

/// Control ids of the details window.
enum AppointmentDialogControl {
    IDC_DONE = 2,
    IDC_APPOINTMENT_BODY = 204,
    IDC_APPOINTMENT_TIME = 205,
    IDC_APPOINTMENT_SUBJECT = 206,
};

class CCalendarDlgObj;

class CCalendarDlgWnd final : public CPinDialog {
    Q_OBJECT
public:
    /// Creates the window hidden, with its hosted control; `owner` fires its events.
    explicit CCalendarDlgWnd(CCalendarDlgObj* owner);
    ~CCalendarDlgWnd() override;

    /// The hosted control; null when it could not be created.
    ICalendar* Calendar() const { return m_calendar.Get(); }
    bool PickerShown() const;
    void ShowPicker(bool shown);
    void ShowWith(const QString& heading, const QString& caption, const QString& buttonText);

    /// Lays the controls out again from the event loop.
    void PostLayout();
    void OnAppointmentDoubleClick(IDispatch* appointment);

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControl();
    void layOut();
    void onDateTimeChange();

    CCalendarDlgObj* m_owner;
    CFitStatic* m_heading;
    QDateTimeEdit* m_picker;
    QPushButton* m_close;
    ComPtr<ICalendar> m_calendar;
    QPointer<QWidget> m_control;
    ComPtr<IDispatch> m_sink;
    quint32 m_cookie = 0;
};

/// The details of one appointment: its time, subject and body, closed with Done.
class CAppointmentDlg final : public QDialog {
    Q_OBJECT
public:
    CAppointmentDlg(const QString& time, const QString& subject, const QString& body);
};

} // namespace slatecal
