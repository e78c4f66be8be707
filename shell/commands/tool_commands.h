#pragma once

// The main window's Tools and Help commands that are not about records: the terminology, the
// list font, the keyboard and toolbar customisation, the manual and the About box, and the two
// commands that are accepted and ignored.

class CMainFrame;
class CommandTable;
class ToolbarButtonSet;
class QWidget;

/// Runs the terminology dialog over the pulldown cache's terms; when a term changed, the terms,
/// the command texts and the column captions are renewed. 1 when something changed, else 0.
int DoMainWndTerminology(QWidget* owner);

/// Lets the user pick the record list's font and stores it with the list layout. 1 when a
/// font was chosen, 0 (nothing changed) otherwise.
int DoMainWndChooseListFont(QWidget* owner);

/// Opens the customise dialog of toolbar 104 on the main window's bar; 1.
int DoMainWndCustomizeToolbar(CMainFrame& frame);

/// The handheld's button options over `set`, a bar of the main window; after OK the bar
/// shows the chosen buttons. 1 after OK, 0 otherwise.
int DoMainWndButtonOptions(CMainFrame& frame, ToolbarButtonSet& set);

/// The body of the commands that have no effect; 0.
int NoOpCommand(QWidget* owner);

/// Adds these commands to the main window's command table.
void AddToolCommands(CommandTable& commands, CMainFrame& frame);
