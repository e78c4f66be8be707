#pragma once

// A host of the Slatecal plugin as the desktop program is one: it registers the server into a
// class root of its own, creates the Calendar control by class identifier, and sinks its
// events, reading each event's appointment by name through automation.

#include "day_control/com/class_registry.h"
#include "day_control/slatecal_interfaces.h"
#include "tests/day_control/memory_registry.h"
#include "tests/support/scoped_slot.h"

#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <atomic>

class QAbstractScrollArea;
class QWidget;

/// What a sink read from one event.
struct ReceivedEvent {
    DISPID id = 0;
    HRESULT namesResult = E_FAIL;
    QList<DISPID> ids;
    QString subject;
    QString body;
    double from = -1;
    double to = -1;
};

class EventSink final : public IDispatch {
public:
    static ComPtr<EventSink> Create() { return ComPtr<EventSink>::Adopt(new EventSink()); }

    HRESULT QueryInterface(const QUuid& iid, void** object) override;
    quint32 AddRef() override { return ++m_refs; }
    quint32 Release() override;
    HRESULT GetIDsOfNames(const QUuid&, const QStringList&, LCID, QList<DISPID>*) override
    {
        return E_NOTIMPL_FOR_SINK;
    }
    HRESULT Invoke(DISPID id, const QUuid& riid, LCID lcid, quint16 flags, const QVariantList& args,
                   QVariant* result, ExcepInfo* excep, quint32* argErr) override;

    QList<ReceivedEvent> events;
    /// The appointment object of the last event, kept past the event.
    ComPtr<IDispatch> lastAppointment;
    /// Called inside each event, after it was read.
    std::function<void()> onEvent;

private:
    static constexpr HRESULT E_NOTIMPL_FOR_SINK = MakeResult(0x80004001);
    EventSink() = default;
    ~EventSink() override = default;
    std::atomic<quint32> m_refs{1};
};

/// Reads the four properties the desktop reads, the way it reads them.
ReceivedEvent ReadAppointment(IDispatch* appointment);

class SlatecalHostTest : public ::testing::Test {
protected:
    void SetUp() override;

    static QString PluginPath();
    static ComServerModule* Server();

    /// The control created by class identifier, as its ICalendar2.
    ComPtr<ICalendar2> CreateCalendar();
    /// Creates the control's window, sized, and returns it.
    QWidget* ShowWindow(ICalendar2* calendar, QSize size = QSize(300, 400));
    /// Connects a sink to the control's events.
    ComPtr<EventSink> Connect(ICalendar2* calendar, quint32* cookie = nullptr);

    static QAbstractScrollArea* DayView(QWidget* window);
    static QWidget* Strip(QWidget* window);
    /// Paints the window (which also places every hit rectangle) and returns the picture.
    static QImage Paint(QWidget* window);
    /// Paints, then clicks the day view at a point of its viewport.
    static void ClickDay(QWidget* window, QPoint point);

    MemoryRegistry m_registry;
    testsupport::ScopedSlot<&SetClassesRoot, &ClassesRoot> m_classesRoot{&m_registry};
};
