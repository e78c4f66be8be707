#pragma once

// The small component layer the day-view control and its hosts share: result codes, the
// reference-counted interface base with QueryInterface, a smart pointer, and the standard
// interfaces a client of an automation control sees (class factory, error support, object
// safety). Interface identifiers are QUuid values kept as a static member IID of each interface.

#include "day_control/com/hourloom_com_export.h"

#include <QUuid>

#include <cstddef>
#include <utility>

using HRESULT = qint32;
using DISPID = qint32;
using DATE = double;         ///< days since 30 December 1899; the fraction is the time of day
using VARIANT_BOOL = qint16; ///< -1 true, 0 false
using OLE_COLOR = quint32;   ///< 0x00BBGGRR
using LCID = quint32;

constexpr HRESULT MakeResult(quint32 code)
{
    return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003);
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeResult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeResult(0x800401F9);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeResult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeResult(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeResult(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeResult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeResult(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeResult(0x8002000E);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeResult(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeResult(0x80040202);

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

constexpr bool Succeeded(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr)
{
    return hr < 0;
}

/// The registry spelling of an identifier: upper case in braces.
HOURLOOM_COM_EXPORT QString GuidText(const QUuid& guid);

class IUnknown {
public:
    static constexpr QUuid IID{0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                               0x00,       0x00,   0x00,   0x00, 0x46};
    virtual ~IUnknown() = default;
    /// Stores an interface pointer of the type asked for (with one reference) or null.
    virtual HRESULT QueryInterface(const QUuid& iid, void** object) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;
};

/// Holds one reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    /// Takes a new reference to `p`.
    explicit ComPtr(T* p)
        : m_p(p)
    {
        if (m_p) {
            m_p->AddRef();
        }
    }
    /// Adopts the reference the caller holds.
    static ComPtr Adopt(T* p)
    {
        ComPtr result;
        result.m_p = p;
        return result;
    }
    ComPtr(const ComPtr& other)
        : ComPtr(other.m_p)
    {
    }
    ComPtr(ComPtr&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    {
    }
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const ComPtr& other) const { return m_p == other.m_p; }

    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr)) {
            p->Release();
        }
    }
    /// Releases what is held and gives the slot an out-parameter writes into.
    T** Put()
    {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    /// The interface U of the same object, or null when the object does not answer it.
    template <class U>
    ComPtr<U> As() const
    {
        ComPtr<U> result;
        if (m_p) {
            m_p->QueryInterface(U::IID, result.PutVoid());
        }
        return result;
    }

private:
    T* m_p = nullptr;
};

class IClassFactory : public IUnknown {
public:
    static constexpr QUuid IID{0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                               0x00,       0x00,   0x00,   0x00, 0x46};
    virtual HRESULT CreateInstance(IUnknown* outer, const QUuid& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

class ISupportErrorInfo : public IUnknown {
public:
    static constexpr QUuid IID{0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08,
                               0x00,       0x2B,   0x2B,   0xD1, 0x19};
    /// S_OK when failures of `iid` leave error information for the caller, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(const QUuid& iid) = 0;
};

inline constexpr quint32 INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x00000001;

class IObjectSafety : public IUnknown {
public:
    static constexpr QUuid IID{0xCB5BDC81, 0x93C1, 0x11CF, 0x8F, 0x20, 0x00,
                               0x80,       0x5F,   0x2C,   0xD0, 0x64};
    virtual HRESULT GetInterfaceSafetyOptions(const QUuid& iid, quint32* supported,
                                              quint32* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(const QUuid& iid, quint32 mask, quint32 enabled) = 0;
};
