/*
 * Pins the pixel geometry of a day view: ruler, scroll range, work band, appointment boxes, hit
 * tests and subject text. At an hour height of 40, 9:00 lies at y 360 and the day is 961 pixels
 * high. The box tests fill an AppointmentList through small helpers and let TimedBoxes or
 * StripRows compute rectangles. The hit tests must first copy those rectangles into hitRect,
 * because hits are looked up there. New entries go to the head of the list, so expected results
 * run in reverse order of insertion.
 */
#include "day_control/day_layout.h"
#include "tests/day_control/day_times.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace slatecal {

// Lets a failing comparison print the four edges instead of raw bytes. GoogleTest finds it through
// the namespace of its argument, so it has to stay outside the unnamed namespace below.
void PrintTo(const WinRect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// The list takes ownership, and the returned pointer only borrows: it serves as the appointment's
// identity in the tests and must not be used after the list is cleared. The last one added becomes
// the head.
CAppointment* addTimed(AppointmentList& list, const QString& subject, double from, double to)
{
    auto appointment = std::make_unique<CAppointment>();
    appointment->subject = subject;
    appointment->from = from;
    appointment->to = to;
    return list.AddToHead(std::move(appointment));
}

// Leaves from and to at their defaults, so tests that use it depend on the fullDay flag and not on
// the times.
CAppointment* addFullDay(AppointmentList& list, const QString& subject)
{
    auto appointment = std::make_unique<CAppointment>();
    appointment->subject = subject;
    appointment->fullDay = true;
    return list.AddToHead(std::move(appointment));
}

// Follows the forward links alone, from the head until Next() is null, so an empty list gives an
// empty vector. A broken backward link would not show here; tests that care ask Previous()
// themselves.
std::vector<CAppointment*> order(const AppointmentList& list)
{
    std::vector<CAppointment*> result;
    for (CAppointment* a = list.Head(); a; a = a->Next()) {
        result.push_back(a);
    }
    return result;
}

TEST(DayGeometry, HourHeight40GivesTheWorkedSizes)
{
    // 24 * 40 + 1 = 961. The page and line steps match a tenth and a hundredth of that in
    // integers: 96 and 9.
    EXPECT_EQ(TotalHeight(40), 961);
    EXPECT_EQ(RulerWidth(40), 60);
    EXPECT_EQ(TickStart(40), 37);
    EXPECT_EQ(HourFontMinHeight(40), 28);
    EXPECT_EQ(MinuteFontMinHeight(40), 16);
    EXPECT_EQ(PageStep(40), 96);
    EXPECT_EQ(LineStep(40), 9);
}

TEST(DayGeometry, HourHeight8HasAnEmptyHourTextRectangle)
{
    EXPECT_EQ(RulerWidth(8), 12);
    EXPECT_EQ(TickStart(8), 3);
    const QList<RulerMark> marks = RulerMarks(8, true);
    ASSERT_EQ(marks.size(), 48);
    // The hour text ends three pixels before the tick start: 37 - 3 = 34 at height 40, but 3 - 3 =
    // 0 here, which leaves a rectangle without width.
    EXPECT_EQ(marks[0].hourRect.right, 0);
    EXPECT_TRUE(marks[0].hourRect.IsEmpty());
}

TEST(DayGeometry, ScrollPositionPutsTheTimeAtTheTopWithinTheRange)
{
    // A client 400 pixels high over a day of 961 pixels scrolls from 0 to 561.
    EXPECT_EQ(MaxScrollPosition(40, 400), 561);
    // 9 hours * 40 = 360, still inside the range. 23:00 would be 920, so the next line expects the
    // largest position, 561.
    EXPECT_EQ(ScrollPositionForTime(40, k9_00, 400), 360);
    EXPECT_EQ(ScrollPositionForTime(40, 23.0 / 24, 400), 561);
    EXPECT_EQ(ScrollPositionForTime(40, 0.0, 400), 0);
    // A client taller than the day leaves nothing to scroll: 961 - 2000 is negative and has to end
    // up as 0.
    EXPECT_EQ(MaxScrollPosition(40, 2000), 0);
}

TEST(DayGeometry, TimeOfDayDropsTheDateFromOneOnAndKeepsSmallerValues)
{
    EXPECT_EQ(TimeOfDay(k9_00), k9_00);
    EXPECT_EQ(TimeOfDay(45000.0 + k10_30), k10_30);
    EXPECT_EQ(TimeOfDay(1.0), 0.0);
    EXPECT_EQ(TimeOfDay(1.0 + k9_00), k9_00);
    // A negative value comes back whole: -2.5 is not reduced to its fraction.
    EXPECT_EQ(TimeOfDay(-0.25), -0.25);
    EXPECT_EQ(TimeOfDay(-2.5), -2.5);
    for (const double date : {0.0, -0.25, -2.5, -1e300, 1e300}) {
        EXPECT_TRUE(IsAcceptedDate(date)) << date;
    }
    // The acceptance check turns on being finite, not on size: 1e300 passes above, while NaN and
    // both infinities are refused.
    for (const double date :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(IsAcceptedDate(date)) << date;
    }
}

TEST(DayGeometry, PositionsFarOutsideTheDayConvertSafely)
{
    EXPECT_EQ(DayPixel(360.9), 360);
    EXPECT_EQ(DayPixel(-240.0), -240);
    // Converting a double that does not fit into an int is undefined in C++, so DayPixel has to
    // limit the value before the cast. The limit is 2^24 in either direction, far beyond any y of
    // a real day.
    EXPECT_EQ(DayPixel(-1e300), -(1 << 24));
    EXPECT_EQ(DayPixel(1e300), 1 << 24);
    EXPECT_EQ(ScrollPositionForTime(40, -1e300, 400), 0);
    EXPECT_EQ(ScrollPositionForTime(40, 1e300, 400), 561);
    const std::optional<WinRect> band = WorkBand(40, 300, -1e300, k9_00);
    ASSERT_TRUE(band.has_value());
    // The start is limited, not rejected: the band begins far above the day and still ends at
    // int(962 * 0.375) = 360.
    EXPECT_EQ(band->top, -(1 << 24));
    EXPECT_EQ(band->bottom, 360);
}

TEST(DayGeometry, RulerLabelsOnBothClocks)
{
    struct Case {
        int hour;
        const char* military;
        const char* twelve;
        const char* amPm;
    };
    const Case cases[] = {
        {0, "00", "12", "AM"},  {1, "01", "1", "AM"},   {9, "09", "9", "AM"},
        {10, "10", "10", "AM"}, {11, "11", "11", "AM"}, {12, "12", "12", "PM"},
        {13, "13", "1", "PM"},  {23, "23", "11", "PM"},
    };
    const QList<RulerMark> military = RulerMarks(40, true);
    const QList<RulerMark> twelve = RulerMarks(40, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        // There are two marks to an hour, so the full hour h sits at index 2 * h; 13:00 is mark
        // 26.
        const RulerMark& mark = twelve[2 * c.hour];
        EXPECT_EQ(military[2 * c.hour].hourText, QString::fromLatin1(c.military));
        EXPECT_TRUE(military[2 * c.hour].amPmText.isEmpty());
        EXPECT_EQ(mark.hourText, QString::fromLatin1(c.twelve));
        EXPECT_EQ(mark.amPmText, QString::fromLatin1(c.amPm));
        EXPECT_EQ(mark.amPmRect.top, mark.minuteRect.top + 20);
    }
}

TEST(DayGeometry, RulerMarksEveryHalfHour)
{
    const QList<RulerMark> marks = RulerMarks(41, true);
    ASSERT_EQ(marks.size(), 48);
    // y = (H * i) / 2 in integers: an odd hour height rounds the half hours down.
    EXPECT_EQ(marks[1].y, 20);
    EXPECT_FALSE(marks[1].fullHour);
    EXPECT_EQ(marks[1].lineStartX, TickStart(41));
    EXPECT_TRUE(marks[1].hourText.isEmpty());
    EXPECT_EQ(marks[2].y, 41);
    EXPECT_EQ(marks[2].lineStartX, 0);
    // 41 * 47 / 2 = 963.5, cut to 963. Multiplying before halving matters: 41 / 2 * 47 would give
    // 940 and drift further with each mark.
    EXPECT_EQ(marks[47].y, 963);
    // Mark 18 is 9:00 at y 360. Its text starts two pixels below the line, and the minute text
    // begins at x 34, where the hour text ends.
    const RulerMark nine = RulerMarks(40, true)[18];
    EXPECT_EQ(nine.hourRect, (WinRect{0, 362, 34, 400}));
    EXPECT_EQ(nine.minuteRect, (WinRect{34, 362, 55, 400}));
}

TEST(DayGeometry, AreasOfTheDay)
{
    EXPECT_EQ(RulerRect(40), (WinRect{0, 0, 60, 961}));
    // The day area reaches one pixel past the client width and the total height. The appointment
    // column ends ten pixels before the area's right edge, at 291, which leaves a strip free
    // beside the boxes.
    EXPECT_EQ(DayArea(40, 300), (WinRect{60, 0, 301, 962}));
    EXPECT_EQ(AppointmentColumn(40, 300), (WinRect{60, 0, 291, 962}));
}

TEST(DayGeometry, WorkBandOnlyWhenStartIsBeforeEnd)
{
    // The band scales by the area's height of 962 rather than by 40 pixels an hour, so 17:00 falls
    // at 681 and not at 680.
    const auto band = WorkBand(40, 300, 8.0 / 24, 17.0 / 24);
    ASSERT_TRUE(band.has_value());
    EXPECT_EQ(band->left, 60);
    EXPECT_EQ(band->right, 301);
    EXPECT_EQ(band->top, 320);    // int(962 * 8 / 24)
    EXPECT_EQ(band->bottom, 681); // int(962 * 17 / 24)
    // Equal times give no band at all rather than one of zero height.
    EXPECT_FALSE(WorkBand(40, 300, k9_00, k9_00).has_value());
    EXPECT_FALSE(WorkBand(40, 300, k10_30, k9_00).has_value());
    EXPECT_FALSE(WorkBand(40, 300, 0.0, 0.0).has_value());
}

TEST(AppointmentBoxes, NineToHalfPastTenSpansY360To420)
{
    AppointmentList list;
    addTimed(list, QStringLiteral("A"), k9_00, k10_30);
    const WinRect column = AppointmentColumn(40, 300);
    const auto boxes = TimedBoxes(list, column, 40);
    ASSERT_EQ(boxes.size(), 1);
    // 9:00 * 40 gives 360 and 10.5 * 40 gives 420. With no neighbour to overlap, the box takes the
    // full width of the column.
    EXPECT_EQ(boxes[0].second, (WinRect{60, 360, 291, 420}));
}

TEST(AppointmentBoxes, OverlapIndentsTheNextAndNarrowsThisOne)
{
    AppointmentList list;
    CAppointment* a = addTimed(list, QStringLiteral("A"), k9_00, k11_15);
    CAppointment* b = addTimed(list, QStringLiteral("B"), k9_45, k10_30);
    CAppointment* c = addTimed(list, QStringLiteral("C"), k13_30, k14_15);
    EXPECT_EQ(order(list), (std::vector<CAppointment*>{c, b, a}));

    // The walk goes from head to tail and compares each appointment with the next. C overlaps
    // nothing and keeps 60-260. B overlaps A, so B gives up a quarter on the right (260 - 50 =
    // 210) and the column passed on starts at 60 + 50 = 110, where A begins.
    const WinRect column{60, 0, 260, 962}; // 200 wide: a quarter is 50
    const auto boxes = TimedBoxes(list, column, 40);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].first, c);
    EXPECT_EQ(boxes[0].second, (WinRect{60, 540, 260, 570}));
    EXPECT_EQ(boxes[1].first, b);
    EXPECT_EQ(boxes[1].second, (WinRect{60, 390, 210, 420}));
    EXPECT_EQ(boxes[2].first, a);
    EXPECT_EQ(boxes[2].second, (WinRect{110, 360, 260, 450}));
}

TEST(AppointmentBoxes, IndentsAccumulateDownTheList)
{
    AppointmentList list;
    addTimed(list, QStringLiteral("1"), k9_00, k11_15);
    addTimed(list, QStringLiteral("2"), k9_00, k11_15);
    addTimed(list, QStringLiteral("3"), k9_00, k11_15);
    const auto boxes = TimedBoxes(list, WinRect{0, 0, 400, 962}, 40);
    ASSERT_EQ(boxes.size(), 3);
    // Head: column 0-400, loses 100. Second: column 100-400, loses 75. Third: 175-400.
    EXPECT_EQ(boxes[0].second.left, 0);
    EXPECT_EQ(boxes[0].second.right, 300);
    EXPECT_EQ(boxes[1].second.left, 100);
    EXPECT_EQ(boxes[1].second.right, 325);
    // The quarter is taken from the column as already indented: 300 / 4 = 75 for the second box.
    // The third has no follower, so it keeps the right edge at 400.
    EXPECT_EQ(boxes[2].second.left, 175);
    EXPECT_EQ(boxes[2].second.right, 400);
}

TEST(AppointmentBoxes, FullDayAppointmentsHaveNoBoxButPassTheColumnOn)
{
    AppointmentList list;
    addTimed(list, QStringLiteral("A"), k9_00, k10_30);
    addFullDay(list, QStringLiteral("Holiday"));
    // The holiday is the head here. It overlaps nothing, so A receives the column without an
    // indent.
    const auto boxes = TimedBoxes(list, WinRect{60, 0, 260, 962}, 40);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].first->subject, QStringLiteral("A"));
    EXPECT_EQ(boxes[0].second, (WinRect{60, 360, 260, 420}));
}

TEST(AppointmentOverlap, OnlyTimedAppointmentsWhoseTimesIntersect)
{
    AppointmentList list;
    CAppointment* nine = addTimed(list, QStringLiteral("A"), k9_00, k10_30);
    CAppointment* touching = addTimed(list, QStringLiteral("B"), k10_30, k11_15);
    CAppointment* inside = addTimed(list, QStringLiteral("C"), k9_45, k10_30);
    CAppointment* fullDay = addFullDay(list, QStringLiteral("D"));
    EXPECT_TRUE(nine->Overlaps(*inside));
    EXPECT_TRUE(inside->Overlaps(*nine));
    // One ends at 10:30 and the other starts then. Touching ends do not count as an overlap, so
    // back-to-back appointments keep their full width.
    EXPECT_FALSE(nine->Overlaps(*touching));
    // An appointment does not overlap itself, although its times trivially intersect.
    EXPECT_FALSE(nine->Overlaps(*nine));
    EXPECT_FALSE(nine->Overlaps(*fullDay));
    EXPECT_FALSE(fullDay->Overlaps(*nine));
}

TEST(AppointmentList, NewestFirstAndBringToFront)
{
    AppointmentList list;
    CAppointment* a = addTimed(list, QStringLiteral("A"), k9_00, k10_30);
    CAppointment* b = addTimed(list, QStringLiteral("B"), k9_00, k10_30);
    CAppointment* c = addTimed(list, QStringLiteral("C"), k9_00, k10_30);
    EXPECT_EQ(order(list), (std::vector<CAppointment*>{c, b, a}));
    EXPECT_EQ(c->Previous(), nullptr);

    // The three moves cover the different relinking cases: a middle node has two neighbours to
    // join, the tail has only one before it, and the head needs no change.
    list.BringToFront(b); // from the middle
    EXPECT_EQ(order(list), (std::vector<CAppointment*>{b, c, a}));
    list.BringToFront(a); // from the tail
    EXPECT_EQ(order(list), (std::vector<CAppointment*>{a, b, c}));
    list.BringToFront(a); // the head stays
    EXPECT_EQ(order(list), (std::vector<CAppointment*>{a, b, c}));
    // The links agree in both directions.
    EXPECT_EQ(a->Previous(), nullptr);
    EXPECT_EQ(b->Previous(), a);
    EXPECT_EQ(c->Previous(), b);
    EXPECT_EQ(c->Next(), nullptr);
}

TEST(AppointmentList, CountsFullDayAndClearsALongListWithoutRecursion)
{
    AppointmentList list;
    CAppointment* firstFullDay = nullptr;
    // Even numbers add a full-day appointment and odd ones a timed one, hence 100000 of each. The
    // list is long so that a teardown that nests one destructor call per node would run out of
    // stack.
    for (int i = 0; i < 200000; ++i) {
        if (i % 2 == 0) {
            CAppointment* added = addFullDay(list, QStringLiteral("F"));
            firstFullDay = firstFullDay ? firstFullDay : added;
        } else {
            addTimed(list, QStringLiteral("T"), k9_00, k10_30);
        }
    }
    EXPECT_EQ(list.CountFullDay(), 100000);
    // The first one added lies at the very tail, so this moves a node across the whole list. It
    // also catches a count that would treat the move as another insertion.
    list.BringToFront(firstFullDay);
    EXPECT_EQ(list.CountFullDay(), 100000) << "bringing one to the front adds none";
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.CountFullDay(), 0);
}

TEST(HitTest, TopmostPaintedTimedAppointmentWithExclusiveEdges)
{
    AppointmentList list;
    CAppointment* unpainted = addTimed(list, QStringLiteral("C"), k9_00, k10_30);
    CAppointment* under = addTimed(list, QStringLiteral("A"), k9_00, k11_15);
    CAppointment* over = addTimed(list, QStringLiteral("B"), k9_00, k10_30);
    EXPECT_EQ(HitTestTimed(list, 100, 400, 0), nullptr); // nothing painted yet
    for (const auto& [appointment, box] : TimedBoxes(list, WinRect{60, 0, 260, 962}, 40)) {
        // Leaving one hitRect unset stands for an appointment that has a place in the layout but
        // was not drawn.
        if (appointment != unpainted) {
            appointment->hitRect = box;
        }
    }
    EXPECT_EQ(over->hitRect, (WinRect{60, 360, 210, 420}));
    // The column is 150 wide here, and 150 / 4 = 37 in integers, so the right edge is 260 - 37 =
    // 223.
    EXPECT_EQ(under->hitRect, (WinRect{110, 360, 223, 450}));
    EXPECT_EQ(HitTestTimed(list, 150, 400, 0), over);
    EXPECT_EQ(HitTestTimed(list, 60, 360, 0), over);    // left and top inside
    EXPECT_EQ(HitTestTimed(list, 210, 400, 0), under);  // the right edge is outside
    EXPECT_EQ(HitTestTimed(list, 150, 420, 0), under);  // and the bottom edge
    // 100 + 300 = 400: hitRect holds positions in the day, while the mouse position is relative to
    // the window.
    EXPECT_EQ(HitTestTimed(list, 150, 100, 300), over); // window y plus the scroll position
    EXPECT_EQ(HitTestTimed(list, 150, 460, 0), nullptr);
    // x 240 lies right of both painted boxes, which end at 210 and 223. The unpainted one would
    // span 147-260, but without a hitRect it cannot be found.
    EXPECT_EQ(HitTestTimed(list, 240, 400, 0), nullptr); // only the unpainted one is there
}

TEST(HitTest, StripAndDayNeverHitEachOther)
{
    AppointmentList list;
    CAppointment* early = addTimed(list, QStringLiteral("Early"), 0.0, k9_00);
    CAppointment* holiday = addFullDay(list, QStringLiteral("Holiday"));
    CAppointment* trip = addFullDay(list, QStringLiteral("Trip"));
    for (const auto& [appointment, box] : TimedBoxes(list, WinRect{60, 0, 260, 962}, 40)) {
        appointment->hitRect = box;
    }
    // Rows follow the list order, newest on top, each 20 high, and start at x 60 where the ruler
    // ends.
    const auto rows = StripRows(list, 40, 300);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].first, trip);
    EXPECT_EQ(rows[0].second, (WinRect{60, 0, 300, 20}));
    EXPECT_EQ(rows[1].first, holiday);
    EXPECT_EQ(rows[1].second, (WinRect{60, 20, 300, 40}));
    EXPECT_EQ(StripHeight(2), 40);
    for (const auto& [appointment, row] : rows) {
        appointment->hitRect = row;
    }
    EXPECT_EQ(HitTestStrip(list, 100, 5), trip);
    EXPECT_EQ(HitTestStrip(list, 100, 25), holiday);
    // The point (100, 5) lies in both Trip's row and Early's box, since strip and day each count y
    // from their own top. Only the kind of appointment keeps the two tests apart.
    EXPECT_EQ(HitTestTimed(list, 100, 5, 0), early);
    EXPECT_EQ(HitTestStrip(list, 100, 45), nullptr);
}

TEST(SubjectText, LineBreaksCollapseAndRunOnWhenTheBoxIsLow)
{
    const QString subject = QStringLiteral("Word\n\nOther\n");
    // Two breaks become one, three become two, and a single one at the end disappears.
    EXPECT_EQ(SubjectDisplayText(subject), QStringLiteral("Word\nOther"));
    EXPECT_EQ(SubjectDisplayText(QStringLiteral("a\n\n\nb")), QStringLiteral("a\n\nb"));
    EXPECT_EQ(SubjectDisplayText(QStringLiteral("plain")), QStringLiteral("plain"));
    const QString shown = SubjectDisplayText(subject);
    EXPECT_EQ(SubjectTextForBox(shown, 40, 30), QStringLiteral("Word\nOther"));
    // A box of exactly the limit still shows separate lines; only below it are they joined with a
    // backslash.
    EXPECT_EQ(SubjectTextForBox(shown, 30, 30), QStringLiteral("Word\nOther"));
    EXPECT_EQ(SubjectTextForBox(shown, 20, 30), QStringLiteral("Word \\ Other"));
}

} // namespace
} // namespace slatecal
