#pragma once

// Adding a record that the user has just made (in a record dialog, from a template, or as a
// copy) to the document, as the record commands of the main window do.

class CERecord;
class CHourloomDoc;
class CTRecord;

/// Stores a copy of `record` as a new record of the current record set and tells the views at
/// once (hint 0). Unless `keepId` or `keepIdToo` is set, `record` first gets a new identifier,
/// which the caller then sees; a caller whose record already has running parts (a stopwatch)
/// tied to its identifier keeps it. True when the document stored the record; on a database
/// failure the document has shown the error and holds nothing new.
bool AddNewTimeRecord(CHourloomDoc& document, CTRecord& record, bool keepId, bool keepIdToo);

/// The same for an expense record, with one flag that keeps the identifier.
bool AddNewExpenseRecord(CHourloomDoc& document, CERecord& record, bool keepId);
