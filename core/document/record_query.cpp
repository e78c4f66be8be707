/*
 * Keeps the period and text-matching rules shared by the record filters, and tests dates and texts
 * against them. The setters write the two range ends as locale date texts, together with a period
 * kind and a description; the shift methods read those texts back, move the dates and write new
 * texts. For matching, ReadDateBounds turns the texts into dates, cached by text and locale
 * generation, and Contains compares a record's date with them, as packed numbers where possible.
 * The first day of the week comes through a global pointer, read each time a week is laid out.
 */
#include "core/document/record_query.h"

#include "core/values/clock.h"
#include "core/values/date_time_value.h"
#include "core/values/locale_format.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

namespace {

// Not owned; read at each call of CurrentFirstDayOfWeek, so a changed value needs no further
// notice.
const int* g_firstDayOfWeek = nullptr;

/// Whether `value` lower-cased contains `needle`, itself lower-case. A filter runs this over
/// every loaded record: a value of ASCII characters alone (as most are) is lower-cased
/// character by character as it is searched, without a copy; any other is lower-cased whole.
bool containsLowerCased(const QString& value, const QString& needle)
{
    const qsizetype length = value.size();
    const char16_t* chars = QStringView(value).utf16();
    // One character outside ASCII anywhere in the value sends the whole search to Qt, because
    // adding 32 lower-cases only A to Z. A needle with such characters simply finds no match in an
    // ASCII value.
    for (qsizetype i = 0; i < length; ++i) {
        if (chars[i] >= 0x80) {
            return value.toLower().contains(needle);
        }
    }
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const qsizetype count = needle.size();
    const char16_t* wanted = QStringView(needle).utf16();
    // A needle longer than the value never enters the loop and is not found; an empty one matches
    // at once at position 0.
    for (qsizetype start = 0; start + count <= length; ++start) {
        qsizetype matched = 0;
        while (matched < count && lower(chars[start + matched]) == wanted[matched]) {
            ++matched;
        }
        if (matched == count) {
            return true;
        }
    }
    return false;
}

/// Whether two texts are equal but for case, as QString::compare without case finds them: texts
/// of ASCII characters (as most are) are compared character by character, lower-cased as they
/// are read; any other pair is left to Qt's case folding.
bool equalsIgnoringCase(const QString& value, const QString& criterion)
{
    const qsizetype length = value.size();
    // Differing lengths are not taken as proof of a difference; Qt's comparison decides.
    if (length != criterion.size()) {
        return value.compare(criterion, Qt::CaseInsensitive) == 0;
    }
    const char16_t* left = QStringView(value).utf16();
    const char16_t* right = QStringView(criterion).utf16();
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < length; ++i) {
        // Both sides are checked, since a character outside ASCII can fold to an ASCII one: the
        // Kelvin sign folds to "k". An ASCII mismatch met earlier has already settled the answer.
        if (left[i] >= 0x80 || right[i] >= 0x80) {
            return value.compare(criterion, Qt::CaseInsensitive) == 0;
        }
        if (lower(left[i]) != lower(right[i])) {
            return false;
        }
    }
    return true;
}

constexpr int kDaysPerWeek = 7;

/// The date text in the locale's form; empty when a part of the date is missing.
QString dateText(int month, int day, int year)
{
    if (month < 1 || day < 1 || year < 1) {
        return QString();
    }
    CDateTimeValue value;
    value.SetDate(month, day, year);
    return value.FormatDateBuf();
}

QString dateText(const CDateTimeValue& value)
{
    return dateText(value.Month(), value.Day(), value.Year());
}

CDateTimeValue dateFromText(const QString& text)
{
    // The result of SetDateFromText is dropped on purpose of the fallback: the value is used
    // whether or not the text could be read.
    CDateTimeValue value;
    value.SetDateFromText(text);
    return value;
}

CDateTimeValue today()
{
    const QDate date = Today();
    CDateTimeValue value;
    value.SetDate(date.month(), date.day(), date.year());
    return value;
}

/// A single-day text read back for moving it: an unreadable text or one that names no real day
/// stands for today.
CDateTimeValue dayFromText(const QString& text)
{
    SystemTime parsed;
    if (ParseLocaleDate(text, parsed) == 1) {
        // The year is expanded before the day is checked, because the length of February depends
        // on it. A day such as 31 April fails the check and gives today.
        const int year = CDateTimeValue::ExpandYear(parsed.wYear);
        if (parsed.wDay >= 1 && parsed.wDay <= CDateTimeValue::DaysInMonth(parsed.wMonth, year)) {
            CDateTimeValue value;
            value.SetDate(parsed.wMonth, parsed.wDay, year);
            return value;
        }
    }
    return today();
}

QString rangeDescription(const QString& from, const QString& to)
{
    return from + GetResString(ids::IDS_FMT_23098) + to;
}

} // namespace

void SetFirstDayOfWeekSetting(const int* firstDay)
{
    g_firstDayOfWeek = firstDay;
}

int CurrentFirstDayOfWeek()
{
    return g_firstDayOfWeek ? *g_firstDayOfWeek : 0;
}

RecordQuery::RecordQuery()
{
    Reset();
}

void RecordQuery::Reset()
{
    // The cached range ends need no clearing: RangeEnd compares the text before it uses them.
    m_strFrom = GetResString(ids::IDS_ANY);
    m_strTo = m_strFrom;
    m_nPeriodKind = kAll;
    m_bByDate = 0;
    m_bMatchExact = 0;
    m_bMatchCase = 0;
    m_strDescription = GetResString(ids::IDS_ALL);
}

// The range texts stay as they are in both cases; with the flag clear, ReadDateBounds does not
// read them.
void RecordQuery::SetByDate(int flag)
{
    m_bByDate = flag;
    if (flag) {
        m_nPeriodKind = kByDates;
        m_strDescription = GetResString(ids::IDS_BY_DATE_S);
    } else {
        m_nPeriodKind = kAll;
        m_strDescription = GetResString(ids::IDS_ALL);
    }
}

// Sets the ends, the kind and the description together and switches the range on, so that they
// agree after every period command.
void RecordQuery::SetPeriodTexts(const QString& from, const QString& to, int kind,
                                 const QString& text)
{
    m_strFrom = from;
    m_strTo = to;
    m_bByDate = 1;
    m_nPeriodKind = kind;
    m_strDescription = text;
}

int RecordQuery::SetPeriod(int kind)
{
    switch (kind) {
    case kToday: {
        const QString text = CDateTimeValue::GetTodayText();
        SetPeriodTexts(text, text, kind, GetResString(ids::IDS_TODAY));
        return 1;
    }
    case kWeek:
    case kTwoWeeks: {
        CDateTimeValue start;
        CDateTimeValue end;
        CDateTimeValue::GetWeekRange(start, end, today(), CurrentFirstDayOfWeek());
        // Only the start moves back, so the period still ends with the current week: a week of 9
        // to 15 June becomes 2 to 15 June.
        if (kind == kTwoWeeks) {
            start.SubtractDays(kDaysPerWeek);
        }
        SetPeriodTexts(dateText(start), dateText(end), kind,
                       GetResString(kind == kWeek ? ids::IDS_WEEK : ids::IDS_TWO_WEEKS_23498));
        return 1;
    }
    case kMonth:
        SetPeriodTexts(CDateTimeValue::GetMonthStartText(), CDateTimeValue::GetMonthEndText(), kind,
                       GetResString(ids::IDS_MONTH));
        return 1;
    // Kinds such as kOneDay and kCalendarRange need dates from the caller and are set through
    // SetDay and SetDateRange.
    default:
        return 0;
    }
}

int RecordQuery::SetDay(const QString& text)
{
    // Compared as text, so today is recognised only in the form GetTodayText gives. Shifts end
    // here too, which is how stepping back onto today restores the "Today" period.
    if (text == CDateTimeValue::GetTodayText()) {
        return SetPeriod(kToday);
    }
    SetPeriodTexts(text, text, kOneDay, text);
    return 1;
}

int RecordQuery::SetDateRange(const QDateTime& first, const QDateTime& second)
{
    // Converted to local time first, because the same instant can fall on another day in another
    // time zone.
    const QDate firstDate = first.toLocalTime().date();
    const QDate secondDate = second.toLocalTime().date();
    const QString firstText = dateText(firstDate.month(), firstDate.day(), firstDate.year());
    const QString secondText = dateText(secondDate.month(), secondDate.day(), secondDate.year());
    // Compares instants, not days: 09:00 and 17:00 of one day give a calendar range whose two ends
    // are that day.
    if (first == second) {
        return SetDay(firstText);
    }
    if (second < first) {
        return SetDay(secondText);
    }
    SetPeriodTexts(firstText, secondText, kCalendarRange, rangeDescription(firstText, secondText));
    return 1;
}

int RecordQuery::ShiftForward()
{
    // Tested here because ShiftPeriod answers 1 for these kinds, though it moves nothing.
    if (m_nPeriodKind == kByDates || m_nPeriodKind == kAll) {
        return 0;
    }
    return ShiftPeriod(true);
}

int RecordQuery::ShiftBack()
{
    if (m_nPeriodKind == kByDates || m_nPeriodKind == kAll) {
        return 0;
    }
    return ShiftPeriod(false);
}

int RecordQuery::ShiftPeriod(bool forward)
{
    const int step = forward ? 1 : -1;
    switch (m_nPeriodKind) {
    // Steps from the stored text, not from the clock, so a period set before midnight moves from
    // the day it shows. SetDay then makes it a single day, unless the new day is today.
    case kToday: {
        CDateTimeValue day = dateFromText(m_strFrom);
        day.AddDays(step);
        return SetDay(dateText(day));
    }
    case kOneDay: {
        // SetDay does not check its text, so this one is read with the stricter dayFromText.
        CDateTimeValue day = dayFromText(m_strFrom);
        day.AddDays(step);
        return SetDay(dateText(day));
    }
    // A range collapses to the single day next to it: 3 to 7 June gives 8 June forward and 2 June
    // back.
    case kCalendarRange: {
        CDateTimeValue day = dateFromText(forward ? m_strTo : m_strFrom);
        day.AddDays(step);
        return SetDay(dateText(day));
    }
    // Week and month periods keep their kind when moved, so the next shift takes the same step
    // again.
    case kWeek:
        return ShiftByDays(forward, kDaysPerWeek);
    case kTwoWeeks:
        return ShiftByDays(forward, 2 * kDaysPerWeek);
    case kMonth:
        return ShiftMonth(forward);
    default:
        return 1;
    }
}

int RecordQuery::FollowFirstDayOfWeek(int previousFirstDay)
{
    if (m_nPeriodKind != kWeek && m_nPeriodKind != kTwoWeeks) {
        return 0;
    }
    // How many weeks the period lies from the one the command would give today on the weeks it
    // was laid on; an unreadable start stands for that one.
    CDateTimeValue start;
    CDateTimeValue end;
    // Lays out today's week on the old first day, as the baseline from which the period's distance
    // is counted.
    CDateTimeValue::GetWeekRange(start, end, today(), previousFirstDay);
    qint64 weeks = 0;
    CDateTimeValue from;
    if (from.SetDateFromText(m_strFrom)) {
        // A two-week period begins a week before the current one, so its baseline must as well.
        if (m_nPeriodKind == kTwoWeeks) {
            start.SubtractDays(kDaysPerWeek);
        }
        // Positive when the period starts after the baseline. Plain division would round -3 / 7 to
        // 0; the formula below gives -((3 + 6) / 7) = -1, while -7 also gives -1 and -8 gives -2.
        const qint64 days = CDateTimeValue::ToJulianDay(from.Month(), from.Day(), from.Year()) -
                            CDateTimeValue::ToJulianDay(start.Month(), start.Day(), start.Year());
        // Whole weeks, rounded down, so that a period that began mid-week keeps its place.
        weeks = days >= 0 ? days / kDaysPerWeek : -((-days + kDaysPerWeek - 1) / kDaysPerWeek);
    }
    // Overwrites the range texts, so the distance has to be worked out before this. With a
    // distance of zero the period keeps its command's name; otherwise ShiftDays names it by its
    // dates.
    SetPeriod(m_nPeriodKind);
    if (weeks != 0) {
        ShiftDays(weeks * kDaysPerWeek);
    }
    return 1;
}

int RecordQuery::ShiftByDays(bool forward, int days)
{
    return ShiftDays(forward ? days : -days);
}

// Leaves the period kind alone. An end whose text cannot be read is moved from the date that
// stands in for it.
int RecordQuery::ShiftDays(qint64 days)
{
    CDateTimeValue from = dateFromText(m_strFrom);
    CDateTimeValue to = dateFromText(m_strTo);
    from.AddDays(days);
    to.AddDays(days);
    m_strFrom = dateText(from);
    m_strTo = dateText(to);
    m_strDescription = rangeDescription(m_strFrom, m_strTo);
    return 1;
}

int RecordQuery::ShiftMonth(bool forward)
{
    CDateTimeValue from = dateFromText(m_strFrom);
    CDateTimeValue to = dateFromText(m_strTo);
    if (forward) {
        from.AddMonths(1);
        to.AddMonths(1);
    } else {
        from.SubtractMonths(1);
        to.SubtractMonths(1);
    }
    // Taken after the move, so the range covers whole months: 1 to 30 April moved forward becomes
    // 1 to 31 May, whatever day the end itself landed on.
    const int toLength = to.GetMonthLength();
    m_strFrom = dateText(from.Month(), 1, from.Year());
    m_strTo = dateText(to.Month(), toLength, to.Year());
    m_strDescription = rangeDescription(m_strFrom, m_strTo);
    return 1;
}

bool RecordQuery::TextMismatch(const QString& criterion, const QString& value) const
{
    // Folds the criterion on each call; loops over many values should fold once and use the other
    // overload.
    return TextMismatch(criterion, FoldedCriterion(criterion), value);
}

bool RecordQuery::TextMismatch(const QString& criterion, const QString& folded,
                               const QString& value) const
{
    // With the criterion "plan", no flag finds "Floor Plan", match case finds "floorplan" but not
    // "Floor Plan", match exact takes "PLAN", and both flags together take "plan" alone.
    if (m_bMatchExact) {
        return m_bMatchCase ? value != criterion : !equalsIgnoringCase(value, criterion);
    }
    if (m_bMatchCase) {
        return !value.contains(criterion);
    }
    return !containsLowerCased(value, folded);
}

QString RecordQuery::FoldedCriterion(const QString& criterion) const
{
    // Valid only under the flags it was made with: an empty text made under one of them and used
    // after both are cleared would be found in every value.
    return m_bMatchExact || m_bMatchCase ? QString() : criterion.toLower();
}

// Returns a reference to the cached date or to the caller's `unreadable`, which must therefore
// live as long as the result is used.
const CDateTimeValue& RecordQuery::RangeEnd(const QString& text, ReadDate& cache,
                                            CDateTimeValue& unreadable)
{
    // Read before parsing, so a locale change during the parse leaves an older generation in the
    // cache and forces a new reading.
    const quint64 generation = LocaleInfoGeneration();
    if (cache.readable && cache.localeGeneration == generation && cache.text == text) {
        return cache.date;
    }
    CDateTimeValue date;
    if (!date.SetDateFromText(text)) {
        unreadable = date;
        return unreadable;
    }
    cache = {text, generation, date, true};
    return cache.date;
}

RecordQuery::DateBounds RecordQuery::ReadDateBounds() const
{
    DateBounds bounds;
    bounds.byDate = m_bByDate != 0;
    if (bounds.byDate) {
        CDateTimeValue fromToday;
        CDateTimeValue toToday;
        bounds.from = RangeEnd(m_strFrom, m_readFrom, fromToday);
        bounds.to = RangeEnd(m_strTo, m_readTo, toToday);
    }
    return bounds;
}

namespace {

/// A normalised date value as a number of its year, month and day in that order of weight; false
/// when its month or day lies outside what the number keeps apart.
bool packedDate(const CDateTimeValue& date, qint64& number)
{
    // These limits keep the parts from overlapping: 15 * 32 + 31 = 511, one below the year's
    // weight of 512. For example, 15 March 2024 becomes 2024 * 512 + 3 * 32 + 15 = 1036399.
    // Negative parts are refused.
    if (date.Month() < 0 || date.Month() > 15 || date.Day() < 0 || date.Day() > 31) {
        return false;
    }
    number = qint64(date.Year()) * 512 + date.Month() * 32 + date.Day();
    return true;
}

} // namespace

qint64 RecordQuery::DateBounds::DayNumber(int month, int day, int year)
{
    // As a date value takes the parts: a month or day out of range clears the date to zeros, a
    // short year expands.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        // The number packedDate gives for a date of zeros, which sorts before any date of a
        // positive year.
        return 0;
    }
    // The weights must stay those of packedDate, since Contains compares the two numbers directly.
    return qint64(CDateTimeValue::ExpandYear(year)) * 512 + month * 32 + day;
}

bool RecordQuery::DateBounds::Contains(int month, int day, int year) const
{
    if (!byDate) {
        return true;
    }
    qint64 first = 0;
    qint64 last = 0;
    // Both ends are included, and a range whose start lies after its end contains nothing. The
    // date values below are compared only when an end could not be packed.
    if (DayNumbers(first, last)) {
        const qint64 number = DayNumber(month, day, year);
        return number >= first && number <= last;
    }
    CDateTimeValue date;
    date.SetDate(month, day, year);
    return !date.IsEarlierDate(from) && !date.IsLaterDate(to);
}

bool RecordQuery::DateBounds::DayNumbers(qint64& first, qint64& last) const
{
    // `first` may be written even when `to` then fails, so the outputs count only when this
    // returns true.
    return byDate && packedDate(from, first) && packedDate(to, last);
}

bool RecordQuery::DateInRange(int month, int day, int year) const
{
    // Builds the bounds on each call; the cached ends spare parsing unchanged texts again.
    return ReadDateBounds().Contains(month, day, year);
}
