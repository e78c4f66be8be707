/*
 * Counts time on stopwatches and turns a stopped one into the duration of a saved time record.
 * Elapsed time is the difference between the clock and an entry's last tick, carried from seconds
 * to minutes to hours. Entries live in one shared table searched linearly by identifier. Stopping
 * takes the last advance first, then rounds, saves a copy of the record, and drops the entry only
 * after the save succeeds.
 */
#include "core/document/record_timers.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/time_rounder.h"

namespace {

qint64 FloorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    // Rounds down for a positive divisor, also below zero, where plain division rounds towards
    // zero: -1500 by 1000 gives -2, not -1.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

/// The second boundaries passed from `from` to `to`, counted on the absolute time line, so a
/// stopwatch ticked every second loses no fraction between ticks. -1 when `to` lies before
/// `from` or either time is missing.
qint64 ElapsedSeconds(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid()) {
        return -1;
    }
    // Flooring each instant before subtracting makes successive ticks add up: 10.9 s to 11.1 s
    // gives 1, then 11.1 s to 11.9 s gives 0.
    const qint64 seconds =
        FloorDiv(to.toMSecsSinceEpoch(), 1000) - FloorDiv(from.toMSecsSinceEpoch(), 1000);
    return seconds < 0 ? -1 : seconds;
}

} // namespace

int GlobalTimerEntry::Advance()
{
    if (m_nState != kTimerRunning) {
        return 1;
    }
    const QDateTime now = CurrentClock().Now();
    const qint64 elapsed = ElapsedSeconds(m_lastTick, now);
    // Moved even when the clock went back; otherwise nothing would count until the clock passed
    // the old tick again.
    m_lastTick = now;
    if (elapsed < 0) {
        return 0;
    }
    // 3725 elapsed seconds add 1 hour here, then 2 minutes and 5 seconds.
    m_nHours = static_cast<quint16>(m_nHours + elapsed / 3600);
    AddMinutes(static_cast<int>(elapsed / 60 % 60));
    AddSeconds(static_cast<int>(elapsed % 60));
    return 1;
}

void GlobalTimerEntry::AddMinutes(int n)
{
    const int minutes = m_nMinutes + n;
    m_nHours = static_cast<quint16>(m_nHours + minutes / 60);
    m_nMinutes = static_cast<quint16>(minutes % 60);
}

void GlobalTimerEntry::AddSeconds(int n)
{
    const int seconds = m_nSeconds + n;
    if (seconds <= 59) {
        m_nSeconds = static_cast<quint16>(seconds);
        return;
    }
    const int hours = seconds / 3600;
    m_nHours = static_cast<quint16>(m_nHours + hours);
    m_nSeconds = static_cast<quint16>(seconds % 60);
    // The hours are already added, so their minutes are taken out: 3725 seconds leave 62 - 60 = 2
    // minutes.
    AddMinutes(seconds / 60 - 60 * hours);
}

void GlobalTimerEntry::ClearTime()
{
    m_nHours = 0;
    m_nMinutes = 0;
    m_nSeconds = 0;
}

void GlobalTimerEntry::Start(const CTSpan& duration)
{
    if (m_nState == kTimerIdle) {
        ClearTime();
        if (duration.IsSet()) {
            m_nHours = static_cast<quint16>(duration.Hours());
            m_nMinutes = static_cast<quint16>(duration.Minutes());
        }
    }
    m_lastTick = CurrentClock().Now();
    m_nState = kTimerRunning;
}

GlobalTimerEntry& GlobalTimerManager::FindOrAdd(const QString& id)
{
    const qsizetype index = Find(id);
    return index >= 0 ? (*this)[index] : AddEntry(id);
}

GlobalTimerEntry& GlobalTimerManager::AddEntry(const QString& id)
{
    append(GlobalTimerEntry(id));
    return last();
}

qsizetype GlobalTimerManager::Find(const QString& id) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i).m_strRecordId == id) {
            return i;
        }
    }
    return -1;
}

GlobalTimerManager& GetGlobalTimerManager()
{
    static GlobalTimerManager manager;
    return manager;
}

void RoundByDurationSetting(int& hours, int& minutes)
{
    static const TimeRounder rounder;
    if (const CHLMAppCfg* config = GetAppCfg()) {
        rounder.RoundMinutes(hours, minutes, config->m_nDurationRoundMinutes,
                             config->m_nDurationRoundMode);
    }
}

int StopTimerAndSaveRecord(CHourloomDoc& document, const QString& id)
{
    // The cast gives null both for an unknown identifier and for a record of another kind.
    const auto* cached = dynamic_cast<const CTRecord*>(document.FindRecord(id));
    GlobalTimerManager& timers = GetGlobalTimerManager();
    const qsizetype index = timers.Find(id);
    if (!cached || index < 0 || timers[index].m_nState == kTimerIdle) {
        return 0;
    }
    GlobalTimerEntry& entry = timers[index];
    // Must come before the state goes idle, since only a running entry takes up elapsed time.
    entry.Advance();
    entry.m_nState = kTimerIdle;
    // Rounding works on these locals, so a failed save leaves the entry's time unrounded.
    int hours = entry.m_nHours;
    int minutes = entry.m_nMinutes;
    RoundByDurationSetting(hours, minutes);
    CTRecord copy(*cached);
    copy.SetDuration(hours, minutes, false);
    // The save's notices reach the views, which may change the table: look the entry up again.
    if (!document.SaveRecord(copy, id, 1, 0, 1)) {
        return 0;
    }
    const qsizetype saved = timers.Find(id);
    // An entry that is no longer idle was started again during the save and must stay.
    if (saved >= 0 && timers[saved].m_nState == kTimerIdle) {
        timers.removeAt(saved);
    }
    return 1;
}
