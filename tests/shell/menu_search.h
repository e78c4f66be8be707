#pragma once

#include "shell/base/command_actions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <utility>

/// The item of a command on a menu bar's pop-ups, nested ones included, and the pop-up holding
/// it; both null when no pop-up holds the command.
inline std::pair<QAction*, QMenu*> FindCommandItem(const QMenuBar& bar, int commandId)
{
    QList<QMenu*> menus;
    for (QAction* top : bar.actions())
        if (top->menu())
            menus << top->menu();
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* item : menu->actions()) {
            if (item->menu())
                menus << item->menu();
            else if (CommandActions::CommandId(item) == commandId)
                return {item, menu};
        }
    }
    return {nullptr, nullptr};
}
