#pragma once

// Copying the checked records to the clipboard as plain text: once as comma-separated lines
// with a header (for spreadsheets), once as a readable block per record (for mail and notes).

#include "core/records/record_id_lists.h"

#include <QString>

class CERecord;
class CHourloomDoc;
class CTRecord;
class QWidget;

/// Where the copies go: the system clipboard, or a test's stand-in.
class ClipboardTarget {
public:
    virtual ~ClipboardTarget() = default;
    /// True when the clipboard now holds `text`.
    virtual bool PutText(const QString& text) = 0;
};

/// Installs `target` (null brings back the system clipboard); returns the one it replaces.
ClipboardTarget* SetClipboardTarget(ClipboardTarget* target);

/// The readable block of one record: a line per field, each ending in CR LF, and an empty line.
QString FormatTimeRecordText(const CTRecord& record);
QString FormatExpenseRecordText(const CERecord& record);

/// The header and a row per record of the current kind, with the double quote, the comma and
/// CR LF (left in the process-wide settings); a missing record ends the rows, and what was
/// built is copied.
void DoMainWndCopyRecordsCsv(QWidget* owner, const CHourloomDoc& document,
                             const UnivDataRefCol& ids);
/// The readable blocks of the records; a missing record leaves the clipboard as it was.
void DoMainWndCopyRecordsText(QWidget* owner, const CHourloomDoc& document,
                              const UnivDataRefCol& ids);
