#pragma once

// The plan of a two-way synchronisation: from the rows each side holds now (their identifiers
// and digests) and the record of the last synchronisation, what is written on each side, which
// rows go across, which conflict, and the record as it is afterwards. What becomes of each row
// is the table of sync_merge.h. Nothing here touches a database.

#include "platform/activesync/row_digest.h"
#include "platform/activesync/side_leaves.h"
#include "platform/activesync/sync_counts.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_list.h"
#include "platform/activesync/table_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

enum class ChangeKind { Insert, Update, Delete };

/// A row to write on one side; its values come from the other side's rows.
struct Change {
    ChangeKind kind = ChangeKind::Insert;
    QString key;
};

struct TablePlan {
    const SyncTable* table = nullptr;
    QList<Change> deviceChanges;
    QList<Change> desktopChanges;
    QList<QString> conflictKeys;
    /// The rows that go across: the desktop's for the device, the device's for the desktop.
    QList<QString> neededFromDesktop;
    QList<QString> neededFromDevice;
    /// Every row both sides hold afterwards, and whether the device's row is the one kept; for
    /// a device database made anew.
    QList<std::pair<QString, bool>> finalRows;
    /// The record of the table afterwards.
    SyncRecordTable after;
    /// The rows by which `after` differs from the last record.
    SyncRecordTableChanges changed;
};

/// One table as the planner is given it: both sides' rows read whole, or both sides read by
/// their leaves (side_leaves.h), when the record names every row either side did not change.
struct TableToPlan {
    const SyncTable* table = nullptr;
    const TableRows* desktop = nullptr;
    const TableRows* device = nullptr;
    const TableLeafRead* desktopLeaves = nullptr;
    const TableLeafRead* deviceLeaves = nullptr;
};

struct SyncPlan {
    QList<TablePlan> tables;
    SyncCounts counts;
    /// Tables without a record of the last synchronisation, or with one of other fields.
    QStringList firstTimeTables;
    /// Whether the record afterwards differs from the last one.
    bool recordChanged = false;
};

/// Plans every table of `tables`. The rows of `last`'s tables (null at a first synchronisation)
/// are taken over into the plan's records. `rebuild`: the device database is made anew, so
/// every row kept is listed in `finalRows`. `unchanged`: both sides hold the record's rows, so
/// nothing is compared and each record stays as it is.
SyncPlan PlanSync(const QList<TableToPlan>& tables, SyncRecord* last, bool rebuild, bool unchanged);
