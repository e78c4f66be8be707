#pragma once

// Whether a host path stays inside a folder when the links on its way are followed: the one
// check by which the simulated device keeps its file system and its hives inside its folder,
// so that a link placed on the device never makes a program read or write a file of the host.

#include <QString>

/// Whether `path` is `folder` or lies below it, compared as written (both absolute and clean).
bool IsInsideFolder(const QString& folder, const QString& path);

/// Whether the entry `path` is a link that leads outside `canonicalFolder` (a folder as the file
/// system resolves it, links and all) or to nothing. An entry that is no link never leaves.
bool LinkLeavesFolder(const QString& canonicalFolder, const QString& path);

/// Whether the way from `folder` down to `path` leaves `folder`: `path` does not lie below it,
/// or an entry on the way (`path` itself included) is a link that leads outside `folder` or to
/// nothing. Entries that do not exist yet do not leave; `folder` itself may be a link, and is
/// resolved only when a link is met on the way.
bool PathLeavesFolder(const QString& folder, const QString& path);
