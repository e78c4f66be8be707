#pragma once

// Importing a record CSV file into the shown set: every readable line becomes a new record of
// the current kind. Lines that cannot be read are reported one by one (Abort, Retry, Ignore).
// The records read are stored together in one transaction, so a failure, a full disk or a
// killed program leaves the database as it was; the closing message says how many were stored.

#include "exchange/csv/import_record_reader.h"

class CHourloomDoc;
class QWidget;

/// The records of an open file added to `document`, under the cancellable progress window.
/// `version` is 4 (current) or 2 (R7). An empty line ends the import; lines after it are
/// counted, not read. Abort and Cancel store the records read before them.
ImportResult ImportRecordLines(QWidget* owner, CHourloomDoc& document, ImportRecordReader& reader,
                               int version);

/// Asks for the file, imports it and shows the completion message. False when the file could
/// not be opened.
bool ImportRecordsFromFile(QWidget* owner, CHourloomDoc& document, int version);

/// The import commands: the format dialog's import variant, then ImportRecordsFromFile.
void DoMainWndImportRawData(QWidget* owner, CHourloomDoc& document);
void DoMainWndImportRawDataR7(QWidget* owner, CHourloomDoc& document);
