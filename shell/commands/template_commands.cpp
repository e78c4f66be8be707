/*
 * Brings the record templates into the main window's commands: it picks the dialog mode for a new
 * time record and runs the templates dialog for choosing or managing.
 */
#include "shell/commands/template_commands.h"

#include "core/config/app_config.h"
#include "core/records/record_mode.h"
#include "entry/templates/record_templates_dialog.h"
#include "entry/time/time_record_rules.h"

int NewTimeRecordMode(bool startNow, bool subsequent, bool withTemplate)
{
    using namespace time_dialog;
    // Here subsequent has no effect: (false, true, true) gives kFromTemplate just as (false,
    // false, true) does.
    if (!startNow)
        return withTemplate ? kFromTemplate : kNew;
    if (subsequent)
        return withTemplate ? kTemplateStartsAtEnd : kNextStartsAtEnd;
    return withTemplate ? kTemplateStartsNow : kNextStartsNow;
}

TemplateStep RunNewRecordTemplateStep(QWidget* owner, int kind, bool fromTemplate)
{
    const CHLMAppCfg* config = GetAppCfg();
    // Without a configuration the option counts as off.
    if (!fromTemplate && !(config && config->m_bAlwaysShowTemplates))
        return TemplateStep::Skipped;
    CTemplatesDlg templates(owner, kind, 1);
    return templates.DoModal() == 1 ? TemplateStep::Chosen : TemplateStep::Dropped;
}

int DoMainWndRecordTemplates(QWidget* owner)
{
    // The record dialogs opened from the templates may change the clock flag; the command
    // gives it back as it found it.
    CHLMAppCfg* config = GetAppCfg();
    const bool clock24 = config && config->m_b24Hour;
    const int kind = g_nRecordKind == kRecordKindExpense ? record_templates::kExpenseKind
                                                         : record_templates::kTimeKind;
    CTemplatesDlg templates(owner, kind, 0);
    templates.DoModal();
    // Fetched again because the pointer from before the dialog is not relied on afterwards;
    // without a configuration nothing is restored.
    if ((config = GetAppCfg()))
        config->m_b24Hour = clock24;
    return 0;
}
