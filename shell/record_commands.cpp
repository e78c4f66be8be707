#include "shell/record_commands.h"

#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "entry/time_record_dialog.h"
#include "shell/template_commands.h"

int DoMainWndEditRecord(CHourloomDoc& document, QWidget* owner, const QString& id)
{
    HourloomAppObject* app = GetAppObject();
    const auto* stored = dynamic_cast<const CTRecord*>(document.FindRecord(id));
    CTRecord* working = app ? app->GetWorkingTimeRecord() : nullptr;
    if (!stored || !working)
        return 0;
    *working = *stored;
    if (ShowTimeRecordDlg(owner, time_dialog::kEdit) != 1)
        return 0;
    return document.SaveRecord(*working, id, 1, 0, 1);
}

int DoMainWndNewTimeRecord(CHourloomDoc& document, QWidget* owner, bool fromTemplate)
{
    HourloomAppObject* app = GetAppObject();
    CTRecord* working = app ? app->GetWorkingTimeRecord() : nullptr;
    if (!working)
        return 0;
    working->Reset();
    const TemplateStep templates = RunNewRecordTemplateStep(owner, kRecordKindTime, fromTemplate);
    if (templates == TemplateStep::Dropped)
        return 0;
    // The identifier is given before the dialog, so a stopwatch started there stays with the
    // record that is added.
    working->GenUnique();
    const int mode = NewTimeRecordMode(false, false, templates == TemplateStep::Chosen);
    if (ShowTimeRecordDlg(owner, mode) == 1)
        document.AddRecord(*working, 1, 0, 0);
    return 0;
}
