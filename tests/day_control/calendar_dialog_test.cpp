/*
 * Tests the month dialog from its pure helpers up to the hosted COM object. The first tests call
 * the layout, font fitting, time text and pin dialog code directly, with plain values and no
 * server. The CalendarDialog fixture then creates the dialog through CoCreateInstance, shows it,
 * finds the resulting Qt window by its caption and reads its children by control number. Layouts
 * and heading refits are posted, so a test that resizes or toggles the month selector calls
 * Settle() before it reads geometry. Since windows are found by caption and visibility, a test
 * must show the dialog before it looks for the window.
 */
#include "day_control/calendar_dialog_layout.h"
#include "day_control/fit_static.h"
#include "day_control/pin_dialog.h"
#include "day_control/slatecal_strings.h"
#include "platform/control_id.h"
#include "tests/day_control/day_times.h"
#include "tests/day_control/slatecal_host.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace calendar_dialog_test {

using namespace slatecal;

// Times are fractions of a day, so 9:30 is 9.5 / 24; a whole number added in front, such as 45000,
// is the date.
constexpr double k9_30 = 9.5 / 24;
constexpr double k10_00 = 10.0 / 24;

// Labels a failed check inside a loop with the size that was being tried, as in "300x400".
std::string sizeText(QSize size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// Checks the layout as plain arithmetic, without a window. In a 300 x 400 client the 75 x 22
// button starts at 300 - 5 - 75 = 220 and 400 - 5 - 22 = 373. The view ends 5 above that, at 368,
// which leaves 368 - 60 = 308 below the heading.
TEST(CalendarDialogLayout, KeepsMarginsHeadingShareAndTheButtonInTheCorner)
{
    struct Case {
        QSize client;
        bool picker;
        // An empty picker_ means the layout must leave the picker's rectangle at its default when
        // no picker is asked for.
        QRect heading, picker_, button, control;
    };
    // Sizes the layout takes as given: the last case shows the picker and button keeping them even
    // when the client is smaller, which pushes the button to x = 40 - 5 - 75 = -40.
    const QSize picker(150, 24);
    const QSize button(75, 22);
    const Case cases[] = {
        // inner 290 x 390: heading 390 / 7 = 55; the view from 60 down to 5 above the button.
        {{300, 400}, false, {5, 5, 290, 55}, {}, {220, 373, 75, 22}, {5, 60, 290, 308}},
        // With the picker the view starts 5 below it.
        {{300, 400},
         true,
         {5, 5, 290, 55},
         {5, 60, 150, 24},
         {220, 373, 75, 22},
         {5, 89, 290, 279}},
        // inner 180 x 96: 96 / 7 = 13 (integer division).
        {{190, 106}, false, {5, 5, 180, 13}, {}, {110, 79, 75, 22}, {5, 18, 180, 56}},
        // Too small for everything: the view has no height rather than a negative one.
        {{40, 30}, true, {5, 5, 30, 2}, {5, 7, 150, 24}, {-40, 3, 75, 22}, {5, 36, 30, 0}},
    };
    for (const Case& c : cases) {
        const CalendarDialogGeometry g = LayOutCalendarDialog(c.client, picker, c.picker, button);
        EXPECT_EQ(g.heading, c.heading) << sizeText(c.client);
        EXPECT_EQ(g.picker, c.picker_) << sizeText(c.client);
        EXPECT_EQ(g.button, c.button) << sizeText(c.client);
        EXPECT_EQ(g.control, c.control) << sizeText(c.client);
    }
}

// Measures text on one line with Qt's own metrics, so that the fitting result is checked
// independently of CreateFitFont.
QSize extent(const QFont& font, const QString& text)
{
    return QFontMetrics(font).size(Qt::TextSingleLine, text);
}

// Pins the fit from both sides: the chosen size must be strictly smaller than the box in both
// directions, and the next step, 5 pixels up, must reach or pass the box in at least one.
TEST(FitFont, TakesTheLargestStepThatStaysInsideTheBox)
{
    const QString text = QStringLiteral("Tuesday, 15 December");
    // The boxes differ in shape so that different sides set the limit: 120 x 200 is narrow for
    // this text, while 900 x 35 is wide but low.
    for (const QSize box : {QSize(400, 60), QSize(120, 200), QSize(900, 35)}) {
        const QFont fitted =
            CreateFitFont(QStringLiteral("Tahoma"), false, false, text, box.width(), box.height());
        const QSize fits = extent(fitted, text);
        EXPECT_LT(fits.width(), box.width()) << sizeText(box);
        EXPECT_LT(fits.height(), box.height()) << sizeText(box);
        QFont larger = fitted;
        larger.setPixelSize(fitted.pixelSize() + 5);
        const QSize tooLarge = extent(larger, text);
        EXPECT_TRUE(tooLarge.width() >= box.width() || tooLarge.height() >= box.height())
            << sizeText(box);
        // Sizes start at 10 and grow by 5, so 10, 15 and 20 are possible results and 12 is not.
        EXPECT_EQ((fitted.pixelSize() - 10) % 5, 0) << sizeText(box);
    }
}

// Covers both ends of the search: a box that not even the first step fits, and one that is never
// filled.
TEST(FitFont, FallsBackToTenPixelsAndStopsInAHugeBox)
{
    const QFont tiny =
        CreateFitFont(QStringLiteral("Tahoma"), true, true, QStringLiteral("Heading"), 5, 5);
    // A 5 x 5 box cannot hold the text, yet the result is the starting size and not zero or an
    // invalid font, so callers can use it as it is.
    EXPECT_EQ(tiny.pixelSize(), 10);
    EXPECT_EQ(tiny.weight(), QFont::Bold);
    EXPECT_TRUE(tiny.italic());
    // Nothing to measure grows only in height; the steps end even in a box no font fills.
    const QFont huge =
        CreateFitFont(QStringLiteral("Tahoma"), false, false, QString(), 1000000, 1000000);
    // The upper bound of 4000 is what makes the search finish here: empty text has no width to
    // stop it, and a height of 1000000 would allow very many steps.
    EXPECT_GT(huge.pixelSize(), 10);
    EXPECT_LE(huge.pixelSize(), 4000);
}

// The text takes just the time of day: 45000.75 has the fraction 0.75, which gives 18:00, and the
// day number has no effect. With the full-day flag set the times are not shown, even when they are
// valid.
TEST(AppointmentTimeText, ShowsTwentyFourHourTimesOrFullDay)
{
    struct Case {
        double from, to;
        bool fullDay;
        const char* text;
    };
    const Case cases[] = {
        {k9_30, k10_00, false, "From 09:30 to 10:00"},
        {45000.0 + k9_30, 45000.75, false, "From 09:30 to 18:00"},
        // Seconds are dropped, not rounded up into the next minute.
        {(10 * 3600 + 59 * 60 + 59) / 86400.0, 0.99999, false, "From 10:59 to 23:59"},
        {k9_30, k10_00, true, "Fullday appointment"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppointmentTimeText(c.from, c.to, c.fullDay), QString::fromUtf8(c.text));
    }
}

// The same calls end differently depending on the parent. With one, accept() and reject() report
// an outcome and leave the dialog open, so both can be called in turn and both are heard. Without
// one, reject() hides the dialog.
TEST(PinDialog, WithAParentLeavesEndingToIt)
{
    QWidget parent;
    CPinDialog dialog(&parent);
    QList<CPinDialog::Outcome> told;
    QObject::connect(&dialog, &CPinDialog::outcomeForParent,
                     [&told](CPinDialog::Outcome outcome) { told.append(outcome); });
    dialog.show();
    dialog.reject();
    dialog.accept();
    EXPECT_EQ(told, (QList<CPinDialog::Outcome>{CPinDialog::Outcome::Cancelled,
                                                CPinDialog::Outcome::Accepted}));
    EXPECT_TRUE(dialog.isVisible());

    CPinDialog alone;
    alone.show();
    alone.reject();
    EXPECT_FALSE(alone.isVisible());
}

/// What a sink of the dialog's event heard.
struct DateEvents {
    // Every event adds an id, but dates and calendars grow together and just for events with two
    // arguments, so check ids before indexing the other two.
    QList<DISPID> ids;
    QList<double> dates;
    QList<ComPtr<IDispatch>> calendars;
};

// Adds creation, showing and window lookup to the host fixture. The helpers use EXPECT and not
// ASSERT because they return values; a test that goes on with the window must check it for null
// itself.
class CalendarDialog : public SlatecalHostTest {
protected:
    ComPtr<ISlatecalDlg> CreateDialog()
    {
        ComPtr<ISlatecalDlg> dialog;
        EXPECT_EQ(CoCreateInstance(CLSID_SlatecalDlg, ISlatecalDlg::IID, dialog.PutVoid()), S_OK);
        return dialog;
    }

    /// Shows the dialog through dispatch, as a late-bound client does, and finds its window.
    static QDialog* ShowByDispatch(ISlatecalDlg* dialog, const QVariantList& args)
    {
        // Arguments go in the order of the method's parameters: heading, caption, then the
        // optional button text. That is why the window is looked up by the argument at index 1.
        EXPECT_EQ(dialog->Invoke(DISPID_Show, QUuid(), LOCALE_USER_DEFAULT, DISPATCH_METHOD, args,
                                 nullptr, nullptr, nullptr),
                  S_OK);
        return WindowTitled(args.value(1).toString());
    }

    // Several dialogs may exist among the top-level widgets, so the object name, visibility and
    // caption must all match. A hidden dialog is not found, which lets the close test use this to
    // prove that the window is shown again.
    static QDialog* WindowTitled(const QString& caption)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QDialog*>(widget);
            if (window && window->objectName() == u"slatecalDialog" && window->isVisible() &&
                window->windowTitle() == caption) {
                return window;
            }
        }
        return nullptr;
    }

    /// Shows the dialog with a Close button and finds its window by its caption.
    static QDialog* ShowAs(ISlatecalDlg* dialog, const QString& caption, const QString& heading)
    {
        EXPECT_EQ(dialog->Show(heading, caption, QStringLiteral("Close")), S_OK);
        return WindowTitled(caption);
    }

    /// Lets posted layouts and refits run.
    static void Settle() { QTest::qWait(20); }
};

// Shows one dialog twice through Invoke: two arguments give the default button text "&Close",
// three replace it. The second call also changes the caption, so the window is looked up anew.
TEST_F(CalendarDialog, ShowSetsTitleHeadingAndButtonWithCloseAsDefault)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    QDialog* window =
        ShowByDispatch(dialog.Get(), {QStringLiteral("Tuesday"), QStringLiteral("Day")});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindCtl<QAbstractButton>(window, 2)->text(), QStringLiteral("&Close"));
    EXPECT_EQ(FindCtl<QLabel>(window, 201)->text(), QStringLiteral("Tuesday"));

    window = ShowByDispatch(dialog.Get(), {QStringLiteral("Wednesday"), QStringLiteral("Day 2"),
                                           QStringLiteral("Done")});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindCtl<QAbstractButton>(window, 2)->text(), QStringLiteral("Done"));

    // The caption is required: one argument must be refused with a parameter count error, not
    // filled in with a default.
    EXPECT_EQ(dialog->Invoke(DISPID_Show, QUuid(), LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                             {QStringLiteral("only one")}, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
}

// The heading gets a seventh of the height inside the margins, so its font must follow each
// resize. For heights of 420, 700 and 180 it is (420 - 10) / 7 = 58, then 98, then 24 pixels high.
TEST_F(CalendarDialog, HeadingIsRefittedOnShowAndOnEverySizeChange)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    QDialog* window = ShowAs(dialog.Get(), QStringLiteral("Fit"), QStringLiteral("Tuesday"));
    ASSERT_NE(window, nullptr);
    auto* heading = FindCtl<QLabel>(window, 201);
    // Repeats the fit with the label's present text and size, so it must be called after Settle(),
    // once the label has its new geometry.
    const auto fitted = [heading] {
        return CreateFitFont(QStringLiteral("Tahoma"), false, false, heading->text(),
                             heading->width(), heading->height())
            .pixelSize();
    };
    for (const QSize size : {QSize(300, 420), QSize(600, 700), QSize(220, 180)}) {
        window->resize(size);
        Settle();
        EXPECT_EQ(heading->height(), (size.height() - 10) / 7) << sizeText(size);
        EXPECT_EQ(heading->font().pixelSize(), fitted()) << sizeText(size);
    }
    // Even in the smallest window the font is above the fallback size, so the comparisons in the
    // loop did not merely match 10 with 10.
    EXPECT_GT(heading->font().pixelSize(), 10);
}

// Checks the live window against the same rules as the layout test, in both directions. At 320 x
// 460 the heading is 450 / 7 = 64 high, so whatever comes below it starts at 69.
TEST_F(CalendarDialog, MonthSelectorMovesTheDayViewBelowItAndBack)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    QDialog* window = ShowAs(dialog.Get(), QStringLiteral("Picker"), QStringLiteral("H"));
    ASSERT_NE(window, nullptr);
    window->resize(320, 460);
    Settle();
    QWidget* picker = FindCtl(window, 202);
    QWidget* control = FindCtl(window, 111);
    QWidget* button = FindCtl(window, 2);
    ASSERT_NE(control, nullptr);
    const int headingHeight = (460 - 10) / 7;

    // Starts with the opposite of the expected answer, so the check fails if the getter returns
    // S_OK without writing a value.
    VARIANT_BOOL shown = VARIANT_TRUE;
    EXPECT_EQ(dialog->get_ShowMonthSelector(&shown), S_OK);
    EXPECT_EQ(shown, VARIANT_FALSE);
    EXPECT_EQ(control->geometry().top(), headingHeight + 5);

    ASSERT_EQ(dialog->put_ShowMonthSelector(VARIANT_TRUE), S_OK);
    // The property returns before the children have moved; the posted layout has to run first.
    Settle();
    EXPECT_EQ(dialog->get_ShowMonthSelector(&shown), S_OK);
    EXPECT_EQ(shown, VARIANT_TRUE);
    EXPECT_EQ(picker->geometry().topLeft(), QPoint(5, headingHeight + 5));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below it before the gap of 5.
    EXPECT_EQ(control->geometry().top(), picker->geometry().bottom() + 1 + 5);
    EXPECT_EQ(control->geometry().bottom() + 1, button->geometry().top() - 5);
    EXPECT_EQ(button->geometry().bottomRight(), QPoint(320 - 5 - 1, 460 - 5 - 1));
    EXPECT_EQ(control->geometry().width(), 310);

    // Only the value true shows it; any other value hides it.
    ASSERT_EQ(dialog->put_ShowMonthSelector(1), S_OK);
    Settle();
    EXPECT_EQ(dialog->get_ShowMonthSelector(&shown), S_OK);
    EXPECT_EQ(shown, VARIANT_FALSE);
    EXPECT_EQ(control->geometry().top(), headingHeight + 5);
}

// Connects a sink to the dialog's own event interface, picks two dates and expects one event for
// each, carrying the date and the hosted calendar.
TEST_F(CalendarDialog, PickingADateTellsTheClientOnceWithTheHostedCalendar)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    const auto container = dialog.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__ISlatecalDlgEvents, point.Put()), S_OK);
    // The dialog does not pass on the calendar's event interface; a client must ask the calendar
    // itself for that.
    EXPECT_EQ(container->FindConnectionPoint(DIID__ISlatecalEvents, point.Put()),
              CONNECT_E_NOCONNECTION);
    // Looked up again because the failed call above was given the same pointer to fill.
    ASSERT_EQ(container->FindConnectionPoint(DIID__ISlatecalDlgEvents, point.Put()), S_OK);
    DateEvents heard;
    const auto sink = FunctionEventSink::Create(
        DIID__ISlatecalDlgEvents, [&heard](DISPID id, const QVariantList& args) {
            heard.ids.append(id);
            if (args.size() == 2) {
                heard.dates.append(args[0].toDouble());
                heard.calendars.append(args[1].value<ComPtr<IDispatch>>());
            }
        });
    quint32 cookie = 0;
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);

    ASSERT_EQ(dialog->put_ShowMonthSelector(VARIANT_TRUE), S_OK);
    QDialog* window = ShowAs(dialog.Get(), QStringLiteral("Dates"), QStringLiteral("H"));
    ASSERT_NE(window, nullptr);
    auto* picker = FindCtl<QDateTimeEdit>(window, 202);
    ASSERT_NE(picker, nullptr);
    // The event carries the picker's full date and time, so its time of day is read first and used
    // to build the expected values.
    const QTime time = picker->time();
    picker->setDate(QDate(2026, 12, 24));
    picker->setDate(QDate(2026, 12, 25));

    // Stops the test on a mismatch, as the lines below index the lists.
    ASSERT_EQ(heard.ids, (QList<DISPID>{DISPID_OnDateChanged, DISPID_OnDateChanged}));
    EXPECT_EQ(heard.dates[0], OleDateFromDateTime(QDateTime(QDate(2026, 12, 24), time)));
    EXPECT_EQ(heard.dates[1], OleDateFromDateTime(QDateTime(QDate(2026, 12, 25), time)));
    ComPtr<ICalendar> calendar;
    ASSERT_EQ(dialog->get_Calendar(calendar.Put()), S_OK);
    // Both sides are asked for ICalendar before the pointers are compared, because different
    // interfaces of one COM object may have different addresses.
    const auto sent = heard.calendars[1].As<ICalendar>();
    EXPECT_EQ(sent.Get(), calendar.Get());
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

// Follows a double click from the hosted view to the details dialog, once for a timed appointment
// and once for a full-day one. The calendar is fetched late-bound through Invoke, so the
// property's dispatch path is covered too.
TEST_F(CalendarDialog, DoubleClickShowsTheAppointmentDetailsModally)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    QVariant got;
    ASSERT_EQ(dialog->Invoke(DISPID_Calendar, QUuid(), LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                             {}, &got, nullptr, nullptr),
              S_OK);
    const auto calendar = got.value<ComPtr<IDispatch>>().As<ICalendar>();
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->AddAppointment(45000.0 + k9_30, 45000.0 + k10_00,
                                       QStringLiteral("Acme: review"), QStringLiteral("Room 4")),
              S_OK);
    ASSERT_EQ(calendar->AddFulldayAppointment(QStringLiteral("Holiday"), QStringLiteral("Away")),
              S_OK);
    QDialog* window = ShowAs(dialog.Get(), QStringLiteral("Details"), QStringLiteral("H"));
    ASSERT_NE(window, nullptr);
    window->resize(320, 600);
    Settle();
    // Puts 9:00 at the top of the view. At 40 pixels an hour, y = 30 is then 9:45, inside the
    // appointment from 9:30 to 10:00.
    ASSERT_EQ(calendar->GotoTime(k9_00), S_OK);
    QWidget* control = FindCtl(window, 111);
    Paint(control);

    struct Seen {
        QString caption, time, subject, body;
    };
    // Builds the callback that handles the details dialog while the double click is still being
    // processed. It must press button 2 after reading, or the modal dialog would stay open and the
    // test could not go on.
    const auto readAndClose = [](Seen* seen) {
        return [seen](QDialog* details) {
            seen->caption = details->windowTitle();
            seen->time = FindCtl<QLabel>(details, 205)->text();
            seen->subject = FindCtl<QLabel>(details, 206)->text();
            seen->body = FindCtl<QPlainTextEdit>(details, 204)->toPlainText();
            QTest::mouseClick(FindCtl<QAbstractButton>(details, 2), Qt::LeftButton);
        };
    };
    // As the window system delivers it: press, release, double click, release.
    const auto doubleClick = [](QWidget* target, QPoint at) {
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    };

    Seen timed;
    {
        // Must exist before the double click, since the dialog opens during it. The block ends
        // this helper before the next one is created, and the result it writes to is declared
        // outside.
        const testsupport::NextModalDialog next(readAndClose(&timed));
        doubleClick(DayView(control)->viewport(), QPoint(150, 30));
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(timed.caption, QStringLiteral("Appointment"));
    EXPECT_EQ(timed.time, QStringLiteral("From 09:30 to 10:00"));
    EXPECT_EQ(timed.subject, QStringLiteral("Acme: review"));
    EXPECT_EQ(timed.body, QStringLiteral("Room 4"));

    Seen fullDay;
    {
        const testsupport::NextModalDialog next(readAndClose(&fullDay));
        // With a single full-day appointment the strip is one row of 20 pixels, so y = 10 is the
        // middle of that row.
        doubleClick(Strip(control), QPoint(150, 10));
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(fullDay.time, QStringLiteral("Fullday appointment"));
    EXPECT_EQ(fullDay.subject, QStringLiteral("Holiday"));
}

// Sets up the calendar and the selector before the first Show, closes with the button and shows
// the dialog again. The state must survive because closing hides the window and does not destroy
// it.
TEST_F(CalendarDialog, CloseOnlyHidesAndShowKeepsPickerAndAppointments)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    ComPtr<ICalendar> calendar;
    ASSERT_EQ(dialog->get_Calendar(calendar.Put()), S_OK);
    ASSERT_EQ(calendar->AddFulldayAppointment(QStringLiteral("Kept"), QString()), S_OK);
    ASSERT_EQ(dialog->put_ShowMonthSelector(VARIANT_TRUE), S_OK);
    QDialog* window = ShowAs(dialog.Get(), QStringLiteral("Hide"), QStringLiteral("H"));
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(FindCtl<QAbstractButton>(window, 2), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());

    ASSERT_EQ(dialog->Show(QStringLiteral("H"), QStringLiteral("Hide"), QStringLiteral("Close")),
              S_OK);
    // The same pointer shows that the existing window came back and no second one was made.
    EXPECT_EQ(WindowTitled(QStringLiteral("Hide")), window);
    VARIANT_BOOL shown = VARIANT_FALSE;
    EXPECT_EQ(dialog->get_ShowMonthSelector(&shown), S_OK);
    EXPECT_EQ(shown, VARIANT_TRUE);
    QWidget* strip = Strip(FindCtl(window, 111));
    Settle();
    EXPECT_EQ(strip->height(), 20); // one row: the appointment is still there
}

// Clicks the pin twice and expects the second click to restore both the window flag and the icon.
TEST_F(CalendarDialog, PinKeepsTheWindowOnTopUntilClickedAgain)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    QDialog* window = ShowAs(dialog.Get(), QStringLiteral("Pin"), QStringLiteral("H"));
    ASSERT_NE(window, nullptr);
    auto* pin = window->findChild<QToolButton*>(QStringLiteral("pinButton"));
    ASSERT_NE(pin, nullptr);
    // Icons are compared as 16 pixel images because QIcon has no equality operator.
    const QImage unpinned = window->windowIcon().pixmap(16).toImage();

    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing a widget's flags with setWindowFlags hides it in Qt, so a pinned window has to be
    // shown again to stay visible.
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->windowIcon().pixmap(16).toImage(), unpinned);

    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->windowIcon().pixmap(16).toImage(), unpinned);
}

// Checks the COM identity of the dialog: a live dialog keeps the module loaded, rich errors are
// offered for ISlatecalDlg but not for IDispatch, and the dialog is not itself a calendar, which
// is reached through its property.
TEST_F(CalendarDialog, AnswersItsInterfacesAndKeepsTheModuleInUse)
{
    const ComPtr<ISlatecalDlg> dialog = CreateDialog();
    EXPECT_EQ(Server()->DllCanUnloadNow(), S_FALSE);
    const auto errors = dialog.As<ISupportErrorInfo>();
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(ISlatecalDlg::IID), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IDispatch::IID), S_FALSE);
    EXPECT_FALSE(dialog.As<ICalendar>());
    QList<DISPID> ids;
    EXPECT_EQ(dialog->GetIDsOfNames(QUuid(),
                                    {QStringLiteral("Show"), QStringLiteral("Calendar"),
                                     QStringLiteral("ShowMonthSelector")},
                                    LOCALE_USER_DEFAULT, &ids),
              S_OK);
    // Ids come back in the order the names were asked for: Show is 3, Calendar 1 and
    // ShowMonthSelector 2. Late-bound clients may store these numbers, so they must not change.
    EXPECT_EQ(ids, (QList<DISPID>{3, 1, 2}));
}

} // namespace calendar_dialog_test
