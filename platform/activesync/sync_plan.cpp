#include "platform/activesync/sync_plan.h"

#include "platform/activesync/sync_merge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

std::optional<RowDigest> DigestOf(const TableRows& rows, qsizetype at)
{
    return at < 0 ? std::nullopt : std::optional<RowDigest>(rows.digests[at]);
}

class Planner {
public:
    explicit Planner(bool rebuild)
        : m_rebuild(rebuild)
    {
    }

    SyncPlan Plan(const QList<TableToPlan>& tables, SyncRecord* last, bool unchanged)
    {
        m_plan.tables.resize(tables.size());
        for (qsizetype i = 0; i < tables.size(); ++i) {
            const TableToPlan& table = tables[i];
            TablePlan& plan = m_plan.tables[i];
            plan.table = table.table;
            SyncRecordTable* lastTable = last ? last->FindTable(table.table->name) : nullptr;
            if (lastTable && lastTable->fields != table.table->fields)
                lastTable = nullptr;
            if (!lastTable)
                m_plan.firstTimeTables.append(table.table->name);
            if (unchanged && lastTable)
                plan.after = *lastTable;
            else if (table.desktopLeaves && table.deviceLeaves && lastTable)
                PlanByLeaves(plan, *lastTable, *table.desktopLeaves, *table.deviceLeaves);
            else
                PlanWhole(plan, *table.desktop, *table.device, lastTable);
        }
        return std::move(m_plan);
    }

private:
    void PlanWhole(TablePlan& plan, const TableRows& desktop, const TableRows& device,
                   SyncRecordTable* last)
    {
        // The record of this table afterwards is the last one's rows, taken over (they are not
        // needed again) and changed only where rows end otherwise. A row's last digest is read
        // before its own change, and no row's change touches another's.
        plan.after = SyncRecordTable{plan.table->name, plan.table->fields, {}, {}};
        if (last)
            plan.after.rows = std::move(last->rows);
        // The rows kept, in the order the desktop and then the device hold them.
        plan.after.order.reserve(desktop.keys.size() + device.keys.size() / 64);
        const QHash<QString, RowDigest>* lastRows = last ? &plan.after.rows : nullptr;
        const auto lastDigest = [lastRows](const QString& key) -> std::optional<RowDigest> {
            if (!lastRows)
                return std::nullopt;
            const auto found = lastRows->constFind(key);
            return found == lastRows->constEnd() ? std::nullopt : std::optional<RowDigest>(*found);
        };
        // Both sides mostly hold the same rows in the same order: a desktop row's device row is
        // most often the one after the last found, and is looked up only when it is not. Each
        // identifier is on a side once, so the device rows no desktop row found are those the
        // desktop does not hold.
        const QList<QString>& deviceKeys = device.keys;
        std::vector<bool> found(static_cast<size_t>(deviceKeys.size()), false);
        qsizetype along = 0;
        for (qsizetype at = 0; at < desktop.keys.size(); ++at) {
            const QString& key = desktop.keys[at];
            qsizetype deviceAt = -1;
            if (along < deviceKeys.size() && deviceKeys[along] == key)
                deviceAt = along;
            else
                deviceAt = device.Find(key);
            if (deviceAt >= 0) {
                found[static_cast<size_t>(deviceAt)] = true;
                along = deviceAt + 1;
            }
            PlanRow(plan, key, lastDigest(key), DigestOf(desktop, at), DigestOf(device, deviceAt),
                    true);
        }
        for (qsizetype at = 0; at < deviceKeys.size(); ++at) {
            if (!found[static_cast<size_t>(at)])
                PlanRow(plan, deviceKeys[at], lastDigest(deviceKeys[at]), std::nullopt,
                        DigestOf(device, at), true);
        }
        // Every row either side holds is now in the order; a row of the last record that
        // neither holds was deleted on both, and leaves the record too. Left in, it would be
        // taken for a row of a side whose bytes are as recorded, and asked for there.
        if (plan.after.rows.size() != plan.after.order.size()) {
            plan.after.rows.removeIf([&](const auto& row) {
                const bool gone = desktop.Find(row.key()) < 0 && device.Find(row.key()) < 0;
                if (gone)
                    plan.changed.removed.append(row.key());
                return gone;
            });
            m_plan.recordChanged = true;
        }
    }

    /// Plans only the rows on leaves that changed on either side, or gone from one: every
    /// other row is on both sides as the record has it.
    void PlanByLeaves(TablePlan& plan, SyncRecordTable& last, const TableLeafRead& desktop,
                      const TableLeafRead& device)
    {
        plan.after = SyncRecordTable{plan.table->name, plan.table->fields, std::move(last.rows),
                                     std::move(last.order)};
        const auto planRow = [&](const QString& key) {
            const auto found = plan.after.rows.constFind(key);
            const std::optional<RowDigest> digest = found == plan.after.rows.cend()
                                                        ? std::nullopt
                                                        : std::optional<RowDigest>(found.value());
            PlanRow(plan, key, digest, desktop.Digest(key, digest), device.Digest(key, digest),
                    false);
        };
        // Rows gone are planned in the order of their identifiers, so the changes and the
        // conflicts come out the same way at every run.
        const auto sorted = [](const QSet<QString>& keys) {
            QList<QString> list(keys.cbegin(), keys.cend());
            std::sort(list.begin(), list.end());
            return list;
        };
        for (const QString& key : desktop.readOrder)
            planRow(key);
        for (const QString& key : sorted(desktop.gone))
            planRow(key);
        const auto plannedOnDesktop = [&desktop](const QString& key) {
            return desktop.read.contains(key) || desktop.gone.contains(key);
        };
        for (const QString& key : device.readOrder) {
            if (!plannedOnDesktop(key))
                planRow(key);
        }
        for (const QString& key : sorted(device.gone)) {
            if (!plannedOnDesktop(key))
                planRow(key);
        }
        // Rows gone from both sides leave the order, which must name rows of the record only.
        if (plan.after.order.size() != plan.after.rows.size())
            plan.after.order.removeIf(
                [&plan](const QString& key) { return !plan.after.rows.contains(key); });
    }

    /// Plans one row from its digests in the record and on each side; `reordered` when the
    /// record's order is being made anew, in the order the rows are planned.
    void PlanRow(TablePlan& plan, const QString& key, const std::optional<RowDigest>& last,
                 const std::optional<RowDigest>& desktop, const std::optional<RowDigest>& device,
                 bool reordered)
    {
        const ChangeKind toDevice = device ? ChangeKind::Update : ChangeKind::Insert;
        const ChangeKind toDesktop = desktop ? ChangeKind::Update : ChangeKind::Insert;
        SyncCounts& counts = m_plan.counts;
        std::optional<RowDigest> kept = desktop;
        const SyncAction action = DecideRow(last, desktop, device);
        switch (action) {
        case SyncAction::None:
            break;
        case SyncAction::Conflict:
            ++counts.conflicts;
            plan.conflictKeys.append(key);
            plan.neededFromDevice.append(key);
            plan.neededFromDesktop.append(key);
            plan.deviceChanges.append(Change{toDevice, key});
            break;
        case SyncAction::CopyToDevice:
            ++counts.toDevice;
            plan.neededFromDesktop.append(key);
            plan.deviceChanges.append(Change{toDevice, key});
            break;
        case SyncAction::CopyToDesktop:
            ++counts.toDesktop;
            plan.neededFromDevice.append(key);
            plan.desktopChanges.append(Change{toDesktop, key});
            kept = device;
            break;
        case SyncAction::DeleteOnDevice:
            ++counts.deletedOnDevice;
            plan.deviceChanges.append(Change{ChangeKind::Delete, key});
            kept.reset();
            break;
        case SyncAction::DeleteOnDesktop:
            ++counts.deletedOnDesktop;
            plan.desktopChanges.append(Change{ChangeKind::Delete, key});
            kept.reset();
            break;
        }
        if (kept && m_rebuild)
            plan.finalRows.append({key, action == SyncAction::CopyToDesktop});
        if (kept && (reordered || !last))
            plan.after.order.append(key);
        if (kept == last)
            return;
        m_plan.recordChanged = true;
        if (kept) {
            plan.after.rows.insert(key, *kept);
            plan.changed.set.append({key, *kept});
        } else {
            plan.after.rows.remove(key);
            plan.changed.removed.append(key);
        }
    }

    const bool m_rebuild;
    SyncPlan m_plan;
};

} // namespace

SyncPlan PlanSync(const QList<TableToPlan>& tables, SyncRecord* last, bool rebuild, bool unchanged)
{
    return Planner(rebuild).Plan(tables, last, unchanged);
}
