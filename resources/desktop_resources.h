#pragma once

#include "resources/resource_module.h"

/// The desktop program's window menus ("Main" 128, "Reports" 134), the drop-down menus of the
/// main toolbar, the tray menu, the record list's context menu, the three toolbars with their
/// normal, hot and disabled image strips, the record list's images, and the program's icons.
/// The desktop program has no menu bar or accelerator resources: its keys are the keyboard
/// contexts' tables.
namespace desktop_resources {

const QList<MenuResource>& Menus();
const QList<MenuBarResource>& MenuBars();
const QList<AcceleratorTableResource>& AcceleratorTables();
const QList<ToolbarResource>& Toolbars();
const QList<BitmapInfo>& Bitmaps();

/// Every bitmap is drawn on pure green (0x00FF00), the colour the toolbars, menus and image
/// lists treat as transparent. Toolbar strips have 16 x 16 cells, one per non-separator button
/// of their toolbar; the record list's images have 16 x 16 cells, its record icons 32 x 32.
QImage LoadBitmap(int id);

/// Icons come in the square sizes 16 and 32; null for any other size or id.
QImage LoadIcon(int id, int size);

} // namespace desktop_resources
