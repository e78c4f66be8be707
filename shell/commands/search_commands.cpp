/*
 * Runs the search dialog for the current record kind and hands an accepted filter to the main
 * window.
 */
#include "shell/commands/search_commands.h"

#include "core/document/record_filters.h"
#include "core/records/record_mode.h"
#include "entry/search/expense_search_dialog.h"
#include "entry/search/time_search_dialog.h"
#include "shell/frame/main_frame.h"
#include "shell/record_list/record_list_view.h"

int DoMainWndFind(CMainFrame& frame)
{
    // Done before the dialog opens, so the layout is kept even when the search is cancelled.
    SaveListLayout(true);
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter;
        if (ShowTimeSearchDlg(&frame, filter) != 1) {
            return 0;
        }
        frame.ApplyTimeFilter(filter);
        return 1;
    }
    ExpenseRecordFilter filter;
    if (ShowExpenseSearchDlg(&frame, filter) != 1) {
        return 0;
    }
    frame.ApplyExpenseFilter(filter);
    return 1;
}
