#pragma once

#include <QImage>
#include <QList>

/// The desktop toolbars' button images: one 16 x 16 glyph per command, drawn in code.
namespace desktop_glyphs {

/// The three image lists of a toolbar: normal, under the cursor, and disabled (grey only).
enum class Look { Normal, Hot, Disabled };

/// Pure green, the colour that the toolbars and menus draw as transparent. No glyph uses it.
inline constexpr QRgb kTransparentColour = 0xFF00FF00;

/// The glyphs of `commands` side by side in 16 x 16 cells on the transparent colour.
QImage Strip(const QList<int>& commands, Look look);

} // namespace desktop_glyphs
