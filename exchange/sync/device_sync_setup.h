#pragma once

// Setting up and removing the synchronisation of the program's database with the handheld.
//
// Set-up: a two-page wizard (its first and last page), then, under a progress window without
// Cancel (its steps cannot be stopped half-way safely), the steps on the device and on the
// partnership: find the handheld program's folder, have a running handheld program close,
// register the device's synchronisation provider, build the table list, stop the sync
// manager and drop earlier registrations of the device database, have the filter copy the
// tables into a new device database and register it, turn table synchronisation on, and
// start the manager again with its window. The user is told the real outcome.
//
// Removal: the manager stopped, the device database taken out of the partnership (table
// synchronisation turned off when no database is left), the manager started again, and the
// real outcome told.

#include "exchange/sync/remote_device_calls.h"

#include <QString>

#include <functional>
#include <memory>

class CVOSrcMgr;
class PropertySheet;
class QWidget;

/// The table name of a table kind (0 time, 1 expense, 4 pulldown items, 6 dependencies).
using SyncTableName = std::function<QString(int kind)>;

/// The program's open database as the filter is given it.
SyncDesktopDatabase SyncDesktopOf(const CVOSrcMgr& manager);

/// The table list for the filter: the time, expense, pulldown item and dependency tables in
/// this order, each with its schema's columns and "..". The archives and users stay behind.
QString BuildSyncTableList(const SyncTableName& tableName);

/// The device database in the handheld program's folder: "<folder>\hourloom.cdb".
QString DeviceDatabasePath(const QString& deviceFolder);

/// The message of a failed copy: the failure text with the codes and both databases, the
/// filter's reason, the system's text for the code, and the request to close the handheld
/// program when it was in the way.
QString ComposeCopyFailureMessage(const AdoFiltrBridge& bridge, const QString& desktopDatabase,
                                  const QString& deviceDatabase);

enum class SyncSetupOutcome {
    Cancelled,  // the wizard was cancelled: nothing changed
    NotLocated, // no connected device with the handheld program
    CopyFailed, // the filter failed; the old device database is still there
    Incomplete, // copied, but table synchronisation could not be turned on
    Succeeded,
};

/// The wizard; true after Finish.
using SyncSetupWizard = std::function<bool(QWidget* owner)>;

/// The wizard's sheet with its two pages and pictures.
std::unique_ptr<PropertySheet> BuildSyncSetupWizard(QWidget* owner);
/// Shows that sheet; true after Finish.
bool RunSyncSetupWizard(QWidget* owner);

/// Installs the wizard that SetupDeviceSync shows (an empty one restores RunSyncSetupWizard)
/// and gives the one it replaces. For tests.
SyncSetupWizard SetSyncSetupWizard(SyncSetupWizard wizard);

/// The whole set-up command: the wizard, then the steps and the closing message.
SyncSetupOutcome SetupDeviceSync(QWidget* owner, const SyncDesktopDatabase& desktop,
                                 const SyncTableName& tableName);

/// The removal command; true when the program's database is no longer registered with the
/// partnership (also when there was no partnership).
bool RemoveDeviceSync(QWidget* owner);
