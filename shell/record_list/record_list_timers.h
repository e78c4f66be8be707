#pragma once
// The record list's side of the record stopwatches: start, pause and stop on the checked time
// rows, the one-second advance of the stopwatches shown, and which tray icon tells whether a
// stopwatch runs or waits.

#include "core/records/record_id_lists.h"

class CHourloomDoc;
class UpdateBroadcast;
struct GlobalTimerEntry;

namespace list_timers {

enum TimerCommand : int { kStop = 0, kStart = 1, kPause = 2 };

/// Starts the stopwatch of a cached record: a new or idle one from the record's duration
/// (hours and minutes; zero without one), a paused one with its time. 1 when it changed; 0
/// without a cached record or when it already runs.
int StartRecordTimer(const CHourloomDoc& document, const QString& id);
/// A running stopwatch takes the time since its last tick and waits. 1 when it changed; 0
/// without a cached record, an entry, or when it does not run.
int PauseRecordTimer(const CHourloomDoc& document, const QString& id);
/// A running or paused stopwatch ends: its hours and minutes, rounded by the duration setting,
/// become the record's duration, saved through the document. 1 when it changed and was saved.
int StopRecordTimer(CHourloomDoc& document, const QString& id);

/// Applies one command to each record in order; every stopwatch that changed is announced
/// (stopped, started or paused) with its record's identifier and no sender.
void ApplyTimerCommand(CHourloomDoc& document, const UnivDataRefCol& ids, int mode,
                       UpdateBroadcast* broadcast);

/// A stopwatch shown in the list advances by the time since its last tick when it runs.
void AdvanceShownTimer(GlobalTimerEntry& entry);

bool IsAnyTimerRunning();
bool IsAnyTimerPaused();
/// The tray icon for the stopwatches: one runs, none runs but one is paused, or neither.
int TrayTimerIconId();

} // namespace list_timers
