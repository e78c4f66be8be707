#pragma once

#include "core/values/date_time_value.h"

#include <QDateTime>
#include <QString>

/// Where `RecordQuery::SetPeriod` reads the first day of the week (0 Sunday ... 6 Saturday):
/// the program points it at its configuration's setting, so a changed setting takes effect at
/// the next period. Without a setting (null) weeks start on Sunday. The caller keeps the value
/// alive while it is set.
void SetFirstDayOfWeekSetting(const int* firstDay);
int CurrentFirstDayOfWeek();

/// The common head of the record filters: the date range with the kind of period it came from,
/// the two matching flags of the text criteria, and the text that names the period on screen.
/// Dates are held as date texts in the locale's form and read back through the locale parser,
/// so a text that cannot be read stands for today. Matching keeps the range ends it read, so one
/// filter is used by one thread at a time.
class RecordQuery {
public:
    /// Period kinds.
    static constexpr int kByDates = 0;
    static constexpr int kToday = 1;
    static constexpr int kWeek = 2;
    static constexpr int kTwoWeeks = 3;
    static constexpr int kMonth = 4;
    static constexpr int kOneDay = 5;
    static constexpr int kAll = 6;
    static constexpr int kCalendarRange = 7;

    /// From and to "... any", period kind "All", every flag clear.
    RecordQuery();
    RecordQuery(const RecordQuery&) = default;
    RecordQuery& operator=(const RecordQuery&) = default;
    virtual ~RecordQuery() = default;

    void Reset();

    /// Set: the range applies, period "By Date(s)"; clear: period "All".
    void SetByDate(int flag);
    /// Today (1), the current week (2), the previous and current week (3) or the current month
    /// (4); 1. Any other kind changes nothing and gives 0.
    int SetPeriod(int kind);
    /// One day given as a date text, or the period "Today" when it is today's text; 1. The
    /// text is not checked.
    int SetDay(const QString& text);
    /// The local dates of two time values: one day when they are the same instant or the second
    /// is earlier (then the second day), otherwise the calendar range from first to second; 1.
    int SetDateRange(const QDateTime& first, const QDateTime& second);
    /// Move the period one step; 0 for the periods "By Date(s)" and "All", which do not move.
    int ShiftForward();
    int ShiftBack();
    int ShiftPeriod(bool forward);
    /// Lays a week period (one or two weeks) again on the weeks that begin on the current first
    /// day of the week, `previousFirstDay` being the one it was laid on: the current week stays
    /// the current week, one moved back or forward stays as many weeks away from it. 1 when the
    /// period is a week period, 0 (nothing changed) for any other.
    int FollowFirstDayOfWeek(int previousFirstDay);

    /// The date range as read once from its texts, for matching many records.
    struct DateBounds {
        bool byDate = false;
        CDateTimeValue from;
        CDateTimeValue to;
        /// DateInRange against these ends.
        bool Contains(int month, int day, int year) const;
        /// The ends as DayNumber gives them, so that a date whose number lies outside
        /// first..last is not contained; false when the range does not apply or an end has no
        /// such number.
        bool DayNumbers(qint64& first, qint64& last) const;
        /// A record's date (month, day, year) as a number in the order Contains compares dates:
        /// the parts normalised as a date value normalises them (a month or day out of range
        /// clears the date), then by year, month and day.
        static qint64 DayNumber(int month, int day, int year);
    };
    DateBounds ReadDateBounds() const;

    /// True when `value` fails the text criterion under the match-exact and match-case flags.
    bool TextMismatch(const QString& criterion, const QString& value) const;
    /// The same with `folded`, the criterion as FoldedCriterion gives it, read once for matching
    /// many values.
    bool TextMismatch(const QString& criterion, const QString& folded, const QString& value) const;
    /// The criterion lower-cased where the flags compare texts so (neither exact nor by case);
    /// otherwise an empty text, which TextMismatch then does not read.
    QString FoldedCriterion(const QString& criterion) const;

    QString GetFromText() const { return m_strFrom; }
    QString GetToText() const { return m_strTo; }
    /// The text that names the period on screen. The expense filter has a description criterion
    /// of the same member name, which hides this one: read the period's text through here.
    QString GetDescription() const { return m_strDescription; }

    QString m_strFrom;
    QString m_strTo;
    int m_nPeriodKind = kAll;
    int m_bByDate = 0;
    int m_bMatchExact = 0;
    int m_bMatchCase = 0;
    QString m_strDescription;

protected:
    /// False when the record's date (month, day, year; -1 parts when unset) lies outside the
    /// range while the range applies.
    bool DateInRange(int month, int day, int year) const;

private:
    /// A range end read from its text, kept while the text and the locale stay the same. Only
    /// readable texts are kept: an unreadable one stands for today, which moves.
    struct ReadDate {
        QString text;
        quint64 localeGeneration = 0;
        CDateTimeValue date;
        bool readable = false;
    };
    static const CDateTimeValue& RangeEnd(const QString& text, ReadDate& cache,
                                          CDateTimeValue& unreadable);

    void SetPeriodTexts(const QString& from, const QString& to, int kind, const QString& text);
    int ShiftByDays(bool forward, int days);
    /// Moves both ends by `days` (back when negative); the period is named by its dates.
    int ShiftDays(qint64 days);
    int ShiftMonth(bool forward);

    mutable ReadDate m_readFrom;
    mutable ReadDate m_readTo;
};
