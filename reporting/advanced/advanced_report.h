#pragma once

// Advanced reports: the records of a report definition printed or previewed through a layout
// the user designs, and the choosing and designing of those layouts.

class QString;
class QWidget;
class ReportDefinition;

/// Checks that printing can work before an advanced report or the layout designer runs:
/// 1 to go on, 0 to stop (the user has been told why).
int CheckPrinterDrivers(QWidget* owner);

/// Prints or previews the records of `definition` (its record identifiers, sort order and
/// layout file). 1 when done, 0 when there was nothing to do, the user cancelled or printing
/// failed, -1 when the job could not be opened.
int PrintAdvancedReport(QWidget* owner, ReportDefinition& definition);

/// Lets the user pick an existing layout file: 1 with its path, else 0 with `path` empty.
int SelectReportLayout(QWidget* owner, QString& path);

/// Lets the user pick a layout file (a new name too when `allowNew`) and opens it in the layout
/// designer: 1 with its path, else 0 with `path` empty.
int DesignReportLayout(QWidget* owner, QString& path, bool allowNew);
