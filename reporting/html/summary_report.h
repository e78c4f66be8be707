#pragma once

// The summary report: the records of a definition grouped by its "Summarize by" columns, with
// its "Summarize fields" columns added up per group and over all groups, written as an HTML
// page into the document's report buffer.

#include "core/document/record_sort.h"

#include <functional>
#include <memory>

class CHTMLReportBuffer;
class CHourloomDoc;
class ProgressWindow;
class QString;
class QWidget;
class ReportDefinition;
class SummaryResult;

/// Runs the summary of the definition's `RecordGuids` under a progress window owned by
/// `mainFrame`, writes the page into the document's buffer and calls `showReport`. 1 when the
/// page was shown, or when the definition lacks key or sum columns (the user is told); 0, with
/// the buffer unchanged, when a record is no longer there or the user cancelled.
int GenerateSummaryReport(QWidget* mainFrame, CHourloomDoc& document,
                          const ReportDefinition& definition,
                          const std::function<void()>& showReport);

/// A modal progress window titled "Generating" with Cancel, over `count` steps, showing `text`;
/// null when none could be opened.
std::unique_ptr<ProgressWindow> OpenGeneratingProgress(QWidget* owner, qsizetype count,
                                                       const QString& text);

/// Merges the summary rows of the sorted records into `result`'s groups, stepping `progress`
/// (which may be null) once per record. False when the user cancelled.
bool SummarizeRecords(const SortableRecCol& records, const ReportDefinition& definition,
                      SummaryResult& result, ProgressWindow* progress);

/// Replaces the buffer's page with the summary: title block, header, the table of groups, the
/// totals and the footer. Always 1.
int WriteSummaryReportHtml(CHTMLReportBuffer& buffer, const SummaryResult& result);
