#pragma once

#include "shell/base/command_table.h"

#include <QHash>
#include <QObject>

#include <functional>

class QAction;

/// Gives the action of a command id, or null when the program has none for it. The main window
/// keeps one action per command; toolbars and menus show those actions, so enabling, checking
/// and triggering a command look the same everywhere.
using CommandActionLookup = std::function<QAction*(int commandId)>;

/// One action per command id, shared by the menus and toolbars that show the command. Triggering
/// an action runs its command along the route; refreshing applies the route's update handlers
/// to the actions (enabled, checked, text).
class CommandActions : public QObject {
    Q_OBJECT

public:
    CommandActions(const CommandRoute& route, QObject* parent = nullptr);

    /// The command's action, made on first use.
    QAction* Action(int commandId);
    /// Null when the command has no action yet.
    QAction* Find(int commandId) const { return m_actions.value(commandId); }
    const QHash<int, QAction*>& Actions() const { return m_actions; }

    /// Applies the update handlers to one action, or to every action.
    void Refresh(QAction* action) const;
    void RefreshAll() const;

    /// Runs a command along the route, as a menu item or key does.
    bool Execute(int commandId);

    /// The command id an action stands for; 0 for other actions.
    static int CommandId(const QAction* action);

signals:
    /// A command ran.
    void executed(int commandId);

private:
    const CommandRoute& m_route;
    QHash<int, QAction*> m_actions;
};
