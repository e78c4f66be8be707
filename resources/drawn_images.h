#pragma once

#include "resources/resource_module.h"

/// The library's images, drawn in code at the sizes the programs expect: one simple, distinct
/// glyph per toolbar command, plain cells for image lists, and the program icons.
namespace drawn_images {

/// The button images of a toolbar side by side, one cell per non-separator button.
QImage ToolbarStrip(const ToolbarResource& toolbar, const BitmapInfo& info);

/// An image list: square cells of the bitmap's height, each with its own shape and colour.
QImage Cells(const BitmapInfo& info);

/// A program icon: a clock face on a coloured tile.
QImage Icon(int id, int size);

/// The time record dialog's stopwatch buttons, the same ids in both builds: bitmaps 205 and 201
/// stop, 203 and 204 start, 206 and 202 pause, the second of each drawn sunken in its state
/// colour (pressed, or the state the button stands for). A null image for any other id.
QImage StopwatchButton(int bitmapId);
inline constexpr int kStopwatchButtonWidth = 24;
inline constexpr int kStopwatchButtonHeight = 18;

} // namespace drawn_images
