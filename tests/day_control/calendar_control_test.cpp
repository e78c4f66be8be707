/*
 * Exercises a calendar control through its COM-style interfaces: which ones it answers, how calls
 * by dispatch id behave and which arguments it refuses. Tests create their calendar with
 * CreateCalendar; those that check visible effects also show it in a window and compare painted
 * pixels, scroll positions or the events a connected sink records. The invoke helper collects what
 * a dispatch call reports into one Call. The calendar has two dispatch views with different reach,
 * one obtained by querying for IDispatch and one through the ICalendar2 pointer, so the choice of
 * pointer matters.
 */
#include "tests/day_control/day_times.h"
#include "tests/day_control/slatecal_host.h"
#include "tests/support/qt_print.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <limits>

namespace {

using namespace slatecal;

/// Invokes a member through a dispatch interface; the result or the failure.
struct Call {
    HRESULT hr = S_OK;
    QVariant result;
    ExcepInfo excep;
    // Starts at a value that is no argument index, so an untouched field cannot be mistaken for a
    // complaint about argument 0.
    quint32 argErr = 0xFFFFFFFF;
};

// Passes a null interface id, since a call with another id is refused with
// DISP_E_UNKNOWNINTERFACE. Arguments are listed in the order of the method's parameters, and
// argErr counts from the first of them.
Call invoke(IDispatch* dispatch, DISPID id, quint16 flags, const QVariantList& args = {})
{
    Call call;
    call.hr = dispatch->Invoke(id, QUuid(), LOCALE_USER_DEFAULT, flags, args, &call.result,
                               &call.excep, &call.argErr);
    return call;
}

// A plain upcast stays on the dispatch of ICalendar2. Asking the object for IDispatch instead
// yields the ICalendar view, which lacks members such as MilitaryTime.
IDispatch* asDispatch(ICalendar2* calendar)
{
    return calendar;
}

using CalendarInterfaces = SlatecalHostTest;

TEST_F(CalendarInterfaces, AnswersTheAutomationInterfacesOnly)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    ASSERT_TRUE(calendar);
    // COM identity rests on IUnknown: two interface pointers belong to the same object exactly
    // when querying both for IUnknown gives equal pointers. The loop compares each answer with
    // this one.
    const auto unknown = calendar.As<IUnknown>();
    for (const QUuid& iid :
         {IUnknown::IID, IDispatch::IID, ICalendar::IID, ICalendar2::IID, ISupportErrorInfo::IID,
          IConnectionPointContainer::IID, IObjectSafety::IID, IControlWindow::IID}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(unknown->QueryInterface(iid, answer.PutVoid()), S_OK)
            << iid.toString().toStdString();
        // Every interface leads back to the same object.
        EXPECT_EQ(answer.As<IUnknown>(), unknown);
        EXPECT_TRUE(answer.As<ICalendar2>());
    }
    // Embedding, persistence, view, data and property-page interfaces of a stock control.
    const QUuid absent[] = {
        QUuid(QStringLiteral("{00000112-0000-0000-C000-000000000046}")), // IOleObject
        QUuid(QStringLiteral("{7FD52380-4E07-101B-AE2D-08002B2EC713}")), // IPersistStreamInit
        QUuid(QStringLiteral("{0000010A-0000-0000-C000-000000000046}")), // IPersistStorage
        QUuid(QStringLiteral("{3AF24292-0C96-11CE-A0CF-00AA00600AB8}")), // IViewObjectEx
        QUuid(QStringLiteral("{0000010E-0000-0000-C000-000000000046}")), // IDataObject
        QUuid(QStringLiteral("{B196B28B-BAB4-101A-B69C-00AA00341D07}")), // ISpecifyPropertyPages
        IAppointment::IID,
    };
    for (const QUuid& iid : absent) {
        // Starts non-null, so the check below proves that a refused query clears the output
        // pointer instead of leaving it alone.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(unknown->QueryInterface(iid, &object), E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(CalendarInterfaces, ErrorInformationIsDeclaredForICalendarOnly)
{
    // S_FALSE is a plain "no", not a failure. It does not mean that calls through ICalendar2 leave
    // no error information: the rejected-argument cases below go through that pointer and find
    // some.
    const auto support = CreateCalendar().As<ISupportErrorInfo>();
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ICalendar::IID), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ICalendar2::IID), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IDispatch::IID), S_FALSE);
}

TEST_F(CalendarInterfaces, ObjectSafetyKnowsOnlyTheUntrustedCallerOption)
{
    const auto safety = CreateCalendar().As<IObjectSafety>();
    quint32 supported = 0;
    quint32 enabled = 0;
    // The first value tells which options can be switched, the second which are on; a new object
    // has the option available but off.
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IDispatch::IID, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(enabled, 0u);
    // The last two arguments are the mask of options to change and their new state. The option is
    // set through IDispatch and then read back through ICalendar2, so the state is shared by the
    // interfaces.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IDispatch::IID, 1, 1), S_OK);
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(ICalendar2::IID, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    // Bit 2 lies outside the supported mask, so the request fails. An interface the calendar does
    // not answer gets E_NOINTERFACE instead, for setting and for reading.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IDispatch::IID, 2, 2), E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IAppointment::IID, 1, 1), E_NOINTERFACE);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IAppointment::IID, &supported, &enabled),
              E_NOINTERFACE);
}

using CalendarDispatchTest = SlatecalHostTest;

TEST_F(CalendarDispatchTest, TheDefaultDispatchReachesOnlyTheFirstFiveMembers)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    const auto dispatch = calendar.As<IDispatch>();
    EXPECT_EQ(invoke(dispatch.Get(), DISPID_MilitaryTime, DISPATCH_PROPERTYPUT, {false}).hr,
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(dispatch.Get(), 11, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
    // The same id through the ICalendar2 pointer works.
    EXPECT_EQ(
        invoke(asDispatch(calendar.Get()), DISPID_MilitaryTime, DISPATCH_PROPERTYPUT, {false}).hr,
        S_OK);
    // Starts as true, so reading false shows both that the put took effect and that the getter
    // wrote its output.
    VARIANT_BOOL military = VARIANT_TRUE;
    calendar->get_MilitaryTime(&military);
    EXPECT_EQ(military, VARIANT_FALSE);

    QList<DISPID> ids;
    // One unknown name fails the whole call, yet the ids are still filled in: the known name gets
    // its id and the other DISPID_UNKNOWN.
    EXPECT_EQ(dispatch->GetIDsOfNames(QUuid(),
                                      {QStringLiteral("GotoTime"), QStringLiteral("MilitaryTime")},
                                      LOCALE_USER_DEFAULT, &ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids, (QList<DISPID>{DISPID_GotoTime, DISPID_UNKNOWN}));
    // Names are matched without regard to case, and the ICalendar2 view also knows the members the
    // default one refused.
    EXPECT_EQ(calendar->GetIDsOfNames(QUuid(),
                                      {QStringLiteral("militarytime"), QStringLiteral("FONTSPEC"),
                                       QStringLiteral("AddAppointment")},
                                      LOCALE_USER_DEFAULT, &ids),
              S_OK);
    EXPECT_EQ(ids, (QList<DISPID>{DISPID_MilitaryTime, DISPID_FontSpec, DISPID_AddAppointment}));
}

TEST_F(CalendarDispatchTest, RefusesMalformedCalls)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    IDispatch* dispatch = asDispatch(calendar.Get());
    // AddAppointment takes four arguments, and a shorter list is refused, not filled up with
    // defaults.
    EXPECT_EQ(invoke(dispatch, DISPID_AddAppointment, DISPATCH_METHOD, {k9_00, k10_30}).hr,
              DISP_E_BADPARAMCOUNT);
    // The text "ten" cannot become a time. It is the second argument, so the reported index is 1.
    const Call mismatch = invoke(dispatch, DISPID_AddAppointment, DISPATCH_METHOD,
                                 {k9_00, QStringLiteral("ten"), QStringLiteral("S"), QString()});
    EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(mismatch.argErr, 1u);
    // A number of the right kind but too large for the 32-bit height, whose maximum is 2147483647,
    // is an overflow and not a type mismatch.
    EXPECT_EQ(invoke(dispatch, DISPID_HourHeight, DISPATCH_PROPERTYPUT, {5e12}).hr,
              DISP_E_OVERFLOW);
    // The background colour can be put but not read, so the get finds no member under this id.
    EXPECT_EQ(invoke(dispatch, DISPID_BkColor, DISPATCH_PROPERTYGET).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(DISPID_GotoTime, IDispatch::IID, LOCALE_USER_DEFAULT,
                               DISPATCH_METHOD, {k9_00}, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(CalendarDispatchTest, DrivesEveryMemberThroughDispatch)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    const auto first = calendar.As<IDispatch>(); // the ICalendar view
    IDispatch* second = asDispatch(calendar.Get());
    QWidget* window = ShowWindow(calendar.Get());
    QAbstractScrollArea* view = DayView(window);
    const auto sink = Connect(calendar.Get());

    // Both views drive the same calendar, so each pass has to put back what it changed: the height
    // returns to 40, the appointments are removed and the view scrolls to the top. Otherwise the
    // second pass would fail on its first check.
    for (IDispatch* dispatch : {first.Get(), second}) {
        SCOPED_TRACE(dispatch == second ? "ICalendar2" : "ICalendar");
        EXPECT_EQ(invoke(dispatch, DISPID_HourHeight, DISPATCH_PROPERTYGET).result, 40);
        ASSERT_EQ(invoke(dispatch, DISPID_HourHeight, DISPATCH_PROPERTYPUT, {48}).hr, S_OK);
        EXPECT_EQ(invoke(dispatch, DISPID_HourHeight, DISPATCH_PROPERTYGET).result, 48);
        // The content is 24 hours of 48 pixels plus one, 1153 in all, and the scroll range is that
        // less the visible height.
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 24 * 48 + 1 - view->viewport()->height());
        ASSERT_EQ(invoke(dispatch, DISPID_HourHeight, DISPATCH_PROPERTYPUT, {40}).hr, S_OK);

        // The times carry a whole day number, 45000, but the event below reports a plain 9:00: the
        // date part is dropped.
        ASSERT_EQ(invoke(dispatch, DISPID_AddAppointment, DISPATCH_METHOD,
                         {45000.0 + k9_00, 45000.0 + k10_30, QStringLiteral("Review"),
                          QStringLiteral("ID-1")})
                      .hr,
                  S_OK);
        ASSERT_EQ(invoke(dispatch, DISPID_AddFulldayAppointment, DISPATCH_METHOD,
                         {QStringLiteral("Holiday"), QStringLiteral("ID-2")})
                      .hr,
                  S_OK);
        // The full-day appointment opens a strip 20 pixels high, which closes again once the
        // appointments are removed.
        EXPECT_EQ(Strip(window)->height(), 20);

        ASSERT_EQ(invoke(dispatch, DISPID_GotoTime, DISPATCH_METHOD, {k9_00}).hr, S_OK);
        // Nine hours at 40 pixels each give 360.
        EXPECT_EQ(view->verticalScrollBar()->value(), 360);
        // Scrolled by 360, the click lands at 370, which is 9:15 and inside the box from 360 to
        // 420.
        ClickDay(window, QPoint(150, 10)); // 9:00 + 10 pixels down
        ASSERT_FALSE(sink->events.isEmpty());
        EXPECT_EQ(sink->events.last().subject, QStringLiteral("Review"));
        EXPECT_EQ(sink->events.last().from, k9_00);

        ASSERT_EQ(invoke(dispatch, DISPID_RemoveAllAppointments, DISPATCH_METHOD).hr, S_OK);
        EXPECT_EQ(Strip(window)->height(), 0);
        // Emptied so that the earlier click cannot be counted; the same spot must now report
        // nothing.
        sink->events.clear();
        ClickDay(window, QPoint(150, 10));
        EXPECT_TRUE(sink->events.isEmpty());
        invoke(dispatch, DISPID_GotoTime, DISPATCH_METHOD, {0.0});
    }

    EXPECT_EQ(invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYGET).result, QVariant(true));
    ASSERT_EQ(invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYPUT, {false}).hr, S_OK);
    EXPECT_EQ(invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYGET).result, QVariant(false));
    // A raw VARIANT_BOOL of 1 is not VARIANT_TRUE.
    ASSERT_EQ(
        invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYPUT, {QVariant::fromValue(qint16(1))})
            .hr,
        S_OK);
    EXPECT_EQ(invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYGET).result, QVariant(false));
    // As a 16-bit number, VARIANT_TRUE is -1, so this value switches the property on where 1 did
    // not.
    ASSERT_EQ(
        invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYPUT, {QVariant::fromValue(qint16(-1))})
            .hr,
        S_OK);
    EXPECT_EQ(invoke(second, DISPID_MilitaryTime, DISPATCH_PROPERTYGET).result, QVariant(true));

    EXPECT_EQ(invoke(second, DISPID_SetWorkDay, DISPATCH_METHOD, {k9_00, k15_00}).hr, S_OK);
    EXPECT_EQ(invoke(second, DISPID_SetWorkDay, DISPATCH_METHOD, {k15_00, k9_00}).excep.scode,
              E_INVALIDARG);

    // Colours are packed as blue, green, red from the high byte down: 0x00C5FAFF is red FF, green
    // FA, blue C5, and 0x00FF0000 is pure blue. The QColor values below list red first.
    ASSERT_EQ(invoke(second, DISPID_BkColor, DISPATCH_PROPERTYPUT, {0x00C5FAFFu}).hr, S_OK);
    ASSERT_EQ(invoke(second, DISPID_ApptBkColor, DISPATCH_PROPERTYPUT, {0x00FF0000u}).hr, S_OK);
    ASSERT_EQ(invoke(second, DISPID_AddAppointment, DISPATCH_METHOD,
                     {k9_00, k10_30, QStringLiteral("A"), QString()})
                  .hr,
              S_OK);
    const QImage plain = Paint(window);
    // With the view at the top and 40 pixels an hour, 110 is 2:45, clear of the appointment, while
    // 390 is 9:45, within its box from 360 to 420.
    EXPECT_EQ(plain.pixelColor(200, 110), QColor(0xFF, 0xFA, 0xC5)); // the day area
    EXPECT_EQ(plain.pixelColor(200, 390), QColor(0x00, 0x00, 0xFF)); // inside the box
    ASSERT_EQ(invoke(second, DISPID_FontSpec, DISPATCH_PROPERTYPUT,
                     {QStringLiteral("DejaVu Sans"), -30, 700, 1, 1, 0})
                  .hr,
              S_OK);
    const QImage bold = Paint(window);
    EXPECT_NE(plain.copy(68, 362, 150, 36), bold.copy(68, 362, 150, 36)); // the subject changed
    EXPECT_EQ(plain.copy(0, 0, 60, 400), bold.copy(0, 0, 60, 400));       // the ruler did not
}

using CalendarErrors = SlatecalHostTest;

TEST_F(CalendarErrors, RejectedArgumentsReportTheirTextAndChangeNothing)
{
    struct Case {
        const char* what;
        std::function<HRESULT(ICalendar2*)> call;
        const char* text;
    };
    const char* const noSubject = "A subject has not been specified for the appointment";
    const char* const startAfterEnd = "The appointment start time is larger than the end time";
    const char* const notADate = "Invalid date. It should be a finite number";
    // Being constexpr, these two can be used in the lambdas below without a capture, which lets
    // the lambdas stay simple.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"hour height 7", [](ICalendar2* c) { return c->put_HourHeight(7); },
         "Invalid hour height. It should be at least 8 pixels"},
        {"hour height 256", [](ICalendar2* c) { return c->put_HourHeight(256); },
         "Invalid hour height. It should be at max 255 pixels"},
        {"empty subject",
         [](ICalendar2* c) { return c->AddAppointment(k9_00, k10_30, QString(), QString()); },
         noSubject},
        {"empty subject checked before the times",
         [](ICalendar2* c) {
             // The times are backwards too, so getting the subject's text shows that the subject
             // is checked first.
             return c->AddAppointment(k10_30, k9_00, QStringLiteral(""), QStringLiteral("b"));
         },
         noSubject},
        {"same start and end",
         [](ICalendar2* c) { return c->AddAppointment(k9_00, k9_00, QStringLiteral("S"), {}); },
         startAfterEnd},
        {"23:15 to 1:30 the next day",
         [](ICalendar2* c) {
             // In absolute terms the end is later, but only the times of day are compared: 1:30
             // comes before 23:15, so an appointment cannot cross midnight.
             return c->AddAppointment(45000.0 + k23_15, 45001.0 + 1.5 / 24, QStringLiteral("S"),
                                      {});
         },
         startAfterEnd},
        {"NaN start",
         [](ICalendar2* c) { return c->AddAppointment(nan, k10_30, QStringLiteral("S"), {}); },
         notADate},
        {"start at minus infinity",
         [](ICalendar2* c) { return c->AddAppointment(-inf, k10_30, QStringLiteral("S"), {}); },
         notADate},
        {"infinite end",
         [](ICalendar2* c) { return c->AddAppointment(k9_00, inf, QStringLiteral("S"), {}); },
         notADate},
        {"empty full-day subject",
         [](ICalendar2* c) { return c->AddFulldayAppointment(QString(), QStringLiteral("b")); },
         noSubject},
        {"work day backwards", [](ICalendar2* c) { return c->SetWorkDay(k15_00, k9_00); },
         "Start time should occur before end time"},
        {"NaN work-day end", [](ICalendar2* c) { return c->SetWorkDay(k9_00, nan); }, notADate},
        {"work day from minus infinity", [](ICalendar2* c) { return c->SetWorkDay(-inf, k9_00); },
         notADate},
        {"NaN time", [](ICalendar2* c) { return c->GotoTime(nan); }, notADate},
        {"infinite time", [](ICalendar2* c) { return c->GotoTime(inf); }, notADate},
    };
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    // Taken once before all the cases and compared once after them, so a trace left by any single
    // case would show.
    const QImage before = Paint(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(calendar.Get()), E_INVALIDARG);
        // Read straight after the call, so the text belongs to this case and not to a later one.
        const std::optional<ErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, QString::fromLatin1(c.text));
        EXPECT_EQ(info->source, QStringLiteral("Slatecal.Calendar.1"));
        EXPECT_TRUE(info->guid.isNull());
        EXPECT_TRUE(info->helpFile.isEmpty());
    }
    qint32 height = 0;
    calendar->get_HourHeight(&height);
    // Still the default, so neither 7 nor 256 was stored before being refused.
    EXPECT_EQ(height, 40);
    EXPECT_EQ(Paint(window), before);
}

TEST_F(CalendarErrors, BoundaryValuesAreAccepted)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    // 8 and 255 are the outermost valid heights; their neighbours 7 and 256 are refused above.
    EXPECT_EQ(calendar->put_HourHeight(8), S_OK);
    EXPECT_EQ(calendar->put_HourHeight(255), S_OK);
    // A work day may start and end at the same time, whereas an appointment with equal times is
    // rejected.
    EXPECT_EQ(calendar->SetWorkDay(k9_00, k9_00), S_OK);
    // A 1024th of a day is about 84 seconds, so a very short appointment is still valid as long as
    // its end is later than its start.
    EXPECT_EQ(calendar->AddAppointment(0.0, 1.0 / 1024, QStringLiteral("S"), {}), S_OK);
    EXPECT_EQ(calendar->GotoTime(1.0), S_OK);
}

TEST_F(CalendarErrors, DatesBelowOneAreTimesOfDayAsGiven)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const auto sink = Connect(calendar.Get());
    // Moves the view away from the top first, so that a scroll value of 0 below is the work of the
    // second call.
    ASSERT_EQ(calendar->GotoTime(k12_00), S_OK);
    // A negative time lies above midnight: the view goes as far up as it can.
    EXPECT_EQ(calendar->GotoTime(-0.5), S_OK);
    EXPECT_EQ(DayView(window)->verticalScrollBar()->value(), 0);
    EXPECT_EQ(calendar->SetWorkDay(-0.5, k9_00), S_OK);
    // The box runs from above midnight to 9:00, so midnight and 0:45 are inside it.
    ASSERT_EQ(calendar->AddAppointment(-0.25, k9_00, QStringLiteral("Early"), {}), S_OK);
    // A value far outside any day still lays out, wholly above midnight.
    ASSERT_EQ(calendar->AddAppointment(-1e300, 1e-300, QStringLiteral("Far"), {}), S_OK);
    Paint(window);
    // At the default 40 pixels an hour, 30 is 0:45. Only "Early" covers it, since "Far" ends
    // practically at midnight, hence the single event.
    ClickDay(window, QPoint(150, 30));
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events[0].subject, QStringLiteral("Early"));
    // The negative start comes back exactly as given and is not wrapped into 18:00 of the day
    // before.
    EXPECT_EQ(sink->events[0].from, -0.25);
    EXPECT_EQ(sink->events[0].to, k9_00);
}

TEST_F(CalendarErrors, DispatchReportsTheFailureAsAnException)
{
    const auto dispatch = CreateCalendar().As<IDispatch>();
    // Called directly, this failure returns E_INVALIDARG. Through dispatch the return code only
    // says that an exception occurred, and the real code, text and source travel in the exception
    // record.
    const Call call = invoke(dispatch.Get(), DISPID_AddAppointment, DISPATCH_METHOD,
                             {k9_00, k10_30, QString(), QString()});
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.excep.scode, E_INVALIDARG);
    EXPECT_EQ(call.excep.description,
              QStringLiteral("A subject has not been specified for the appointment"));
    EXPECT_EQ(call.excep.source, QStringLiteral("Slatecal.Calendar.1"));
}

TEST_F(CalendarErrors, NoSourceWhenTheClassIsNotRegistered)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    // The calendar exists before the class is unregistered and keeps working. Its errors lose
    // their source all the same, so the name is looked up when an error is raised, not when the
    // object is created.
    ASSERT_EQ(Server()->DllUnregisterServer(), S_OK);
    EXPECT_EQ(calendar->put_HourHeight(0), E_INVALIDARG);
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->source.isEmpty());
}

TEST_F(CalendarErrors, MilitaryTimeGetNeedsAPointerAndLeavesNoErrorInformation)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    // Unlike the refused arguments above, a missing output pointer is reported by the return code
    // alone.
    EXPECT_EQ(calendar->get_MilitaryTime(nullptr), E_POINTER);
    EXPECT_FALSE(GetErrorInfo().has_value());
}

TEST_F(CalendarErrors, MilitaryTimePutWithOneSelectsTheTwelveHourRuler)
{
    const ComPtr<ICalendar2> calendar = CreateCalendar();
    QWidget* window = ShowWindow(calendar.Get());
    const QImage military = Paint(window);
    // Anything compared with VARIANT_TRUE must be -1, so 1 counts as false here and turns the
    // 24-hour ruler off.
    ASSERT_EQ(calendar->put_MilitaryTime(1), S_OK);
    VARIANT_BOOL value = VARIANT_TRUE;
    calendar->get_MilitaryTime(&value);
    EXPECT_EQ(value, VARIANT_FALSE);
    const QImage twelve = Paint(window);
    // The leftmost 60 pixels hold the ruler. They must differ now and match the first picture
    // exactly after switching back.
    EXPECT_NE(military.copy(0, 0, 60, 400), twelve.copy(0, 0, 60, 400));
    ASSERT_EQ(calendar->put_MilitaryTime(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Paint(window).copy(0, 0, 60, 400), military.copy(0, 0, 60, 400));
}

} // namespace
