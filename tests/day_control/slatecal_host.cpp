/*
 * Gives the plugin tests one route from a loaded library to a painted control whose events can be
 * inspected. SetUp loads and registers the server, which CreateCalendar needs before it can create
 * by class identifier; the window and sink helpers then work on the calendar it returns. When the
 * control fires, EventSink::Invoke passes the event's one argument to ReadAppointment and stores
 * the result before calling the test's hook.
 */
#include "tests/day_control/slatecal_host.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QPluginLoader>
#include <QTest>
#include <QWidget>

HRESULT EventSink::QueryInterface(const QUuid& iid, void** object)
{
    if (iid == IUnknown::IID || iid == IDispatch::IID || iid == slatecal::DIID__ISlatecalEvents) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

quint32 EventSink::Release()
{
    // The count is copied to a local because m_refs is gone once the object deletes itself. It
    // starts at 1, the reference Create hands over through Adopt.
    const quint32 refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

HRESULT EventSink::Invoke(DISPID id, const QUuid&, LCID, quint16 flags, const QVariantList& args,
                          QVariant*, ExcepInfo*, quint32*)
{
    if (flags != DISPATCH_METHOD || args.size() != 1) {
        return DISP_E_BADPARAMCOUNT;
    }
    const auto appointment = args[0].value<ComPtr<IDispatch>>();
    ReceivedEvent event = ReadAppointment(appointment.Get());
    event.id = id;
    // Stored before the hook runs, so onEvent can already find this event at the end of the list.
    events.append(event);
    lastAppointment = appointment;
    if (onEvent) {
        onEvent();
    }
    return S_OK;
}

ReceivedEvent ReadAppointment(IDispatch* appointment)
{
    ReceivedEvent event;
    if (!appointment) {
        return event;
    }
    constexpr LCID kLocale = 2048;
    // The ids come back in the order of the names, so values[0] is Body, values[1] Subject,
    // values[2] From and values[3] To.
    event.namesResult =
        appointment->GetIDsOfNames(QUuid(),
                                   {QStringLiteral("Body"), QStringLiteral("Subject"),
                                    QStringLiteral("From"), QStringLiteral("To")},
                                   kLocale, &event.ids);
    if (Failed(event.namesResult) || event.ids.size() != 4) {
        return event;
    }
    QVariant values[4];
    for (int i = 0; i < 4; ++i) {
        if (Failed(appointment->Invoke(event.ids[i], QUuid(), kLocale, DISPATCH_PROPERTYGET, {},
                                       &values[i], nullptr, nullptr))) {
            // Nothing has been copied from values yet, so a failed read leaves the texts empty and
            // both times at -1, while ids stays filled.
            event.namesResult = E_FAIL;
            return event;
        }
    }
    event.body = values[0].toString();
    event.subject = values[1].toString();
    event.from = values[2].toDouble();
    event.to = values[3].toDouble();
    return event;
}

QString SlatecalHostTest::PluginPath()
{
    return QDir(ProgramPluginFolder()).filePath(QStringLiteral("Slatecal.so"));
}

ComServerModule* SlatecalHostTest::Server()
{
    // One loader serves the whole test process. The cast gives null when the plugin does not load
    // or lacks the interface, which SetUp turns into a fatal failure.
    static QPluginLoader loader(PluginPath());
    return qobject_cast<ComServerModule*>(loader.instance());
}

void SlatecalHostTest::SetUp()
{
    ASSERT_NE(Server(), nullptr) << PluginPath().toStdString();
    ASSERT_EQ(Server()->DllRegisterServer(), S_OK);
    GetErrorInfo();
}

ComPtr<ICalendar2> SlatecalHostTest::CreateCalendar()
{
    ComPtr<IUnknown> unknown;
    const HRESULT hr = CoCreateInstance(slatecal::CLSID_Calendar, IUnknown::IID, unknown.PutVoid());
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do.
    EXPECT_EQ(hr, S_OK);
    // As the desktop asks: the unknown for IDispatch, and that for ICalendar2.
    return unknown.As<IDispatch>().As<ICalendar2>();
}

QWidget* SlatecalHostTest::ShowWindow(ICalendar2* calendar, QSize size)
{
    const auto control = ComPtr<ICalendar2>(calendar).As<IControlWindow>();
    QWidget* window = nullptr;
    EXPECT_EQ(control->CreateControlWindow(nullptr, &window), S_OK);
    window->resize(size);
    Paint(window);
    return window;
}

ComPtr<EventSink> SlatecalHostTest::Connect(ICalendar2* calendar, quint32* cookie)
{
    const auto container = ComPtr<ICalendar2>(calendar).As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(slatecal::DIID__ISlatecalEvents, point.Put()), S_OK);
    auto sink = EventSink::Create();
    quint32 id = 0;
    EXPECT_EQ(point->Advise(sink.Get(), &id), S_OK);
    if (cookie) {
        *cookie = id;
    }
    return sink;
}

QAbstractScrollArea* SlatecalHostTest::DayView(QWidget* window)
{
    return window->findChild<QAbstractScrollArea*>(QStringLiteral("dayView"));
}

QWidget* SlatecalHostTest::Strip(QWidget* window)
{
    return window->findChild<QWidget*>(QStringLiteral("allDayStrip"));
}

QImage SlatecalHostTest::Paint(QWidget* window)
{
    return window->grab().toImage();
}

void SlatecalHostTest::ClickDay(QWidget* window, QPoint point)
{
    Paint(window);
    QTest::mouseClick(DayView(window)->viewport(), Qt::LeftButton, {}, point);
}
