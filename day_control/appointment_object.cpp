/*
 * Gives a client a read-only, reference-counted snapshot of one appointment, reachable through
 * typed getters or by member id and name. Late-bound calls go through one shared table whose
 * handlers call the same virtual getters a typed client would use, so both routes give the same
 * values. The values are fixed in the constructor, and the object deletes itself when its last
 * reference is released.
 */
#include "day_control/appointment_object.h"

#include "day_control/slatecal_module.h"

namespace slatecal {

namespace {

// Builds a property-get entry around a getter. T is deduced from the getter's out parameter, so
// the same template serves DATE and QString. The value is value-initialised, so a failing getter
// still leaves a defined result beside its HRESULT.
template <class T>
DispatchMember<IAppointment> getter(DISPID id, const char* name, HRESULT (IAppointment::*get)(T*))
{
    return {id,
            QString::fromLatin1(name),
            DISPATCH_PROPERTYGET,
            {},
            [get](IAppointment* object, const QVariantList&, QVariant* result) {
                T value{};
                const HRESULT hr = (object->*get)(&value);
                *result = QVariant::fromValue(value);
                return hr;
            }};
}

// Built on the first call and then shared by all appointment objects. The full-day flag has its
// own handler because it is to reach the client as a bool, not as the 16-bit VARIANT_BOOL that
// getter would store.
const DispatchTable<IAppointment>& appointmentTable()
{
    static const DispatchTable<IAppointment> table{
        getter(DISPID_From, "From", &IAppointment::get_From),
        getter(DISPID_To, "To", &IAppointment::get_To),
        getter(DISPID_Subject, "Subject", &IAppointment::get_Subject),
        getter(DISPID_Body, "Body", &IAppointment::get_Body),
        {DISPID_FullDayAppointment,
         QStringLiteral("FullDayAppointment"),
         DISPATCH_PROPERTYGET,
         {},
         [](IAppointment* object, const QVariantList&, QVariant* result) {
             VARIANT_BOOL value = VARIANT_FALSE;
             const HRESULT hr = object->get_FullDayAppointment(&value);
             *result = value == VARIANT_TRUE;
             return hr;
         }},
    };
    return table;
}

} // namespace

ComPtr<IAppointment> CAppointmentObj::Create(const CAppointment& appointment)
{
    // Adopt takes over the reference that m_refs starts with, so the new object's count stays at
    // 1.
    return ComPtr<IAppointment>::Adopt(new CAppointmentObj(appointment));
}

CAppointmentObj::CAppointmentObj(const CAppointment& appointment)
    : m_from(appointment.from)
    , m_to(appointment.to)
    , m_subject(appointment.subject)
    , m_body(appointment.body)
    , m_fullDay(appointment.fullDay)
{
    // Balanced by UnlockModule in the destructor, so a living object accounts for one lock.
    LockModule();
}

CAppointmentObj::~CAppointmentObj()
{
    UnlockModule();
}

HRESULT CAppointmentObj::QueryInterface(const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (iid == IUnknown::IID || iid == IDispatch::IID || iid == IAppointment::IID) {
        *object = static_cast<IAppointment*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

quint32 CAppointmentObj::AddRef()
{
    return ++m_refs;
}

quint32 CAppointmentObj::Release()
{
    // The new count is kept in a local because m_refs is gone after the delete. With two holders,
    // the first Release returns 1; the second returns 0 and destroys the object.
    const quint32 refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

HRESULT CAppointmentObj::GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID,
                                       QList<DISPID>* ids)
{
    return appointmentTable().GetIDsOfNames(riid, names, ids);
}

HRESULT CAppointmentObj::Invoke(DISPID id, const QUuid& riid, LCID, quint16 flags,
                                const QVariantList& args, QVariant* result, ExcepInfo* excep,
                                quint32* argErr)
{
    return appointmentTable().Invoke(this, id, riid, flags, args, result, excep, argErr);
}

HRESULT CAppointmentObj::get_From(DATE* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_from;
    return S_OK;
}

HRESULT CAppointmentObj::get_To(DATE* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_to;
    return S_OK;
}

HRESULT CAppointmentObj::get_Subject(QString* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_subject;
    return S_OK;
}

HRESULT CAppointmentObj::get_Body(QString* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_body;
    return S_OK;
}

HRESULT CAppointmentObj::get_FullDayAppointment(VARIANT_BOOL* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = m_fullDay ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace slatecal
