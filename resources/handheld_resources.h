#pragma once

#include "resources/resource_module.h"

/// The handheld program's menus, menu bar, accelerators, toolbars and bitmaps.
namespace handheld_resources {

const QList<MenuResource>& Menus();
const QList<MenuBarResource>& MenuBars();
const QList<AcceleratorTableResource>& AcceleratorTables();
const QList<ToolbarResource>& Toolbars();
const QList<BitmapInfo>& Bitmaps();

/// The dialog templates, and their ids in ascending order.
const QList<DialogTemplateResource>& Dialogs();
QList<int> DialogIds();

/// The toolbar whose buttons a bitmap strip draws, 0 for a bitmap that is not a strip.
int ToolbarOfBitmap(int bitmapId);

/// Icon group ids and whether each has a 16 x 16 image beside its 32 x 32 one.
struct IconInfo {
    int id;
    bool hasSmall;
    int colours;
};
const QList<IconInfo>& Icons();

/// A bitmap by id, drawn at its declared size; null for an id this build does not have.
QImage LoadBitmap(int id);

/// An icon in the square size 32, or 16 where the icon has a small image; null otherwise.
QImage LoadIcon(int id, int size);

} // namespace handheld_resources
