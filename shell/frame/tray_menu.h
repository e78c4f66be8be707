#pragma once

#include "shell/base/command_table.h"

#include <QHash>
#include <QMenu>

#include <functional>
#include <optional>

/// Whether the desktop has a notification area for the tray icon.
bool NotificationAreaAvailable();

/// Stands a notification area in, or takes it away, while it lives (for tests).
class ScopedNotificationArea {
public:
    explicit ScopedNotificationArea(bool available);
    ~ScopedNotificationArea();
    ScopedNotificationArea(const ScopedNotificationArea&) = delete;
    ScopedNotificationArea& operator=(const ScopedNotificationArea&) = delete;

private:
    std::optional<bool> m_previous;
};

/// The pop-up menu of the tray icon: the items of a menu resource, each with its own text.
/// Choosing an item runs its command as the window's menus do, and each time the menu opens
/// the commands' update handlers enable, disable and check its items, so a command without a
/// handler cannot be chosen. One item is the default one, shown in bold.
class TrayMenu : public QMenu {
    Q_OBJECT

public:
    using StateLookup = std::function<CommandUpdate(int commandId)>;
    using Execute = std::function<void(int commandId)>;

    TrayMenu(StateLookup state, Execute execute, QWidget* parent = nullptr);

    /// Adds the items of menu resource `menuId` (the items of its pop-up when it is a single
    /// pop-up); false without the resource.
    bool Load(int menuId);

    /// The item of `commandId`, or null.
    QAction* Item(int commandId) const { return m_items.value(commandId); }

    /// Applies the update handlers to every item.
    void RefreshItems();

    /// Makes the item of `commandId` the default one.
    void SetDefaultItem(int commandId);

private:
    StateLookup m_state;
    Execute m_execute;
    QHash<int, QAction*> m_items;
};
