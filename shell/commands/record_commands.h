#pragma once

// The bodies of the main window's record commands. Each takes the window that owns its dialogs
// and messages, works on the records of the document through the program's working records, and
// stores what the user confirmed.

#include "core/records/record_id_lists.h"

#include <QString>

#include <functional>
#include <memory>

class CDataTreeView;
class CHourloomDoc;
class ProgressWindow;
class QWidget;
class UpdateBroadcast;

/// The Yes/No question of the record commands, with No as the default; true for Yes.
bool AskRecordQuestion(QWidget* owner, int textId, int captionId);

/// The modal progress window of a loop over `count` records, stepping by one, with the title
/// and text of two string ids; null when none can be made.
std::unique_ptr<ProgressWindow> OpenRecordLoopProgress(QWidget* owner, int titleId, int textId,
                                                       bool cancel, qsizetype count);

/// What one pass of a removal loop did with its records.
struct RemovalOutcome {
    int removed = 0;     ///< taken off the database, the cache and the list
    int vanished = 0;    ///< another program had removed them; taken off the cache and the list
    bool failed = false; ///< the database refused one; it and the ones after it stay
};

/// The string ids of a removal loop: the progress window's title and text, the caption of its
/// messages and the message shown when a step failed.
struct RemovalTexts {
    int title;
    int wait;
    int caption;
    int stopped;
};

/// The loop of the commands that take records off the set shown (delete, move): a modal
/// progress window without Cancel, hint 12 for every identifier first, then `step` for the
/// identifiers in order, `batch` at a time, until one fails, and one hint 2 for all records
/// taken off. When a step failed, the views rebuild from the document (what stayed is shown
/// again) and the message says so; records that vanished are reported once at the end. The
/// number of records removed.
int RunRemovalLoop(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                   const UnivDataRefCol& ids, const RemovalTexts& texts, qsizetype batch,
                   const std::function<RemovalOutcome(const UnivDataRefCol&)>& step);

/// Properties of one time or expense record: a copy of it in the working record of its kind, its
/// dialog, and on OK the record stored over its row. The document's save result; 0 when the
/// document does not hold the record or the user cancelled.
int DoMainWndEditRecord(CHourloomDoc& document, QWidget* owner, const QString& id);

/// The Properties command over the checked rows: with one, DoMainWndEditRecord on it; with two
/// or more, a message that only one record can be edited; with none, nothing. The edit's
/// result, or 0.
int DoMainWndRecordProperties(CHourloomDoc& document, QWidget* owner, const UnivDataRefCol& ids);

/// A new time record through the time record dialog, added to the document on OK. Started now
/// or without times (`startNow`); following the working record (`subsequent`: its date kept
/// and its end as the new start); with `fromTemplate`, or when templates are always shown, it
/// starts from a chosen template and closing the templates without a choice drops it. Always 0.
int DoMainWndNewTimeRecord(CHourloomDoc& document, QWidget* owner, bool startNow = false,
                           bool subsequent = false, bool fromTemplate = false);

/// A new expense record through the expense record dialog, added to the document with a new
/// identifier on OK; from a chosen template with `fromTemplate` or when templates are always
/// shown (no choice, no record). Always 0.
int DoMainWndNewExpenseRecord(CHourloomDoc& document, QWidget* owner, bool fromTemplate = false);

/// A new time record after the first listed one. A stopwatch of that record is stopped first
/// when the configuration says so: its rounded time becomes the record's duration. With
/// `withTime` the record ends now (rounded by the end rounding) and is stored, and the new
/// record starts now; without, the record is stored only when a stopwatch was stopped, and the
/// new one takes its date and starts at its end. 0 when the record is not held or its store
/// failed; otherwise the new record's result (0).
int DoMainWndNewSubsequentRecord(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                                 const UnivDataRefCol& ids, bool withTime);

/// A new record of the kind shown with the fields of the context tree's selected path (today's
/// date when the path sets none), through the record dialog shown as for an edit, added on OK.
/// Nothing when the tree has no selected path below its root. Always 0.
int DoMainWndNewTreeContextRecord(CHourloomDoc& document, QWidget* owner,
                                  const CDataTreeView& tree);

/// Deletes the listed records of the kind and set shown, each with its stopwatch. Asks first
/// when `confirm` and the configuration's delete confirmation are on. The loop ends at the first
/// delete that fails, with a message; the records deleted before it stay deleted, and the views
/// show again what stayed. Always 0.
int DoMainWndDeleteRecords(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                           const UnivDataRefCol& ids, bool confirm);

/// Adds a copy of each listed record with a new identifier and every other value kept, to the
/// table of the kind and set shown. Asks first when the configuration's duplicate confirmation
/// is on. The loop ends at Cancel, at a record the document does not hold and at a failed add;
/// the copies made stay and are announced with one notice. Always 0.
int DoMainWndDuplicateRecords(CHourloomDoc& document, QWidget* owner, const UnivDataRefCol& ids);
