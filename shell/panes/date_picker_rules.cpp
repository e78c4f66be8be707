/*
 * Turns presses, drags and releases on a calendar into one range of days, and finds the days that
 * a filter, a week setting or a table cell stands for. Press, DragTo and Release run one gesture
 * in that order and share the range, the anchor and the pressed flag. A span over the limit leaves
 * range and anchor as they were.
 */
#include "shell/panes/date_picker_rules.h"

#include "core/document/record_query.h"
#include "core/values/locale_format.h"

namespace {

std::optional<QDate> ReadDate(const QString& text)
{
    SystemTime parts;
    if (ParseLocaleDate(text, parts) != 1)
        return std::nullopt;
    const QDate date(parts.wYear, parts.wMonth, parts.wDay);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

/// Rows of day cells the table shows, whatever the month.
constexpr int kDayRows = 6;

} // namespace

bool CalendarRangeSelection::Select(const DayRange& range)
{
    // Both ends count: 1 January to 31 December 2023 is 365 days and passes, the same span in 2024
    // is 366 and is refused.
    if (!range.first.isValid() || !range.last.isValid() || range.last < range.first ||
        range.DayCount() > kMaxDays)
        return false;
    m_range = range;
    m_anchor = range.first;
    return true;
}

bool CalendarRangeSelection::SpanFromAnchor(const QDate& day)
{
    // The anchor stays put, so a drag can cross it: with the anchor on 10 March, 7 March gives 7
    // to 10 March.
    const DayRange span = day < m_anchor ? DayRange{day, m_anchor} : DayRange{m_anchor, day};
    if (span.DayCount() > kMaxDays)
        return false;
    m_range = span;
    return true;
}

void CalendarRangeSelection::Press(const QDate& day, bool extend)
{
    if (!day.isValid())
        return;
    // Set before the span is tried, so Release still returns the earlier range when the span is
    // refused.
    m_pressed = true;
    if (extend && m_anchor.isValid()) {
        SpanFromAnchor(day);
        return;
    }
    m_anchor = day;
    m_range = {day, day};
}

void CalendarRangeSelection::DragTo(const QDate& day)
{
    if (m_pressed && day.isValid())
        SpanFromAnchor(day);
}

std::optional<DayRange> CalendarRangeSelection::Release()
{
    if (!m_pressed)
        return std::nullopt;
    m_pressed = false;
    return m_range;
}

std::optional<DayRange> FilterDayRange(const RecordQuery& filter, const QDate& today)
{
    switch (filter.m_nPeriodKind) {
    case RecordQuery::kToday:
    case RecordQuery::kOneDay:
        if (const auto day = ReadDate(filter.GetFromText()))
            return DayRange{*day, *day};
        return std::nullopt;
    case RecordQuery::kAll:
        return DayRange{today, today};
    default:
        break;
    }
    const auto from = ReadDate(filter.GetFromText());
    const auto to = ReadDate(filter.GetToText());
    if (!from || !to)
        return std::nullopt;
    if (*to < *from)
        return DayRange{*to, *to};
    return DayRange{*from, *to};
}

std::optional<Qt::DayOfWeek> CalendarFirstDayOfWeek(int setting)
{
    if (setting == 0)
        return Qt::Sunday;
    // Qt numbers Monday 1 to Saturday 6, as the setting does; only Sunday differs, being 7 in Qt.
    if (setting >= 1 && setting <= 6)
        return static_cast<Qt::DayOfWeek>(setting);
    return std::nullopt;
}

QDate CalendarCellDate(int row, int column, int dayNumber, int shownYear, int shownMonth,
                       bool dayNameRow, bool weekNumberColumn)
{
    const int dayRow = row - (dayNameRow ? 1 : 0);
    if (dayRow < 0 || dayRow >= kDayRows || (weekNumberColumn && column == 0))
        return {};
    const QDate shown(shownYear, shownMonth, 1);
    // Only the first row holds days of the month before (at most seven), and only the last two
    // hold days of the month after (at most fourteen).
    QDate month = shown;
    // The first two rows reach day 14 of the shown month at most, so a 28 there in March is 28
    // February. The last two rows start no earlier than day 22.
    if (dayRow < 2 && dayNumber > 14)
        month = shown.addMonths(-1);
    else if (dayRow >= kDayRows - 2 && dayNumber < 15)
        month = shown.addMonths(1);
    return QDate(month.year(), month.month(), dayNumber);
}
