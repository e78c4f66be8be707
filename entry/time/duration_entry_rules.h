#pragma once

// What the duration entry dialog offers and answers, apart from its window: the texts of its
// hours and minutes combos, what the edits show when a combo changes, and the span that OK or
// clear leaves in the scratch record.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class CTRecord;

class DurationEntryRules {
public:
    /// The hours combo offers 0 to 23 hours.
    static constexpr int kHourCount = 24;
    static constexpr int kMaxHours = 23;
    static constexpr int kMaxMinutes = 59;

    /// The minutes combo offers 0, `minuteStep`, 2 x `minuteStep`, ... below 60; a step below
    /// 1 is taken as 1.
    explicit DurationEntryRules(int minuteStep);

    int MinuteStep() const { return m_step; }
    /// "0 hours", "1 hour", "2 hours" ... "23 hours".
    QStringList HourItems() const;
    /// "0 minutes", then "%d minutes" for each further step.
    QStringList MinuteItems() const;

    /// The hours and minutes edit texts for the combos' positions; nothing unless both combos
    /// have a selection (a position of 0 or more).
    std::optional<std::pair<QString, QString>> EditTexts(int hourIndex, int minuteIndex) const;

    /// OK: the typed hours and minutes become the scratch duration when both read as a whole
    /// number and lie within 0..23 and 0..59; otherwise the combos' values do (an hour
    /// position below 0 leaves the duration unset).
    void Accept(CTRecord& scratch, const QString& hoursText, const QString& minutesText,
                int hourIndex, int minuteIndex) const;
    /// Clear: the scratch duration becomes unset.
    static void Clear(CTRecord& scratch);

    /// The "%d" text an edit shows.
    static QString NumberText(int value);

private:
    int m_step;
};
