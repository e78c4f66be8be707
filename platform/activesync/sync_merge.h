#pragma once

// What becomes of one row in a two-way synchronisation, from three digests: the row as the
// last synchronisation left it (the record), as the desktop holds it now and as the device
// holds it now.
//
// Against a record of the row, each side's row is unchanged, changed or deleted; without one
// (a row new since, or a first synchronisation) it is added or absent. Then:
//
//   desktop \ device   unchanged        changed          deleted
//   unchanged          -                to the desktop   delete on the desktop
//   changed            to the device    conflict         to the device
//   deleted            delete on device to the desktop   -
//
//   desktop \ device   added            absent
//   added              conflict         to the device
//   absent             to the desktop   -
//
// A change beats a deletion. A conflict between two rows that are the same is none. In a
// conflict the desktop's row wins: it goes to the device, and the device's row is kept aside
// for the user.

#include "platform/activesync/row_digest.h"

#include <QString>

#include <optional>

enum class RowState { Absent, Added, Unchanged, Changed, Deleted };

enum class SyncAction {
    None,            // both sides agree already
    CopyToDevice,    // the desktop's row is written to the device
    CopyToDesktop,   // the device's row is written to the desktop
    DeleteOnDevice,  // the device's row is deleted
    DeleteOnDesktop, // the desktop's row is deleted
    Conflict,        // the desktop's row is written to the device, the device's kept aside
};

/// A side's row against the record of the last synchronisation (`last`, nothing when there is
/// none for the row).
RowState ClassifyRow(const std::optional<RowDigest>& last, const std::optional<RowDigest>& side);

/// The table above. `same` tells whether both sides hold the row with the same digest.
SyncAction DecideSync(RowState desktop, RowState device, bool same);

/// Both steps for one row.
SyncAction DecideRow(const std::optional<RowDigest>& last, const std::optional<RowDigest>& desktop,
                     const std::optional<RowDigest>& device);

/// The name of a state or action, for messages and test output.
QString RowStateName(RowState state);
QString SyncActionName(SyncAction action);
