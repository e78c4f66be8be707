#pragma once

#include "resources/resource_module.h"

/// Short builders for the menu tables of both builds: a command item, a separator and a pop-up.
namespace menu_items {

inline MenuItemResource cmd(int id, const char* text, bool grayed = false)
{
    MenuItemResource item;
    item.commandId = id;
    item.text = QString::fromUtf8(text);
    item.grayed = grayed;
    return item;
}

inline MenuItemResource sep()
{
    MenuItemResource item;
    item.kind = MenuItemResource::Kind::Separator;
    return item;
}

inline MenuItemResource popup(const char* text, QList<MenuItemResource> items)
{
    MenuItemResource item;
    item.kind = MenuItemResource::Kind::Popup;
    item.text = QString::fromUtf8(text);
    item.items = std::move(items);
    return item;
}

} // namespace menu_items
