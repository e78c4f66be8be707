/*
 * Maps QuickNav commands to fields of the time and expense filters and reads or changes those
 * fields. One constant table gives the field and picker title of a command per record kind. The
 * look-ups TextOf and FlagOf turn a field id into a pointer into the given filter, or null when
 * that kind lacks the field. The templates SetCriterion, CriterionActive and ResetCriteria build
 * on these so that both filter types share one logic, and the public overloads just choose the
 * type.
 */
#include "shell/commands/quicknav_filters.h"

#include "core/document/record_filters.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

using namespace ids;
// Each row holds the command, its time and expense fields, then its time and expense terms.
// ID_QUICKNAV_BILLABLE filters field 35 under title 107 for time, and field 56 under title 126 for
// expenses. Zeros come in pairs: a kind without the field has no term either.
constexpr QuickNavField kFields[] = {
    {ID_QUICKNAV_PICK_CLIENT, 16, 16, 99, 99},     {ID_QUICKNAV_PICK_PROJECT, 17, 17, 100, 100},
    {ID_QUICKNAV_PICK_SUBPROJECT, 32, 0, 101, 0},  {ID_QUICKNAV_PICK_TASK, 33, 0, 102, 0},
    {ID_QUICKNAV_PICK_DESCRIPTION, 0, 68, 0, 121}, {ID_QUICKNAV_PICK_PAYMENT, 0, 71, 0, 122},
    {ID_QUICKNAV_BILLABLE, 35, 56, 107, 126},      {ID_QUICKNAV_BILLED, 36, 57, 108, 127},
    {ID_QUICKNAV_REIMBURSABLE, 0, 64, 0, 129},     {ID_QUICKNAV_REIMBURSED, 0, 65, 0, 130},
    {ID_QUICKNAV_RECEIPT, 0, 66, 0, 128},          {ID_QUICKNAV_EXPORTED, 99, 99, 145, 145},
};

// The union of the ids in the two FlagOf functions; a new flag field belongs in both places.
constexpr int kFlagFields[] = {35, 36, 56, 57, 64, 65, 66, 99};

// The pointer leads into `filter` itself, so writing through it changes the filter and it is valid
// no longer than that object.
QString* TextOf(TimeRecordFilter& filter, int fieldId)
{
    switch (fieldId) {
    case 16:
        return &filter.m_strClient;
    case 17:
        return &filter.m_strProject;
    case 32:
        return &filter.m_strSubproject;
    case 33:
        return &filter.m_strTask;
    default:
        return nullptr;
    }
}

QString* TextOf(ExpenseRecordFilter& filter, int fieldId)
{
    switch (fieldId) {
    case 16:
        return &filter.m_strClient;
    case 17:
        return &filter.m_strProject;
    case 68:
        return &filter.m_strDescription;
    case 71:
        return &filter.m_strPayment;
    default:
        return nullptr;
    }
}

int* FlagOf(TimeRecordFilter& filter, int fieldId)
{
    switch (fieldId) {
    case 35:
        return &filter.m_nBillable;
    case 36:
        return &filter.m_nBilled;
    case 99:
        return &filter.m_nExported;
    default:
        return nullptr;
    }
}

int* FlagOf(ExpenseRecordFilter& filter, int fieldId)
{
    switch (fieldId) {
    case 56:
        return &filter.m_nBillable;
    case 57:
        return &filter.m_nBilled;
    case 64:
        return &filter.m_nReimbursable;
    case 65:
        return &filter.m_nReimbursed;
    case 66:
        return &filter.m_nReceipt;
    case 99:
        return &filter.m_nExported;
    default:
        return nullptr;
    }
}

// Compares with the same resource texts that name the choices, so the match follows the program's
// language. Other text gives nothing rather than a default.
std::optional<int> FlagChoice(const QString& choice)
{
    if (choice == GetResString(IDS_ANY))
        return kFilterFlagAny;
    if (choice == GetResString(IDS_PICKER_YES))
        return kFilterFlagSet;
    if (choice == GetResString(IDS_PICKER_NO))
        return kFilterFlagClear;
    return std::nullopt;
}

template <class Filter>
bool SetCriterion(Filter& filter, int fieldId, const QString& choice)
{
    if (choice.isEmpty())
        return false;
    // Text fields are tried first and take the choice as it is. The "any" text is stored
    // literally, which is what CriterionActive later compares with.
    if (QString* text = TextOf(filter, fieldId)) {
        *text = choice;
        filter.m_bMatchExact = 1;
        filter.m_bMatchCase = 1;
        return true;
    }
    int* flag = FlagOf(filter, fieldId);
    const std::optional<int> value = FlagChoice(choice);
    // Field and choice are both checked before the write, so a refusal cannot leave a half-changed
    // filter.
    if (!flag || !value)
        return false;
    *flag = *value;
    return true;
}

template <class Filter>
bool CriterionActive(const Filter& filter, int fieldId)
{
    // The look-ups hand out fields to change; a copy (shared texts) is read through them.
    Filter readable = filter;
    if (const QString* text = TextOf(readable, fieldId))
        return *text != GetResString(IDS_ANY);
    const int* flag = FlagOf(readable, fieldId);
    return flag && *flag != kFilterFlagAny;
}

template <class Filter>
void ResetCriteria(Filter& filter)
{
    // Copies just the RecordQuery base out of the filter, since Reset works on the whole object.
    // Assigning it back through the base reference restores that part and leaves the derived
    // criteria reset.
    const RecordQuery head = filter;
    filter.Reset();
    static_cast<RecordQuery&>(filter) = head;
}

} // namespace

const QuickNavField* FindQuickNavField(int commandId)
{
    for (const QuickNavField& field : kFields) {
        if (field.commandId == commandId)
            return &field;
    }
    return nullptr;
}

int QuickNavFieldOf(const QuickNavField& field, int recordKind)
{
    return recordKind == kRecordKindTime ? field.timeField : field.expenseField;
}

bool IsQuickNavFieldEnabled(const QuickNavField& field, int recordKind)
{
    return QuickNavFieldOf(field, recordKind) != 0;
}

int QuickNavPickerTerm(int fieldId)
{
    // The first match in either column wins. This is unambiguous because the ids shared by both
    // kinds, 16, 17 and 99, have the same term in both columns. Field 56 is found in the expense
    // column and gives 126; field 0 meets a zero entry and gives 0.
    for (const QuickNavField& field : kFields) {
        if (field.timeField == fieldId)
            return field.timeTerm;
        if (field.expenseField == fieldId)
            return field.expenseTerm;
    }
    return 0;
}

bool IsQuickNavFlagField(int fieldId)
{
    return std::find(std::begin(kFlagFields), std::end(kFlagFields), fieldId) !=
           std::end(kFlagFields);
}

void SetQuickNavAll(RecordQuery& query)
{
    // The period kind and the by-date flag change together, so the query no longer limits by date
    // while its date texts stay available.
    query.m_nPeriodKind = RecordQuery::kAll;
    query.m_bByDate = 0;
    query.m_strDescription = GetResString(IDS_ALL);
}

void ResetQuickNavCriteria(TimeRecordFilter& filter)
{
    ResetCriteria(filter);
}

void ResetQuickNavCriteria(ExpenseRecordFilter& filter)
{
    ResetCriteria(filter);
}

bool SetQuickNavCriterion(TimeRecordFilter& filter, int fieldId, const QString& choice)
{
    return SetCriterion(filter, fieldId, choice);
}

bool SetQuickNavCriterion(ExpenseRecordFilter& filter, int fieldId, const QString& choice)
{
    return SetCriterion(filter, fieldId, choice);
}

bool IsQuickNavCriterionActive(const TimeRecordFilter& filter, int fieldId)
{
    return CriterionActive(filter, fieldId);
}

bool IsQuickNavCriterionActive(const ExpenseRecordFilter& filter, int fieldId)
{
    return CriterionActive(filter, fieldId);
}
