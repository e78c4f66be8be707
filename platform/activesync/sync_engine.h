#pragma once

// The two-way synchronisation of one device database with the desktop database it was copied
// from. What is compared is the device database, the desktop database and the record of the
// last synchronisation (sync_record.h); what becomes of each row is the table of sync_merge.h.
//
// Order of the steps, so that a synchronisation stopped anywhere (the device pulled, the
// program killed, a disk full) loses nothing and the next one finishes it:
//
//   1. both sides are read, the device's inside a transaction that holds its write lock;
//   2. the device's rows that lose a conflict are handed to the conflict sink, which keeps them;
//   3. the device's changes are committed;
//   4. the desktop's changes are committed;
//   5. a side's write-ahead log that has passed its usual size is folded back into its file
//      (database_content.h), which changes its bytes but none of its rows;
//   6. the new record is written.
//
// A device database that is missing, is not a database or is not whole, a device table or
// field that is missing, and a record that is missing, damaged or made for another pairing all
// make the tables concerned synchronise as a first time: the union of both sides, nothing
// deleted. Before anything is changed, such tables are taken out of the stored record, so an
// attempt stopped half-way is again a first time for them. A damaged device database is kept
// beside the new one ("<file>.damaged-<time>"), and the rows that could still be read from it
// take part in the union. Replacing the device database needs the handheld program closed.
//
// A side whose bytes are those the last synchronisation recorded for it (database_content.h,
// the marks of sync_record.h) holds the record's rows, and is not read again; with nothing
// changed on either side, nothing is read but the record. A side whose log was folded back is
// marked by its bytes as they were left.
//
// The desktop database is reached through the data-access library, so either of its engines
// serves. Desktop tables or fields that are missing are an error: the desktop is never altered
// to fit the device.

#include "data_access/data_source_locator.h"
#include "platform/activesync/device_write_gate.h"
#include "platform/activesync/sync_conflicts.h"
#include "platform/activesync/sync_counts.h"
#include "platform/activesync/table_list.h"
#include "platform/device/device.h"
#include "platform/private_files.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct DatabaseSyncRequest {
    Device device;
    /// The device database's device path.
    QString deviceDatabase;
    QList<SyncTable> tables;
    /// How to open the desktop database (its password, when it has one, in memory only).
    CVOLocator desktop;
    /// The desktop database as the record names it: its connection text, password masked.
    QString desktopIdentity;
    /// The file of the record of the last synchronisation.
    QString recordFile;
};

struct DatabaseSyncResult {
    /// 0 when done, else a remote-API result code (rapi::kNotConnected, rapi::kAccessDeniedResult
    /// while the handheld program holds a database that must be replaced, ...).
    qint32 result = 0;
    QString errorText;
    QString deviceDatabase;
    /// Tables that were synchronised as a first time.
    QStringList firstTimeTables;
    /// What the user should know beyond the counts: a damaged database set aside, a table
    /// made again on the device.
    QStringList notices;
    SyncCounts counts;
    QList<SyncConflict> conflicts;
    /// Whether the device's changes were committed (the handheld program should reload).
    bool deviceChanged = false;
    /// Whether the desktop's changes were committed (the desktop program should reload).
    bool desktopChanged = false;
    /// Whether a side's bytes were those recorded by the last synchronisation, so that its rows
    /// were taken from the record instead of being read (database_content.h).
    bool desktopAsRecorded = false;
    bool deviceAsRecorded = false;

    bool Succeeded() const { return result == 0; }
};

struct SyncOptions {
    /// Keeps the device's rows that lose a conflict; required.
    SyncConflictSink* conflicts = nullptr;
    /// Asked before every device write (tests).
    DeviceWriteHook deviceWriteHook;
    /// Told each step as it begins. The steps cannot be stopped.
    std::function<void(const QString&)> progress;
};

DatabaseSyncResult SynchroniseDatabase(const DatabaseSyncRequest& request,
                                       const SyncOptions& options);

/// The lock that keeps two synchronisations, or a synchronisation and a copy, of one device
/// from running at once: in the user's runtime folder, named after the device's id.
QString DeviceSyncLockFile(const Device& device);
/// Takes that lock, waiting at most half a minute for another synchronisation or copy of the
/// device to end; null when it still runs.
std::unique_ptr<ProcessLock> LockDeviceForSync(const Device& device);
/// Takes the handheld program's instance lock of the device, so that the program cannot start
/// while its database is replaced; null while it runs.
std::unique_ptr<ProcessLock> LockOutHandheldProgram(const Device& device);
