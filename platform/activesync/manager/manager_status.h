#pragma once

// What the sync manager's window shows about the link, as plain texts: the device the desktop
// is set up with, whether it is connected, the partnership with its databases, and the last
// synchronisation. Read afresh each time, since the device and the keys change under it.

#include <QString>

struct ManagerStatus {
    QString device;
    QString connection;
    QString partnership;
    QString databases;
    /// When the partnership was last synchronised, or "Never".
    QString lastSync;
    /// What that synchronisation did.
    QString lastResult;
    /// Whether a synchronisation is set up: a partnership with a database registered and
    /// table synchronisation on. Without one, Sync Now has nothing to do, and the window says
    /// so (NotSetUpText) in place of the last synchronisation's outcome.
    bool setUp = false;
    /// Whether a synchronisation can be asked for: a connected device in a partnership that
    /// has one set up.
    bool canSync = false;

    bool operator==(const ManagerStatus&) const = default;
};

/// The status of the desktop's device and partnership now.
ManagerStatus ReadManagerStatus();

/// What the window says while no synchronisation is set up.
QString NotSetUpText();
