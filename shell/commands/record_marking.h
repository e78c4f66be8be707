#pragma once

// Marking the checked records (billable, billed, reimbursable, reimbursed, with receipt,
// exported, not exported) and moving them between the active and the archive set. Both run
// over an identifier list under a modal progress window, store record by record, and announce
// all changed records with one notice at the end.

#include "core/records/record_id_lists.h"

class CHourloomDoc;
class CVORec;
class QWidget;
class UpdateBroadcast;

/// Mark kinds, in the order of their commands.
enum class MarkKind {
    Billable = 0,
    Billed = 1,
    Reimbursable = 2,
    Reimbursed = 3,
    Receipt = 4,
    Exported = 5,
    NotExported = 6,
};

/// The mark kind of a mark command, or -1 for any other command.
int MarkKindOfCommand(int commandId);

/// Sets the flags of `kind` on a time or expense record. False, with the record unchanged, when
/// it is to be skipped: the flag is already as the mark wants it, or the kind does not apply
/// to the record (reimbursable, reimbursed and receipt on a time record). Marking never clears
/// a flag but the exported flag of "not exported"; billed and reimbursed also set billable and
/// reimbursable.
bool ApplyMark(MarkKind kind, CVORec& record);

/// Marks every listed record the document holds; each changed record is stored at once. The
/// loop ends at Cancel, at the first identifier the document does not hold and at the first
/// store that fails; what was stored before stays and is announced. Asks first when `confirm`
/// and the configuration's mark confirmation are on. The number of records stored.
int MarkRecords(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views, MarkKind kind,
                const UnivDataRefCol& ids, bool confirm);

/// Moves every listed record from the set shown (g_nRecordSet) to the other one, each in a
/// transaction of its own. A record that another program removed meanwhile is taken off the
/// list and reported once at the end; the others go on. A move the database refuses ends the
/// loop with a message: that record stays where it was, and the views show it again. Asks
/// first when `confirm`. The number of records moved.
int MoveRecords(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                const UnivDataRefCol& ids, bool confirm);
