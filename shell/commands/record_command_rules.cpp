/*
 * Decides from a constant table whether a record command is enabled, given the number of checked
 * rows and the record kind. A command is looked up first and its rule evaluated second, so an
 * unknown command stays distinct from a disabled one. RecordCommandIds reads the same table, so
 * the two cannot disagree about which commands are covered.
 */
#include "shell/commands/record_command_rules.h"

#include "core/records/record_mode.h"
#include "resources/command_ids.h"

#include <algorithm>
#include <iterator>

namespace {

enum class Rule { AnyChecked, OneChecked, TimeOneChecked, TimeAnyChecked, ExpenseAnyChecked };

struct RecordCommand {
    int command;
    Rule rule;
};

using namespace ids;
// One row per command, as the search stops at the first match. A row added here is picked up by
// both functions below.
constexpr RecordCommand kRules[] = {
    {ID_RECORD_DUPLICATE, Rule::AnyChecked},
    {ID_RECORD_DELETE, Rule::AnyChecked},
    {ID_MARK_BILLABLE, Rule::AnyChecked},
    {ID_MARK_BILLED, Rule::AnyChecked},
    {ID_MARK_EXPORTED, Rule::AnyChecked},
    {ID_MARK_NOT_EXPORTED, Rule::AnyChecked},
    {ID_EXPORT_RAW_DATA, Rule::AnyChecked},
#ifndef HOURLOOM_HANDHELD
    // The handheld has no archive, accounting exports or clipboard copies.
    {ID_MOVE_RECORDS, Rule::AnyChecked},
    {ID_EXPORT_QUICKEN, Rule::AnyChecked},
    {ID_EXPORT_TIMESLIPS, Rule::AnyChecked},
    {ID_COPY_RECORDS_CSV, Rule::AnyChecked},
    {ID_COPY_RECORDS_TEXT, Rule::AnyChecked},
#endif
    {ID_RECORD_PROPERTIES, Rule::OneChecked},
    {ID_NEW_SUBSEQUENT_RECORD, Rule::TimeOneChecked},
    {ID_NEW_SUBSEQUENT_RECORD_WITH_TIME, Rule::TimeOneChecked},
#ifndef HOURLOOM_HANDHELD
    {ID_EXPORT_QUICKBOOKS_TIMER, Rule::TimeAnyChecked},
#endif
    {ID_MARK_REIMBURSABLE, Rule::ExpenseAnyChecked},
    {ID_MARK_REIMBURSED, Rule::ExpenseAnyChecked},
    {ID_MARK_RECEIPT, Rule::ExpenseAnyChecked},
#ifndef HOURLOOM_HANDHELD
    {ID_EXPORT_QUICKBOOKS_TRANSACTIONS, Rule::ExpenseAnyChecked},
#endif
};

} // namespace

std::optional<bool> RecordCommandEnabled(int commandId, std::optional<int> checked, int recordKind)
{
    const auto* rule = std::find_if(std::begin(kRules), std::end(kRules),
                                    [commandId](const auto& r) { return r.command == commandId; });
    if (rule == std::end(kRules))
        return std::nullopt;
    // Tested after the look-up, so a command outside the table still gives nothing, not false,
    // when the list is inactive.
    if (!checked)
        return false;
    // A kind other than time counts as expense in the rules below.
    const bool time = recordKind == kRecordKindTime;
    switch (rule->rule) {
    case Rule::AnyChecked:
        // With three rows checked this rule enables its commands while OneChecked disables its
        // own; with none checked both are disabled.
        return *checked >= 1;
    case Rule::OneChecked:
        return *checked == 1;
    case Rule::TimeOneChecked:
        return time && *checked == 1;
    case Rule::TimeAnyChecked:
        return time && *checked >= 1;
    case Rule::ExpenseAnyChecked:
        return !time && *checked >= 1;
    }
    // Not reached while the switch covers each rule; a rule added without a case would leave its
    // commands disabled.
    return false;
}

QList<int> RecordCommandIds()
{
    QList<int> commands;
    for (const RecordCommand& rule : kRules)
        commands << rule.command;
    return commands;
}
