#pragma once

// The bodies of the main window's record commands. Each takes the window that owns its dialogs
// and messages, works on the records of the document through the program's working records, and
// stores what the user confirmed.

#include <QString>

class CHourloomDoc;
class QWidget;

/// Properties of one time or expense record: a copy of it in the working record of its kind, its
/// dialog, and on OK the record stored over its row. The document's save result; 0 when the
/// document does not hold the record or the user cancelled.
int DoMainWndEditRecord(CHourloomDoc& document, QWidget* owner, const QString& id);

/// A new time record through the time record dialog, added to the document on OK. Always 0.
int DoMainWndNewTimeRecord(CHourloomDoc& document, QWidget* owner);

/// A new expense record through the expense record dialog, added to the document with a new
/// identifier on OK. Always 0.
int DoMainWndNewExpenseRecord(CHourloomDoc& document, QWidget* owner);
