#pragma once

// The records a report runs over: the identifiers of its definition looked up in the document
// and put in the order of the definition's sort keys. Every report kind starts from them.

#include "core/document/record_sort.h"

#include <vector>

class CHourloomDoc;
class ReportDefinition;

/// Looks up each identifier of the definition's `RecordGuids`, in order, in the document's
/// records and, with more than one, sorts them by its `SortIds` with the comparator of the first
/// record's kind. False, with `records` emptied, when an identifier is no longer cached (the
/// record was deleted meanwhile).
bool ResolveReportRecords(const CHourloomDoc& document, const ReportDefinition& definition,
                          SortableRecCol& records);

/// `ResolveReportRecords` whose sort, when it computes its keys once per record, lets `visitor`
/// see every record in the order looked up and gives in `order`, for each place of the sorted
/// records, the place the record had in that order. `order` is left empty otherwise (a single
/// record, or keys compared pair by pair).
bool ResolveReportRecords(const CHourloomDoc& document, const ReportDefinition& definition,
                          SortableRecCol& records, recordsort::RecordVisitor& visitor,
                          recordsort::SortOrder& order);
