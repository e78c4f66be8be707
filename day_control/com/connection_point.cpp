/*
 * Delivers an object's events to the sinks connected to it. Advise asks a sink for the outgoing
 * interface, ties its Invoke to the eventFired signal and keeps the connection under a cookie;
 * Fire emits the signal, and Unadvise or destruction cuts the link. FunctionEventSink is a
 * ready-made sink that passes each event to a function.
 */
#include "day_control/com/connection_point.h"

DispatchConnectionPoint::DispatchConnectionPoint(const QUuid& iid,
                                                 IConnectionPointContainer* container)
    : m_iid(iid)
    , m_container(container)
{
}

DispatchConnectionPoint::~DispatchConnectionPoint()
{
    for (const auto& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
}

HRESULT DispatchConnectionPoint::QueryInterface(const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    // QObject is the first base class, so the cast is needed to get the address of the
    // IConnectionPoint part; a plain this stored in the void pointer would be a different address.
    if (iid == IUnknown::IID || iid == IConnectionPoint::IID) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

quint32 DispatchConnectionPoint::AddRef()
{
    // The point has no count of its own, and m_container is a plain pointer that holds no
    // reference, so the two do not keep each other alive in a cycle.
    return m_container->AddRef();
}

quint32 DispatchConnectionPoint::Release()
{
    return m_container->Release();
}

HRESULT DispatchConnectionPoint::GetConnectionInterface(QUuid* iid)
{
    if (!iid) {
        return E_POINTER;
    }
    *iid = m_iid;
    return S_OK;
}

HRESULT DispatchConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container) {
        return E_POINTER;
    }
    *container = m_container;
    m_container->AddRef();
    return S_OK;
}

HRESULT DispatchConnectionPoint::Advise(IUnknown* sink, quint32* cookie)
{
    if (!sink || !cookie) {
        return E_POINTER;
    }
    *cookie = 0;
    // The outgoing interface is a dispinterface, so the sink answers it with its IDispatch.
    ComPtr<IDispatch> dispatch;
    if (Failed(sink->QueryInterface(m_iid, dispatch.PutVoid())) || !dispatch) {
        return CONNECT_E_CANNOTCONNECT;
    }
    // Cookies count up from 1, which leaves 0 for a call that failed.
    const quint32 id = m_nextCookie++;
    // The lambda's copy of dispatch holds a reference to the sink for as long as the connection
    // exists. With no receiver object given, the call runs directly inside Fire, on the firing
    // thread.
    m_connections.insert(id, connect(this, &DispatchConnectionPoint::eventFired,
                                     [dispatch](DISPID event, const QVariantList& args) {
                                         dispatch->Invoke(event, QUuid(), LOCALE_USER_DEFAULT,
                                                          DISPATCH_METHOD, args, nullptr, nullptr,
                                                          nullptr);
                                     }));
    *cookie = id;
    return S_OK;
}

HRESULT DispatchConnectionPoint::Unadvise(quint32 cookie)
{
    const auto it = m_connections.constFind(cookie);
    if (it == m_connections.constEnd()) {
        return CONNECT_E_NOCONNECTION;
    }
    disconnect(*it);
    m_connections.erase(it);
    return S_OK;
}

void DispatchConnectionPoint::Fire(DISPID id, const QVariantList& args)
{
    emit eventFired(id, args);
}

ComPtr<IDispatch> FunctionEventSink::Create(const QUuid& iid, Handler handler)
{
    // m_refs starts at 1, so the pointer is adopted; the ComPtr constructor would add a second
    // reference that nobody releases.
    return ComPtr<IDispatch>::Adopt(new FunctionEventSink(iid, std::move(handler)));
}

FunctionEventSink::FunctionEventSink(const QUuid& iid, Handler handler)
    : m_iid(iid)
    , m_handler(std::move(handler))
{
}

HRESULT FunctionEventSink::QueryInterface(const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (iid == IUnknown::IID || iid == IDispatch::IID || iid == m_iid) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

quint32 FunctionEventSink::AddRef()
{
    return ++m_refs;
}

quint32 FunctionEventSink::Release()
{
    // The count is copied first because delete this destroys m_refs.
    const quint32 refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

HRESULT FunctionEventSink::GetIDsOfNames(const QUuid&, const QStringList&, LCID, QList<DISPID>*)
{
    return DISP_E_UNKNOWNNAME;
}

HRESULT FunctionEventSink::Invoke(DISPID id, const QUuid&, LCID, quint16, const QVariantList& args,
                                  QVariant*, ExcepInfo*, quint32*)
{
    if (m_handler) {
        m_handler(id, args);
    }
    return S_OK;
}

#include "moc_connection_point.cpp"
