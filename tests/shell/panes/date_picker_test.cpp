/*
 * Checks the calendar pane from its rules up to the window. CalendarRangeSelection is driven with
 * presses, drags and releases, while the functions that map filter periods, weekday settings and
 * table cells are compared with expected values and with Qt's own calendar. The fixture tests then
 * work on the pane of a started main window and follow both directions: a broadcast refresh
 * selects the days of the document's time filter, and a finished mouse gesture writes its days
 * into that filter.
 */
#include "shell/panes/date_picker_pane.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_format.h"
#include "shell/panes/date_picker_rules.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/scoped_slot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDockWidget>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

namespace datepicker_test {

QDate D(int year, int month, int day)
{
    return QDate(year, month, day);
}

QString Text(const QDate& date)
{
    // FormatDate takes month, day and year in that order. The tests compare its result with the
    // filter's from and to texts, which are locale text as well.
    return CLocaleFormat().FormatDate(date.month(), date.day(), date.year());
}

// ---- range selection --------------------------------------------------------------------------

TEST(CalendarRangeSelectionTest, APlainPressSelectsOneDayAndAnchorsThere)
{
    CalendarRangeSelection selection;
    selection.Press(D(2003, 3, 10), false);
    EXPECT_EQ(selection.Release(), (DayRange{D(2003, 3, 10), D(2003, 3, 10)}));
    // Another plain press moves the anchor, so the 10th has no part in the new range.
    selection.Press(D(2003, 3, 12), false);
    EXPECT_EQ(selection.Anchor(), D(2003, 3, 12));
    EXPECT_EQ(selection.Release(), (DayRange{D(2003, 3, 12), D(2003, 3, 12)}));
}

TEST(CalendarRangeSelectionTest, ShiftPressSpansFromTheAnchorInEitherDirection)
{
    CalendarRangeSelection selection;
    selection.Press(D(2003, 3, 10), false);
    // Release ends the gesture but keeps the anchor, which the Shift press after it depends on.
    selection.Release();
    selection.Press(D(2003, 3, 12), true);
    EXPECT_EQ(selection.Release(), (DayRange{D(2003, 3, 10), D(2003, 3, 12)}));
    // The anchor stays where the plain press put it.
    selection.Press(D(2003, 3, 1), true);
    // The range comes out in calendar order although the press lies before the anchor, and the
    // 12th from the previous Shift press has dropped out.
    EXPECT_EQ(selection.Release(), (DayRange{D(2003, 3, 1), D(2003, 3, 10)}));
}

TEST(CalendarRangeSelectionTest, DraggingFollowsThePointerAcrossTheAnchor)
{
    CalendarRangeSelection selection;
    selection.Press(D(2003, 3, 10), false);
    selection.DragTo(D(2003, 3, 14));
    EXPECT_EQ(selection.Range(), (DayRange{D(2003, 3, 10), D(2003, 3, 14)}));
    // Every move spans anew from the anchor, so the days up to the 14th fall away once the pointer
    // is on the other side.
    selection.DragTo(D(2003, 3, 7));
    EXPECT_EQ(selection.Range(), (DayRange{D(2003, 3, 7), D(2003, 3, 10)}));
    EXPECT_EQ(selection.Release(), (DayRange{D(2003, 3, 7), D(2003, 3, 10)}));
    selection.DragTo(D(2003, 3, 20));
    EXPECT_EQ(selection.Range(), (DayRange{D(2003, 3, 7), D(2003, 3, 10)}))
        << "moving without the button held selects nothing";
}

TEST(CalendarRangeSelectionTest, ASpanOfMoreThan365DaysIsRefusedNotCut)
{
    const QDate anchor = D(2003, 1, 1);
    // Both end days count, so a span of 365 days ends 364 days after its anchor: from 1 January to
    // 31 December 2003.
    const QDate lastAllowed = anchor.addDays(CalendarRangeSelection::kMaxDays - 1);
    CalendarRangeSelection selection;
    selection.Press(anchor, false);
    selection.DragTo(lastAllowed);
    EXPECT_EQ(selection.Range(), (DayRange{anchor, lastAllowed}));
    selection.DragTo(anchor.addDays(10));
    // One day too many. The move is ignored and the range stays at the last accepted one, which
    // ends ten days after the anchor.
    selection.DragTo(lastAllowed.addDays(1));
    EXPECT_EQ(selection.Release(), (DayRange{anchor, anchor.addDays(10)}));

    selection.Press(anchor, false);
    selection.Release();
    // Going back 365 days would make 366 with both ends counted. The Shift press is refused, but
    // the release still reports a range, the single day of the anchor.
    selection.Press(anchor.addDays(-CalendarRangeSelection::kMaxDays), true);
    EXPECT_EQ(selection.Release(), (DayRange{anchor, anchor})) << "shift past the cap";

    EXPECT_TRUE(selection.Select({anchor, lastAllowed}));
    // Select keeps the same cap and also refuses a last day before the first. A refused call
    // returns false and leaves the earlier range in place.
    EXPECT_FALSE(selection.Select({anchor, lastAllowed.addDays(1)}));
    EXPECT_FALSE(selection.Select({D(2003, 3, 10), D(2003, 3, 1)}));
    EXPECT_EQ(selection.Range(), (DayRange{anchor, lastAllowed}));
}

TEST(CalendarRangeSelectionTest, OnlyAUserGestureGivesARange)
{
    CalendarRangeSelection selection;
    ASSERT_TRUE(selection.Select({D(2003, 3, 3), D(2003, 3, 9)}));
    // Without a press Release has nothing to report, so days selected by code cannot be taken for
    // the user's choice.
    EXPECT_EQ(selection.Release(), std::nullopt);
    // A programmatic selection moves the anchor: Shift extends from its first day.
    selection.Press(D(2003, 3, 5), true);
    EXPECT_EQ(selection.Release(), (DayRange{D(2003, 3, 3), D(2003, 3, 5)}));
    // An invalid date is what CalendarCellDate returns for header cells. Such a press starts no
    // gesture, even though a range is still selected.
    selection.Press(QDate(), false);
    EXPECT_EQ(selection.Release(), std::nullopt) << "a press outside the days";
}

// ---- the filter's dates ----------------------------------------------------------------------

TEST(FilterDayRangeTest, EachPeriodKindShowsItsDays)
{
    // Differs from the dates in the texts, so that falling back on today cannot be confused with
    // reading a date.
    const QDate today = D(2003, 3, 20);
    struct Case {
        const char* name;
        int kind;
        QString from;
        QString to;
        std::optional<DayRange> shown;
    };
    const QString march1 = Text(D(2003, 3, 1));
    const QString march10 = Text(D(2003, 3, 10));
    // An end before the start gives the end day alone: 10 March to 1 March shows 1 March. A text
    // that cannot be read gives no range, except for kAll, whose texts are no dates either and
    // which shows today.
    const Case cases[] = {
        {"today", RecordQuery::kToday, march10, march10, DayRange{D(2003, 3, 10), D(2003, 3, 10)}},
        {"one day ignores the to text", RecordQuery::kOneDay, march1, march10,
         DayRange{D(2003, 3, 1), D(2003, 3, 1)}},
        {"all", RecordQuery::kAll, QStringLiteral("... any"), QStringLiteral("... any"),
         DayRange{today, today}},
        {"week", RecordQuery::kWeek, march1, march10, DayRange{D(2003, 3, 1), D(2003, 3, 10)}},
        {"by dates", RecordQuery::kByDates, march1, march10,
         DayRange{D(2003, 3, 1), D(2003, 3, 10)}},
        {"range ending before its start", RecordQuery::kCalendarRange, march10, march1,
         DayRange{D(2003, 3, 1), D(2003, 3, 1)}},
        {"unreadable day", RecordQuery::kOneDay, QStringLiteral("soon"), march1, std::nullopt},
        {"unreadable end", RecordQuery::kMonth, march1, QStringLiteral("later"), std::nullopt},
    };
    for (const Case& c : cases) {
        RecordQuery filter;
        filter.m_nPeriodKind = c.kind;
        filter.m_strFrom = c.from;
        filter.m_strTo = c.to;
        EXPECT_EQ(FilterDayRange(filter, today), c.shown) << c.name;
    }
}

TEST(CalendarFirstDayOfWeekTest, SundayIsZeroAndOtherValuesChangeNothing)
{
    // The setting counts from Sunday as 0, while Qt numbers Monday 1 to Sunday 7. Sunday is
    // therefore the one valid value that differs between the two.
    const std::pair<int, std::optional<Qt::DayOfWeek>> cases[] = {
        {0, Qt::Sunday},   {1, Qt::Monday},   {5, Qt::Friday},
        {6, Qt::Saturday}, {7, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [setting, day] : cases)
        EXPECT_EQ(CalendarFirstDayOfWeek(setting), day) << setting;
}

// Every cell of Qt's day table, for months starting on each weekday and both header choices,
// maps to a date showing the cell's number, in consecutive order.
TEST(CalendarCellDateTest, CellsOfTheDayTableAreConsecutiveDays)
{
    QCalendarWidget calendar;
    // This is the name Qt gives the table inside its calendar widget. findChild returns null if a
    // Qt version names it otherwise, which the assertion reports.
    auto* table = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel* model = table->model();
    for (const bool weekNumbers : {true, false}) {
        calendar.setVerticalHeaderFormat(weekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                     : QCalendarWidget::NoVerticalHeader);
        for (const Qt::DayOfWeek firstDay : {Qt::Sunday, Qt::Monday, Qt::Saturday}) {
            calendar.setFirstDayOfWeek(firstDay);
            for (int month = 1; month <= 12; ++month) {
                calendar.setCurrentPage(2015, month);
                // Starts afresh for each page, because the days run on without a break only within
                // one page.
                QDate previous;
                // Row 0 holds the day names. Column 0 holds the week numbers when they are shown,
                // and otherwise days.
                for (int row = 1; row < model->rowCount(); ++row) {
                    for (int column = weekNumbers ? 1 : 0; column < model->columnCount();
                         ++column) {
                        const int number = model->index(row, column).data().toInt();
                        // A page also shows the end of the month before and the start of the one
                        // after, so the same number can stand for two dates: the page of April
                        // 2015 has both 30 March and 30 April. The cell's position has to decide.
                        const QDate date =
                            CalendarCellDate(row, column, number, 2015, month, true, weekNumbers);
                        ASSERT_EQ(date.day(), number) << month << " " << row << " " << column;
                        // The first cell has nothing before it. From the second on, the step of
                        // one day catches a wrong month or year, which the day number alone would
                        // not.
                        if (previous.isValid()) {
                            ASSERT_EQ(previous.daysTo(date), 1) << month << " " << row;
                        }
                        previous = date;
                    }
                }
            }
        }
    }
    EXPECT_FALSE(CalendarCellDate(0, 3, 0, 2015, 3, true, true).isValid()) << "day names";
    EXPECT_FALSE(CalendarCellDate(2, 0, 10, 2015, 3, true, true).isValid()) << "week number";
}

// ---- the pane in the window ------------------------------------------------------------------

CTRecord RecordOn(const QDate& day, const QString& client)
{
    CTRecord record;
    record.GenUnique();
    // Set takes month, day and year, not the order of QDate.
    record.m_Date.Set(day.month(), day.day(), day.year());
    record.m_strClient = client;
    return record;
}

class DatePickerPaneTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        ASSERT_FALSE(HasFailure());
        // The tests below read and write the time filter, so the window has to be showing time
        // records.
        g_nRecordKind = kRecordKindTime;
        m_pane = qobject_cast<CDatePickerPane*>(m_frame->CalendarPane()->widget());
        ASSERT_NE(m_pane, nullptr);
        m_table =
            m_pane->Calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(m_table, nullptr);
        // The mouse tests take their positions from the rectangles of the table's cells, so the
        // pane needs a size in which the calendar fits.
        m_pane->resize(m_pane->minimumSizeHint());
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }

    void ShowFilter(const std::function<void(TimeRecordFilter&)>& change)
    {
        TimeRecordFilter filter = Document().GetTimeFilter();
        change(filter);
        Document().SetTimeFilter(filter);
        // The pane takes over the filter's dates on a refresh, so the broadcast has to follow
        // SetTimeFilter.
        m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    }

    /// The centre of the day table's cell showing `day` on the shown page.
    QPoint CellOf(const QDate& day)
    {
        const QAbstractItemModel* model = m_table->model();
        QCalendarWidget* calendar = m_pane->Calendar();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                // Compares whole dates through the rule tested above, since a number can appear
                // twice on a page. The last argument says that the pane's calendar has a column of
                // week numbers.
                if (CalendarCellDate(row, column, cell.data().toInt(), calendar->yearShown(),
                                     calendar->monthShown(), true, true) == day)
                    return m_table->visualRect(cell).center();
            }
        }
        // Only the page on display is searched. A test must first bring the month into view, which
        // the mouse tests do with ShowFilter; otherwise the failure is recorded and the event goes
        // to the point (0, 0).
        ADD_FAILURE() << "no cell for " << day.toString().toStdString();
        return {};
    }

    void Mouse(QEvent::Type type, const QDate& day, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = CellOf(day);
        // As in Qt's own events, a move names no button and only lists those held, while a release
        // names the button but no longer counts it as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_table->viewport()->mapToGlobal(at), button, held, modifiers);
        // sendEvent delivers the event before it returns, so a test can check the outcome on its
        // next line. The viewport is the widget that receives a table's mouse input.
        QApplication::sendEvent(m_table->viewport(), &event);
    }

    void Click(const QDate& day, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, day, modifiers);
        Mouse(QEvent::MouseButtonRelease, day, modifiers);
    }

    CDatePickerPane* m_pane = nullptr;
    QTableView* m_table = nullptr;
};

TEST_F(DatePickerPaneTest, ARefreshSelectsTheFilterDatesWithoutChangingTheFilter)
{
    ShowFilter([](TimeRecordFilter& filter) { filter.SetPeriod(RecordQuery::kWeek); });
    // Read after the broadcast. Had the selected days been applied like a user's gesture, the week
    // would have become a calendar range by now.
    const TimeRecordFilter week = Document().GetTimeFilter();
    EXPECT_EQ(week.m_nPeriodKind, RecordQuery::kWeek) << "the calendar fed its dates back";
    EXPECT_EQ(Text(m_pane->Selection().Range().first), week.GetFromText());
    EXPECT_EQ(Text(m_pane->Selection().Range().last), week.GetToText());

    ShowFilter([](TimeRecordFilter& filter) { filter.SetByDate(0); });
    // Without dates in the filter the pane shows today, the day FilterDayRange gives for kAll. The
    // calendar widget is checked too, since it keeps a selected date of its own.
    EXPECT_EQ(m_pane->Selection().Range(), (DayRange{Today(), Today()}));
    EXPECT_EQ(m_pane->Calendar()->selectedDate(), Today());

    ShowFilter([](TimeRecordFilter& filter) {
        filter.SetByDate(1);
        filter.m_nPeriodKind = RecordQuery::kCalendarRange;
        // The dates are reversed on purpose: the pane selects the end day alone, and the filter
        // keeps its period kind.
        filter.m_strFrom = Text(D(2003, 3, 10));
        filter.m_strTo = Text(D(2003, 3, 1));
    });
    EXPECT_EQ(m_pane->Selection().Range(), (DayRange{D(2003, 3, 1), D(2003, 3, 1)}));
    EXPECT_EQ(Document().GetTimeFilter().m_nPeriodKind, RecordQuery::kCalendarRange);

    const VORecPtrCol ids{QStringLiteral("0123456789ABCDEF0123456789ABCDEF")};
    ShowFilter([](TimeRecordFilter& filter) { filter.SetDay(Text(D(2003, 5, 5))); });
    // This second refresh carries record ids, and the selection must still be the filter's day
    // after it.
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, &ids);
    EXPECT_EQ(m_pane->Selection().Range().first, D(2003, 5, 5));
}

TEST_F(DatePickerPaneTest, TheConfiguredFirstDayOfWeekStartsTheCalendarRows)
{
    CHLMAppCfg* config = GetAppCfg();
    ASSERT_NE(config, nullptr);
    config->m_nFirstDayOfWeek = 0;
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(m_pane->Calendar()->firstDayOfWeek(), Qt::Sunday);
    config->m_nFirstDayOfWeek = 1;
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(m_pane->Calendar()->firstDayOfWeek(), Qt::Monday);
    // 9 is no weekday, so the calendar keeps the Monday of the step before instead of going back
    // to some default.
    config->m_nFirstDayOfWeek = 9;
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(m_pane->Calendar()->firstDayOfWeek(), Qt::Monday);
}

TEST_F(DatePickerPaneTest, ShiftClickingThreeDaysShowsExactlyTheirRecords)
{
    const QDate first = D(2003, 3, 10);
    // Five records, one a day from the 9th to the 13th, each with its offset as client name. The
    // first and the last lie just outside the range to be selected.
    for (int offset = -1; offset <= 3; ++offset)
        ASSERT_EQ(
            Document().AddRecord(RecordOn(first.addDays(offset), QString::number(offset)), 0, 0, 0),
            1);
    // Brings March 2003 into view; CellOf finds no cell for a day on another page.
    ShowFilter([&first](TimeRecordFilter& filter) { filter.SetDay(Text(first)); });

    Click(first);
    EXPECT_EQ(Document().GetTimeFilter().m_nPeriodKind, RecordQuery::kOneDay);
    // Extends from the day of the plain click. A single day is applied as kOneDay, a longer span
    // as kCalendarRange.
    Click(first.addDays(2), Qt::ShiftModifier);

    const TimeRecordFilter& filter = Document().GetTimeFilter();
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kCalendarRange);
    EXPECT_EQ(filter.GetFromText(), Text(first));
    EXPECT_EQ(filter.GetToText(), Text(first.addDays(2)));
    QStringList clients;
    for (const DocItem item : Document().GetVisibleRecords())
        clients << static_cast<const CTRecord*>(item)->m_strClient;
    // Sorted because the test is about which records are visible, not about their order.
    clients.sort();
    // Offsets 0 to 2 are the 10th to the 12th, so both end days belong to the range.
    EXPECT_EQ(clients, QStringList({"0", "1", "2"}));
    EXPECT_EQ(m_pane->Selection().Range(), (DayRange{first, first.addDays(2)}));
}

TEST_F(DatePickerPaneTest, DraggingSelectsTheRangeWhenTheButtonIsReleased)
{
    const QDate first = D(2003, 3, 10);
    ShowFilter([&first](TimeRecordFilter& filter) { filter.SetDay(Text(first)); });

    // The drag runs backwards, from the 13th to the 10th, yet the filter must receive its from and
    // to dates in calendar order.
    Mouse(QEvent::MouseButtonPress, first.addDays(3));
    Mouse(QEvent::MouseMove, first.addDays(1));
    Mouse(QEvent::MouseMove, first);
    EXPECT_EQ(Document().GetTimeFilter().m_nPeriodKind, RecordQuery::kOneDay)
        << "nothing is applied while the button is held";
    Mouse(QEvent::MouseButtonRelease, first);
    EXPECT_EQ(Document().GetTimeFilter().GetFromText(), Text(first));
    EXPECT_EQ(Document().GetTimeFilter().GetToText(), Text(first.addDays(3)));
}

TEST_F(DatePickerPaneTest, ThePaneIsNeverSmallerThanTheCalendarNeeds)
{
    const QSize calendar = m_pane->Calendar()->minimumSizeHint();
    // An invalid size has a negative width or height, which would let the comparisons below pass
    // without proving anything.
    ASSERT_TRUE(calendar.isValid());
    EXPECT_EQ(m_pane->minimumSizeHint(), calendar);
    EXPECT_TRUE(m_pane->sizeHint().width() >= calendar.width() &&
                m_pane->sizeHint().height() >= calendar.height());
}

} // namespace datepicker_test
