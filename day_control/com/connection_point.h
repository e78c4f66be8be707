#pragma once

// Events of an object: a connection point per outgoing dispinterface. Sinks connect with
// Advise and are called, in the order they connected, through their IDispatch::Invoke. A Qt
// signal carries each event to the connected sinks.

#include "day_control/com/dispatch.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <functional>

class IConnectionPoint;

class IConnectionPointContainer : public IUnknown {
public:
    static constexpr QUuid IID{0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                               0xAA,       0x00,   0x34,   0x1D, 0x07};
    /// The connection point of outgoing interface `iid`; CONNECT_E_NOCONNECTION when none.
    virtual HRESULT FindConnectionPoint(const QUuid& iid, IConnectionPoint** point) = 0;
};

class IConnectionPoint : public IUnknown {
public:
    static constexpr QUuid IID{0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                               0xAA,       0x00,   0x34,   0x1D, 0x07};
    virtual HRESULT GetConnectionInterface(QUuid* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    /// Connects `sink`, which must answer the outgoing interface; the cookie names the link.
    virtual HRESULT Advise(IUnknown* sink, quint32* cookie) = 0;
    virtual HRESULT Unadvise(quint32 cookie) = 0;
};

/// The connection point of one dispinterface, part of its container object: it counts its
/// references on the container.
class HOURLOOM_COM_EXPORT DispatchConnectionPoint final : public QObject, public IConnectionPoint {
    Q_OBJECT
public:
    DispatchConnectionPoint(const QUuid& iid, IConnectionPointContainer* container);
    ~DispatchConnectionPoint() override;

    HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;

    HRESULT GetConnectionInterface(QUuid* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, quint32* cookie) override;
    HRESULT Unadvise(quint32 cookie) override;

    /// Calls event `id` on every connected sink, in connection order, ignoring their results.
    void Fire(DISPID id, const QVariantList& args);
    qsizetype ConnectionCount() const { return m_connections.size(); }

signals:
    void eventFired(DISPID id, const QVariantList& args);

private:
    QUuid m_iid;
    IConnectionPointContainer* m_container;
    QHash<quint32, QMetaObject::Connection> m_connections;
    quint32 m_nextCookie = 1;
};

/// A sink of one outgoing dispinterface that hands every event to a function; its own
/// results are always S_OK, since the firing side ignores them.
class HOURLOOM_COM_EXPORT FunctionEventSink final : public IDispatch {
public:
    using Handler = std::function<void(DISPID id, const QVariantList& args)>;
    /// A new sink with one reference, which the caller owns.
    static ComPtr<IDispatch> Create(const QUuid& iid, Handler handler);

    HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override;
    quint32 Release() override;
    HRESULT GetIDsOfNames(const QUuid& riid, const QStringList& names, LCID lcid,
                          QList<DISPID>* ids) override;
    HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags, const QVariantList& args,
                   QVariant* result, ExcepInfo* excep, quint32* argErr) override;

private:
    FunctionEventSink(const QUuid& iid, Handler handler);
    ~FunctionEventSink() override = default;

    QUuid m_iid;
    Handler m_handler;
    std::atomic<quint32> m_refs{1};
};
