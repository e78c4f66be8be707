#pragma once

// The appointment object an event hands to the client. It copies the appointment's values when
// it is made, so a client that keeps it reads the same values after the appointment is gone.

#include "day_control/appointment.h"
#include "day_control/slatecal_interfaces.h"

#include <atomic>

namespace slatecal {

class CAppointmentObj final : public IAppointment {
public:
    /// A new object with one reference, which the caller owns.
    static ComPtr<IAppointment> Create(const CAppointment& appointment);

    HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;

    HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID lcid,
                          QList<DISPID>* ids) override;
    HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags, const QVariantList& args,
                   QVariant* result, ExcepInfo* excep, quint32* argErr) override;

    HRESULT get_From(DATE* value) override;
    HRESULT get_To(DATE* value) override;
    HRESULT get_Subject(QString* value) override;
    HRESULT get_Body(QString* value) override;
    HRESULT get_FullDayAppointment(VARIANT_BOOL* value) override;

private:
    explicit CAppointmentObj(const CAppointment& appointment);
    ~CAppointmentObj() override;

    std::atomic<quint32> m_refs{1};
    const double m_from;
    const double m_to;
    const QString m_subject;
    const QString m_body;
    const bool m_fullDay;
};

} // namespace slatecal
