#pragma once

// Exporting the checked records of the current kind to a CSV file: one header line and one line
// per record, each through the export-text writer, then the post-export processing when every
// record was written.

#include "core/records/record_id_lists.h"

#include <QString>

#include <functional>
#include <optional>

class CHourloomDoc;
class ExportTextWriter;
class QWidget;

/// What happens to the exported records once the file is complete (the main window's
/// post-export processing); it gets the identifiers written.
using AfterExport = std::function<int(const UnivDataRefCol& ids)>;

/// Writes the header and the rows of `ids` in list order, behind a user-name column when
/// `userName` is given. The number of rows written; 0 when a record is not in the document (the
/// lines before it stay written).
int ExportTimeRecordsCsv(const CHourloomDoc& document, const UnivDataRefCol& ids,
                         ExportTextWriter& writer, const std::optional<QString>& userName);
int ExportExpenseRecordsCsv(const CHourloomDoc& document, const UnivDataRefCol& ids,
                            ExportTextWriter& writer, const std::optional<QString>& userName);

/// Asks for the file (proposing the current kind's export name), creates it and writes the
/// records of the current kind with the process-wide format settings. When every record was
/// written without a write error, `afterExport` runs on `ids`. False when the file could not be
/// created; true when the export ran or the user cancelled.
bool ExportRecordsToFile(QWidget* owner, const CHourloomDoc& document, const UnivDataRefCol& ids,
                         bool userNameColumn, const AfterExport& afterExport);

/// The export command: the format dialog's export variant, then ExportRecordsToFile. Nothing
/// happens for an empty list.
void DoMainWndExportRawData(QWidget* owner, const CHourloomDoc& document, const UnivDataRefCol& ids,
                            const AfterExport& afterExport);
