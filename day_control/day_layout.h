#pragma once

// The geometry of the day view and the all-day strip, apart from any window: the day's
// scroll range, the ruler and its labels, the work band, the appointment boxes with their
// overlap indents, the strip rows, hit tests, and how a subject is arranged into lines.
//
// H is the hour height in pixels; y = 0 is midnight and the day is 24 * H pixels long. W, the
// ruler width, is int(1.5 * H); C is the width of the view's client area.

#include "day_control/appointment.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace slatecal {

inline constexpr int kDefaultHourHeight = 40;
inline constexpr int kMinHourHeight = 8;
inline constexpr int kMaxHourHeight = 255;
inline constexpr int kStripRowHeight = 20;

/// The time of day of a DATE: the fraction after the date for values of one or more; values
/// from 0 up to 1 are times of day already.
double TimeOfDay(double date);
/// Any finite DATE is accepted; values below 0 stay as given and lie above midnight.
bool IsAcceptedDate(double date);
/// The pixel offset of a position along the day, clamped far outside any window so that a
/// time of day of any size converts to an int safely.
int DayPixel(double position);

int TotalHeight(int H);         ///< the scroll range: 24 * H + 1
int RulerWidth(int H);          ///< W = int(1.5 * H)
int TickStart(int H);           ///< int(0.7 * W - 5)
int HourFontMinHeight(int H);   ///< int(0.7 * H)
int MinuteFontMinHeight(int H); ///< int(0.4 * H)
int PageStep(int H);            ///< a tenth of the scroll range
int LineStep(int H);            ///< a tenth of a page
int MaxScrollPosition(int H, int clientHeight);
/// The scroll position that puts time of day t at the top, clamped to the range.
int ScrollPositionForTime(int H, double t, int clientHeight);

WinRect RulerRect(int H);                ///< 0, 0 to W, 24 * H + 1
WinRect DayArea(int H, int C);           ///< W, 0 to C + 1, 24 * H + 2
WinRect AppointmentColumn(int H, int C); ///< W, 0 to C + 1 - 10, 24 * H + 2
/// The work band, only when start < end.
std::optional<WinRect> WorkBand(int H, int C, double start, double end);

/// One of the 48 ruler marks, every half hour.
struct RulerMark {
    int y = 0;
    bool fullHour = false;
    int lineStartX = 0; ///< the ruler tick runs from here to W - 5
    QString hourText;   ///< full hours only
    QString amPmText;   ///< full hours on the 12-hour ruler only
    WinRect hourRect;   ///< right-aligned, vertically centred
    WinRect minuteRect; ///< "00", right-aligned, top-aligned
    WinRect amPmRect;   ///< the minute rectangle moved down by H / 2
};
QList<RulerMark> RulerMarks(int H, bool military);
/// "00" to "23" on the 24-hour ruler; "12", "1" to "12", "1" to "11" on the 12-hour ruler.
QString RulerHourText(int hour, bool military);

/// The box of each appointment from the head to the tail as painting lays them out: each
/// appointment that overlaps the next one in the list loses a quarter of its column on the
/// right and indents the next one's column by that quarter. Full-day appointments get no box
/// but hand their column on.
QList<std::pair<CAppointment*, WinRect>> TimedBoxes(const AppointmentList& list,
                                                    const WinRect& column, int H);

int StripHeight(int fullDayCount);
/// The strip's rows, head first, full-day appointments only.
QList<std::pair<CAppointment*, WinRect>> StripRows(const AppointmentList& list, int H,
                                                   int clientWidth);

/// The topmost timed appointment whose last painted box holds the point; `y` is in window
/// coordinates and the scroll position is added to it.
CAppointment* HitTestTimed(const AppointmentList& list, int x, int y, int scrollPosition);
/// The full-day appointment whose strip row holds the point.
CAppointment* HitTestStrip(const AppointmentList& list, int x, int y);

/// The subject as painted: each "\n\n" becomes "\n" and a final "\n" is dropped.
QString SubjectDisplayText(const QString& subject);
/// The lines run on in one: each "\n" becomes " \ ".
QString RunOnSubject(const QString& text);
/// The text a box shows: its lines when they fit its height, else run on.
QString SubjectTextForBox(const QString& subject, int boxHeight, int linesHeight);

} // namespace slatecal
