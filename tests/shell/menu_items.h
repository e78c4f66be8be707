#pragma once

// Menu resources written out in a test: commands, separators and pop-ups.

#include "resources/resource_module.h"

#include <QList>
#include <QString>

#include <utility>

inline MenuItemResource Command(int id, const char* text)
{
    return {MenuItemResource::Kind::Command, id, QString::fromUtf8(text), false, {}};
}

inline MenuItemResource Popup(const char* text, QList<MenuItemResource> items)
{
    return {MenuItemResource::Kind::Popup, 0, QString::fromUtf8(text), false, std::move(items)};
}

inline const MenuItemResource kSeparator{MenuItemResource::Kind::Separator, 0, {}, false, {}};
