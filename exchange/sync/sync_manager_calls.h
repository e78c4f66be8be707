#pragma once

// The desktop's calls to the ActiveSync manager and to the current partnership's keys: start
// and stop the manager, ask it to synchronise, drop the program's device database from the
// partnership and turn the synchronisation of database tables on or off. Each reports by its
// result only and shows nothing; the callers decide what to tell the user.

#include <QString>

#include <functional>

/// The device database's file name: the data-source name and ".cdb", "hourloom.cdb".
QString DeviceDatabaseFileName();

/// The registered manager's path; false, with `path` empty, when none is registered.
bool QuerySyncManagerPath(QString& path);
/// Runs the manager with "/quit" and waits until that run has ended.
bool QuitSyncManager();
/// Starts the manager, with its window when `show` is set; does not wait.
bool LaunchSyncManager(bool show);
/// Starts the manager with "/syncnow" and "/show": the manager's window shows the
/// synchronisation's progress and its result. Does not wait.
bool SyncNow();
/// Waits, a few seconds at most, until the manager just launched has its window up, calling
/// `pump` between looks; false when no manager answered. A message shown next comes on top.
bool WaitForSyncManagerWindow(const std::function<void()>& pump);

/// The current partnership's name; false when "Last Device" is missing or empty.
bool GetLastPartnerDevice(QString& name);
/// Removes the program's device database from the partnership's synchronised databases (those
/// whose device path contains DeviceDatabaseFileName(), letter case counting). False when the
/// partnership's databases cannot be listed; `left`, when given, receives how many remain.
bool RemovePartnerSyncDatabases(int* left = nullptr);
/// Sets the partnership's "Disabled" value to 0 (enable) or 1.
bool SetPartnerTableSync(bool enable);
