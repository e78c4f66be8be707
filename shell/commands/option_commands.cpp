/*
 * Opens the option dialogs on the application's configuration and brings the window into line
 * afterwards. The dialog functions return early without a configuration and otherwise call
 * SaveListLayout once the dialog has closed. The command handlers call them and then refresh the
 * views where needed. A new first day of the week takes one more step before the refresh: the
 * filters' week periods are moved.
 */
#include "shell/commands/option_commands.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/widgets/window_helpers.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/frame/main_frame.h"
#include "shell/options/column_chooser.h"
#include "shell/options/option_dialogs.h"
#include "shell/record_list/record_list_view.h"

namespace {

/// The terms that relabel the auto-save check boxes; none while the pulldown cache is missing.
const TerminologyMap* AssignedTerms()
{
    // The cache is tested as well as the application object, so a missing one of either gives
    // null.
    HourloomAppObject* app = GetAppObject();
    return app && app->GetPulldownCache() ? app->GetTerminologyMap() : nullptr;
}

/// After the first day of the week changed from `previousFirstDay`: the week periods of both
/// record kinds' filters are laid on the new weeks, so the list, the bars and the calendar show
/// the new week at once rather than at the next Week command.
void FollowFirstDayOfWeek(CMainFrame& frame, int previousFirstDay)
{
    CHourloomDoc& document = frame.Document();
    // Both filters are copies: the document changes only when they are handed back below, and only
    // for a kind whose period moved.
    TimeRecordFilter time = document.GetTimeFilter();
    ExpenseRecordFilter expense = document.GetExpenseFilter();
    const bool timeMoved = time.FollowFirstDayOfWeek(previousFirstDay) == 1;
    const bool expenseMoved = expense.FollowFirstDayOfWeek(previousFirstDay) == 1;
    if (timeMoved)
        document.SetTimeFilter(time);
    if (expenseMoved)
        document.SetExpenseFilter(expense);
    // One rebuild after both filters are set covers both kinds, and none is done when neither
    // moved.
    if (timeMoved || expenseMoved)
        document.RebuildVisibleList();
}

} // namespace

int DoMainWndAutoSaveOptions(QWidget* owner)
{
    CHLMAppCfg* config = GetAppCfg();
    // The early 2 is the same result that skips the save below, so a caller cannot tell a missing
    // configuration from a dialog that ended with 2.
    if (!config)
        return 2;
    AutoSaveOptionsDlg dialog(owner, *config, AssignedTerms());
    const int result = dialog.DoModal();
    if (result != 2)
        SaveListLayout(true);
    return result;
}

int DoMainWndOptions(QWidget* owner)
{
    CHLMAppCfg* config = GetAppCfg();
    if (!config)
        return -1;
    const int result = CreateOptionsSheet(owner, *config)->DoModal();
    // Here -1 is the result that skips the save, not 2 as in the auto-save dialog; a missing
    // configuration returns -1 as well.
    if (result != -1)
        SaveListLayout(true);
    return result;
}

int DoMainWndColumnOptions(QWidget* owner, bool tree)
{
    CHLMAppCfg* config = GetAppCfg();
    // A record kind other than time or expense has no column set to choose from, and 0 tells the
    // command handlers not to refresh.
    if (!config || (g_nRecordKind != kRecordKindTime && g_nRecordKind != kRecordKindExpense))
        return 0;
    // The chooser starts from the widths the user last saw.
    if (CHourloomView* view = CHourloomView::Instance(); view && view->IsActiveListView())
        view->StoreListColumnWidths(*config);
    CColSet* columns = tree ? config->GetTreeColSet() : config->GetColSet();
    if (!columns)
        return 0;
    const bool expense = g_nRecordKind == kRecordKindExpense;
    // Two yes-or-no choices give four modes: the tree while expenses are shown gives kTreeExpense,
    // the list while times are shown gives kListTime.
    const int mode = tree ? (expense ? ColumnChooser::kTreeExpense : ColumnChooser::kTreeTime)
                          : (expense ? ColumnChooser::kListExpense : ColumnChooser::kListTime);
    ColumnOptionsDlg dialog(owner, *columns, mode);
    const int result = dialog.DoModal();
    // Called whatever the chooser returned, unlike in the two functions above, because the list's
    // widths may already have been stored in the configuration before it opened.
    SaveListLayout(false);
    return result;
}

void AddOptionCommands(CommandTable& table, CMainFrame& frame)
{
    using namespace ids;
    const auto refreshViews = [&frame] {
        frame.BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    };
    table.On(ID_PULLDOWN_AUTO_SAVE, [&frame](int) { DoMainWndAutoSaveOptions(&frame); });
    table.On(ID_OPTIONS, [&frame, refreshViews](int) {
        const CHLMAppCfg* config = GetAppCfg();
        // The day is read before the dialog opens, since the dialog works on this same
        // configuration object. If it was 0 and is 1 afterwards, the two differ and
        // FollowFirstDayOfWeek is given the old 0.
        const int firstDay = config ? config->m_nFirstDayOfWeek : 0;
        DoMainWndOptions(&frame);
        if (config && config->m_nFirstDayOfWeek != firstDay)
            FollowFirstDayOfWeek(frame, firstDay);
        // This refresh runs whatever the dialog returned, and after the filters have moved, so the
        // views are drawn with the new weeks.
        refreshViews();
    });
    table.On(ID_RECORD_LIST_COLUMNS, [&frame, refreshViews](int) {
        // Only a result other than 0 refreshes the views; 0 also stands for a missing
        // configuration or column set.
        if (DoMainWndColumnOptions(&frame, false) != 0)
            refreshViews();
    });
    table.On(ID_CONTEXT_TREE_LAYOUT, [&frame, refreshViews](int) {
        if (DoMainWndColumnOptions(&frame, true) != 0)
            refreshViews();
    });
    table.On(ID_REGIONAL_SETTINGS, [&frame](int) { OpenRegionalSettings(&frame); });
}
