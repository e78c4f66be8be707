#pragma once

// The records a report runs over: the identifiers of its definition looked up in the document
// and put in the order of the definition's sort keys. Every report kind starts from them.

#include "core/document/record_sort.h"

class CHourloomDoc;
class ReportDefinition;

/// Looks up each identifier of the definition's `RecordGuids`, in order, in the document's
/// records and, with more than one, sorts them by its `SortIds` with the comparator of the first
/// record's kind. False, with `records` emptied, when an identifier is no longer cached (the
/// record was deleted meanwhile).
bool ResolveReportRecords(const CHourloomDoc& document, const ReportDefinition& definition,
                          SortableRecCol& records);
