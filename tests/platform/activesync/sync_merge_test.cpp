#include "platform/activesync/sync_merge.h"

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

TEST(MergeStates, ClassifiesASideAgainstTheRecord)
{
    EXPECT_EQ(ClassifyRow(D('r'), D('r')), RowState::Unchanged);
    EXPECT_EQ(ClassifyRow(D('r'), D('x')), RowState::Changed);
    EXPECT_EQ(ClassifyRow(D('r'), kNone), RowState::Deleted);
    EXPECT_EQ(ClassifyRow(kNone, D('x')), RowState::Added);
    EXPECT_EQ(ClassifyRow(kNone, kNone), RowState::Absent);
}

} // namespace
