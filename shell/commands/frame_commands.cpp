/*
 * Fills the main window's command table: some commands are handled here, the rest are added by the
 * helpers of each area. Handlers for checked rows go through one wrapper, which fetches the
 * identifiers when the command runs. Whether a record command is enabled is registered apart from
 * what it does, and is worked out from the number of checked rows and the current record kind. The
 * handlers hold the frame, its document and the data source by reference, so these must outlive
 * the table's use of them.
 */
#include "shell/commands/frame_commands.h"

#include "core/config/app_config.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "data_access/data_source_manager.h"
#include "entry/pulldowns/pulldown_content_dialog.h"
#include "entry/pulldowns/pulldown_dep_dialog.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/commands/accounting_commands.h"
#include "shell/commands/app_data_source.h"
#include "shell/commands/backup_commands.h"
#include "shell/commands/option_commands.h"
#include "shell/commands/quicknav_commands.h"
#include "shell/commands/record_command_rules.h"
#include "shell/commands/record_commands.h"
#include "shell/commands/record_marking.h"
#include "shell/commands/report_command_frame.h"
#include "shell/commands/search_commands.h"
#include "shell/commands/switch_user.h"
#include "shell/commands/sync_commands.h"
#include "shell/commands/template_commands.h"
#include "shell/commands/tool_commands.h"
#include "shell/frame/main_frame.h"

#include <functional>
#include <utility>

namespace {

/// Runs `body` with the checked rows' identifiers when the record list is active and a row is
/// checked.
CommandTable::Handler OnCheckedRecords(CMainFrame& frame,
                                       std::function<void(int, const UnivDataRefCol&)> body)
{
    // The body is moved into the handler, which keeps it for as long as the table holds the
    // command.
    return [&frame, body = std::move(body)](int commandId) {
        UnivDataRefCol ids;
        // The rows are read again at each run, so a body sees what is checked now and can count on
        // at least one identifier.
        if (frame.GetCheckedRecordGuids(ids) && !ids.isEmpty())
            body(commandId, ids);
    };
}

void AddRecordCommands(CommandTable& table, CMainFrame& frame)
{
    using namespace ids;
    CHourloomDoc& document = frame.Document();
    // Installs the function the window uses to edit a record by its identifier, so editing started
    // there runs the same operation on the same document.
    frame.SetRecordEditor(
        [&frame, &document](const QString& guid) { DoMainWndEditRecord(document, &frame, guid); });
    const auto checked = [&frame](std::function<void(int, const UnivDataRefCol&)> body) {
        return OnCheckedRecords(frame, std::move(body));
    };
    // The capture by reference is sound only because document and frame are themselves references
    // to objects that outlive this function. A plain local captured this way would be gone when
    // the command runs.
    table.On(ID_RECORD_DELETE, checked([&](int, const UnivDataRefCol& ids) {
                 DoMainWndDeleteRecords(document, &frame, frame, ids, true);
             }));
    table.On(ID_RECORD_DUPLICATE, checked([&](int, const UnivDataRefCol& ids) {
                 DoMainWndDuplicateRecords(document, &frame, ids);
             }));
    for (const int command :
         {ID_MARK_BILLABLE, ID_MARK_BILLED, ID_MARK_REIMBURSABLE, ID_MARK_REIMBURSED,
          ID_MARK_RECEIPT, ID_MARK_EXPORTED, ID_MARK_NOT_EXPORTED}) {
        // The body takes the id the table passes rather than the loop variable, which no longer
        // exists when the command runs.
        table.On(command, checked([&](int id, const UnivDataRefCol& ids) {
                     // The result is cast without a check, so a command added to the list above
                     // needs a mark kind in MarkKindOfCommand too.
                     const auto kind = static_cast<MarkKind>(MarkKindOfCommand(id));
                     MarkRecords(document, &frame, frame, kind, ids, true);
                 }));
    }
#ifndef HOURLOOM_HANDHELD
    // The handheld keeps no archive to move records to.
    table.On(ID_MOVE_RECORDS, checked([&](int, const UnivDataRefCol& ids) {
                 MoveRecords(document, &frame, frame, ids, true);
             }));
#endif
    table.On(ID_RECORD_PROPERTIES, checked([&](int, const UnivDataRefCol& ids) {
                 DoMainWndRecordProperties(document, &frame, ids);
             }));
    for (const int command : {ID_NEW_SUBSEQUENT_RECORD, ID_NEW_SUBSEQUENT_RECORD_WITH_TIME}) {
        // A subsequent record follows exactly one time record: with two rows checked, or while
        // expenses are shown, the command does nothing. The id decides the last argument, which is
        // true only for the variant with time.
        table.On(command, checked([&](int id, const UnivDataRefCol& ids) {
                     if (g_nRecordKind == kRecordKindTime && ids.size() == 1)
                         DoMainWndNewSubsequentRecord(document, &frame, frame, ids,
                                                      id == ID_NEW_SUBSEQUENT_RECORD_WITH_TIME);
                 }));
    }
    table.On(
        ID_NEW_TREE_CONTEXT_RECORD,
        [&frame, &document](int) {
            // The tree is asked for again here, although the update below already disables the
            // command without one, because it may have gone since the last update.
            if (const CDataTreeView* tree = frame.TreeContextTree())
                DoMainWndNewTreeContextRecord(document, &frame, *tree);
        },
        [&frame](int, CommandUpdate& update) {
            update.enabled = frame.TreeContextTree() != nullptr;
        });
}

/// A command that turns a configuration setting on and off, checked while it is on.
void AddSettingToggle(CommandTable& table, int commandId, bool CHLMAppCfg::*item)
{
    // The member pointer lets one function serve different settings. The configuration is fetched
    // at each call, not kept; without one, the command does nothing and shows as disabled and
    // unchecked.
    table.On(
        commandId,
        [item](int) {
            if (CHLMAppCfg* config = GetAppCfg())
                config->*item = !(config->*item);
        },
        [item](int, CommandUpdate& update) {
            const CHLMAppCfg* config = GetAppCfg();
            update.enabled = config != nullptr;
            update.checked = config && config->*item;
        });
}

} // namespace

// The data source is used only by commands left out of the handheld build, where the parameter
// would otherwise be reported as unused.
void AddMainFrameCommands(CMainFrame& frame, [[maybe_unused]] AppDataSource& dataSource)
{
    using namespace ids;
    CommandTable& table = frame.Commands();
    CHourloomDoc& document = frame.Document();
    AddSettingToggle(table, ID_TOGGLE_USE_DEPENDENCIES, &CHLMAppCfg::m_bUseDependencies);
    AddSettingToggle(table, ID_TOGGLE_ALWAYS_SHOW_TEMPLATES, &CHLMAppCfg::m_bAlwaysShowTemplates);
    // This sets only the enabled state; the actions are registered separately. The value is taken
    // without a test for a missing answer, so the rule function must know each id in this list.
    for (const int command : RecordCommandIds()) {
        table.OnUpdate(command, [&frame](int id, CommandUpdate& update) {
            update.enabled =
                RecordCommandEnabled(id, frame.CheckedRecordCount(), g_nRecordKind).value();
        });
    }
    // The record kind is read when the command runs, so one command follows the list's mode; a
    // kind other than time counts as expense.
    table.On(ID_NEW_RECORD, [&frame, &document](int) {
        if (g_nRecordKind == kRecordKindTime)
            DoMainWndNewTimeRecord(document, &frame);
        else
            DoMainWndNewExpenseRecord(document, &frame);
    });
    table.On(ID_FIND, [&frame](int) { DoMainWndFind(frame); });
    AddRecordCommands(table, frame);
    AddQuickNavCommands(table, frame);
    AddOptionCommands(table, frame);
    AddToolCommands(table, frame);
    table.On(
        ID_NEW_RECORD_FROM_TEMPLATE,
        [&frame, &document](int) {
            // Makes the same choice as the plain New command, but passes true as the last argument
            // to ask for a template.
            if (g_nRecordKind == kRecordKindTime)
                DoMainWndNewTimeRecord(document, &frame, false, false, true);
            else
                DoMainWndNewExpenseRecord(document, &frame, true);
        },
        [](int, CommandUpdate& update) {
            const CHLMAppCfg* config = GetAppCfg();
            // Disabled while templates are always shown, and also when there is no configuration.
            update.enabled = config && !config->m_bAlwaysShowTemplates;
        });
    table.On(ID_RECORD_TEMPLATES, [&frame](int) { DoMainWndRecordTemplates(&frame); });
#ifndef HOURLOOM_HANDHELD
    // The handheld has no users and opens its one database without a choice.
    table.On(ID_SWITCH_USER, [&frame, &dataSource](int) {
        // The views are refreshed only after a switch that succeeded; otherwise the same user's
        // tables are still shown.
        if (DoMainWndSwitchUser(dataSource, &frame))
            frame.RefreshAll();
    });
#endif
    table.On(ID_PULLDOWN_CONTENT, [&frame](int) {
        // The sheet writes every change at once; the views and panes catch up when it closes.
        if (CreatePulldownContentSheet(&frame))
            frame.BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    });
    table.On(ID_PULLDOWN_DEPENDENCIES, [&frame](int) { RunPulldownDependencies(&frame); });
#ifndef HOURLOOM_HANDHELD
    table.On(ID_EDIT_DATA_SOURCE, [&frame, &dataSource](int) {
        // The manager gets its owner window before the choice starts, so that it is already set
        // while the user is choosing.
        dataSource.GetDataSrcMgr().SetOwnerWindow(&frame);
        int changed = 0;
        // Both tests are needed: a cancelled choice can return true with changed at 0, and then
        // nothing is reloaded.
        if (dataSource.EditDataSource(changed) && changed)
            frame.RefreshAll();
    });
    AddAccountingCommands(table, frame);
    // The handheld program has no synchronisation commands of its own.
    AddSyncCommands(table, frame, dataSource);
#endif
    // Backup and report commands stand outside the conditional blocks, so both builds have them.
    AddBackupCommands(table, frame);
    AddReportCommands(table, frame, document);
}
