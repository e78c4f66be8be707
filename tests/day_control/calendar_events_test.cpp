/*
 * Tests what a client of the calendar control sees: events sent to its sinks, the life of the
 * objects involved, scrolling and painting. Most event tests create a calendar, show it in a host
 * window, connect a sink, add appointments and send mouse input at fixed pixels, then read what
 * the sink recorded. The pixels rest on a ruler 60 wide, 40 pixels an hour and strip rows 20 high,
 * so a change to those defaults moves the click targets. GotoTime puts a known hour at the top of
 * the view before positions in the day are used.
 */
#include "tests/day_control/day_times.h"
#include "tests/day_control/slatecal_host.h"
#include "tests/support/qt_print.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

namespace {

using namespace slatecal;

// Sends the menu event straight to the widget. The point is in the widget's own coordinates, and
// sendEvent returns after handling, so the sink can be checked at once.
void contextMenu(QWidget* widget, QPoint point)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
}

/// A double click as the window system delivers it: press, release, double click, release.
void doubleClick(QWidget* widget, QPoint point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QMouseEvent event(QEvent::MouseButtonDblClick, point, widget->mapToGlobal(point),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

// Reduces the recorded events to their ids in order of arrival, so one comparison checks both
// which events fired and how many.
QList<DISPID> eventIds(const EventSink& sink)
{
    QList<DISPID> ids;
    for (const ReceivedEvent& event : sink.events) {
        ids.append(event.id);
    }
    return ids;
}

using CalendarEvents = SlatecalHostTest;

// Checks what each mouse action on a timed appointment sends, and that misses send nothing. With
// 9:00 at the top, the box covers y = 0 to 60, so y = 30 hits it at 9:45.
TEST_F(CalendarEvents, ClickAndDoubleClickCarryTheAppointment)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    ASSERT_EQ(calendar->AddAppointment(45000.0 + k9_00, 45000.0 + k10_30,
                                       QStringLiteral("Acme: design review"),
                                       QStringLiteral("0123456789ABCDEF0123456789ABCDEF")),
              S_OK);
    ASSERT_EQ(calendar->GotoTime(k9_00), S_OK);

    ClickDay(window, QPoint(150, 30));
    ASSERT_EQ(sink->events.size(), 1);
    const ReceivedEvent& click = sink->events[0];
    EXPECT_EQ(click.id, DISPID_OnClick);
    EXPECT_EQ(click.namesResult, S_OK);
    EXPECT_EQ(click.ids, (QList<DISPID>{4, 3, 1, 2}));
    EXPECT_EQ(click.subject, QStringLiteral("Acme: design review"));
    EXPECT_EQ(click.body, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // The appointment was added on day 45000, but the event gives just the time of day. 9:00 and
    // 10:30 are 0.375 and 0.4375 of a day, both exact in binary, so they can be compared without a
    // tolerance.
    EXPECT_EQ(click.from, k9_00);
    EXPECT_EQ(click.to, k10_30);

    sink->events.clear();
    doubleClick(DayView(window)->viewport(), QPoint(150, 30));
    // The first release gives OnClick and the second press OnDoubleClick; the last release must
    // not add another OnClick.
    EXPECT_EQ(eventIds(*sink), (QList<DISPID>{DISPID_OnClick, DISPID_OnDoubleClick}));
    EXPECT_EQ(sink->events.last().subject, QStringLiteral("Acme: design review"));

    sink->events.clear();
    contextMenu(DayView(window)->viewport(), QPoint(150, 30));
    EXPECT_EQ(eventIds(*sink), (QList<DISPID>{DISPID_OnContextMenu}));

    sink->events.clear();
    ClickDay(window, QPoint(150, 70));                        // 10:45, below the box
    contextMenu(DayView(window)->viewport(), QPoint(30, 30)); // on the ruler
    EXPECT_TRUE(sink->events.isEmpty());
}

// Where boxes overlap, the front one gets the click. With 9:00 at the top, "Under" covers y = 0 to
// 90 and "Over" 30 to 60. The newer "Over" starts in front, and clicking "Under" where it lies
// alone must raise it.
TEST_F(CalendarEvents, AClickedAppointmentComesToTheFront)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    calendar->AddAppointment(k9_00, k11_15, QStringLiteral("Under"), {});
    calendar->AddAppointment(k9_45, k10_30, QStringLiteral("Over"), {});
    calendar->GotoTime(k9_00);
    // The appointment column is what remains of the width after the ruler of 60 and a gap of 10;
    // its middle is used so that the x position falls within both boxes.
    const int columnWidth = DayView(window)->viewport()->width() + 1 - 10 - 60;
    const int middle = 60 + columnWidth / 2;

    ClickDay(window, QPoint(middle, 45)); // 9:45 + 15 pixels: both boxes
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events[0].subject, QStringLiteral("Over"));

    ClickDay(window, QPoint(middle, 80)); // 11:00: only the lower box
    ASSERT_EQ(sink->events.size(), 2);
    EXPECT_EQ(sink->events[1].subject, QStringLiteral("Under"));

    // Same point as the first click, but the answer is now "Under", because the click at y = 80
    // changed the stacking.
    ClickDay(window, QPoint(middle, 45)); // it is on top now
    ClickDay(window, QPoint(middle, 80));
    ASSERT_EQ(sink->events.size(), 4);
    EXPECT_EQ(sink->events[2].subject, QStringLiteral("Under"));
    EXPECT_EQ(sink->events[3].subject, QStringLiteral("Under"));
}

// The strip lists full-day appointments, newest first: "Trip" is at y = 0 to 19 and "Holiday" at
// 20 to 39. "Early" is timed, so it adds no row and the strip stays 40 high. The row that was
// pressed decides the event, not the one under the release.
TEST_F(CalendarEvents, StripRowsFireForTheRowPressed)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    calendar->AddFulldayAppointment(QStringLiteral("Holiday"), QStringLiteral("H"));
    calendar->AddFulldayAppointment(QStringLiteral("Trip"), QStringLiteral("T"));
    calendar->AddAppointment(0.0, k9_00, QStringLiteral("Early"), QStringLiteral("E"));
    QWidget* strip = Strip(window);
    Paint(window);
    ASSERT_EQ(strip->height(), 40);
    EXPECT_EQ(DayView(window)->geometry().top(), 40);

    // Pressed on the first row (the newest), released over the second.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_TRUE(sink->events.isEmpty());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(100, 25));
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events[0].id, DISPID_OnClick);
    EXPECT_EQ(sink->events[0].subject, QStringLiteral("Trip"));
    // A full-day appointment reports zero for both times, so a client has to read the full-day
    // property to tell it from one at midnight.
    EXPECT_EQ(sink->events[0].from, 0.0);
    EXPECT_EQ(sink->events[0].to, 0.0);
    EXPECT_EQ(sink->lastAppointment.As<IAppointment>() ? 1 : 0, 1);
    VARIANT_BOOL fullDay = VARIANT_FALSE;
    sink->lastAppointment.As<IAppointment>()->get_FullDayAppointment(&fullDay);
    EXPECT_EQ(fullDay, VARIANT_TRUE);

    // A release without a press on a row fires nothing; the ruler part of the strip is no row.
    sink->events.clear();
    // x = 30 lies over the ruler, left of the rows, so the press selects nothing and the release
    // has no row to report.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_TRUE(sink->events.isEmpty());

    doubleClick(strip, QPoint(100, 25));
    EXPECT_EQ(eventIds(*sink), (QList<DISPID>{DISPID_OnClick, DISPID_OnDoubleClick}));
    EXPECT_EQ(sink->events.last().subject, QStringLiteral("Holiday"));

    // A right click selects the row; the next left release fires OnClick for it.
    sink->events.clear();
    contextMenu(strip, QPoint(100, 25));
    EXPECT_EQ(eventIds(*sink), (QList<DISPID>{DISPID_OnContextMenu}));
    // The release is over the ruler part, where a whole click did nothing; it fires because the
    // row chosen by the right click is still remembered.
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(sink->events.size(), 2);
    EXPECT_EQ(sink->events[1].id, DISPID_OnClick);
    EXPECT_EQ(sink->events[1].subject, QStringLiteral("Holiday"));

    // The timed appointment near the top of the day is not hit through the strip, nor the
    // strip's rows through the day.
    sink->events.clear();
    ClickDay(window, QPoint(100, 5));
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events[0].subject, QStringLiteral("Early"));

    // Without rows the strip gives its height back to the day view, and this must be so as soon as
    // the call returns.
    ASSERT_EQ(calendar->RemoveAllAppointments(), S_OK);
    EXPECT_EQ(strip->height(), 0);
    EXPECT_EQ(DayView(window)->geometry().top(), 0);
}

// The strip remembers the pressed row until the release. Removing the appointments in between must
// clear that memory, or the release would report an appointment that is gone.
TEST_F(CalendarEvents, RemovingAllDuringAPressKeepsTheStripSafe)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    calendar->AddFulldayAppointment(QStringLiteral("Holiday"), {});
    Paint(window);
    QTest::mousePress(Strip(window), Qt::LeftButton, {}, QPoint(100, 5));
    calendar->RemoveAllAppointments();
    QTest::mouseRelease(Strip(window), Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_TRUE(sink->events.isEmpty());
}

// The sink keeps the appointment object from the event and removes every appointment while the
// control is still sending it. The kept object must go on answering with its subject, body and
// times.
TEST_F(CalendarEvents, AKeptAppointmentObjectOutlivesItsAppointment)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    calendar->AddAppointment(k9_00, k10_30, QStringLiteral("Kept"), QStringLiteral("B"));
    calendar->GotoTime(k9_00);
    // The sink empties the control while the event runs.
    sink->onEvent = [&calendar] { calendar->RemoveAllAppointments(); };
    ClickDay(window, QPoint(150, 10));
    ASSERT_EQ(sink->events.size(), 1);
    // Dropped once it has served, so the handler cannot run for anything later in the test.
    sink->onEvent = nullptr;

    const ReceivedEvent later = ReadAppointment(sink->lastAppointment.Get());
    EXPECT_EQ(later.subject, QStringLiteral("Kept"));
    EXPECT_EQ(later.body, QStringLiteral("B"));
    EXPECT_EQ(later.from, k9_00);
    EXPECT_EQ(later.to, k10_30);
    EXPECT_EQ(Server()->DllCanUnloadNow(), S_FALSE);
    // Lets go of the last reference to the appointment here, ahead of the calendar and sink going
    // out of scope.
    sink->lastAppointment.Reset();
}

// The handler drops the test's own reference to the control in the middle of an event. The control
// must stay alive until its click handling has finished, and must be gone afterwards.
TEST_F(CalendarEvents, ASinkMayReleaseTheControlDuringAnEvent)
{
    ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    calendar->AddAppointment(k9_00, k10_30, QStringLiteral("Last"), {});
    calendar->GotoTime(k9_00);
    // Captures the pointer by reference, since resetting a copy would leave the test's reference
    // in place.
    sink->onEvent = [&calendar] { calendar.Reset(); };
    ClickDay(window, QPoint(150, 10));
    EXPECT_EQ(sink->events.size(), 1);
    EXPECT_FALSE(calendar);
    // The sink still holds the appointment from the event. It has to be released first, because a
    // live object would keep the module in use and the answer below would not be S_OK.
    sink->lastAppointment.Reset();
    EXPECT_EQ(Server()->DllCanUnloadNow(), S_OK);
}

// Each handler notes its own number, so the list shows both who was called and in which order.
// After the first sink is removed, the same click must reach the second alone.
TEST_F(CalendarEvents, SinksAreCalledInConnectionOrderUntilUnadvised)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    QList<int> calls;
    quint32 firstCookie = 0;
    const auto first = Connect(calendar.Get(), &firstCookie);
    const auto second = Connect(calendar.Get());
    first->onEvent = [&calls] { calls.append(1); };
    second->onEvent = [&calls] { calls.append(2); };
    calendar->AddAppointment(k9_00, k10_30, QStringLiteral("S"), {});
    calendar->GotoTime(k9_00);
    ClickDay(window, QPoint(150, 10));
    EXPECT_EQ(calls, (QList<int>{1, 2}));

    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(calendar.As<IConnectionPointContainer>()->FindConnectionPoint(DIID__ISlatecalEvents,
                                                                            point.Put()),
              S_OK);
    EXPECT_EQ(point->Unadvise(firstCookie), S_OK);
    // A cookie is used up by the first Unadvise; using it again is an error and leaves the other
    // connection as it was.
    EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION);
    calls.clear();
    ClickDay(window, QPoint(150, 10));
    EXPECT_EQ(calls, (QList<int>{2}));

    QUuid iid;
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID__ISlatecalEvents);
    // A sink must answer the event interface; only that interface has a connection point.
    quint32 cookie = 0;
    // The calendar serves as an object that does not answer the event interface, so Advise must
    // refuse it instead of storing it.
    EXPECT_EQ(point->Advise(calendar.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    ComPtr<IConnectionPoint> other;
    EXPECT_EQ(
        calendar.As<IConnectionPointContainer>()->FindConnectionPoint(IDispatch::IID, other.Put()),
        CONNECT_E_NOCONNECTION);
}

using CalendarView = SlatecalHostTest;

// Scroll positions are minutes turned into pixels: at 40 an hour the day is 24 * 40 + 1 = 961
// high, and 10:30 is at 420. The date part of the argument has no effect.
TEST_F(CalendarView, GotoTimeScrollsWithinTheRange)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get(), QSize(300, 400));
    QScrollBar* bar = DayView(window)->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 961 - DayView(window)->viewport()->height());
    calendar->GotoTime(45000.0 + k10_30);
    EXPECT_EQ(bar->value(), 420);
    calendar->GotoTime(23.25 / 24);
    // 23:15 would be at 930, beyond the last scroll position in a window 400 high, so the bar
    // stops at its maximum.
    EXPECT_EQ(bar->value(), bar->maximum());
    calendar->put_HourHeight(8);
    EXPECT_EQ(bar->maximum(), 0); // 193 pixels fit in the window
    // Shrinking the hours must also pull the old scroll position back, or the view would stay
    // scrolled in a day that fits completely.
    EXPECT_EQ(bar->value(), 0);
}

// Samples single pixels, so each coordinate must stay clear of text and neighbouring edges. With
// 9:00 at the top, the box ends at y = 60: rows 0, 30 and 50 belong to it, and row 70 shows the
// day below.
TEST_F(CalendarView, PaintsTheDayAreaRulerAndAppointmentBox)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    // A colour in the Windows order, blue, green, red: 0x00C5FAFF is red FF, green FA and blue C5,
    // which is how it is written in the check below.
    calendar->put_BkColor(0x00C5FAFF);
    calendar->AddAppointment(k9_00, k10_30, QStringLiteral("A"), {});
    calendar->GotoTime(k9_00);
    const QImage image = Paint(window);
    const QColor face = DayView(window)->palette().color(QPalette::Button);
    EXPECT_EQ(image.pixelColor(30, 30), face);                      // the ruler
    EXPECT_EQ(image.pixelColor(63, 70), QColor(Qt::white));         // the white strip
    EXPECT_EQ(image.pixelColor(66, 70), QColor(Qt::black));         // its line at W + 6
    EXPECT_EQ(image.pixelColor(200, 70), QColor(0xFF, 0xFA, 0xC5)); // the day below the box
    EXPECT_EQ(image.pixelColor(63, 30), QColor(255, 232, 160));     // the box's left bar
    EXPECT_EQ(image.pixelColor(200, 50), QColor(Qt::white));        // the box (white default)
    EXPECT_EQ(image.pixelColor(200, 0), QColor(Qt::black));         // the box's top edge
}

TEST_F(CalendarView, TheWorkBandHasTheDayColour)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    // A height of 961 shows the whole day without scrolling, so the comparison covers the hours
    // both inside and outside the band.
    QWidget* window = ShowWindow(calendar.Get(), QSize(300, 961));
    const QImage plain = Paint(window);
    ASSERT_EQ(calendar->SetWorkDay(8.0 / 24, 17.0 / 24), S_OK);
    // Setting work hours from 8:00 to 17:00 must succeed and yet leave every pixel as it was.
    EXPECT_EQ(Paint(window), plain);
}

} // namespace
