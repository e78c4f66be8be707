/*
 * Turns times of day and an hour height into pixel geometry for the day view and its all-day
 * strip. The functions keep no state: results follow from the arguments and the appointment list.
 * Times go through DayPixel, which limits them before they become integers, and the ruler and
 * scroll functions build on RulerWidth and TotalHeight. TimedBoxes and StripRows only return
 * rectangles; the hit tests read each appointment's hitRect, so that field must be filled before a
 * click can find anything.
 */
#include "day_control/day_layout.h"

#include "platform/text_format.h"

#include <algorithm>
#include <cmath>

namespace slatecal {

double TimeOfDay(double date)
{
    // 2.75 gives 0.75. A value below 1 has a floor of 0 or less and is returned as it is, so -0.25
    // stays -0.25.
    const double day = std::floor(date);
    return day >= 1.0 ? date - day : date;
}

bool IsAcceptedDate(double date)
{
    return std::isfinite(date);
}

int DayPixel(double position)
{
    // Far beyond the tallest day (24 * 255 pixels), small enough that sums and differences of
    // two offsets still fit an int.
    constexpr double kLimit = 1 << 24;
    // The clamp must come before the cast, because converting a double outside the range of int is
    // undefined.
    return static_cast<int>(std::clamp(position, -kLimit, kLimit));
}

int TotalHeight(int H)
{
    return 24 * H + 1;
}

int RulerWidth(int H)
{
    return static_cast<int>(1.5 * H);
}

int TickStart(int H)
{
    return static_cast<int>(0.7 * RulerWidth(H) - 5);
}

int HourFontMinHeight(int H)
{
    return static_cast<int>(0.7 * H);
}

int MinuteFontMinHeight(int H)
{
    return static_cast<int>(0.4 * H);
}

int PageStep(int H)
{
    return TotalHeight(H) / 10;
}

int LineStep(int H)
{
    return PageStep(H) / 10;
}

int MaxScrollPosition(int H, int clientHeight)
{
    // A window taller than the day would give a negative range; 0 keeps it unscrollable and keeps
    // the bounds of the clamp in ScrollPositionForTime in order.
    return std::max(0, TotalHeight(H) - clientHeight);
}

int ScrollPositionForTime(int H, double t, int clientHeight)
{
    const int wanted = DayPixel(24 * H * t);
    // With H = 40 and a client height of 600, noon wants 480 but the range ends at 961 - 600 =
    // 361, so 361 is returned.
    return std::clamp(wanted, 0, MaxScrollPosition(H, clientHeight));
}

WinRect RulerRect(int H)
{
    return {0, 0, RulerWidth(H), 24 * H + 1};
}

WinRect DayArea(int H, int C)
{
    return {RulerWidth(H), 0, C + 1, 24 * H + 2};
}

WinRect AppointmentColumn(int H, int C)
{
    return {RulerWidth(H), 0, C + 1 - 10, 24 * H + 2};
}

std::optional<WinRect> WorkBand(int H, int C, double start, double end)
{
    // Written as a negated comparison so that a NaN on either side also yields no band. Equal
    // times, such as the 0.0 defaults in DayState, yield none either.
    if (!(start < end)) {
        return std::nullopt;
    }
    const double day = 24 * H + 2;
    return WinRect{RulerWidth(H), DayPixel(day * start), C + 1, DayPixel(day * end)};
}

QString RulerHourText(int hour, bool military)
{
    if (military) {
        return FormatText(hour <= 9 ? u"0%d" : u"%d", {hour});
    }
    // Hour 0 shows as 12, 12 stays 12 and 13 becomes 1.
    const int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
    return FormatText(u"%d", {shown});
}

QList<RulerMark> RulerMarks(int H, bool military)
{
    const int W = RulerWidth(H);
    const int T = TickStart(H);
    QList<RulerMark> marks;
    marks.reserve(48);
    for (int i = 0; i < 48; ++i) {
        RulerMark mark;
        // Multiplying before halving keeps odd heights from drifting: with H = 41, mark 3 is at 61
        // and mark 47 at 963, not at 47 * 20 = 940.
        mark.y = (H * i) / 2;
        mark.fullHour = i % 2 == 0;
        mark.lineStartX = mark.fullHour ? 0 : T;
        if (mark.fullHour) {
            const int hour = i / 2;
            mark.hourText = RulerHourText(hour, military);
            mark.hourRect = {0, mark.y + 2, T - 3, mark.y + H};
            mark.minuteRect = {T - 3, mark.y + 2, W - 5, mark.y + H};
            if (!military) {
                mark.amPmText = hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                mark.amPmRect = mark.minuteRect;
                mark.amPmRect.top += H / 2;
                mark.amPmRect.bottom += H / 2;
            }
        }
        marks.append(mark);
    }
    return marks;
}

QList<std::pair<CAppointment*, WinRect>> TimedBoxes(const AppointmentList& list,
                                                    const WinRect& column, int H)
{
    QList<std::pair<CAppointment*, WinRect>> boxes;
    WinRect current = column;
    for (CAppointment* a = list.Head(); a; a = a->Next()) {
        WinRect box{current.left, DayPixel(24 * H * a->from), current.right,
                    DayPixel(24 * H * a->to)};
        // A column from 60 to 360 has a quarter of 75. If the first appointment overlaps the
        // second, its box is 60 to 285 and the second's column 135 to 360; the second's quarter is
        // then 225 / 4 = 56.
        const int quarter = current.Width() / 4;
        if (CAppointment* next = a->Next()) {
            // The next column is taken from the box before its right edge is cut, so only the left
            // side moves in. Without an overlap the column passes on unchanged, which keeps
            // earlier indents.
            current = {box.left, 0, box.right, column.bottom};
            if (a->Overlaps(*next)) {
                current.left += quarter;
                box.right -= quarter;
            }
        }
        if (!a->fullDay) {
            boxes.append({a, box});
        }
    }
    return boxes;
}

int StripHeight(int fullDayCount)
{
    return kStripRowHeight * fullDayCount;
}

QList<std::pair<CAppointment*, WinRect>> StripRows(const AppointmentList& list, int H,
                                                   int clientWidth)
{
    QList<std::pair<CAppointment*, WinRect>> rows;
    int y = 0;
    for (CAppointment* a = list.Head(); a; a = a->Next()) {
        if (a->fullDay) {
            rows.append({a, WinRect{RulerWidth(H), y, clientWidth, y + kStripRowHeight}});
            y += kStripRowHeight;
        }
    }
    return rows;
}

CAppointment* HitTestTimed(const AppointmentList& list, int x, int y, int scrollPosition)
{
    for (CAppointment* a = list.Head(); a; a = a->Next()) {
        // Timed hit rectangles are in day coordinates, hence the added scroll position; the strip
        // does not scroll and compares y directly.
        if (!a->fullDay && a->hitRect.Contains(x, y + scrollPosition)) {
            return a;
        }
    }
    return nullptr;
}

CAppointment* HitTestStrip(const AppointmentList& list, int x, int y)
{
    for (CAppointment* a = list.Head(); a; a = a->Next()) {
        if (a->fullDay && a->hitRect.Contains(x, y)) {
            return a;
        }
    }
    return nullptr;
}

QString SubjectDisplayText(const QString& subject)
{
    QString text = subject;
    // One pass only: three line breaks in a row become two, and a trailing pair becomes one, which
    // is then dropped below.
    text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

QString RunOnSubject(const QString& text)
{
    QString result = text;
    return result.replace(u'\n', QStringLiteral(" \\ "));
}

QString SubjectTextForBox(const QString& subject, int boxHeight, int linesHeight)
{
    return boxHeight < linesHeight ? RunOnSubject(subject) : subject;
}

} // namespace slatecal
