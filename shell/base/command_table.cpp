/*
 * Looks up command handlers by id and chooses among several tables. State and handler are searched
 * separately, so one table can decide a command's state while a later one runs it; the state also
 * gates execution, and null tables are skipped.
 */
#include "shell/base/command_table.h"

#include <algorithm>
#include <utility>

void CommandTable::On(int commandId, Handler handler, Updater updater)
{
    // Registering an id again replaces its handler, but an empty updater leaves an earlier one in
    // place.
    m_handlers.insert(commandId, std::move(handler));
    if (updater)
        m_updaters.insert(commandId, std::move(updater));
}

void CommandTable::OnRange(int first, int last, const Handler& handler, const Updater& updater)
{
    // Both ends count: 10 to 12 registers three ids, while a first above last registers none.
    for (int id = first; id <= last; ++id)
        On(id, handler, updater);
}

void CommandTable::OnUpdate(int commandId, Updater updater)
{
    m_updaters.insert(commandId, std::move(updater));
}

bool CommandTable::HandlesCommand(int commandId) const
{
    return m_handlers.contains(commandId);
}

bool CommandTable::HandlesUpdate(int commandId) const
{
    return m_updaters.contains(commandId);
}

bool CommandTable::Execute(int commandId) const
{
    const auto handler = m_handlers.constFind(commandId);
    if (handler == m_handlers.cend())
        return false;
    (*handler)(commandId);
    return true;
}

bool CommandTable::Update(int commandId, CommandUpdate& update) const
{
    const auto updater = m_updaters.constFind(commandId);
    if (updater == m_updaters.cend())
        return false;
    (*updater)(commandId, update);
    return true;
}

CommandRoute::CommandRoute(Tables tables)
    : m_tables(std::move(tables))
{
}

CommandUpdate CommandRoute::State(int commandId) const
{
    const QList<const CommandTable*> tables = m_tables();
    const bool handled = std::any_of(tables.cbegin(), tables.cend(), [commandId](auto* table) {
        return table && table->HandlesCommand(commandId);
    });
    // Update handlers run even for an unhandled command, so its text and check still apply.
    CommandUpdate update;
    for (const CommandTable* table : tables) {
        if (table && table->Update(commandId, update))
            break;
    }
    // A command that nothing on the route carries out is never offered.
    if (!handled)
        update.enabled = false;
    return update;
}

bool CommandRoute::Execute(int commandId) const
{
    // The state is worked out afresh, so a command disabled since the last refresh does not run.
    if (!State(commandId).enabled)
        return false;
    for (const CommandTable* table : m_tables()) {
        if (table && table->Execute(commandId))
            return true;
    }
    return false;
}
