#pragma once

// The QuickNav commands of the main window: the periods (today, week, two weeks, month, all,
// a chosen day), back and forward, the reset and the field filters. Each edits a copy of the
// current record kind's filter and applies it through the window.

#include <QString>

#include <optional>

class CMainFrame;
class CommandTable;

/// Registers the QuickNav commands with their check and enable rules in the window's table.
void AddQuickNavCommands(CommandTable& table, CMainFrame& frame);

/// The current record kind's filter shows one day: `day` (a date text), or without it the day
/// the user picks in the pop-up below the Day Select button; closing the pop-up without a pick
/// changes nothing.
void SelectQuickNavDay(CMainFrame& frame, const std::optional<QString>& day);

/// Narrows the current record kind's filter by one field (a pulldown list id or flag code) to
/// the value the user picks; a picker closed without a pick changes nothing.
void ApplyFieldFilter(CMainFrame& frame, int fieldId);
