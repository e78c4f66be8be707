#include "shell/commands/sync_commands.h"

#include "core/records/table_names.h"
#include "exchange/sync/device_sync_setup.h"
#include "exchange/sync/sync_manager_calls.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/commands/app_data_source.h"
#include "shell/frame/main_frame.h"

// Desktop only: the handheld build has no such commands.
#ifndef HOURLOOM_HANDHELD
void AddSyncCommands(CommandTable& table, CMainFrame& frame, AppDataSource& dataSource)
{
    table.On(ids::ID_SYNC_SETUP, [&frame, &dataSource](int) {
        SetupDeviceSync(&frame, SyncDesktopOf(dataSource.GetDataSrcMgr()),
                        [](int kind) { return table_names::MakeTableName(kind); });
    });
    // The manager synchronises on its own; without one nothing happens.
    table.On(ids::ID_SYNC_NOW, [](int) { SyncNow(); });
    table.On(ids::ID_SYNC_REMOVE, [&frame](int) { RemoveDeviceSync(&frame); });
}
#endif
