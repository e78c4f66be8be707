/*
 * Binds the accounting exports and list imports to entries of the window's command table. The
 * exports share one runner, which collects the checked rows, wraps the window in a host and passes
 * both on; the imports get the window and, for Timeslips, a list number. The handlers hold the
 * frame by reference, so it has to outlive them.
 */
#include "shell/commands/accounting_commands.h"

#include "exchange/accounting/accounting_exports.h"
#include "exchange/accounting/accounting_imports.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/frame/main_frame.h"

namespace {

using Export = void (*)(const ExportHost&, const UnivDataRefCol&);

/// Runs an export on the checked rows while the record list is the active view and at least
/// one row is checked.
void RunExport(CMainFrame& frame, Export exportRecords)
{
    UnivDataRefCol ids;
    // A false return and an empty list both end the command without a message, so no export starts
    // without rows.
    if (!frame.GetCheckedRecordGuids(ids) || ids.isEmpty())
        return;
    // The host is a local of this call, so an export may use it and its callback only until it
    // returns.
    const ExportHost host{&frame, frame.GetActiveDocument(), [&frame](const UnivDataRefCol& done) {
                              return ProcessAfterExport(frame, done);
                          }};
    exportRecords(host, ids);
}

void ExportQuicken(const ExportHost& host, const UnivDataRefCol& ids)
{
    DoMainWndExportQuicken(host, ids);
}

} // namespace

void AddAccountingCommands(CommandTable& table, CMainFrame& frame)
{
    using namespace ids;
    const std::pair<int, Export> exports[] = {
        {ID_EXPORT_QUICKEN, &ExportQuicken},
        {ID_EXPORT_QUICKBOOKS_TIMER, &DoMainWndExportQuickBooksTimer},
        {ID_EXPORT_QUICKBOOKS_TRANSACTIONS, &DoMainWndExportQuickBooksTransactions},
        {ID_EXPORT_TIMESLIPS, &DoMainWndExportTimeslips},
    };
    // The function pointer is copied into the handler because the array it comes from is gone when
    // the command runs.
    for (const auto& [command, exportRecords] : exports)
        table.On(command, [&frame, exportRecords](int) { RunExport(frame, exportRecords); });
    table.On(ID_IMPORT_QUICKBOOKS_TIMER_LISTS,
             [&frame](int) { DoMainWndImportQuickBooksTimerLists(&frame); });
    table.On(ID_IMPORT_QUICKBOOKS_LISTS, [&frame](int) { DoMainWndImportQuickBooksLists(&frame); });
    const std::pair<int, int> timeslipsLists[] = {
        {ID_IMPORT_TIMESLIPS_CLIENTS, 16},
        {ID_IMPORT_TIMESLIPS_PROJECTS, 17},
        {ID_IMPORT_TIMESLIPS_DESCRIPTIONS, 68},
        {ID_IMPORT_TIMESLIPS_TASKS, 33},
    };
    for (const auto& [command, listId] : timeslipsLists)
        table.On(command, [&frame, listId](int) { DoMainWndImportTimeslipsList(&frame, listId); });
}
