#pragma once

#include "core/values/system_time.h"

#include <QString>
#include <QStringView>

/// A calendar date with a time of day on the 12-hour clock, and the day and time arithmetic
/// of the filters, time records and stopwatches. Dates are computed through Julian day numbers
/// of the Gregorian calendar. Date operations leave the time alone and time operations the
/// date; times carry no date, so moving a time wraps around midnight.
class CDateTimeValue {
public:
    CDateTimeValue() = default;

    int Month() const { return m_nMonth; }
    int Day() const { return m_nDay; }
    int Year() const { return m_nYear; }
    int Hour() const { return m_nHour; }
    int Minute() const { return m_nMinute; }
    bool IsPM() const { return m_bPM; }
    bool IsValid() const { return m_bValid; }

    // Dates

    /// Sets the date with the time cleared; false (date cleared) for a month outside 1..12 or a
    /// day outside 1..31. Two- and three-digit years are expanded.
    bool SetDate(int month, int day, int year);
    /// Month 1..12 and day 1..31: expands the year and succeeds; otherwise clears the date.
    /// Month lengths are not checked.
    bool NormalizeDate();
    /// A readable date text in the locale's form sets the date; otherwise the date becomes
    /// today's and the result is false.
    bool SetDateFromText(QStringView text);
    bool IsSameDate(const CDateTimeValue& other) const;
    bool IsEarlierDate(const CDateTimeValue& other) const;
    bool IsLaterDate(const CDateTimeValue& other) const;
    /// 0 Sunday ... 6 Saturday.
    bool GetDayOfWeek(int& day) const;
    /// "Sun" ... "Sat" from the string table.
    QString GetDayName() const;
    void AddDays(qint64 days);
    void SubtractDays(qint64 days);
    void AddMonths(int months);
    void SubtractMonths(int months);
    /// Lowers the day to the length of its month.
    void ClampDay();
    /// Clamps the month into 1..12 (storing it) and gives its length in the value's year.
    int GetMonthLength();
    /// The date in the locale's form with the full year.
    QString FormatDateBuf() const;

    /// Expands two- and three-digit years: below 50 +2000, 50-99 +1900, 100-899 +2000,
    /// 900-999 +1000.
    static int ExpandYear(int year);
    static qint64 ToJulianDay(int month, int day, int year);
    static void FromJulianDay(int& month, int& day, int& year, qint64 julianDay);
    static bool IsLeapYear(int year);
    /// The length of a month 1..12; 0 for any other month.
    static int DaysInMonth(int month, int year);
    /// The week that contains `date`, starting on `firstDay` (0 Sunday ... 6 Saturday).
    static bool GetWeekRange(CDateTimeValue& start, CDateTimeValue& end, const CDateTimeValue& date,
                             int firstDay);
    /// Today's, the current month's first and last dates in the locale's form.
    static QString GetTodayText();
    static QString GetMonthStartText();
    static QString GetMonthEndText();

    // Times of day

    /// Takes the hour and minute of a 24-hour time; false (time cleared) for an hour outside
    /// 0..23 or a minute outside 0..59.
    bool SetTime(const SystemTime& time);
    /// Sets a 12-hour time; false (time cleared) for an hour outside 1..12 or a minute outside
    /// 0..59.
    bool SetTwelveHourTime(int hour, int minute, bool pm);
    /// Reads "h:mm" (24-hour flag set) or "h:mm AM"/"h:mm pm" texts.
    bool ParseTime(QStringView text, bool twentyFourHour);
    /// The time on 1 January 2003 at second 5, millisecond 5.
    bool GetTimeAsSystemTime(SystemTime& out) const;
    /// The time's 24-hour hour: 12 AM is 0, 12 PM is 12, 1 to 11 PM are 13 to 23.
    int Hour24() const;
    void NormalizeTime();
    /// An hour outside 1..12 becomes 12, the minute is clamped into 0..59.
    void ClampTime(int& hour, int& minute, bool& pm);
    /// Move the time of day by whole hours, wrapping modulo 24; the date stays.
    void AddHours(qint64 hours);
    void SubtractHours(qint64 hours);
    /// Move the time by minutes, carrying into or borrowing from the hours.
    void AddMinutes(qint64 minutes);
    void SubtractMinutes(qint64 minutes);
    bool IsEarlierTime(const CDateTimeValue& other) const;
    bool IsLaterTime(const CDateTimeValue& other) const;

    /// Time of day from start to end (dates ignored); midnight may lie between them when less
    /// than a minute would otherwise remain. False when the end comes before the start.
    static bool GetElapsed(const SystemTime& start, const SystemTime& end, int& hours, int& minutes,
                           int& seconds);
    /// Minutes from start to end, passing midnight when the start is after noon and the end
    /// before; false for no time or a negative one.
    static bool GetDuration(const SystemTime& start, const SystemTime& end, int& hours,
                            int& minutes, float& decimalHours);

private:
    void ClearDate();
    void ClearTime();
    void SetDateFromJulianDay(qint64 julianDay);
    void SetTimeFromHour24(int hour24);

    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nYear = 0;
    int m_nHour = 0;
    int m_nMinute = 0;
    bool m_bPM = false;
    bool m_bValid = false;
};
