#include "shell/record_commands.h"

#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "entry/expense_record_dialog.h"
#include "entry/time_record_dialog.h"

namespace {

/// Edits a stored record of either kind in the working record of its kind: the dialog's result.
int EditInWorkingRecord(const CVORec& stored, HourloomAppObject& app, QWidget* owner)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&stored)) {
        CTRecord* working = app.GetWorkingTimeRecord();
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
    return document.SaveRecord(*WorkingRecordOf(*stored, *app), id, 1, 0, 1);
}

int DoMainWndNewTimeRecord(CHourloomDoc& document, QWidget* owner)
{
    HourloomAppObject* app = GetAppObject();
    CTRecord* working = app ? app->GetWorkingTimeRecord() : nullptr;
    if (!working)
        return 0;
    working->Reset();
    // The identifier is given before the dialog, so a stopwatch started there stays with the
    // record that is added.
    working->GenUnique();
    if (ShowTimeRecordDlg(owner, time_dialog::kNew) == 1)
        document.AddRecord(*working, 1, 0, 0);
    return 0;
}

int DoMainWndNewExpenseRecord(CHourloomDoc& document, QWidget* owner)
{
    HourloomAppObject* app = GetAppObject();
    CERecord* working = app ? app->GetWorkingExpenseRecord() : nullptr;
    if (!working)
        return 0;
    working->Reset();
    // The stored record gets a new identifier as it is added.
    if (ShowExpenseRecordDlg(owner, expense_dialog::kNew) == 1)
        document.AddRecord(*working, 1, 0, 1);
    return 0;
}
