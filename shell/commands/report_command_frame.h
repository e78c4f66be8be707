#pragma once

// The report commands on the main window: their handlers over the window, its record list and
// the real dialogs, entered in the window's command table.

class CHourloomDoc;
class CMainFrame;
class CommandTable;

/// Enters the twelve report commands and the two layout commands in `commands`, carried out by
/// handlers over `document` that live as long as `frame` and are installed as the program's report
/// commands. The twelve are enabled only while the record list is the active view.
void AddReportCommands(CommandTable& commands, CMainFrame& frame, CHourloomDoc& document);
