#pragma once

// Starting the sync manager from another program. The manager's path is read from the
// desktop's machine hive (partnership.h), but a path read from settings is never started as
// it stands: only the project's own sync manager, "hl-wcesmgr" in the running program's folder,
// is started, by its absolute path, with an argument list and no shell. A registered path that
// names anything else counts as no manager.

#include <QString>
#include <QStringList>

/// The project's sync manager beside the running program.
QString OwnSyncManagerPath();

/// Registers the project's sync manager as the desktop's, unless it is registered already.
bool RegisterOwnSyncManager();

/// Runs the registered sync manager with `switchText` ("/quit", "/show", "/syncnow", or empty
/// for none). With `wait`, waits until it has ended; otherwise returns once it has started.
/// False, with the reason in `error`, when no manager of the project's is registered or it did
/// not start (or, when waiting, did not end within a minute).
bool RunSyncManager(const QString& switchText, bool wait, QString* error = nullptr);
/// The same with a list of switches ("/syncnow", "/show").
bool RunSyncManager(const QStringList& arguments, bool wait, QString* error = nullptr);
