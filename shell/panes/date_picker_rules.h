#pragma once

#include <QCalendarWidget>
#include <QDate>

#include <optional>

class RecordQuery;

/// A run of whole days, first to last, both included.
struct DayRange {
    QDate first;
    QDate last;

    bool operator==(const DayRange&) const = default;
    qint64 DayCount() const { return first.daysTo(last) + 1; }
};

/// The range selection of the date picker's month calendar. A plain press selects one day and
/// makes it the anchor; a press with Shift, or dragging with the button held, spans from the
/// anchor to the day under the pointer. The selection never covers more than 365 days: a span
/// that would is refused and the selection stays as it was. Only the end of a user's gesture
/// gives a range for the window's filter; selecting from the program never does.
class CalendarRangeSelection {
public:
    static constexpr int kMaxDays = 365;

    /// Selects from the program: the anchor moves to `first`. False, with the selection
    /// unchanged, for an invalid or reversed range or one longer than `kMaxDays`.
    bool Select(const DayRange& range);

    /// The user presses the button on `day`; with `extend` (Shift) the span from the anchor.
    void Press(const QDate& day, bool extend);
    /// The pointer moves to `day` with the button held.
    void DragTo(const QDate& day);
    /// The user lets go: the range chosen by this gesture, or nothing when no gesture ran.
    std::optional<DayRange> Release();

    const DayRange& Range() const { return m_range; }
    const QDate& Anchor() const { return m_anchor; }
    bool IsPressed() const { return m_pressed; }

private:
    bool SpanFromAnchor(const QDate& day);

    DayRange m_range;
    QDate m_anchor;
    bool m_pressed = false;
};

/// The days a filter shows in the calendar, read from its date texts through the locale
/// parser: one day for "today" and "one day", `today` for "all", the range for the others
/// (the end day alone when it lies before the start). Nothing when a text does not read.
std::optional<DayRange> FilterDayRange(const RecordQuery& filter, const QDate& today);

/// The calendar's first day of the week for the configuration's setting (0 Sunday ...
/// 6 Saturday); nothing for any other value, which leaves the calendar as it is.
std::optional<Qt::DayOfWeek> CalendarFirstDayOfWeek(int setting);

/// The date of a cell of the calendar's day table: `row` and `column` count the table's cells,
/// the day-name row and the week-number column included when the calendar shows them.
/// `dayNumber` is the day the cell shows; cells of the first two rows with a late day belong
/// to the month before the shown one, cells of the last two rows with an early day to the
/// month after. Invalid for a heading cell.
QDate CalendarCellDate(int row, int column, int dayNumber, int shownYear, int shownMonth,
                       bool dayNameRow, bool weekNumberColumn);
