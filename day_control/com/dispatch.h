#pragma once

// Late-bound calls: IDispatch with member ids and names, and the table an object uses to answer
// them from its own interface (the part of a type library that a dispatch call goes through).
//
// Arguments travel as QVariant values, positional and in declaration order:
//   long -> int, DATE -> double (QDateTime and QTime are accepted and converted),
//   BSTR -> QString (a null QString is a null text), VARIANT_BOOL -> bool (a qint16 is taken as
//   the raw VARIANT_BOOL value), OLE_COLOR -> uint, IDispatch -> ComPtr<IDispatch>.

#include "day_control/com/com_base.h"
#include "day_control/com/error_info.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

inline constexpr quint16 DISPATCH_METHOD = 0x1;
inline constexpr quint16 DISPATCH_PROPERTYGET = 0x2;
inline constexpr quint16 DISPATCH_PROPERTYPUT = 0x4;

/// What a dispatch call reports when the member itself failed.
struct ExcepInfo {
    HRESULT scode = S_OK;
    QString source;
    QString description;
    QString helpFile;
};

class IDispatch : public IUnknown {
public:
    static constexpr QUuid IID{0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                               0x00,       0x00,   0x00,   0x00, 0x46};
    /// Resolves every name as a member name, each on its own. Unknown names get DISPID_UNKNOWN
    /// and make the call return DISP_E_UNKNOWNNAME; `riid` must be null.
    virtual HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID lcid,
                                  QList<DISPID>* ids) = 0;
    /// Calls member `id`. When the member fails, returns DISP_E_EXCEPTION and fills `excep`
    /// (when given) with its result and error information.
    virtual HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags,
                           const QVariantList& args, QVariant* result, ExcepInfo* excep,
                           quint32* argErr) = 0;
};

Q_DECLARE_METATYPE(ComPtr<IDispatch>)

/// The automation types a member's parameters and results can have.
enum class VarType { Long, Date, Bstr, Bool, Color, Dispatch };

/// Converts an argument to the type a parameter has, as automation coerces it.
/// DISP_E_TYPEMISMATCH when it cannot, DISP_E_OVERFLOW when a number does not fit.
HOURLOOM_COM_EXPORT HRESULT CoerceArgument(const QVariant& in, VarType type, QVariant* out);

/// The DATE of a wall-clock date and time (local, no time zone).
HOURLOOM_COM_EXPORT DATE OleDateFromDateTime(const QDateTime& dateTime);

/// One member as the dispatch interface shows it. A property with a get and a put has two
/// entries with the same id and name.
template <class Interface>
struct DispatchMember {
    DISPID id = 0;
    QString name;
    quint16 kind = DISPATCH_METHOD;
    QList<VarType> params;
    std::function<HRESULT(Interface*, const QVariantList& args, QVariant* result)> call;
};

/// Answers GetIDsOfNames and Invoke for one interface by calling through its vtable.
template <class Interface>
class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember<Interface>> members)
        : m_members(members)
    {
    }
    explicit DispatchTable(QList<DispatchMember<Interface>> members)
        : m_members(std::move(members))
    {
    }
    /// `defaults` holds, by member id, the values of a method's trailing optional parameters,
    /// used for those a caller leaves out.
    DispatchTable(QList<DispatchMember<Interface>> members, QHash<DISPID, QVariantList> defaults)
        : m_members(std::move(members))
        , m_defaults(std::move(defaults))
    {
    }

    HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, QList<DISPID>* ids) const
    {
        if (!riid.isNull()) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        if (!ids) {
            return E_POINTER;
        }
        ids->clear();
        HRESULT hr = S_OK;
        for (const QString& name : names) {
            const DispatchMember<Interface>* member = findByName(name);
            ids->append(member ? member->id : DISPID_UNKNOWN);
            if (!member) {
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }

    HRESULT Invoke(Interface* object, DISPID id, const QUuid& riid, quint16 flags,
                   const QVariantList& args, QVariant* result, ExcepInfo* excep,
                   quint32* argErr) const
    {
        if (!riid.isNull()) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        const DispatchMember<Interface>* member = findById(id, flags);
        if (!member) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const QVariantList defaults = m_defaults.value(id);
        const qsizetype required = member->params.size() - defaults.size();
        if (args.size() < required || args.size() > member->params.size()) {
            return DISP_E_BADPARAMCOUNT;
        }
        QVariantList given = args;
        for (qsizetype i = args.size(); i < member->params.size(); ++i) {
            given.append(defaults[i - required]);
        }
        QVariantList coerced;
        for (qsizetype i = 0; i < given.size(); ++i) {
            QVariant value;
            const HRESULT hr = CoerceArgument(given[i], member->params[i], &value);
            if (Failed(hr)) {
                if (argErr) {
                    *argErr = static_cast<quint32>(i);
                }
                return hr;
            }
            coerced.append(value);
        }
        QVariant value;
        const HRESULT hr = member->call(object, coerced, &value);
        if (Failed(hr)) {
            if (excep) {
                const std::optional<ErrorInfo> info = GetErrorInfo();
                *excep = ExcepInfo{hr, info ? info->source : QString(),
                                   info ? info->description : QString(),
                                   info ? info->helpFile : QString()};
            }
            return DISP_E_EXCEPTION;
        }
        if (result) {
            *result = value;
        }
        return hr;
    }

private:
    const DispatchMember<Interface>* findByName(const QString& name) const
    {
        for (const auto& member : m_members) {
            if (member.name.compare(name, Qt::CaseInsensitive) == 0) {
                return &member;
            }
        }
        return nullptr;
    }
    const DispatchMember<Interface>* findById(DISPID id, quint16 flags) const
    {
        for (const auto& member : m_members) {
            if (member.id == id && (member.kind & flags) != 0) {
                return &member;
            }
        }
        return nullptr;
    }

    QList<DispatchMember<Interface>> m_members;
    QHash<DISPID, QVariantList> m_defaults;
};
