#pragma once

// Importing a record CSV file into the shown set: every readable line becomes a new record of
// the current kind. Lines that cannot be read are reported one by one (Abort, Retry, Ignore).
// Records are stored in batches, each in one transaction, so a failure or a cancel leaves every
// record either imported or not; the closing message says how many were.

class CHourloomDoc;
class ImportRecordReader;
class QWidget;

/// The records of an open file added to `document`, under the cancellable progress window; the
/// number of records imported. `version` is 4 (current) or 2 (R7).
int ImportRecordLines(QWidget* owner, CHourloomDoc& document, ImportRecordReader& reader,
                      int version);

/// Asks for the file, imports it and shows the completion message. False when the file could
/// not be opened.
bool ImportRecordsFromFile(QWidget* owner, CHourloomDoc& document, int version);

/// The import commands: the format dialog's import variant, then ImportRecordsFromFile.
void DoMainWndImportRawData(QWidget* owner, CHourloomDoc& document);
void DoMainWndImportRawDataR7(QWidget* owner, CHourloomDoc& document);
