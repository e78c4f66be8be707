#pragma once

// The main window's Find command: the search dialog of the current record kind over a fresh
// filter, and on OK that filter as the kind's whole filter, period and QuickNav criteria
// included.

class CMainFrame;

/// Keeps the record list's column widths, runs the time or expense search dialog owned by
/// `frame` and applies the search on OK. 1 when a search was applied, else 0.
int DoMainWndFind(CMainFrame& frame);
