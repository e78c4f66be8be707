#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

/// What an update handler says of a command: enabled, checked (a tick or, with `radio`, a
/// dot) and its text. Unset fields keep the item as it is.
struct CommandUpdate {
    bool enabled = true;
    std::optional<bool> checked;
    bool radio = false;
    std::optional<QString> text;
};

/// The commands one target (a view, the main window, the application) handles: for each id a
/// handler and, optionally, an update handler that decides its state. A handled command without
/// an update handler is enabled.
class CommandTable {
public:
    using Handler = std::function<void(int commandId)>;
    using Updater = std::function<void(int commandId, CommandUpdate& update)>;

    void On(int commandId, Handler handler, Updater updater = {});
    /// The same handlers for every id from `first` to `last`.
    void OnRange(int first, int last, const Handler& handler, const Updater& updater = {});
    /// An update handler alone: the command's state is decided here, its body elsewhere.
    void OnUpdate(int commandId, Updater updater);

    bool HandlesCommand(int commandId) const;
    bool HandlesUpdate(int commandId) const;
    /// Runs the handler; false when there is none.
    bool Execute(int commandId) const;
    /// Runs the update handler; false when there is none.
    bool Update(int commandId, CommandUpdate& update) const;

private:
    QHash<int, Handler> m_handlers;
    QHash<int, Updater> m_updaters;
};

/// The route of a command: the tables asked in order (the active view, the main window, the
/// application). The first table with an update handler decides the state; a command that no
/// table handles is disabled whatever its update handler says. The first table with a handler
/// runs it, and only while the command is enabled.
class CommandRoute {
public:
    using Tables = std::function<QList<const CommandTable*>()>;

    explicit CommandRoute(Tables tables);

    CommandUpdate State(int commandId) const;
    /// Runs the command when it is enabled; false when it is disabled or has no handler.
    bool Execute(int commandId) const;

private:
    Tables m_tables;
};
