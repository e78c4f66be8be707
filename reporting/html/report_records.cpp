#include "reporting/html/report_records.h"

#include "core/document/document.h"
#include "core/document/record_comparators.h"
#include "core/document/report_definition.h"
#include "core/records/time_record.h"

namespace {

template <class Comparator>
void SortRecords(SortableRecCol& records, const CReportSortIdCol& keys)
{
    Comparator comparator;
    comparator.append(keys);
    MergeSortRecords(records, comparator, 0, records.size() - 1);
}

} // namespace

bool ResolveReportRecords(const CHourloomDoc& document, const ReportDefinition& definition,
                          SortableRecCol& records)
{
    records.clear();
    if (document.FindRecords(definition.RecordGuids, records) >= 0) {
        records.clear();
        return false;
    }
    if (records.size() > 1) {
        if (records.first()->GetRuntimeClass() == &CTRecord::classCTRecord) {
            SortRecords<CTRecordComparator>(records, definition.SortIds);
        } else {
            SortRecords<CERecordComparator>(records, definition.SortIds);
        }
    }
    return true;
}
