#pragma once

// What a client sees of the day-view control Slatecal: its class and interface identifiers,
// ProgIDs, dispatch ids, and the interfaces of the Calendar control and its appointment objects.

#include "day_control/com/connection_point.h"
#include "day_control/com/dispatch.h"

class QWidget;

namespace slatecal {

inline constexpr QUuid LIBID_SLATECALLib{0x1F943F49, 0x4AE6, 0x4291, 0xA2, 0x05, 0x62,
                                         0xCE,       0x51,   0x71,   0x20, 0x5C};
inline constexpr QUuid CLSID_Calendar{0x84BCED5A, 0x9A7C, 0x4C67, 0x8C, 0xB6, 0xB7,
                                      0x49,       0x8A,   0x75,   0x3F, 0xCB};
inline constexpr QUuid CLSID_SlatecalDlg{0xD4321A05, 0x19A2, 0x4356, 0xAD, 0x9B, 0x4D,
                                         0x54,       0x4E,   0xCF,   0x91, 0x2A};
inline constexpr QUuid DIID__ISlatecalEvents{0x78194207, 0xECFF, 0x4F45, 0xA6, 0x32, 0xD5,
                                             0xBA,       0x53,   0x5E,   0xCF, 0xF7};

inline constexpr QUuid DIID__ISlatecalDlgEvents{0xD5DE0E4C, 0xF587, 0x4442, 0x82, 0x03, 0xAA,
                                                0xD4,       0x5E,   0x99,   0xA2, 0xB4};

inline constexpr auto kCalendarProgId = "Slatecal.Calendar.1";
inline constexpr auto kCalendarVersionIndependentProgId = "Slatecal.Calendar";
inline constexpr auto kSlatecalDlgProgId = "Slatecal.SlatecalDlg.1";
inline constexpr auto kSlatecalDlgVersionIndependentProgId = "Slatecal.SlatecalDlg";

/// Dispatch ids of the Calendar members and events.
enum CalendarDispId : DISPID {
    DISPID_HourHeight = 1,
    DISPID_AddAppointment = 2,
    DISPID_AddFulldayAppointment = 3,
    DISPID_RemoveAllAppointments = 4,
    DISPID_GotoTime = 5,
    DISPID_MilitaryTime = 6,
    DISPID_SetWorkDay = 7,
    DISPID_BkColor = 8,
    DISPID_FontSpec = 9,
    DISPID_ApptBkColor = 10,
};
enum CalendarEventDispId : DISPID {
    DISPID_OnClick = 1,
    DISPID_OnDoubleClick = 2,
    DISPID_OnContextMenu = 3,
};
/// Dispatch ids of the pop-up day view's members and its event.
enum SlatecalDlgDispId : DISPID {
    DISPID_Calendar = 1,
    DISPID_ShowMonthSelector = 2,
    DISPID_Show = 3,
};
enum SlatecalDlgEventDispId : DISPID {
    DISPID_OnDateChanged = 1,
};
enum AppointmentDispId : DISPID {
    DISPID_From = 1,
    DISPID_To = 2,
    DISPID_Subject = 3,
    DISPID_Body = 4,
    DISPID_FullDayAppointment = 5,
};

} // namespace slatecal

/// An appointment as an event hands it to the client; read-only.
class IAppointment : public IDispatch {
public:
    static constexpr QUuid IID{0xF406FDF1, 0x5859, 0x46D6, 0xAC, 0xEE, 0xB3,
                               0x3E,       0xF4,   0x3D,   0x66, 0xE4};
    virtual HRESULT get_From(DATE* value) = 0;
    virtual HRESULT get_To(DATE* value) = 0;
    virtual HRESULT get_Subject(QString* value) = 0;
    virtual HRESULT get_Body(QString* value) = 0;
    virtual HRESULT get_FullDayAppointment(VARIANT_BOOL* value) = 0;
};

/// The first interface of the Calendar control. Its dispatch view reaches ids 1 to 5 only.
class ICalendar : public IDispatch {
public:
    static constexpr QUuid IID{0x38E512E8, 0x77EA, 0x4F07, 0xB4, 0x38, 0x77,
                               0xF2,       0xF1,   0xF0,   0x68, 0x99};
    virtual HRESULT get_HourHeight(qint32* value) = 0;
    virtual HRESULT put_HourHeight(qint32 value) = 0;
    virtual HRESULT AddAppointment(DATE from, DATE to, const QString& subject,
                                   const QString& body) = 0;
    virtual HRESULT AddFulldayAppointment(const QString& subject, const QString& body) = 0;
    virtual HRESULT RemoveAllAppointments() = 0;
    virtual HRESULT GotoTime(DATE time) = 0;
};

/// The second interface: members 1 to 5 again (not derived from ICalendar) and 6 to 10.
class ICalendar2 : public IDispatch {
public:
    static constexpr QUuid IID{0xD86143DC, 0x99B1, 0x473D, 0x96, 0xCC, 0xDC,
                               0x1F,       0xD7,   0x2D,   0x14, 0x4F};
    virtual HRESULT get_HourHeight(qint32* value) = 0;
    virtual HRESULT put_HourHeight(qint32 value) = 0;
    virtual HRESULT AddAppointment(DATE from, DATE to, const QString& subject,
                                   const QString& body) = 0;
    virtual HRESULT AddFulldayAppointment(const QString& subject, const QString& body) = 0;
    virtual HRESULT RemoveAllAppointments() = 0;
    virtual HRESULT GotoTime(DATE time) = 0;
    virtual HRESULT get_MilitaryTime(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_MilitaryTime(VARIANT_BOOL value) = 0;
    virtual HRESULT SetWorkDay(DATE start, DATE end) = 0;
    virtual HRESULT put_BkColor(OLE_COLOR color) = 0;
    virtual HRESULT put_FontSpec(const QString& face, qint32 height, qint32 weight, qint32 italic,
                                 qint32 underline, qint32 strikeOut) = 0;
    virtual HRESULT put_ApptBkColor(OLE_COLOR color) = 0;
};

/// The pop-up day view: a modeless window around a Calendar control.
class ISlatecalDlg : public IDispatch {
public:
    static constexpr QUuid IID{0xDFF57582, 0x0D7C, 0x4519, 0xAB, 0xD6, 0xFB,
                               0xA5,       0x5E,   0x99,   0x2C, 0xD1};
    /// The hosted control; E_FAIL and null when it could not be created.
    virtual HRESULT get_Calendar(ICalendar** value) = 0;
    virtual HRESULT get_ShowMonthSelector(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_ShowMonthSelector(VARIANT_BOOL value) = 0;
    /// Shows the window; a null text is an empty one. Through dispatch the button text may be
    /// left out and is then "&Close".
    virtual HRESULT Show(const QString& heading, const QString& caption,
                         const QString& endDialogButton) = 0;
};

/// The control's window, for a Qt host: created once, as a child of `parent`, and shown.
/// The window dies with its parent or with the control, whichever goes first.
class IControlWindow : public IUnknown {
public:
    static constexpr QUuid IID{0x6D39F906, 0x8345, 0x4E46, 0x9D, 0x62, 0x02,
                               0x09,       0xE6,   0x75,   0x16, 0xF7};
    /// E_UNEXPECTED when the window exists already.
    virtual HRESULT CreateControlWindow(QWidget* parent, QWidget** window) = 0;
};
