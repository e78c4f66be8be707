#pragma once

// The main window's New Layout and Edit Layout commands: after the printer check, the layout
// designer on a new or an existing advanced report layout. The designer saves the layout file
// itself, so its path is not kept.

class CMainFrame;
class CommandTable;
class QWidget;

/// Runs the printer check and then the designer (a new file name allowed when `allowNew`).
/// 1 when a layout was designed.
int DoMainWndDesignReportLayout(QWidget* owner, bool allowNew);

void AddLayoutCommands(CommandTable& commands, CMainFrame& frame);
