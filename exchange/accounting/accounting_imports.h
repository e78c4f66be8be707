#pragma once

// The list imports of the main window: QuickBooks Timer lists, QuickBooks account lists and
// the four Timeslips lists, each reviewed in its dialog before anything is taken.

class QWidget;

/// Takes the Timer header values and the names of a QuickBooks Timer list file.
void DoMainWndImportQuickBooksTimerLists(QWidget* owner);
/// Takes the list header values and the names of a QuickBooks transaction/account list file.
void DoMainWndImportQuickBooksLists(QWidget* owner);
/// Takes the names of a Timeslips list file into the pulldown list `listId`.
void DoMainWndImportTimeslipsList(QWidget* owner, int listId);
