#pragma once

// Record stopwatches: one per time record identifier, in a process-wide table that lives in
// memory only. The time record dialog and the record list both drive the same entries, and
// each advances an entry by the time that passed since the entry's last tick, so neither
// counts time twice and a stopwatch nobody shows for a while still gets its whole time on the
// next advance.

#include <QDateTime>
#include <QList>
#include <QString>

#include <QtGlobal>

class CHourloomDoc;
class CTSpan;

inline constexpr int kTimerIdle = 0;
inline constexpr int kTimerPaused = 1;
inline constexpr int kTimerRunning = 2;

/// One stopwatch. The last tick is an instant read from the program's clock; elapsed time is
/// taken between instants, not between times of day, so midnight, a stay of several days, a
/// change of daylight-saving time or a suspended machine lose nothing.
struct GlobalTimerEntry {
    GlobalTimerEntry() = default;
    explicit GlobalTimerEntry(const QString& id)
        : m_strRecordId(id)
    {
    }

    /// A running entry adds the whole seconds that passed since its last tick and makes now its
    /// last tick; 0 when that cannot be computed (the clock went back), which adds nothing but
    /// still moves the last tick. Other states change nothing and give 1.
    int Advance();
    /// Minutes + n; whole hours of 60 or more minutes move to the hours.
    void AddMinutes(int n);
    /// Seconds + n; above 59 the whole hours and minutes move on, then the minutes carry again.
    void AddSeconds(int n);
    /// Hours, minutes and seconds back to 0:00:00.
    void ClearTime();
    /// Runs from now on: an idle entry first takes the hours and minutes of `duration` (zero
    /// when it is not set), a paused one keeps its time, so the time it waited is not counted.
    void Start(const CTSpan& duration);

    QString m_strRecordId;
    quint16 m_nHours = 0;
    quint16 m_nMinutes = 0;
    quint16 m_nSeconds = 0;
    int m_nState = kTimerIdle;
    QDateTime m_lastTick;
};

/// The table of stopwatches, in the order they were added. Look-ups compare identifiers
/// exactly and take the first match; the list operations (count, element access, removal by
/// index) are the record list's and the record commands'.
class GlobalTimerManager : public QList<GlobalTimerEntry> {
public:
    /// The entry of `id`, appending an idle one for it first when there is none. The reference
    /// holds until the table next changes.
    GlobalTimerEntry& FindOrAdd(const QString& id);
    /// Appends an idle entry for `id`.
    GlobalTimerEntry& AddEntry(const QString& id);
    /// The index of the first entry of `id`, or -1; adds nothing.
    qsizetype Find(const QString& id) const;
};

/// The program's one stopwatch table, built at first use and kept until exit.
GlobalTimerManager& GetGlobalTimerManager();

/// Rounds a stopwatch's hours and minutes with the configuration's duration rounding (mode and
/// step); nothing is rounded without a configuration.
void RoundByDurationSetting(int& hours, int& minutes);

/// Stops the stopwatch of a time record the document holds, outside the time record dialog: a
/// running or paused entry advances and goes idle; its hours and minutes, rounded by the
/// duration setting (the seconds dropped), become the duration of a copy of the cached record,
/// which the document saves with its change notices. Saved: the idle entry is removed and the
/// result is 1. The result is 0 without a cached time record, without an entry, for an idle
/// entry, and when the save fails (the document has shown why); the entry then stays idle
/// with its time.
int StopTimerAndSaveRecord(CHourloomDoc& document, const QString& id);
