#pragma once

#include "day_control/com/com_base.h"
#include "day_control/slatecal_interfaces.h"
#include "shell/base/frame_views.h"

#include <QWidget>

class PaneHost;
class AppointmentEventSink;

/// The docking pane that hosts the day-view control. Creating the pane creates the control by
/// its class identifier; when the registration does not lead to a working control it registers
/// the program's own control again, and when that cannot be stored it creates the control from
/// the program's plugin folder directly. A control that still cannot be created or lacks its
/// settings interface is reported as a damaged installation.
///
/// While the time records of a single day are shown, the control holds them as appointments
/// whose body is the record's identifier: a click selects that record everywhere, a double
/// click opens it for editing.
class CSlatecalPane : public QWidget, public UpdateReceiver {
    Q_OBJECT

public:
    static constexpr int kControlId = 101;
    /// The control's background: a pale yellow.
    static constexpr OLE_COLOR kBackground = 0x00C5FAFF;

    explicit CSlatecalPane(PaneHost& host, QWidget* parent = nullptr);
    ~CSlatecalPane() override;

    /// Creates the control and its window; false after the failure message.
    bool Create();

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    /// Empties the control, applies the settings and adds the appointments of the shown day;
    /// with `scroll` the day moves to the earliest start among them.
    void RefillDay(bool scroll);
    /// 24-hour display, background colour and list font through the control's second
    /// interface; false when the control does not offer it.
    bool ApplySettings();
    /// The pane's font: the configuration's list font, or Tahoma at 13 pixels.
    void UpdateFont();

    /// The four properties of an appointment, read by name; false when a step fails.
    static bool ReadAppointment(IDispatch* appointment, QString& subject, QString& body,
                                double& from, double& to);
    /// The record identifier an appointment carries as its body; empty when it does not read.
    static QString AppointmentRecordId(IDispatch* appointment);
    /// A click on an appointment: its record is the one selected (hint 10, this pane sending).
    void OnAppointmentClick(IDispatch* appointment);
    /// A double click: the record is opened for editing.
    void OnAppointmentDoubleClick(IDispatch* appointment);

    ICalendar2* Calendar() const { return m_calendar.Get(); }
    QWidget* ControlWindow() const { return m_controlWindow; }

    QSize minimumSizeHint() const override { return QSize(150, 120); }

signals:
    /// A change notice arrived.
    void updateReceived(QObject* sender, int hint);

private:
    /// Registers the day-view control from the program's plugin folder, first setting aside a
    /// registration file that cannot be read; false when it is not there or cannot be stored.
    static bool RegisterProgramControl();
    /// The control object, through the registration or the repairs above; null when none.
    static ComPtr<IUnknown> CreateControlObject();
    static void ReportFailure(QWidget* owner);
    /// Connects the pane to the control's click events.
    void AdviseEvents();

    PaneHost& m_host;
    ComPtr<IUnknown> m_control;
    ComPtr<ICalendar2> m_calendar;
    ComPtr<AppointmentEventSink> m_sink;
    ComPtr<IConnectionPoint> m_events;
    quint32 m_eventCookie = 0;
    QWidget* m_controlWindow = nullptr;
};
