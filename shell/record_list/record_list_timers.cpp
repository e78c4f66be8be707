/*
 * Moves the stopwatches of the global timer manager between running, paused and stopped, for one
 * record or a list of identifiers, and reads their states to pick the tray icon. ApplyTimerCommand
 * chooses the operation by mode and broadcasts a hint only when that operation reports a change.
 * No state is kept here: each call looks its entry up again by record identifier in the shared
 * manager.
 */
#include "shell/record_list/record_list_timers.h"

#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/time_record.h"
#include "resources/ids_desktop.h"

#include <algorithm>

namespace list_timers {

namespace {

bool AnyInState(int state)
{
    const GlobalTimerManager& timers = GetGlobalTimerManager();
    return std::any_of(timers.cbegin(), timers.cend(),
                       [state](const GlobalTimerEntry& entry) { return entry.m_nState == state; });
}

} // namespace

int StartRecordTimer(const CHourloomDoc& document, const QString& id)
{
    // The cast also turns away records that are not CTRecord, before FindOrAdd could create an
    // entry for them.
    const auto* record = dynamic_cast<const CTRecord*>(document.FindRecord(id));
    if (!record)
        return 0;
    GlobalTimerEntry& entry = GetGlobalTimerManager().FindOrAdd(id);
    if (entry.m_nState == kTimerRunning)
        return 0;
    entry.Start(record->Spans().Duration());
    return 1;
}

int PauseRecordTimer(const CHourloomDoc& document, const QString& id)
{
    GlobalTimerManager& timers = GetGlobalTimerManager();
    const qsizetype index = timers.Find(id);
    if (!document.FindRecord(id) || index < 0 || timers[index].m_nState != kTimerRunning)
        return 0;
    GlobalTimerEntry& entry = timers[index];
    // Advance comes before the state change, so the stretch since the last tick is counted up to
    // the pause.
    entry.Advance();
    entry.m_nState = kTimerPaused;
    return 1;
}

int StopRecordTimer(CHourloomDoc& document, const QString& id)
{
    return StopTimerAndSaveRecord(document, id);
}

void ApplyTimerCommand(CHourloomDoc& document, const UnivDataRefCol& ids, int mode,
                       UpdateBroadcast* broadcast)
{
    for (const QString& id : ids) {
        int changed = 0;
        int hint = HINT_TIMER_STOPPED;
        switch (mode) {
        case kStop:
            changed = StopRecordTimer(document, id);
            break;
        case kStart:
            changed = StartRecordTimer(document, id);
            hint = HINT_TIMER_STARTED;
            break;
        case kPause:
            changed = PauseRecordTimer(document, id);
            hint = HINT_TIMER_PAUSED;
            break;
        default:
            // An unknown mode ends the whole call at the first identifier, with nothing changed or
            // announced.
            return;
        }
        if (changed && broadcast) {
            const VORecPtrCol one{id};
            broadcast->BroadcastUpdate(nullptr, hint, &one);
        }
    }
}

void AdvanceShownTimer(GlobalTimerEntry& entry)
{
    if (entry.m_nState == kTimerRunning)
        entry.Advance();
}

bool IsAnyTimerRunning()
{
    return AnyInState(kTimerRunning);
}

bool IsAnyTimerPaused()
{
    return AnyInState(kTimerPaused);
}

int TrayTimerIconId()
{
    // Running wins over paused: with one stopwatch running and two paused, the running icon shows.
    if (IsAnyTimerRunning())
        return ids::IDI_TRAY_TIMER_RUNNING;
    return IsAnyTimerPaused() ? ids::IDI_TRAY_TIMER_PAUSED : ids::IDI_TRAY;
}

} // namespace list_timers
