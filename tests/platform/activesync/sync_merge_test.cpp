#include "platform/activesync/sync_merge.h"
#include "platform/activesync/sync_plan.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

RowDigest D(char c)
{
    RowDigest digest;
    digest.bytes.fill(c);
    return digest;
}

// The record holds digest 'r'; a side holds 'r' (unchanged), 'x' or 'y' (changed), or nothing.
const std::optional<RowDigest> kNone;

struct Case {
    std::optional<RowDigest> last;
    std::optional<RowDigest> desktop;
    std::optional<RowDigest> device;
    SyncAction expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    out << "desktop " << RowStateName(ClassifyRow(c.last, c.desktop)).toStdString() << ", device "
        << RowStateName(ClassifyRow(c.last, c.device)).toStdString();
    if (c.desktop && c.device)
        out << (*c.desktop == *c.device ? ", the same row" : ", different rows");
    return out;
}

class MergeTable : public testing::TestWithParam<Case> {};

TEST_P(MergeTable, DecidesEachRowFromBothSidesAndTheRecord)
{
    const Case& c = GetParam();
    EXPECT_EQ(SyncActionName(DecideRow(c.last, c.desktop, c.device)), SyncActionName(c.expected));
}

/// One table of one row, "k", planned without databases: each side read whole, or by its
/// leaves against a record of the table.
const SyncTable kPlannedTable{QStringLiteral("T"), {QStringLiteral("FLD_GUID")}, 0};
const QString kKey = QStringLiteral("k");

TableRows RowsHolding(const std::optional<RowDigest>& digest)
{
    TableRows rows;
    if (digest) {
        rows.keys.append(kKey);
        rows.digests.append(*digest);
        rows.byKey.insert(kKey, 0);
    }
    return rows;
}

/// A side read by its leaves: a row the record holds as it stands is on a leaf not read.
TableLeafRead LeavesHolding(const std::optional<RowDigest>& last,
                            const std::optional<RowDigest>& digest)
{
    TableLeafRead leaves;
    if (digest && digest != last) {
        leaves.read.insert(kKey, *digest);
        leaves.readOrder.append(kKey);
    } else if (!digest && last) {
        leaves.gone.insert(kKey);
    }
    return leaves;
}

/// The record of the table, holding "k" when `last` is set.
SyncRecord RecordOf(const std::optional<RowDigest>& last)
{
    SyncRecordTable table{kPlannedTable.name, kPlannedTable.fields, {}, {}};
    if (last)
        table.Add(kKey, *last);
    return SyncRecord{{}, {}, {}, {}, {table}, {}, {}};
}

/// What each side's write is, and which row the record keeps afterwards, for an action.
struct PlannedRow {
    QList<ChangeKind> onDevice;
    QList<ChangeKind> onDesktop;
    bool conflict = false;
    std::optional<RowDigest> kept;
    bool operator==(const PlannedRow&) const = default;
};

PlannedRow Expected(const Case& c)
{
    const auto writeOver = [](const std::optional<RowDigest>& target) {
        return target ? ChangeKind::Update : ChangeKind::Insert;
    };
    switch (c.expected) {
    case SyncAction::None:
        return {{}, {}, false, c.desktop};
    case SyncAction::CopyToDevice:
        return {{writeOver(c.device)}, {}, false, c.desktop};
    case SyncAction::CopyToDesktop:
        return {{}, {writeOver(c.desktop)}, false, c.device};
    case SyncAction::DeleteOnDevice:
        return {{ChangeKind::Delete}, {}, false, kNone};
    case SyncAction::DeleteOnDesktop:
        return {{}, {ChangeKind::Delete}, false, kNone};
    case SyncAction::Conflict:
        return {{writeOver(c.device)}, {}, true, c.desktop};
    }
    return {};
}

PlannedRow Planned(const SyncPlan& plan)
{
    const TablePlan& table = plan.tables.at(0);
    PlannedRow row;
    for (const Change& change : table.deviceChanges)
        row.onDevice.append(change.kind);
    for (const Change& change : table.desktopChanges)
        row.onDesktop.append(change.kind);
    row.conflict = table.conflictKeys.contains(kKey);
    if (table.after.rows.contains(kKey))
        row.kept = table.after.rows.value(kKey);
    return row;
}

std::ostream& operator<<(std::ostream& out, const PlannedRow& row)
{
    return out << row.onDevice.size() << " device writes, " << row.onDesktop.size()
               << " desktop writes" << (row.conflict ? ", a conflict" : "")
               << (row.kept ? ", the row kept" : ", no row kept");
}

TEST_P(MergeTable, IsPlannedSoFromRowsReadWhole)
{
    const Case& c = GetParam();
    const TableRows desktop = RowsHolding(c.desktop);
    const TableRows device = RowsHolding(c.device);
    SyncRecord record = RecordOf(c.last);
    const SyncPlan plan = PlanSync(
        {TableToPlan{&kPlannedTable, &desktop, &device, nullptr, nullptr}}, &record, false, false);
    EXPECT_EQ(Planned(plan), Expected(c));
    EXPECT_EQ(plan.counts.Changes(), c.expected == SyncAction::None ? 0 : 1);
    EXPECT_EQ(plan.recordChanged, Expected(c).kept != c.last);
    EXPECT_TRUE(plan.firstTimeTables.isEmpty());
    // What goes across is read from the side whose row is written on the other.
    const TablePlan& table = plan.tables.at(0);
    EXPECT_EQ(table.neededFromDesktop.contains(kKey),
              c.expected == SyncAction::CopyToDevice || c.expected == SyncAction::Conflict);
    EXPECT_EQ(table.neededFromDevice.contains(kKey),
              c.expected == SyncAction::CopyToDesktop || c.expected == SyncAction::Conflict);
}

TEST_P(MergeTable, IsPlannedSoFromTheLeavesThatChanged)
{
    const Case& c = GetParam();
    const TableRows none;
    const TableLeafRead desktop = LeavesHolding(c.last, c.desktop);
    const TableLeafRead device = LeavesHolding(c.last, c.device);
    SyncRecord record = RecordOf(c.last);
    const SyncPlan plan = PlanSync({TableToPlan{&kPlannedTable, &none, &none, &desktop, &device}},
                                   &record, false, false);
    EXPECT_EQ(Planned(plan), Expected(c));
    EXPECT_EQ(plan.tables.at(0).after.order.contains(kKey), Expected(c).kept.has_value());
}

using enum SyncAction;

INSTANTIATE_TEST_SUITE_P(
    AgainstTheRecord, MergeTable,
    testing::Values(
        // Unchanged on the desktop.
        Case{D('r'), D('r'), D('r'), None}, Case{D('r'), D('r'), D('y'), CopyToDesktop},
        Case{D('r'), D('r'), kNone, DeleteOnDesktop},
        // Changed on the desktop: a change beats a deletion; equal changes are no conflict.
        Case{D('r'), D('x'), D('r'), CopyToDevice}, Case{D('r'), D('x'), D('y'), Conflict},
        Case{D('r'), D('x'), D('x'), None}, Case{D('r'), D('x'), kNone, CopyToDevice},
        // Deleted on the desktop.
        Case{D('r'), kNone, D('r'), DeleteOnDevice}, Case{D('r'), kNone, D('y'), CopyToDesktop},
        Case{D('r'), kNone, kNone, None}));

INSTANTIATE_TEST_SUITE_P(
    WithoutARecord, MergeTable,
    testing::Values(
        // Inserted on one side, or a first synchronisation: the union, nothing deleted.
        Case{kNone, D('x'), kNone, CopyToDevice}, Case{kNone, kNone, D('y'), CopyToDesktop},
        Case{kNone, D('x'), D('x'), None}, Case{kNone, D('x'), D('y'), Conflict},
        Case{kNone, kNone, kNone, None}));

TEST(SyncPlanning, AFirstSynchronisationIsTheUnionWithNothingDeleted)
{
    // No record of the table: every row of either side is kept, and each side gets the rows it
    // lacks, in the desktop's order and then the device's.
    TableRows desktop;
    TableRows device;
    const auto hold = [](TableRows& rows, const QString& key, char digest) {
        rows.byKey.insert(key, rows.keys.size());
        rows.keys.append(key);
        rows.digests.append(D(digest));
    };
    hold(desktop, QStringLiteral("a"), 'a');
    hold(desktop, QStringLiteral("b"), 'b');
    hold(device, QStringLiteral("c"), 'c');
    hold(device, QStringLiteral("b"), 'x');
    const SyncPlan plan = PlanSync(
        {TableToPlan{&kPlannedTable, &desktop, &device, nullptr, nullptr}}, nullptr, true, false);
    EXPECT_EQ(plan.firstTimeTables, QStringList{kPlannedTable.name});
    EXPECT_EQ(plan.counts, (SyncCounts{1, 1, 0, 0, 1}));
    const TablePlan& table = plan.tables.at(0);
    EXPECT_EQ(table.after.order,
              (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(table.after.rows.value(QStringLiteral("b")), D('b'));
    // A device database made anew holds every row, the conflict's as the desktop has it.
    EXPECT_EQ(table.finalRows, (QList<std::pair<QString, bool>>{{QStringLiteral("a"), false},
                                                                {QStringLiteral("b"), false},
                                                                {QStringLiteral("c"), true}}));
}

TEST(SyncPlanning, RowsDeletedOnBothSidesLeaveTheRecord)
{
    const TableRows desktop = RowsHolding(std::nullopt);
    const TableRows device = RowsHolding(std::nullopt);
    SyncRecord record = RecordOf(D('r'));
    record.tables[0].Add(QStringLiteral("gone"), D('g'));
    const SyncPlan plan = PlanSync(
        {TableToPlan{&kPlannedTable, &desktop, &device, nullptr, nullptr}}, &record, false, false);
    EXPECT_EQ(plan.counts.Changes(), 0);
    EXPECT_TRUE(plan.recordChanged);
    EXPECT_TRUE(plan.tables.at(0).after.rows.isEmpty());
    QStringList removed = plan.tables.at(0).changed.removed;
    removed.sort();
    EXPECT_EQ(removed, (QStringList{QStringLiteral("gone"), kKey}));
}

TEST(SyncPlanning, SidesAsRecordedKeepTheRecordAsItIs)
{
    const TableRows none;
    SyncRecord record = RecordOf(D('r'));
    const SyncRecordTable before = record.tables[0];
    const SyncPlan plan = PlanSync({TableToPlan{&kPlannedTable, &none, &none, nullptr, nullptr}},
                                   &record, false, true);
    EXPECT_EQ(plan.counts.Changes(), 0);
    EXPECT_FALSE(plan.recordChanged);
    EXPECT_EQ(plan.tables.at(0).after, before);
}

TEST(MergeStates, ClassifiesASideAgainstTheRecord)
{
    EXPECT_EQ(ClassifyRow(D('r'), D('r')), RowState::Unchanged);
    EXPECT_EQ(ClassifyRow(D('r'), D('x')), RowState::Changed);
    EXPECT_EQ(ClassifyRow(D('r'), kNone), RowState::Deleted);
    EXPECT_EQ(ClassifyRow(kNone, D('x')), RowState::Added);
    EXPECT_EQ(ClassifyRow(kNone, kNone), RowState::Absent);
}

} // namespace
