#pragma once

// One synchronisation of the desktop with its device, as the sync manager runs it: every
// database registered with the current partnership is synchronised in turn (sync_engine.h),
// the partnership keeps when that was and how it went, and then the device runs the programs
// registered for the end of a synchronisation, so a running handheld program reloads.
//
// Nothing is synchronised while the device is not connected, when there is no partnership or
// it belongs to another device, or while table synchronisation is turned off. A registration
// that lacks a value, names a table list that is not one, or a desktop data source that is not
// set up or is not the database it was registered with, is passed over with its reason; the
// others still go ahead.

#include "platform/activesync/device_write_gate.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/sync_conflicts.h"
#include "platform/activesync/sync_engine.h"
#include "platform/device/device_notifications.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct DatabaseSyncReport {
    SyncDatabaseEntry entry;
    DatabaseSyncResult result;
};

struct SyncAllReport {
    /// 0 when every registered database was synchronised.
    qint32 result = 0;
    /// Why nothing was synchronised; empty when the databases were gone through.
    QString errorText;
    QString deviceName;
    QList<DatabaseSyncReport> databases;
    /// The programs started for the end of the synchronisation; nothing when the device could
    /// not run them.
    std::optional<QList<NotificationRun>> notifications;

    bool Succeeded() const { return result == 0; }
    /// Whether a database's synchronisation changed the desktop's records.
    bool DesktopChanged() const;
    /// A few lines for the user: each database's outcome, or why nothing was done, in words
    /// (SyncFailureInWords).
    QString Summary() const;
};

struct SyncAllOptions {
    /// Where conflicts are kept; a ConflictFileSink in the synchronisation folder when null.
    SyncConflictSink* conflicts = nullptr;
    DeviceWriteHook deviceWriteHook;
    std::function<void(const QString&)> progress;
    /// The host folder below which device programs are found; the running program's when
    /// empty (see DeviceProcess).
    QString hostProgramFolder;
};

SyncAllReport SynchroniseAll(const SyncAllOptions& options = {});

/// One sentence on what a database's synchronisation did.
QString DescribeDatabaseSync(const DatabaseSyncResult& result);

/// `text` with the data-access library's account of a failure (result code, its standard
/// message, the engine's name, the engine's description) put as the description alone; the
/// whole account goes to the log (SyncLogFile).
QString SyncFailureInWords(const QString& text);
/// The log of the synchronisations' failures, whole: in the synchronisation folder, readable by
/// the user alone.
QString SyncLogFile();
