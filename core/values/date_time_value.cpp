/*
 * Implements calendar-date and 12-hour-clock arithmetic on one set of plain fields. Day steps turn
 * month, day and year into a day number, add there and convert back, while month steps change the
 * fields directly and then cap the day. Hour steps go through the 24-hour hour modulo 24, and
 * minute steps carry into them. The setters record their outcome in one validity flag shared by
 * date and time, so the latest of them decides it; the arithmetic neither reads nor updates it.
 */
#include "core/values/date_time_value.h"

#include "core/values/clock.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/text_scan.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr float kMinuteFraction = 0.016666668f; // the float nearest 1/60
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerDay = 60 * kHoursPerDay;

bool isDateInRange(int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

QString formatWithLocale(int month, int day, int year)
{
    static LocaleFormatCache format;
    return format.Get().FormatDate(month, day, year);
}

qint64 modulo(qint64 value, qint64 divisor)
{
    // The % operator keeps the sign of the dividend, so the divisor is added and the remainder
    // taken again. For -5 and 24 this gives -5, then 19, and 19 stays; for 5 it gives 5, then 29,
    // then 5 again.
    return ((value % divisor) + divisor) % divisor;
}

} // namespace

// Dates

int CDateTimeValue::ExpandYear(int year)
{
    // The tests rise, so each needs only its upper bound. Years from 1000 up pass unchanged, which
    // makes a second expansion harmless: 24 becomes 2024 and stays 2024. A negative year takes the
    // first case, so -1 becomes 1999.
    if (year < 50) {
        return year + 2000;
    }
    if (year < 100) {
        return year + 1900;
    }
    if (year < 900) {
        return year + 2000;
    }
    if (year < 1000) {
        return year + 1000;
    }
    return year;
}

void CDateTimeValue::ClearDate()
{
    m_nMonth = 0;
    m_nDay = 0;
    m_nYear = 0;
}

void CDateTimeValue::ClearTime()
{
    m_nHour = 0;
    m_nMinute = 0;
    m_bPM = false;
}

bool CDateTimeValue::SetDate(int month, int day, int year)
{
    m_nMonth = month;
    m_nDay = day;
    m_nYear = year;
    // Cleared before the check, so the old time is lost even when the date is refused.
    ClearTime();
    return NormalizeDate();
}

bool CDateTimeValue::NormalizeDate()
{
    if (!isDateInRange(m_nMonth, m_nDay)) {
        ClearDate();
        m_bValid = false;
        return false;
    }
    m_nYear = ExpandYear(m_nYear);
    m_bValid = true;
    return true;
}

bool CDateTimeValue::SetDateFromText(QStringView text)
{
    SystemTime parsed;
    // ParseLocaleDate only reports that three numbers were read, so month and day still need the
    // range test here.
    if (ParseLocaleDate(text, parsed) == 1 && isDateInRange(parsed.wMonth, parsed.wDay)) {
        m_nMonth = parsed.wMonth;
        m_nDay = parsed.wDay;
        m_nYear = ExpandYear(parsed.wYear);
        m_bValid = true;
        return true;
    }
    const QDate today = Today();
    m_nMonth = today.month();
    m_nDay = today.day();
    m_nYear = today.year();
    // Today's date counts as valid, so only the return value tells the caller that the text was
    // not usable.
    m_bValid = true;
    return false;
}

bool CDateTimeValue::IsSameDate(const CDateTimeValue& other) const
{
    return m_nYear == other.m_nYear && m_nMonth == other.m_nMonth && m_nDay == other.m_nDay;
}

bool CDateTimeValue::IsEarlierDate(const CDateTimeValue& other) const
{
    if (m_nYear != other.m_nYear) {
        return m_nYear < other.m_nYear;
    }
    if (m_nMonth != other.m_nMonth) {
        return m_nMonth < other.m_nMonth;
    }
    return m_nDay < other.m_nDay;
}

bool CDateTimeValue::IsLaterDate(const CDateTimeValue& other) const
{
    // Swapping the operands keeps both orderings consistent: equal dates are neither earlier nor
    // later.
    return other.IsEarlierDate(*this);
}

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. The 153-term gives the days before the month, counted from March: 0
// for March, 31 for April, 61 for May. For 1 January 2000, m is 13 and y is 1999: 1 + 306 + 729635
// + 499 - 19 + 4 + 1721119 = 2451545. A day past the month's end runs on, so 31 February 2024 gets
// the number of 2 March.
qint64 CDateTimeValue::ToJulianDay(int month, int day, int year)
{
    qint64 m = month;
    qint64 y = year;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    return day + (153 * m - 457) / 5 + 365 * y + y / 4 - y / 100 + y / 400 + 1721119;
}

// Reverses ToJulianDay in integer steps whose order matters, because l is reused for each
// remainder. n counts centuries, i the years within one, and k the months of a year that begins in
// March. For 2451545, n is 68, i is 99 and k is 11; the last l is then 1, which moves January into
// the next year and gives 1 January 2000.
void CDateTimeValue::FromJulianDay(int& month, int& day, int& year, qint64 julianDay)
{
    qint64 l = julianDay + 68569;
    const qint64 n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const qint64 i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const qint64 k = 80 * l / 2447;
    day = static_cast<int>(l - 2447 * k / 80);
    l = k / 11;
    month = static_cast<int>(k + 2 - 12 * l);
    year = static_cast<int>(100 * (n - 49) + i + l);
}

void CDateTimeValue::SetDateFromJulianDay(qint64 julianDay)
{
    FromJulianDay(m_nMonth, m_nDay, m_nYear, julianDay);
}

bool CDateTimeValue::GetDayOfWeek(int& day) const
{
    // Adding 1 makes Sunday 0: 2451545 + 1 leaves 6 modulo 7, so 1 January 2000 is a Saturday.
    day = static_cast<int>(modulo(ToJulianDay(m_nMonth, m_nDay, m_nYear) + 1, 7));
    return true;
}

QString CDateTimeValue::GetDayName() const
{
    int dayOfWeek = 0;
    GetDayOfWeek(dayOfWeek);
    // The seven names need consecutive ids in the string table, Sunday first.
    return GetResString(ids::IDS_SUN + dayOfWeek);
}

void CDateTimeValue::AddDays(qint64 days)
{
    SetDateFromJulianDay(ToJulianDay(m_nMonth, m_nDay, m_nYear) + days);
}

void CDateTimeValue::SubtractDays(qint64 days)
{
    SetDateFromJulianDay(ToJulianDay(m_nMonth, m_nDay, m_nYear) - days);
}

void CDateTimeValue::AddMonths(int months)
{
    if (months < 0) {
        // Negating INT_MIN would overflow, so INT_MAX stands in for it. The count passed on is
        // positive, so the two methods cannot call each other endlessly.
        SubtractMonths(months == INT_MIN ? INT_MAX : -months);
        return;
    }
    // The sum is taken in 64 bits so that a large count cannot overflow. Subtracting 1 before
    // dividing keeps December in its own year: November plus 14 is 25, and 24 gives two years and
    // month 1, January.
    const qint64 month = qint64(m_nMonth) + months;
    if (month > 12) {
        m_nYear += static_cast<int>((month - 1) / 12);
        m_nMonth = static_cast<int>((month - 1) % 12 + 1);
    } else {
        m_nMonth = static_cast<int>(month);
    }
    // 31 January plus one month ends on the last day of February. The original day is not
    // remembered, so going back a month does not restore the 31st.
    ClampDay();
}

void CDateTimeValue::SubtractMonths(int months)
{
    if (months < 0) {
        AddMonths(months == INT_MIN ? INT_MAX : -months);
        return;
    }
    // Whole years come off first, leaving at most 12 months, so a single borrow below is enough.
    // March 2024 less 14 months goes to 2023 with 2 months left, then to January 2023.
    if (months > 12) {
        m_nYear -= months / 12;
        months %= 12;
    }
    m_nMonth -= months;
    if (m_nMonth < 1) {
        m_nMonth += 12;
        m_nYear -= 1;
    }
    ClampDay();
}

void CDateTimeValue::ClampDay()
{
    const int length = DaysInMonth(m_nMonth, m_nYear);
    // A length of 0 means the month itself is out of range; the day is then left alone.
    if (length > 0 && m_nDay > length) {
        m_nDay = length;
    }
}

bool CDateTimeValue::IsLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int CDateTimeValue::DaysInMonth(int month, int year)
{
    if (month < 1 || month > 12) {
        return 0;
    }
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    return kMonthLengths[month - 1];
}

int CDateTimeValue::GetMonthLength()
{
    // Changes the object: a cleared date, whose month is 0, has January as its month afterwards.
    m_nMonth = std::clamp(m_nMonth, 1, 12);
    return DaysInMonth(m_nMonth, m_nYear);
}

bool CDateTimeValue::GetWeekRange(CDateTimeValue& start, CDateTimeValue& end,
                                  const CDateTimeValue& date, int firstDay)
{
    int dayOfWeek = 0;
    date.GetDayOfWeek(dayOfWeek);
    // Days to step back to the first day of the week. With weeks starting on Monday (1), a
    // Wednesday gives 3 - 1 = 2 and a Sunday gives -1, which wraps to 6.
    const qint64 back = modulo(qint64(dayOfWeek) - firstDay, 7);
    // Copies the whole value, so both ends carry the time and validity of the given date. That
    // date is not read again after this, so it may be the same object as either result.
    start = date;
    start.SubtractDays(back);
    end = start;
    end.AddDays(6);
    return true;
}

QString CDateTimeValue::FormatDateBuf() const
{
    return formatWithLocale(m_nMonth, m_nDay, m_nYear);
}

QString CDateTimeValue::GetTodayText()
{
    const QDate today = Today();
    return formatWithLocale(today.month(), today.day(), today.year());
}

QString CDateTimeValue::GetMonthStartText()
{
    const QDate today = Today();
    return formatWithLocale(today.month(), 1, today.year());
}

QString CDateTimeValue::GetMonthEndText()
{
    const QDate today = Today();
    return formatWithLocale(today.month(), DaysInMonth(today.month(), today.year()), today.year());
}

// Times of day

void CDateTimeValue::SetTimeFromHour24(int hour24)
{
    // Does no range check; callers do that. An hour of 25 would be stored as 13 PM.
    if (hour24 == 0) {
        m_nHour = 12;
        m_bPM = false;
    } else if (hour24 == 12) {
        m_nHour = 12;
        m_bPM = true;
    } else if (hour24 > 12) {
        m_nHour = hour24 - 12;
        m_bPM = true;
    } else {
        m_nHour = hour24;
        m_bPM = false;
    }
}

bool CDateTimeValue::SetTime(const SystemTime& time)
{
    SetTimeFromHour24(time.wHour);
    m_nMinute = time.wMinute;
    // Tests the 24-hour input and not the converted hour, because 24 has already become 12 PM,
    // which looks like a proper time.
    m_bValid = time.wHour >= 0 && time.wHour <= 23 && m_nMinute >= 0 && m_nMinute <= 59;
    if (!m_bValid) {
        ClearTime();
    }
    return m_bValid;
}

bool CDateTimeValue::SetTwelveHourTime(int hour, int minute, bool pm)
{
    m_nHour = hour;
    m_nMinute = minute;
    m_bPM = pm;
    m_bValid = hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59;
    if (!m_bValid) {
        ClearTime();
    }
    return m_bValid;
}

bool CDateTimeValue::ParseTime(QStringView text, bool twentyFourHour)
{
    std::vector<ScannedValue> values;
    bool result = false;
    if (twentyFourHour) {
        if (ScanText(text, GetResString(ids::IDS_FMT_21163), values) >= 2) {
            // The string table's format must yield integers for its first two values, as they are
            // taken out by type.
            const int hour = std::get<qint32>(values[0]);
            const int minute = std::get<qint32>(values[1]);
            if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) {
                SetTimeFromHour24(hour);
                m_nMinute = minute;
                result = true;
            }
        }
        if (!result) {
            ClearTime();
        }
        m_bValid = result;
        return result;
    }
    if (ScanText(text, GetResString(ids::IDS_FMT_21161), values) == 3) {
        const int hour = std::get<qint32>(values[0]);
        const int minute = std::get<qint32>(values[1]);
        if (hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59) {
            m_nHour = hour;
            m_nMinute = minute;
            const QString& word = std::get<QString>(values[2]);
            // Each half of the day has two accepted words. The comparison is exact, so letter case
            // matters.
            if (word == GetResString(ids::IDS_AM_21176) ||
                word == GetResString(ids::IDS_AM_25905)) {
                m_bPM = false;
                result = true;
            } else if (word == GetResString(ids::IDS_PM_21175) ||
                       word == GetResString(ids::IDS_PM_25906)) {
                m_bPM = true;
                result = true;
            }
            m_bValid = result;
            return result;
        }
    }
    // Reached when the text did not give three values or a number was out of range.
    ClearTime();
    m_bValid = false;
    return false;
}

int CDateTimeValue::Hour24() const
{
    // Undoes SetTimeFromHour24. A cleared time has hour 0 and no PM, so it also gives 0.
    if (m_nHour == 12) {
        return m_bPM ? 12 : 0;
    }
    return m_bPM ? m_nHour + 12 : m_nHour;
}

bool CDateTimeValue::GetTimeAsSystemTime(SystemTime& out) const
{
    out = SystemTime();
    out.wYear = 2003;
    out.wMonth = 1;
    out.wDay = 1;
    out.wDayOfWeek = 1;
    out.wHour = Hour24();
    out.wMinute = m_nMinute;
    out.wSecond = 5;
    out.wMilliseconds = 5;
    return true;
}

void CDateTimeValue::NormalizeTime()
{
    // Passes the fields themselves by reference, so a cleared time becomes 12:00 AM.
    ClampTime(m_nHour, m_nMinute, m_bPM);
}

void CDateTimeValue::ClampTime(int& hour, int& minute, bool& /*pm*/)
{
    if (hour < 1 || hour > 12) {
        hour = 12;
    }
    minute = std::clamp(minute, 0, 59);
    if (m_nHour == 0) {
        m_nHour = 12;
    }
}

void CDateTimeValue::AddHours(qint64 hours)
{
    // Reducing the count first keeps the sum small for huge values and turns negative ones into
    // forward steps. 11 PM plus 3 is 23 + 3 = 26, which wraps to 2 AM.
    SetTimeFromHour24(
        static_cast<int>(modulo(Hour24() + modulo(hours, kHoursPerDay), kHoursPerDay)));
}

void CDateTimeValue::SubtractHours(qint64 hours)
{
    // Reduced to 0..23 before the minus, since the lowest 64-bit value has no positive
    // counterpart.
    AddHours(-modulo(hours, kHoursPerDay));
}

void CDateTimeValue::AddMinutes(qint64 minutes)
{
    if (minutes < 0) {
        // At 12:10 AM, -30 becomes 1410; the total of 1420 is 23 hours and 40 minutes, which gives
        // 11:40 PM.
        AddMinutes(modulo(minutes, kMinutesPerDay)); // the same time of day
        return;
    }
    const qint64 total = m_nMinute + minutes;
    if (total > 59) {
        const qint64 hours = total / 60;
        m_nMinute = static_cast<int>(total - 60 * hours);
        AddHours(hours);
    } else {
        m_nMinute = static_cast<int>(total);
    }
}

void CDateTimeValue::SubtractMinutes(qint64 minutes)
{
    if (minutes < 0) {
        SubtractMinutes(modulo(minutes, kMinutesPerDay)); // the same time of day
        return;
    }
    if (minutes <= m_nMinute) {
        m_nMinute -= static_cast<int>(minutes);
        return;
    }
    // 1:10 PM less 75 minutes takes off one hour and leaves 15. As 15 exceeds the 10 on the clock,
    // another hour is borrowed and the minute becomes 10 + 60 - 15 = 55, giving 11:55 AM.
    const qint64 hours = minutes / 60;
    minutes -= 60 * hours;
    SubtractHours(hours);
    if (minutes <= m_nMinute) {
        m_nMinute -= static_cast<int>(minutes);
    } else {
        SubtractHours(1);
        m_nMinute = static_cast<int>(m_nMinute + 60 - minutes);
    }
}

bool CDateTimeValue::IsEarlierTime(const CDateTimeValue& other) const
{
    if (m_bPM != other.m_bPM) {
        // The halves differ, so this time is earlier exactly when the other one is PM.
        return other.m_bPM;
    }
    // Within one half of the day, 12 is the first hour.
    const int hour = m_nHour == 12 ? 0 : m_nHour;
    const int otherHour = other.m_nHour == 12 ? 0 : other.m_nHour;
    if (hour != otherHour) {
        return hour < otherHour;
    }
    return m_nMinute < other.m_nMinute;
}

bool CDateTimeValue::IsLaterTime(const CDateTimeValue& other) const
{
    return other.IsEarlierTime(*this);
}

bool CDateTimeValue::GetElapsed(const SystemTime& start, const SystemTime& end, int& hours,
                                int& minutes, int& seconds)
{
    qint64 s = (qint64(end.wHour) * 60 + end.wMinute) * 60 + end.wSecond -
               (qint64(start.wHour) * 3600 + qint64(start.wMinute) * 60 + start.wSecond);
    if (s <= 59) {
        // From 23:50:00 to 00:10:30 the difference is -85170 seconds; a day's 86400 makes it 1230,
        // or 20 minutes 30 seconds. Equal times pass through and succeed with zeros, unlike in
        // GetDuration.
        if (start.wHour >= 12 && end.wHour < 12) {
            s += 86400;
        } else if (s < 0) {
            hours = minutes = seconds = 0;
            return false;
        }
    }
    const qint64 h = s / 3600;
    const qint64 m = s / 60 - 60 * h;
    hours = static_cast<int>(h);
    minutes = static_cast<int>(m);
    seconds = static_cast<int>(s - 60 * (60 * h + m));
    return true;
}

bool CDateTimeValue::GetDuration(const SystemTime& start, const SystemTime& end, int& hours,
                                 int& minutes, float& decimalHours)
{
    // Seconds are ignored. From 22:30 to 01:15 the difference is -1275 minutes; adding 1440 gives
    // 165, so 2 hours 45 minutes and 2.75 decimal hours.
    qint64 m = qint64(end.wHour) * 60 + end.wMinute - (qint64(start.wHour) * 60 + start.wMinute);
    if (m <= 0) {
        if (start.wHour >= 12 && end.wHour < 12) {
            m += 1440;
        } else {
            hours = minutes = 0;
            decimalHours = 0;
            return false;
        }
    }
    hours = static_cast<int>(m / 60);
    minutes = static_cast<int>(m % 60);
    decimalHours = static_cast<float>(minutes) * kMinuteFraction + static_cast<float>(hours);
    return true;
}
