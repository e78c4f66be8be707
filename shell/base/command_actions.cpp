/*
 * Makes one QAction per command id on first use and ties it to the route both ways: a trigger runs
 * the command through Execute, and Refresh copies the route's state back onto the action.
 */
#include "shell/base/command_actions.h"

#include <QAction>

namespace {

constexpr char kCommandIdProperty[] = "commandId";

} // namespace

CommandActions::CommandActions(const CommandRoute& route, QObject* parent)
    : QObject(parent)
    , m_route(route)
{
}

QAction* CommandActions::Action(int commandId)
{
    if (QAction* existing = m_actions.value(commandId))
        return existing;
    auto* action = new QAction(this);
    action->setProperty(kCommandIdProperty, commandId);
    connect(action, &QAction::triggered, this, [this, commandId] { Execute(commandId); });
    m_actions.insert(commandId, action);
    // The action is already in m_actions here, so an update handler that asks for this id gets it,
    // not a second one.
    Refresh(action);
    return action;
}

int CommandActions::CommandId(const QAction* action)
{
    return action ? action->property(kCommandIdProperty).toInt() : 0;
}

void CommandActions::Refresh(QAction* action) const
{
    const CommandUpdate state = m_route.State(CommandId(action));
    action->setEnabled(state.enabled);
    if (state.checked) {
        // setChecked has no effect on an action that is not checkable, so this comes first.
        action->setCheckable(true);
        action->setChecked(*state.checked);
    } else if (action->isCheckable()) {
        action->setChecked(false);
    }
    if (state.text)
        action->setText(*state.text);
}

void CommandActions::RefreshAll() const
{
    for (QAction* action : m_actions)
        Refresh(action);
}

bool CommandActions::Execute(int commandId)
{
    if (!m_route.Execute(commandId))
        return false;
    emit executed(commandId);
    return true;
}

#include "moc_command_actions.cpp"
