#pragma once

#include "core/records/record_id_lists.h"

class QObject;

/// What a change notice tells the views and panes. The object of a hint is the list of the
/// records concerned, or none.
enum UpdateHint : int {
    HINT_RECORDS_ADDED = 0,
    HINT_RECORDS_CHANGED = 1,
    HINT_RECORDS_REMOVED = 2,
    HINT_TIMER_STARTED = 3,
    HINT_TIMER_PAUSED = 4,
    HINT_TIMER_STOPPED = 5,
    HINT_REFRESH_ALL = 6,
    HINT_SHOW_REPORT = 7,
    HINT_SHOW_CHART = 8,
    HINT_RECORDS_UNLOADED = 9,
    HINT_RECORD_SELECTED = 10,
    HINT_CHECKS_CHANGED = 11,
    HINT_RECORDS_REMOVING = 12,
    HINT_RECORDS_CHANGING = 14,
};

/// Where the document's change notices go: the main frame, which hands each notice to the
/// document's views and then to the status bar and the panes.
class UpdateBroadcast {
public:
    virtual ~UpdateBroadcast() = default;
    /// Every view of the document (except `sender`), then the status bar and the panes.
    virtual void BroadcastUpdate(QObject* sender, int hint, const VORecPtrCol* ids) = 0;
    /// The document's own views only.
    virtual void UpdateAllViews(QObject* sender, int hint, const VORecPtrCol* ids) = 0;
};

/// The main frame's broadcast, which the frame installs when it is created; null while there is
/// none. Returns the one it replaces; the caller keeps ownership.
UpdateBroadcast* SetMainFrameBroadcast(UpdateBroadcast* broadcast);
UpdateBroadcast* GetMainFrameBroadcast();
/// Sends a notice with no sender through the main frame's broadcast; nothing without a frame.
void BroadcastToMainFrame(int hint, const VORecPtrCol* ids);
