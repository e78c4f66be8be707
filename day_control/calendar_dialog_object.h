#pragma once

// The SlatecalDlg object: ISlatecalDlg over its pop-up window, and the OnDateChanged event
// through the _ISlatecalDlgEvents connection point.

#include "day_control/slatecal_interfaces.h"

#include <atomic>
#include <memory>

namespace slatecal {

class CCalendarDlgWnd;

class CCalendarDlgObj final : public ISlatecalDlg,
                              public ISupportErrorInfo,
                              public IConnectionPointContainer {
public:
    /// A new object with its window created hidden, and one reference, which the caller owns.
    static ComPtr<ISlatecalDlg> Create();

    HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;

    HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID lcid,
                          QList<DISPID>* ids) override;
    HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags, const QVariantList& args,
                   QVariant* result, ExcepInfo* excep, quint32* argErr) override;

    HRESULT get_Calendar(ICalendar** value) override;
    HRESULT get_ShowMonthSelector(VARIANT_BOOL* value) override;
    HRESULT put_ShowMonthSelector(VARIANT_BOOL value) override;
    HRESULT Show(const QString& heading, const QString& caption,
                 const QString& endDialogButton) override;

    HRESULT InterfaceSupportsErrorInfo(const QUuid& iid) override;
    HRESULT FindConnectionPoint(const QUuid& iid, IConnectionPoint** point) override;

    /// Tells every sink the user picked `date`, with the hosted control.
    void Fire_OnDateChanged(DATE date, ICalendar* calendar);

private:
    CCalendarDlgObj();
    ~CCalendarDlgObj() override;

    std::atomic<quint32> m_refs{1};
    DispatchConnectionPoint m_events;
    std::unique_ptr<CCalendarDlgWnd> m_window;
};

} // namespace slatecal
