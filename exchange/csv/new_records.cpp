#include "exchange/csv/new_records.h"

#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"

namespace {

bool AddNew(CHourloomDoc& document, CVORec& record, bool newId)
{
    if (newId) {
        record.GenUnique();
    }
    // The document stores and caches its own copy, so later changes to the caller's record
    // (usually the working record of a dialog) never reach it.
    return document.AddRecord(record, 1, 0, 0) == 1;
}

} // namespace

bool AddNewTimeRecord(CHourloomDoc& document, CTRecord& record, bool keepId, bool keepIdToo)
{
    return AddNew(document, record, !keepId && !keepIdToo);
}

bool AddNewExpenseRecord(CHourloomDoc& document, CERecord& record, bool keepId)
{
    return AddNew(document, record, !keepId);
}
