#pragma once

#include "day_control/com/com_base.h"
#include "day_control/slatecal_interfaces.h"
#include "shell/frame_views.h"

#include <QWidget>

/// The docking pane that hosts the day-view control. Creating the pane creates the control by
/// its class identifier; when the registration does not lead to a working control it registers
/// the program's own control again, and when that cannot be stored it creates the control from
/// the program's plugin folder directly. A control that still cannot be created or lacks its
/// settings interface is reported as a damaged installation.
class CSlatecalPane : public QWidget, public UpdateReceiver {
    Q_OBJECT

public:
    explicit CSlatecalPane(QWidget* parent = nullptr);
    ~CSlatecalPane() override;

    /// Creates the control and its window; false after the failure message.
    bool Create();

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;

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

    ComPtr<ICalendar2> m_calendar;
    QWidget* m_controlWindow = nullptr;
};
