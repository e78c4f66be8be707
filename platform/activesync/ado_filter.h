#pragma once

// The desktop-to-device copy that the synchronisation set-up asks for: the listed tables and
// fields of the desktop database are copied into a new SQLite database on the desktop's device
// (activesync_places.h), and, when asked, the copy is registered with the current partnership
// so that it is kept in step from then on.
//
// The copy is written to a new file beside its place and takes the place of the database
// there only when it is complete and on the device's disk; the old database's companion files
// go with it (database_files.h). While the handheld program holds its instance lock
// (handheld_instance.h) nothing is copied and the answer is rapi::kAccessDeniedResult; during
// the copy the lock is held, so the program cannot start on a half-made database. Registering
// makes a partnership with the device when there is none with it, records the database (its
// device path, table list, data source key and the desktop database with its password masked)
// and writes the record of a synchronisation: both sides are equal now.

#include "data_access/data_source_locator.h"
#include "platform/activesync/device_write_gate.h"

#include <QString>

#include <functional>

struct DesktopToDeviceRequest {
    /// How to open the desktop database (its password, when it has one, in memory only).
    CVOLocator desktop;
    /// The program key below "Software" whose "DataSources" section describes the desktop
    /// database, such as "Quillbrook\HourloomKQ".
    QString dataSourceKey;
    /// The tables and fields (table_list.h).
    QString tableList;
    /// Register the copy with the current partnership.
    bool synchronise = true;
    /// Replace a database that is there already.
    bool overwrite = true;
    /// The device database's device path.
    QString deviceDatabase;
};

struct DesktopToDeviceOptions {
    /// Asked before every device write (tests).
    DeviceWriteHook deviceWriteHook;
    /// Told each step as it begins.
    std::function<void(const QString&)> progress;
};

/// Copies as described above. 0 when done; else a failure code (rapi::kNotConnected,
/// rapi::kAccessDeniedResult, rapi::kInvalidArgument for a table list that is not one, codes
/// made from remote-API error numbers for the device's paths and disk, rapi::kFail for the
/// desktop database) with its reason in `errorText`.
qint32 DesktopToDevice(const DesktopToDeviceRequest& request, QString& errorText,
                       const DesktopToDeviceOptions& options = {});
