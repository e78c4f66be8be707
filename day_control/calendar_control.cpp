/*
 * Runs a one-day calendar as a COM-style object: it checks the values a client passes, keeps them
 * in m_state and refreshes the window if there is one. Typed calls land directly in CCalendarCtrl,
 * while late-bound ones pass through a dispatch table that calls the same virtual methods. Setters
 * work before a window is created, since the window is later given a pointer to m_state. In the
 * other direction, the window reports clicks to FireAppointmentEvent, which sends a copy of the
 * appointment to the connected sinks.
 */
#include "day_control/calendar_control.h"

#include "day_control/appointment_object.h"
#include "day_control/day_painting.h"
#include "day_control/slatecal_module.h"

#include "day_control/com/class_registry.h"

namespace slatecal {

namespace {

const auto kNoSubject = QStringLiteral("A subject has not been specified for the appointment");
const auto kStartAfterEnd =
    QStringLiteral("The appointment start time is larger than the end time");
const auto kHourHeightTooSmall =
    QStringLiteral("Invalid hour height. It should be at least 8 pixels");
const auto kHourHeightTooLarge =
    QStringLiteral("Invalid hour height. It should be at max 255 pixels");
const auto kWorkDayStartAfterEnd = QStringLiteral("Start time should occur before end time");
// NaN and infinity have no time of day.
const auto kNotADate = QStringLiteral("Invalid date. It should be a finite number");

/// Leaves error information for the caller and returns E_INVALIDARG.
HRESULT invalidArgument(const QString& description)
{
    // The ProgID names the source of the error, or an empty string if none is found. Callers come
    // here before changing any state, so a rejected call leaves the control as it was.
    SetErrorInfo(ErrorInfo{QUuid(), ProgIDFromCLSID(CLSID_Calendar).value_or(QString()),
                           description, QString()});
    return E_INVALIDARG;
}

/// The members ICalendar and ICalendar2 share, called through the interface's own vtable.
template <class I>
QList<DispatchMember<I>> commonMembers()
{
    // A property that can be read and written has two entries under one id, told apart by their
    // flags. Handlers index the arguments without checking the count, so the type list beside a
    // handler must cover its highest index: AddAppointment lists four types and reads a[0] to
    // a[3].
    return {
        {DISPID_HourHeight,
         QStringLiteral("HourHeight"),
         DISPATCH_PROPERTYGET,
         {},
         [](I* o, const QVariantList&, QVariant* r) {
             qint32 value = 0;
             const HRESULT hr = o->get_HourHeight(&value);
             *r = value;
             return hr;
         }},
        {DISPID_HourHeight,
         QStringLiteral("HourHeight"),
         DISPATCH_PROPERTYPUT,
         {VarType::Long},
         [](I* o, const QVariantList& a, QVariant*) { return o->put_HourHeight(a[0].toInt()); }},
        {DISPID_AddAppointment,
         QStringLiteral("AddAppointment"),
         DISPATCH_METHOD,
         {VarType::Date, VarType::Date, VarType::Bstr, VarType::Bstr},
         [](I* o, const QVariantList& a, QVariant*) {
             return o->AddAppointment(a[0].toDouble(), a[1].toDouble(), a[2].toString(),
                                      a[3].toString());
         }},
        {DISPID_AddFulldayAppointment,
         QStringLiteral("AddFulldayAppointment"),
         DISPATCH_METHOD,
         {VarType::Bstr, VarType::Bstr},
         [](I* o, const QVariantList& a, QVariant*) {
             return o->AddFulldayAppointment(a[0].toString(), a[1].toString());
         }},
        {DISPID_RemoveAllAppointments,
         QStringLiteral("RemoveAllAppointments"),
         DISPATCH_METHOD,
         {},
         [](I* o, const QVariantList&, QVariant*) { return o->RemoveAllAppointments(); }},
        {DISPID_GotoTime,
         QStringLiteral("GotoTime"),
         DISPATCH_METHOD,
         {VarType::Date},
         [](I* o, const QVariantList& a, QVariant*) { return o->GotoTime(a[0].toDouble()); }},
    };
}

QList<DispatchMember<ICalendar2>> calendar2Members()
{
    QList<DispatchMember<ICalendar2>> members = commonMembers<ICalendar2>();
    members += QList<DispatchMember<ICalendar2>>{
        {DISPID_MilitaryTime,
         QStringLiteral("MilitaryTime"),
         DISPATCH_PROPERTYGET,
         {},
         [](ICalendar2* o, const QVariantList&, QVariant* r) {
             VARIANT_BOOL value = VARIANT_FALSE;
             const HRESULT hr = o->get_MilitaryTime(&value);
             *r = value == VARIANT_TRUE;
             return hr;
         }},
        {DISPID_MilitaryTime,
         QStringLiteral("MilitaryTime"),
         DISPATCH_PROPERTYPUT,
         {VarType::Bool},
         [](ICalendar2* o, const QVariantList& a, QVariant*) {
             return o->put_MilitaryTime(a[0].value<qint16>());
         }},
        {DISPID_SetWorkDay,
         QStringLiteral("SetWorkDay"),
         DISPATCH_METHOD,
         {VarType::Date, VarType::Date},
         [](ICalendar2* o, const QVariantList& a, QVariant*) {
             return o->SetWorkDay(a[0].toDouble(), a[1].toDouble());
         }},
        {DISPID_BkColor,
         QStringLiteral("BkColor"),
         DISPATCH_PROPERTYPUT,
         {VarType::Color},
         [](ICalendar2* o, const QVariantList& a, QVariant*) {
             return o->put_BkColor(a[0].toUInt());
         }},
        {DISPID_FontSpec,
         QStringLiteral("FontSpec"),
         DISPATCH_PROPERTYPUT,
         {VarType::Bstr, VarType::Long, VarType::Long, VarType::Long, VarType::Long, VarType::Long},
         [](ICalendar2* o, const QVariantList& a, QVariant*) {
             return o->put_FontSpec(a[0].toString(), a[1].toInt(), a[2].toInt(), a[3].toInt(),
                                    a[4].toInt(), a[5].toInt());
         }},
        {DISPID_ApptBkColor,
         QStringLiteral("ApptBkColor"),
         DISPATCH_PROPERTYPUT,
         {VarType::Color},
         [](ICalendar2* o, const QVariantList& a, QVariant*) {
             return o->put_ApptBkColor(a[0].toUInt());
         }},
    };
    return members;
}

// The two dispatch views have separate tables, each built on first use and shared by all controls.
// This one holds the common members alone, so MilitaryTime is not among its names.
const DispatchTable<ICalendar>& calendarTable()
{
    static const DispatchTable<ICalendar> table(commonMembers<ICalendar>());
    return table;
}

const DispatchTable<ICalendar2>& calendar2Table()
{
    static const DispatchTable<ICalendar2> table(calendar2Members());
    return table;
}

} // namespace

HRESULT CalendarDispatch::GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID,
                                        QList<DISPID>* ids)
{
    return calendarTable().GetIDsOfNames(riid, names, ids);
}

HRESULT CalendarDispatch::Invoke(DISPID id, const QUuid& riid, LCID, quint16 flags,
                                 const QVariantList& args, QVariant* result, ExcepInfo* excep,
                                 quint32* argErr)
{
    return calendarTable().Invoke(this, id, riid, flags, args, result, excep, argErr);
}

HRESULT Calendar2Dispatch::GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID,
                                         QList<DISPID>* ids)
{
    return calendar2Table().GetIDsOfNames(riid, names, ids);
}

HRESULT Calendar2Dispatch::Invoke(DISPID id, const QUuid& riid, LCID, quint16 flags,
                                  const QVariantList& args, QVariant* result, ExcepInfo* excep,
                                  quint32* argErr)
{
    return calendar2Table().Invoke(this, id, riid, flags, args, result, excep, argErr);
}

ComPtr<ICalendar> CCalendarCtrl::Create()
{
    return ComPtr<ICalendar>::Adopt(new CCalendarCtrl());
}

// The text font is made from the default face name at height 13 and weight 400, without styles, so
// the state has a font before any put_FontSpec.
CCalendarCtrl::CCalendarCtrl()
    : m_events(DIID__ISlatecalEvents, this)
{
    m_state.textFont = MakeTextFont(m_state.faceName, 13, 400, false, false, false);
    LockModule();
}

// Detach comes first so that the window, which was given pointers to m_state and this object, lets
// go of them before they disappear. If the window has already been destroyed, m_window is null and
// there is nothing to undo.
CCalendarCtrl::~CCalendarCtrl()
{
    if (m_window) {
        m_window->Detach();
        m_window->hide();
        // The window may be handling the event whose sink released the control.
        m_window->deleteLater();
    }
    UnlockModule();
}

// Asks QueryInterface itself, so the list of supported interfaces is kept in one place. The
// reference a successful query takes is given back at once.
bool CCalendarCtrl::answers(const QUuid& iid)
{
    void* object = nullptr;
    if (Failed(QueryInterface(iid, &object))) {
        return false;
    }
    Release();
    return true;
}

// The interface bases lie at different addresses, so the pointer must be cast to the matching base
// before it is stored as void*. IUnknown and IDispatch are answered with the ICalendar base, which
// gives clients one stable identity pointer. It also means that a client holding plain IDispatch
// sees the ICalendar table and must query for ICalendar2 to reach its additional members.
HRESULT CCalendarCtrl::QueryInterface(const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (iid == IUnknown::IID || iid == IDispatch::IID || iid == ICalendar::IID) {
        *object = static_cast<ICalendar*>(this);
    } else if (iid == ICalendar2::IID) {
        *object = static_cast<ICalendar2*>(this);
    } else if (iid == ISupportErrorInfo::IID) {
        *object = static_cast<ISupportErrorInfo*>(this);
    } else if (iid == IConnectionPointContainer::IID) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IObjectSafety::IID) {
        *object = static_cast<IObjectSafety*>(this);
    } else if (iid == IControlWindow::IID) {
        *object = static_cast<IControlWindow*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

quint32 CCalendarCtrl::AddRef()
{
    return ++m_refs;
}

quint32 CCalendarCtrl::Release()
{
    const quint32 refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

HRESULT CCalendarCtrl::get_HourHeight(qint32* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_state.hourHeight;
    return S_OK;
}

// Both limits are themselves accepted. The height is stored before the window is told, because the
// window works from the same m_state. Layout is rerun just when full-day appointments are present.
HRESULT CCalendarCtrl::put_HourHeight(qint32 value)
{
    if (value < kMinHourHeight) {
        return invalidArgument(kHourHeightTooSmall);
    }
    if (value > kMaxHourHeight) {
        return invalidArgument(kHourHeightTooLarge);
    }
    m_state.hourHeight = value;
    if (m_window) {
        m_window->View()->UpdateScrollSizes();
        if (m_state.appointments.CountFullDay() > 0) {
            m_window->Layout();
        }
    }
    return S_OK;
}

// The dates are dropped and the end must be strictly later in the day than the start. An
// appointment from 23:00 to 01:00 the next day is therefore refused: the day fractions are about
// 0.958 and 0.042, so start < end is false. Equal times are refused too.
HRESULT CCalendarCtrl::AddAppointment(DATE from, DATE to, const QString& subject,
                                      const QString& body)
{
    if (subject.isEmpty()) {
        return invalidArgument(kNoSubject);
    }
    if (!IsAcceptedDate(from) || !IsAcceptedDate(to)) {
        return invalidArgument(kNotADate);
    }
    const double start = TimeOfDay(from);
    const double end = TimeOfDay(to);
    if (!(start < end)) {
        return invalidArgument(kStartAfterEnd);
    }
    auto appointment = std::make_unique<CAppointment>();
    appointment->subject = subject;
    appointment->body = body;
    appointment->from = start;
    appointment->to = end;
    addAppointment(std::move(appointment));
    return S_OK;
}

// Leaves from and to at the defaults of CAppointment. The fullDay flag marks the entry, so a
// reader should test it before using the times.
HRESULT CCalendarCtrl::AddFulldayAppointment(const QString& subject, const QString& body)
{
    if (subject.isEmpty()) {
        return invalidArgument(kNoSubject);
    }
    auto appointment = std::make_unique<CAppointment>();
    appointment->subject = subject;
    appointment->body = body;
    appointment->fullDay = true;
    addAppointment(std::move(appointment));
    return S_OK;
}

// fullDay is read before the move, since the pointer is empty afterwards. The newest appointment
// goes to the head of the list. A timed one needs just a repaint, while a full-day one also needs
// a new layout.
void CCalendarCtrl::addAppointment(std::unique_ptr<CAppointment> appointment)
{
    const bool fullDay = appointment->fullDay;
    m_state.appointments.AddToHead(std::move(appointment));
    if (m_window && fullDay) {
        m_window->Layout();
    }
    repaintView();
}

// The selection is dropped while the appointments still exist, so the strip does not keep one that
// has been cleared.
HRESULT CCalendarCtrl::RemoveAllAppointments()
{
    if (m_window) {
        m_window->Strip()->ClearSelection();
    }
    m_state.appointments.Clear();
    if (m_window) {
        m_window->Layout();
    }
    repaintView();
    return S_OK;
}

// The time is not stored: without a window a valid call succeeds and has no effect, also not on a
// window created later.
HRESULT CCalendarCtrl::GotoTime(DATE time)
{
    if (!IsAcceptedDate(time)) {
        return invalidArgument(kNotADate);
    }
    if (m_window) {
        m_window->View()->GotoTime(TimeOfDay(time));
    }
    return S_OK;
}

HRESULT CCalendarCtrl::get_MilitaryTime(VARIANT_BOOL* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_state.military ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CCalendarCtrl::put_MilitaryTime(VARIANT_BOOL value)
{
    m_state.military = value == VARIANT_TRUE;
    repaintView();
    return S_OK;
}

// Unlike AddAppointment, this accepts equal times, so 09:00 to 09:00 gives a work day of no
// length. Both fields are written after the checks, so they change together or not at all.
HRESULT CCalendarCtrl::SetWorkDay(DATE start, DATE end)
{
    if (!IsAcceptedDate(start) || !IsAcceptedDate(end)) {
        return invalidArgument(kNotADate);
    }
    const double from = TimeOfDay(start);
    const double to = TimeOfDay(end);
    if (from > to) {
        return invalidArgument(kWorkDayStartAfterEnd);
    }
    m_state.workDayStart = from;
    m_state.workDayEnd = to;
    repaintView();
    return S_OK;
}

HRESULT CCalendarCtrl::put_BkColor(OLE_COLOR color)
{
    m_state.background = ColorFromOle(color);
    repaintView();
    return S_OK;
}

// The three style values count through their low byte: 1 and 0x101 turn a style on, while 0 and
// 0x100 leave it off.
HRESULT CCalendarCtrl::put_FontSpec(const QString& face, qint32 height, qint32 weight,
                                    qint32 italic, qint32 underline, qint32 strikeOut)
{
    m_state.faceName = face;
    m_state.textFont = MakeTextFont(face, height, weight, (italic & 0xFF) != 0,
                                    (underline & 0xFF) != 0, (strikeOut & 0xFF) != 0);
    repaintView();
    return S_OK;
}

HRESULT CCalendarCtrl::put_ApptBkColor(OLE_COLOR color)
{
    m_state.appointmentBackground = ColorFromOle(color);
    repaintView();
    return S_OK;
}

// The view's contents are drawn on its viewport, so that is the widget to update. In Qt, update()
// schedules a paint instead of painting at once, so several setters in a row can share one
// repaint.
void CCalendarCtrl::repaintView()
{
    if (m_window) {
        m_window->View()->viewport()->update();
        m_window->Strip()->update();
    }
}

HRESULT CCalendarCtrl::InterfaceSupportsErrorInfo(const QUuid& iid)
{
    return iid == ICalendar::IID ? S_OK : S_FALSE;
}

// The point is a member of the control and not a separate object, so the caller's reference is
// counted on the control. An unknown event interface gives back null along with the error.
HRESULT CCalendarCtrl::FindConnectionPoint(const QUuid& iid, IConnectionPoint** point)
{
    if (!point) {
        return E_POINTER;
    }
    *point = nullptr;
    if (iid != DIID__ISlatecalEvents) {
        return CONNECT_E_NOCONNECTION;
    }
    *point = &m_events;
    AddRef();
    return S_OK;
}

// iid must name an interface the control answers, but the options are not kept per interface: one
// m_safety covers them all. Both outputs are zero when the interface is refused.
HRESULT CCalendarCtrl::GetInterfaceSafetyOptions(const QUuid& iid, quint32* supported,
                                                 quint32* enabled)
{
    if (!supported || !enabled) {
        return E_POINTER;
    }
    *supported = 0;
    *enabled = 0;
    if (!answers(iid)) {
        return E_NOINTERFACE;
    }
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    *enabled = m_safety;
    return S_OK;
}

HRESULT CCalendarCtrl::SetInterfaceSafetyOptions(const QUuid& iid, quint32 mask, quint32 enabled)
{
    if (!answers(iid)) {
        return E_NOINTERFACE;
    }
    if ((mask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0) {
        return E_FAIL;
    }
    // Bits in mask take their value from enabled and the rest keep theirs. With m_safety at 1, a
    // mask of 1 and enabled 0 give 0, while a mask of 0 leaves 1 whatever enabled holds.
    m_safety = (m_safety & ~mask) | (enabled & mask);
    return S_OK;
}

// A second call fails while the first window lives. m_window is a QPointer and becomes null when
// the window is destroyed, so a new window can be made after that.
HRESULT CCalendarCtrl::CreateControlWindow(QWidget* parent, QWidget** window)
{
    if (!window) {
        return E_POINTER;
    }
    *window = nullptr;
    if (m_window) {
        return E_UNEXPECTED;
    }
    m_window = new CalendarWindow(&m_state, this, parent);
    m_window->show();
    *window = m_window;
    return S_OK;
}

// The appointment is copied before a sink runs, so a sink that calls RemoveAllAppointments still
// has valid values to read. An event other than Click or DoubleClick is sent as OnContextMenu.
void CCalendarCtrl::FireAppointmentEvent(Event event, const CAppointment& appointment)
{
    ComPtr<IDispatch> argument(CAppointmentObj::Create(appointment).Get());
    if (!argument) {
        return;
    }
    const DISPID id = event == Event::Click         ? DISPID_OnClick
                      : event == Event::DoubleClick ? DISPID_OnDoubleClick
                                                    : DISPID_OnContextMenu;
    // A sink may release the control; it stays until the last sink has returned.
    const ComPtr<ICalendar> self(static_cast<ICalendar*>(this));
    m_events.Fire(id, {QVariant::fromValue(argument)});
}

} // namespace slatecal
