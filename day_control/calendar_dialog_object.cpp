/*
 * Exposes the pop-up window as a reference-counted COM-style object. Late-bound calls pass through
 * a static dispatch table to the same methods that direct callers use, and those methods forward
 * to the window. The object owns the window, and the window holds a plain pointer back for firing
 * events, so the two must end together. A module lock is held from construction until the window
 * is gone.
 */
#include "day_control/calendar_dialog_object.h"

#include "day_control/calendar_dialog.h"
#include "day_control/slatecal_module.h"

namespace slatecal {

namespace {

const auto kDefaultEndButton = QStringLiteral("&Close");

const DispatchTable<ISlatecalDlg>& slatecalDlgTable()
{
    // Built once, on the first call. ShowMonthSelector has two entries under one id, which differ
    // in their property-get and property-put flags.
    static const DispatchTable<ISlatecalDlg> table(
        {{DISPID_Calendar,
          QStringLiteral("Calendar"),
          DISPATCH_PROPERTYGET,
          {},
          [](ISlatecalDlg* o, const QVariantList&, QVariant* r) {
              ComPtr<ICalendar> calendar;
              // On failure the pointer stays null, so the result then holds a null IDispatch next
              // to the error code.
              const HRESULT hr = o->get_Calendar(calendar.Put());
              *r = QVariant::fromValue(ComPtr<IDispatch>(calendar.Get()));
              return hr;
          }},
         {DISPID_ShowMonthSelector,
          QStringLiteral("ShowMonthSelector"),
          DISPATCH_PROPERTYGET,
          {},
          [](ISlatecalDlg* o, const QVariantList&, QVariant* r) {
              VARIANT_BOOL value = VARIANT_FALSE;
              const HRESULT hr = o->get_ShowMonthSelector(&value);
              *r = value == VARIANT_TRUE;
              return hr;
          }},
         {DISPID_ShowMonthSelector,
          QStringLiteral("ShowMonthSelector"),
          DISPATCH_PROPERTYPUT,
          {VarType::Bool},
          [](ISlatecalDlg* o, const QVariantList& a, QVariant*) {
              return o->put_ShowMonthSelector(a[0].value<qint16>());
          }},
         {DISPID_Show,
          QStringLiteral("Show"),
          DISPATCH_METHOD,
          {VarType::Bstr, VarType::Bstr, VarType::Bstr},
          [](ISlatecalDlg* o, const QVariantList& a, QVariant*) {
              return o->Show(a[0].toString(), a[1].toString(), a[2].toString());
          }}},
        {{DISPID_Show, {kDefaultEndButton}}});
    return table;
}

} // namespace

ComPtr<ISlatecalDlg> CCalendarDlgObj::Create()
{
    // The count starts at 1 and Adopt takes over that reference, so there is no AddRef here.
    return ComPtr<ISlatecalDlg>::Adopt(new CCalendarDlgObj());
}

CCalendarDlgObj::CCalendarDlgObj()
    : m_events(DIID__ISlatecalDlgEvents, this)
{
    // The lock comes before the window, so the module already counts as in use while the window
    // and its hosted control are created.
    LockModule();
    m_window = std::make_unique<CCalendarDlgWnd>(this);
}

CCalendarDlgObj::~CCalendarDlgObj()
{
    // Reset by hand, because the member would otherwise be destroyed only after this body, when
    // the module lock is already released.
    m_window.reset();
    UnlockModule();
}

HRESULT CCalendarDlgObj::QueryInterface(const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    // IUnknown and IDispatch are both answered through the ISlatecalDlg base. COM identity needs
    // the same IUnknown pointer every time, and each cast must name the exact base, since the
    // bases lie at different addresses.
    if (iid == IUnknown::IID || iid == IDispatch::IID || iid == ISlatecalDlg::IID) {
        *object = static_cast<ISlatecalDlg*>(this);
    } else if (iid == ISupportErrorInfo::IID) {
        *object = static_cast<ISupportErrorInfo*>(this);
    } else if (iid == IConnectionPointContainer::IID) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

quint32 CCalendarDlgObj::AddRef()
{
    return ++m_refs;
}

quint32 CCalendarDlgObj::Release()
{
    const quint32 refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    // Returns the local copy, because m_refs no longer exists after the delete.
    return refs;
}

HRESULT CCalendarDlgObj::GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID,
                                       QList<DISPID>* ids)
{
    return slatecalDlgTable().GetIDsOfNames(riid, names, ids);
}

HRESULT CCalendarDlgObj::Invoke(DISPID id, const QUuid& riid, LCID, quint16 flags,
                                const QVariantList& args, QVariant* result, ExcepInfo* excep,
                                quint32* argErr)
{
    return slatecalDlgTable().Invoke(this, id, riid, flags, args, result, excep, argErr);
}

HRESULT CCalendarDlgObj::get_Calendar(ICalendar** value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    // Null when the hosted control could not be created; callers then get E_FAIL and a null
    // pointer.
    ICalendar* calendar = m_window->Calendar();
    if (!calendar) {
        return E_FAIL;
    }
    // Going through QueryInterface gives the caller a reference of its own.
    return calendar->QueryInterface(ICalendar::IID, reinterpret_cast<void**>(value));
}

HRESULT CCalendarDlgObj::get_ShowMonthSelector(VARIANT_BOOL* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_window->PickerShown() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CCalendarDlgObj::put_ShowMonthSelector(VARIANT_BOOL value)
{
    // Compares with VARIANT_TRUE exactly, so any other value hides the picker.
    m_window->ShowPicker(value == VARIANT_TRUE);
    return S_OK;
}

HRESULT CCalendarDlgObj::Show(const QString& heading, const QString& caption,
                              const QString& endDialogButton)
{
    m_window->ShowWith(heading, caption, endDialogButton);
    return S_OK;
}

HRESULT CCalendarDlgObj::InterfaceSupportsErrorInfo(const QUuid& iid)
{
    // S_FALSE is a success code too, so callers have to compare with S_OK rather than test for
    // failure.
    return iid == ISlatecalDlg::IID ? S_OK : S_FALSE;
}

HRESULT CCalendarDlgObj::FindConnectionPoint(const QUuid& iid, IConnectionPoint** point)
{
    if (!point) {
        return E_POINTER;
    }
    *point = nullptr;
    if (iid != DIID__ISlatecalDlgEvents) {
        return CONNECT_E_NOCONNECTION;
    }
    *point = &m_events;
    // The connection point is a member of this object, so the caller's reference is counted on the
    // whole object.
    AddRef();
    return S_OK;
}

void CCalendarDlgObj::Fire_OnDateChanged(DATE date, ICalendar* calendar)
{
    // A sink may release the object; it stays until the last sink has returned.
    const ComPtr<ISlatecalDlg> self(static_cast<ISlatecalDlg*>(this));
    m_events.Fire(DISPID_OnDateChanged,
                  {QVariant(date), QVariant::fromValue(ComPtr<IDispatch>(calendar))});
}

} // namespace slatecal
