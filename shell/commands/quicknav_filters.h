#pragma once

// What each QuickNav command changes in a copy of the current record kind's filter: the
// period commands, the reset that keeps the period, and the field filters on one text or flag.

#include <QString>

class ExpenseRecordFilter;
class RecordQuery;
class TimeRecordFilter;

/// The field a QuickNav field command filters on in each record kind (0 where the command does
/// not apply to the kind), and the term that titles its picker in each kind.
struct QuickNavField {
    int commandId;
    int timeField;
    int expenseField;
    int timeTerm;
    int expenseTerm;
};

/// The field command `commandId`, or null for another command.
const QuickNavField* FindQuickNavField(int commandId);

/// Whether a field command is enabled in a record kind: it filters a field the kind has.
bool IsQuickNavFieldEnabled(const QuickNavField& field, int recordKind);

/// The field that a field command filters on in a record kind; 0 when the kind has none.
int QuickNavFieldOf(const QuickNavField& field, int recordKind);

/// The term id that titles the picker of a field id; 0 for a field QuickNav does not filter.
int QuickNavPickerTerm(int fieldId);

/// Whether a field id names a flag (picked as "... any", "yes" or "no") rather than a text.
bool IsQuickNavFlagField(int fieldId);

/// Period "All": every date, the from and to texts and the criteria kept.
void SetQuickNavAll(RecordQuery& query);

/// Every criterion back to "any" with the head (dates, period, match flags, description) kept.
void ResetQuickNavCriteria(TimeRecordFilter& filter);
void ResetQuickNavCriteria(ExpenseRecordFilter& filter);

/// Sets one field's criterion from the picker's choice: a text field takes the text and makes
/// every text criterion match whole and with case; a flag field takes "... any" (any), "yes"
/// (set) or "no" (clear). False, with the filter unchanged, for an empty choice, a field the
/// kind does not have, or a flag choice it does not know.
bool SetQuickNavCriterion(TimeRecordFilter& filter, int fieldId, const QString& choice);
bool SetQuickNavCriterion(ExpenseRecordFilter& filter, int fieldId, const QString& choice);

/// Whether the field's criterion narrows the filter: a text other than "... any", a flag other
/// than any. False for a field the kind does not have.
bool IsQuickNavCriterionActive(const TimeRecordFilter& filter, int fieldId);
bool IsQuickNavCriterionActive(const ExpenseRecordFilter& filter, int fieldId);
