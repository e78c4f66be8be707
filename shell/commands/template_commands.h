#pragma once

// The record templates in the main window's commands: the templates step before a new record,
// the record dialog mode it leads to, and the Record Templates command.

class QWidget;

/// The time record dialog's mode for a new record: started now or not, following a previous
/// record or not, from a template or not.
int NewTimeRecordMode(bool startNow, bool subsequent, bool withTemplate);

enum class TemplateStep {
    Skipped, ///< templates are not shown for this new record
    Chosen,  ///< the working record was filled from a template or "... blank"
    Dropped  ///< the user closed the templates without choosing: no new record
};

/// Before a new record of `kind` (1 time, 2 expense): shows the templates in select mode when
/// the "always show templates" option is on or `fromTemplate` is set.
TemplateStep RunNewRecordTemplateStep(QWidget* owner, int kind, bool fromTemplate);

/// The Record Templates command: the templates of the current record kind in manage mode.
/// Always 0.
int DoMainWndRecordTemplates(QWidget* owner);
