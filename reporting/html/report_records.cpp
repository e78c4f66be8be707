/*
 * Turns a definition's identifiers into sorted records: look them up, choose a comparator by the
 * first record's class, then merge sort. Both public overloads take this one path and differ only
 * in passing a visitor and an order, which must come together.
 */
#include "reporting/html/report_records.h"

#include "core/document/document.h"
#include "core/document/record_comparators.h"
#include "core/document/report_definition.h"
#include "core/records/time_record.h"

namespace {

template <class Comparator>
void SortRecords(SortableRecCol& records, const CReportSortIdCol& keys,
                 recordsort::RecordVisitor* visitor, recordsort::SortOrder* order)
{
    Comparator comparator;
    comparator.append(keys);
    if (visitor) {
        MergeSortRecordsWithOrder(records, comparator, *visitor, *order);
    } else {
        // The bounds are inclusive: five records are sorted from 0 to 4.
        MergeSortRecords(records, comparator, 0, records.size() - 1);
    }
}

bool Resolve(const CHourloomDoc& document, const ReportDefinition& definition,
             SortableRecCol& records, recordsort::RecordVisitor* visitor,
             recordsort::SortOrder* order)
{
    records.clear();
    // Emptied before the lookup, so a failure or a single record leaves no order from an earlier
    // run.
    if (order) {
        order->clear();
    }
    // A negative result is the success case; otherwise the partial list is dropped.
    if (document.FindRecords(definition.RecordGuids, records) >= 0) {
        records.clear();
        return false;
    }
    if (records.size() > 1) {
        // The first record decides for all, so the list must hold one kind.
        if (records.first()->GetRuntimeClass() == &CTRecord::classCTRecord) {
            SortRecords<CTRecordComparator>(records, definition.SortIds, visitor, order);
        } else {
            SortRecords<CERecordComparator>(records, definition.SortIds, visitor, order);
        }
    }
    return true;
}

} // namespace

bool ResolveReportRecords(const CHourloomDoc& document, const ReportDefinition& definition,
                          SortableRecCol& records)
{
    return Resolve(document, definition, records, nullptr, nullptr);
}

bool ResolveReportRecords(const CHourloomDoc& document, const ReportDefinition& definition,
                          SortableRecCol& records, recordsort::RecordVisitor& visitor,
                          recordsort::SortOrder& order)
{
    return Resolve(document, definition, records, &visitor, &order);
}
