/*
 * Carries out the record commands: editing, creating, duplicating and deleting time and expense
 * records. Dialogs work on the application's one working record per kind, so each command fills
 * that record first, shows the dialog, and saves or adds the record to the document when the
 * dialog returns 1. The order matters because commands build on what the working record holds: a
 * subsequent record takes its date and start from it. Deleting and duplicating run over a list of
 * identifiers with a progress window, and the document collects the changes so that views are told
 * once at the end.
 */
#include "shell/commands/record_commands.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_window.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "entry/expense/expense_record_dialog.h"
#include "entry/time/record_time_setting.h"
#include "entry/time/time_record_dialog.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "shell/commands/template_commands.h"
#include "shell/context_tree/context_tree_view.h"

#include <algorithm>
#include <memory>

namespace {

/// Edits a stored record of either kind in the working record of its kind: the dialog's result.
int EditInWorkingRecord(const CVORec& stored, HourloomAppObject& app, QWidget* owner)
{
    // The record's real type chooses the branch, not the current record kind. The dialog receives
    // no record, just a mode, so the stored one must be copied into the working record before it
    // opens.
    if (const auto* time = dynamic_cast<const CTRecord*>(&stored)) {
        CTRecord* working = app.GetWorkingTimeRecord();
        // 2 differs from the 1 of an accepted dialog, so the caller saves nothing.
        if (!working)
            return 2;
        *working = *time;
        return ShowTimeRecordDlg(owner, time_dialog::kEdit);
    }
    if (const auto* expense = dynamic_cast<const CERecord*>(&stored)) {
        CERecord* working = app.GetWorkingExpenseRecord();
        if (!working)
            return 2;
        *working = *expense;
        return ShowExpenseRecordDlg(owner, expense_dialog::kEdit);
    }
    return 2;
}

// Makes the same choice as EditInWorkingRecord. It is called after an edit that returned 1, which
// proves that the working record exists.
const CVORec* WorkingRecordOf(const CVORec& stored, const HourloomAppObject& app)
{
    if (dynamic_cast<const CTRecord*>(&stored))
        return app.GetWorkingTimeRecord();
    return app.GetWorkingExpenseRecord();
}

} // namespace

int DoMainWndEditRecord(CHourloomDoc& document, QWidget* owner, const QString& id)
{
    HourloomAppObject* app = GetAppObject();
    const CVORec* stored = document.FindRecord(id);
    if (!stored || !app)
        return 0;
    if (EditInWorkingRecord(*stored, *app, owner) != 1)
        return 0;
    // The edited copy is saved under the identifier the command was given, replacing nothing until
    // the dialog was accepted.
    return document.SaveRecord(*WorkingRecordOf(*stored, *app), id, 1, 0, 1);
}

int DoMainWndRecordProperties(CHourloomDoc& document, QWidget* owner, const UnivDataRefCol& ids)
{
    if (ids.isEmpty())
        return 0;
    // Several records are refused with a message instead of silently editing the first.
    if (ids.size() > 1) {
        AppMessageBox(owner, GetResString(ids::IDS_SELECT_ONLY_ONE_RECORD),
                      GetResString(ids::IDS_RECORD_PROPERTIES_CAPTION), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    return DoMainWndEditRecord(document, owner, ids.first());
}

namespace {

/// A time of day on the 12-hour clock, as the record setters take it.
struct ClockReading {
    int hour = 0;
    int minute = 0;
    bool pm = false;
};

/// The working record's end, or midnight's zeros when it has none.
ClockReading EndOf(const CTRecord& record)
{
    ClockReading end;
    // Whatever a failed read left in the fields is replaced by zeros, so the caller needs no check
    // of its own.
    if (!record.GetEndTime(end.hour, end.minute, end.pm))
        end = {};
    return end;
}

ClockReading StartOf(const CTRecord& record)
{
    ClockReading start;
    if (!record.GetStartTime(start.hour, start.minute, start.pm))
        start = {};
    return start;
}

} // namespace

int DoMainWndNewTimeRecord(CHourloomDoc& document, QWidget* owner, bool startNow, bool subsequent,
                           bool fromTemplate)
{
    HourloomAppObject* app = GetAppObject();
    CTRecord* working = app ? app->GetWorkingTimeRecord() : nullptr;
    if (!working)
        return 0;
    // Taken before the reset, because a subsequent record stays on the date of the previous one.
    const CRecordDate keptDate = working->m_Date;
    if (subsequent) {
        // The working record still holds the previous record here, so its end must be read before
        // Reset. An end of 11:45 AM becomes the new start of 11:45 AM.
        const ClockReading previousEnd = EndOf(*working);
        working->Reset();
        working->m_Date = keptDate;
        working->SetStartTime(previousEnd.hour, previousEnd.minute, previousEnd.pm);
    } else {
        working->Reset();
    }
    // A template must not move a subsequent record off the previous record's date and end.
    const ClockReading keptStart = StartOf(*working);
    const TemplateStep templates = RunNewRecordTemplateStep(owner, kRecordKindTime, fromTemplate);
    // Giving up at the template step adds nothing, but the working record has already been reset.
    if (templates == TemplateStep::Dropped)
        return 0;
    // Without a chosen template the date and start set above still stand and need no restoring.
    if (subsequent && templates == TemplateStep::Chosen) {
        working->m_Date = keptDate;
        working->SetStartHour(keptStart.hour);
        working->SetStartMinute(keptStart.minute);
        working->SetStartPM(keptStart.pm);
    }
    // The identifier is given before the dialog, so a stopwatch started there stays with the
    // record that is added.
    working->GenUnique();
    const int mode = NewTimeRecordMode(startNow, subsequent, templates == TemplateStep::Chosen);
    // The last 0 keeps the identifier generated above; the expense commands pass 1 there and get a
    // new one on adding.
    if (ShowTimeRecordDlg(owner, mode) == 1)
        document.AddRecord(*working, 1, 0, 0);
    return 0;
}

int DoMainWndNewExpenseRecord(CHourloomDoc& document, QWidget* owner, bool fromTemplate)
{
    HourloomAppObject* app = GetAppObject();
    CERecord* working = app ? app->GetWorkingExpenseRecord() : nullptr;
    if (!working)
        return 0;
    working->Reset();
    const TemplateStep templates =
        RunNewRecordTemplateStep(owner, kRecordKindExpense, fromTemplate);
    if (templates == TemplateStep::Dropped)
        return 0;
    const int mode =
        templates == TemplateStep::Chosen ? expense_dialog::kFromTemplate : expense_dialog::kNew;
    // The stored record gets a new identifier as it is added.
    if (ShowExpenseRecordDlg(owner, mode) == 1)
        document.AddRecord(*working, 1, 0, 1);
    return 0;
}

namespace {

/// Stops the stopwatch of `record` when the configuration asks for it: its time, rounded by
/// the duration rounding, becomes the record's duration (the start stays) and the entry goes.
/// True when there was an entry to stop.
bool StopPreviousTimer(CTRecord& record)
{
    const CHLMAppCfg* config = GetAppCfg();
    GlobalTimerManager& timers = GetGlobalTimerManager();
    // Timers are found by record identifier; a negative index means that this record has none.
    const qsizetype index = timers.Find(record.GetId());
    if (!config || !config->m_bStopPreviousTimer || index < 0)
        return false;
    GlobalTimerEntry& entry = timers[index];
    // The time is brought up to date before the state becomes idle; an entry already idle keeps
    // the time it has.
    if (entry.m_nState == kTimerRunning || entry.m_nState == kTimerPaused) {
        entry.Advance();
        entry.m_nState = kTimerIdle;
    }
    // Copied out because the rounding changes its arguments, and because `entry` refers into the
    // list and is invalid after removeAt.
    int hours = entry.m_nHours;
    int minutes = entry.m_nMinutes;
    RoundByDurationSetting(hours, minutes);
    record.SetDuration(hours, minutes, false);
    timers.removeAt(index);
    return true;
}

} // namespace

int DoMainWndNewSubsequentRecord(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                                 const UnivDataRefCol& ids, bool withTime)
{
    HourloomAppObject* app = GetAppObject();
    CTRecord* working = app ? app->GetWorkingTimeRecord() : nullptr;
    const auto* stored =
        ids.isEmpty() ? nullptr : dynamic_cast<const CTRecord*>(document.FindRecord(ids.first()));
    // The cast also gives null for an expense record, so the command does nothing for one.
    if (!working || !stored)
        return 0;
    const QString id = ids.first();
    *working = *stored;
    // The working copy carries the stored identifier, which is how its stopwatch is found. Changes
    // go to this copy and reach the document through the save below.
    const bool stopped = StopPreviousTimer(*working);
    if (withTime)
        SetRecordTimeToNow(*working, kRecordTimeEnd);
    // The earlier record is saved just when its end or its duration changed; otherwise it is left
    // as stored.
    if (withTime || stopped) {
        // When the save fails, no new record is started.
        if (!document.SaveRecord(*working, id, 1, 0, 1))
            return 0;
        if (stopped) {
            // Views hear of the stopped stopwatch after the save, so they can read the new
            // duration from the document.
            const VORecPtrCol one{id};
            views.BroadcastUpdate(nullptr, HINT_TIMER_STOPPED, &one);
        }
    }
    // The working record still holds the earlier record, which the subsequent mode needs for date
    // and start. With `withTime` that mode is off: the earlier record has just ended now, and the
    // new one begins from a reset record with the start-now option.
    return DoMainWndNewTimeRecord(document, owner, true, !withTime, false);
}

int DoMainWndNewTreeContextRecord(CHourloomDoc& document, QWidget* owner, const CDataTreeView& tree)
{
    HourloomAppObject* app = GetAppObject();
    if (!app)
        return 0;
    const QDate today = Today();
    if (g_nRecordKind == kRecordKindTime) {
        CTRecord* working = app->GetWorkingTimeRecord();
        // A selection that cannot fill a record ends the command before a dialog opens.
        if (!working || !tree.FillTimeRecordFromSelection(*working))
            return 0;
        // A date taken from the tree selection is kept; today fills in just when there is none.
        if (!working->m_Date.IsSet())
            working->m_Date.Set(today.month(), today.day(), today.year());
        // As for other new time records, the identifier comes before the dialog so that a
        // stopwatch started there belongs to the added record. The expense branch below leaves it
        // to AddRecord.
        working->GenUnique();
        if (ShowTimeRecordDlg(owner, time_dialog::kEdit) == 1)
            document.AddRecord(*working, 1, 0, 0);
        return 0;
    }
    CERecord* working = app->GetWorkingExpenseRecord();
    if (!working || !tree.FillExpenseRecordFromSelection(*working))
        return 0;
    if (!working->m_Date.IsSet())
        working->m_Date.Set(today.month(), today.day(), today.year());
    if (ShowExpenseRecordDlg(owner, expense_dialog::kEdit) == 1)
        document.AddRecord(*working, 1, 0, 1);
    return 0;
}

namespace {

/// The table kind of the shown records: 0 time, 1 expense, 2 and 3 their archives.
int ShownTableKind()
{
    // The archive adds 2 to the kind: expenses in the archive give 1 + 2 = 3.
    return (g_nRecordKind == kRecordKindTime ? 0 : 1) + (g_nRecordSet == kRecordSetArchive ? 2 : 0);
}

void RemoveTimer(const QString& id)
{
    GlobalTimerManager& timers = GetGlobalTimerManager();
    const qsizetype entry = timers.Find(id);
    if (entry >= 0)
        timers.removeAt(entry);
}

} // namespace

bool AskRecordQuestion(QWidget* owner, int textId, int captionId)
{
    // No is the default button, so pressing Enter at once does not confirm. An answer other than
    // Yes gives false.
    return AppMessageBox(owner, GetResString(textId), GetResString(captionId),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::unique_ptr<ProgressWindow> OpenRecordLoopProgress(QWidget* owner, int titleId, int textId,
                                                       bool cancel, qsizetype count)
{
    const QString& title = GetResString(titleId);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(owner, title, cancel);
    // The window may be missing, and callers test for null too: the work goes on without a
    // progress display.
    if (progress) {
        progress->BeginModal(title, false);
        progress->SetText(GetResString(textId), {});
        // One step per record, so StepIt and a position counted in records both fit the range.
        progress->SetRange(0, static_cast<int>(count), 1);
    }
    return progress;
}

int RunRemovalLoop(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                   const UnivDataRefCol& ids, const RemovalTexts& texts, qsizetype batch,
                   const std::function<RemovalOutcome(const UnivDataRefCol&)>& step)
{
    std::unique_ptr<ProgressWindow> progress =
        OpenRecordLoopProgress(owner, texts.title, texts.wait, false, ids.size());
    if (progress)
        progress->PumpMessages(false);
    VORecPtrCol removing;
    removing.append(ids);
    // Views are told before the first removal, while the records still exist in the document.
    views.BroadcastUpdate(nullptr, HINT_RECORDS_REMOVING, &removing);
    if (progress)
        progress->PumpMessages(false);
    // Empties the pending list so that the flush after the loop reports just the changes of this
    // run.
    document.ClearPendingUpdates();
    RemovalOutcome total;
    // Five identifiers with a batch of 2 give slices of 2, 2 and 1, and positions 2, 4 and 5.
    // `batch` must be at least 1, or the loop would not advance. A failure ends it after the
    // current slice.
    for (qsizetype first = 0; first < ids.size() && !total.failed; first += batch) {
        const RemovalOutcome done = step(ids.mid(first, batch));
        // Counted before the failure is looked at, so what a failing slice did remove is in the
        // total.
        total.removed += done.removed;
        total.vanished += done.vanished;
        total.failed = done.failed;
        if (progress) {
            progress->SetPos(static_cast<int>(std::min(first + batch, ids.size())));
            progress->PumpMessages(false);
        }
    }
    // Runs after a failure as well, since earlier slices may have removed records.
    document.FlushPendingUpdates(nullptr, HINT_RECORDS_REMOVED);
    // Closed before the messages below, so that they do not appear over a progress window.
    if (progress)
        progress->DestroyWindow();
    if (total.failed) {
        // The views were told that every record would go: they show again what stayed.
        views.BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
        AppMessageBox(owner, GetResString(texts.stopped), GetResString(texts.caption),
                      MB_OK | MB_ICONSTOP);
    }
    // Records already gone count neither as failures nor as removed. This message can follow the
    // one about a stop.
    if (total.vanished > 0) {
        AppMessageBox(
            owner, FormatText(GetResString(ids::IDS_RECORDS_REMOVED_ELSEWHERE), {total.vanished}),
            GetResString(texts.caption), MB_OK | MB_ICONINFORMATION);
    }
    return total.removed;
}

int DoMainWndDeleteRecords(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                           const UnivDataRefCol& ids, bool confirm)
{
    const CHLMAppCfg* config = GetAppCfg();
    // Without a configuration, or with `confirm` false, the deletion starts without a question.
    if (confirm && config && config->m_bConfirmDelete &&
        !AskRecordQuestion(owner, ids::IDS_DELETE_SELECTED_RECORDS, ids::IDS_DELETE_RECORD_CAPTION))
        return 0;
    // Read once before the loop, which pumps messages, so that each deletion goes to the same
    // table even if the shown kind or set changed meanwhile.
    const int tableKind = ShownTableKind();
    const RemovalTexts texts{ids::IDS_DELETING, ids::IDS_DELETING_PLEASE_WAIT,
                             ids::IDS_DELETE_RECORD_CAPTION, ids::IDS_DELETE_STOPPED};
    // The batch of 1 is what lets the step take one.first() as its whole slice.
    RunRemovalLoop(
        document, owner, views, ids, texts, 1, [&document, tableKind](const UnivDataRefCol& one) {
            RemovalOutcome outcome;
            bool vanished = false;
            outcome.failed = !document.DeleteRecord(tableKind, one.first(), 0, &vanished);
            if (!outcome.failed) {
                // The stopwatch goes for a vanished record too, as it would otherwise outlive its
                // record. A failed deletion keeps it.
                RemoveTimer(one.first());
                (vanished ? outcome.vanished : outcome.removed) = 1;
            }
            return outcome;
        });
    return 0;
}

int DoMainWndDuplicateRecords(CHourloomDoc& document, QWidget* owner, const UnivDataRefCol& ids)
{
    const CHLMAppCfg* config = GetAppCfg();
    if (config && config->m_bConfirmDuplicate &&
        !AskRecordQuestion(owner, ids::IDS_DUPLICATE_SELECTED_RECORDS,
                           ids::IDS_DUPLICATE_RECORD_CAPTION))
        return 0;
    std::unique_ptr<ProgressWindow> progress = OpenRecordLoopProgress(
        GetMainWnd(), ids::IDS_COPYING, ids::IDS_COPYING_PLEASE_WAIT, true, ids.size());
    // Pending updates start empty here; the copies are then announced together by the flush below
    // instead of one by one.
    document.ClearPendingUpdates();
    for (const QString& id : ids) {
        if (progress) {
            // Stepped before the copy is made: a cancel noticed at the third record shows position
            // 3 with two copies made.
            progress->StepIt();
            // Messages must be handled here, or a click on Cancel would not be noticed by the test
            // that follows.
            progress->PumpMessages(true);
            if (progress->IsCancelled()) {
                AppMessageBox(owner, GetResString(ids::IDS_COPY_OPERATION_CANCELED),
                              GetResString(ids::IDS_COPYING), MB_OK | MB_ICONINFORMATION);
                // Leaves the loop, not the function, so the copies already made stay and are still
                // announced, and the window is closed.
                break;
            }
        }
        const CVORec* record = document.FindRecord(id);
        // A record that is gone or cannot be added ends the run; earlier copies stay. The last 1
        // gives the copy its own identifier.
        if (!record || !document.AddRecord(*record, 0, 0, 1))
            break;
    }
    if (!ids.isEmpty())
        document.FlushPendingUpdates(nullptr, HINT_RECORDS_ADDED);
    if (progress)
        progress->DestroyWindow();
    return 0;
}
