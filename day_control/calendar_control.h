/*
 * Offers clients two dispatch views of one object with a single set of state behind them.
 * CalendarDispatch and Calendar2Dispatch answer name lookups and late-bound calls, and leave the
 * calendar methods to CCalendarCtrl, where one override serves both interfaces. The window works
 * on the same state and reports user actions back through the private DayViewHost base.
 */
#pragma once

// The Calendar control object: ICalendar and ICalendar2 over the day's state, the events
// OnClick, OnDoubleClick and OnContextMenu through the _ISlatecalEvents connection point, and
// the control's window for a Qt host.

#include "day_control/calendar_view.h"
#include "day_control/day_state.h"
#include "day_control/slatecal_interfaces.h"

#include <QPointer>

#include <atomic>

namespace slatecal {

/// ICalendar with its own dispatch view: ids 1 to 5.
class CalendarDispatch : public ICalendar {
public:
    HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID lcid,
                          QList<DISPID>* ids) override;
    HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags, const QVariantList& args,
                   QVariant* result, ExcepInfo* excep, quint32* argErr) override;
};

/// ICalendar2 with its own dispatch view: ids 1 to 10.
class Calendar2Dispatch : public ICalendar2 {
public:
    HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID lcid,
                          QList<DISPID>* ids) override;
    HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags, const QVariantList& args,
                   QVariant* result, ExcepInfo* excep, quint32* argErr) override;
};

// Lives on the heap and deletes itself in Release, which is why the constructor and destructor are
// private and Create is the way to get one. DayViewHost is a private base, so clients cannot
// convert to it and raise events; the control itself hands that base to its window.
class CCalendarCtrl final : public CalendarDispatch,
                            public Calendar2Dispatch,
                            public ISupportErrorInfo,
                            public IConnectionPointContainer,
                            public IObjectSafety,
                            public IControlWindow,
                            private DayViewHost {
public:
    /// A new control with one reference, which the caller owns.
    static ComPtr<ICalendar> Create();

    HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;

    HRESULT get_HourHeight(qint32* value) override;
    HRESULT put_HourHeight(qint32 value) override;
    HRESULT AddAppointment(DATE from, DATE to, const QString& subject,
                           const QString& body) override;
    HRESULT AddFulldayAppointment(const QString& subject, const QString& body) override;
    HRESULT RemoveAllAppointments() override;
    HRESULT GotoTime(DATE time) override;
    HRESULT get_MilitaryTime(VARIANT_BOOL* value) override;
    HRESULT put_MilitaryTime(VARIANT_BOOL value) override;
    HRESULT SetWorkDay(DATE start, DATE end) override;
    HRESULT put_BkColor(OLE_COLOR color) override;
    HRESULT put_FontSpec(const QString& face, qint32 height, qint32 weight, qint32 italic,
                         qint32 underline, qint32 strikeOut) override;
    HRESULT put_ApptBkColor(OLE_COLOR color) override;

    HRESULT InterfaceSupportsErrorInfo(const QUuid& iid) override;
    HRESULT FindConnectionPoint(const QUuid& iid, IConnectionPoint** point) override;
    HRESULT GetInterfaceSafetyOptions(const QUuid& iid, quint32* supported,
                                      quint32* enabled) override;
    HRESULT SetInterfaceSafetyOptions(const QUuid& iid, quint32 mask, quint32 enabled) override;
    HRESULT CreateControlWindow(QWidget* parent, QWidget** window) override;

private:
    CCalendarCtrl();
    ~CCalendarCtrl() override;

    void FireAppointmentEvent(Event event, const CAppointment& appointment) override;
    void addAppointment(std::unique_ptr<CAppointment> appointment);
    void repaintView();
    bool answers(const QUuid& iid);

    std::atomic<quint32> m_refs{1};
    // CreateControlWindow gives the window a pointer to this member, so the destructor has to
    // detach the window before the state goes away.
    DayState m_state;
    DispatchConnectionPoint m_events;
    // Null until a window is made and again after that window is destroyed, so methods test it
    // before using it.
    QPointer<CalendarWindow> m_window;
    // The options last set through SetInterfaceSafetyOptions. Bits outside
    // INTERFACESAFE_FOR_UNTRUSTED_CALLER cannot get in, because a mask that names them is refused.
    quint32 m_safety = 0;
};

} // namespace slatecal
