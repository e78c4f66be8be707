#pragma once

// Whether the record of the last synchronisation still describes the databases at its paths:
// each side's identity (data_access/database_identity.h) must be the one the record keeps. A
// side made anew since (the device database made again after an uninstall or a lost file, the
// desktop database deleted and created again) holds none of the rows the record lists, and
// reading their absence as deletions would delete the other side's rows: such a synchronisation
// is a first one instead, a union in which nothing is deleted.

#include "platform/activesync/sync_record.h"

#include <QString>

/// Why `record` does not describe the desktop database `desktopId` and the device database
/// `deviceDatabase` of identity `deviceId` (none: the device database is being made anew, which
/// is told otherwise), as the sentence the synchronisation's result carries; empty when it
/// describes them. `desktopMadeNow` tells that the desktop had no identity until this run gave
/// it one: a record that names no desktop identity beside the device's was made by a copy that
/// could not give the desktop one (another program held it), and still describes it.
QString NewDatabaseNotice(const SyncRecord& record, const QString& desktopId, bool desktopMadeNow,
                          const QString* deviceId, const QString& deviceDatabase);
