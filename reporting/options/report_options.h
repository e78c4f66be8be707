#pragma once

// The Report Options sheet: the one place where the user edits a report definition before a
// report or chart runs.

class QWidget;
class ReportDefinition;

/// Shows the Report Options sheet over `definition`, whose report type chooses the pages, and
/// writes the user's choices into it. `startPage` counts over the pages shown; a non-zero
/// `wizard` runs the sheet as a wizard with an introduction and a completion page. Returns 0
/// when the user cancelled (the definition keeps whatever the pages wrote so far), else 1.
int ShowReportOptions(QWidget* parent, ReportDefinition& definition, int startPage, int wizard);
