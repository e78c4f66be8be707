/*
 * Checks the rule that enables a record command from just three inputs: the command, the number of
 * checked rows and the record kind. A table of cases runs through one loop, with no window or
 * document involved.
 */
#include "shell/commands/record_command_rules.h"

#include "core/records/record_mode.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase {
    int command;
    // Empty stands for a list that is not active, which is a different case from 0 checked rows.
    std::optional<int> checked;
    int kind;
    bool enabled;
};

TEST(RecordCommandRules, EnablingFollowsTheCheckedRowsAndTheRecordKind)
{
    using namespace ids;
    const std::optional<int> inactive;
    const RuleCase cases[] = {
        {ID_RECORD_DELETE, 0, kRecordKindTime, false},
        {ID_RECORD_DELETE, 3, kRecordKindExpense, true},
        {ID_RECORD_DELETE, inactive, kRecordKindTime, false},
        {ID_RECORD_PROPERTIES, 1, kRecordKindTime, true},
        {ID_RECORD_PROPERTIES, 2, kRecordKindTime, false},
        {ID_NEW_SUBSEQUENT_RECORD, 1, kRecordKindTime, true},
        {ID_NEW_SUBSEQUENT_RECORD, 1, kRecordKindExpense, false},
        {ID_NEW_SUBSEQUENT_RECORD_WITH_TIME, 2, kRecordKindTime, false},
        {ID_EXPORT_QUICKBOOKS_TIMER, 4, kRecordKindTime, true},
        {ID_EXPORT_QUICKBOOKS_TIMER, 4, kRecordKindExpense, false},
        {ID_MARK_REIMBURSED, 1, kRecordKindExpense, true},
        {ID_MARK_REIMBURSED, 1, kRecordKindTime, false},
        {ID_EXPORT_QUICKBOOKS_TRANSACTIONS, 0, kRecordKindExpense, false},
        {ID_COPY_RECORDS_TEXT, 1, kRecordKindExpense, true},
    };
    for (const RuleCase& test : cases) {
        // In a failure message, -1 stands for the empty count.
        EXPECT_EQ(RecordCommandEnabled(test.command, test.checked, test.kind), test.enabled)
            << test.command << " checked " << test.checked.value_or(-1) << " kind " << test.kind;
    }
    // A command outside these rules gives no value instead of false, so a caller can tell "not
    // ours" from "disabled".
    EXPECT_EQ(RecordCommandEnabled(ID_REFRESH, 1, kRecordKindTime), std::nullopt);
    // Has to change whenever a record command is added or removed.
    EXPECT_EQ(RecordCommandIds().size(), 20);
}

} // namespace
