/*
 * Holds one process-wide installer in a function-local static, which the setter swaps for a new
 * one and the main window's call runs on its own table and frame.
 */
#include "shell/accounting_command_slot.h"

#include <utility>

namespace {

AccountingCommandInstaller& Slot()
{
    static AccountingCommandInstaller installer;
    return installer;
}

} // namespace

AccountingCommandInstaller SetAccountingCommandInstaller(AccountingCommandInstaller installer)
{
    return std::exchange(Slot(), std::move(installer));
}

void InstallAccountingCommands(CommandTable& table, CMainFrame& frame)
{
    if (const AccountingCommandInstaller& installer = Slot())
        installer(table, frame);
}
