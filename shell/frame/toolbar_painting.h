#pragma once

// The owner-drawn look of the toolbar buttons, apart from the widgets: flat buttons whose hot,
// pressed and checked states take the menus' XP colours, drop-down arrows drawn stroke by stroke
// and images from per-state image lists.

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QSize>

class QPainter;
class QPalette;

/// The state of one button as it is drawn.
struct ToolbarButtonLook {
    bool enabled = true;
    bool checked = false;
    bool pressed = false;
    bool hot = false; ///< the cursor is over the button
    bool dropDown = false;
};

/// The colours of the owner-drawn toolbar.
struct ToolbarColors {
    QColor face;
    QColor shadow;
    QColor highlight;
    QColor hot;
    QColor pressed;
    QColor checked;

    /// The face and shadow of `palette` with the menus' XP colours.
    static ToolbarColors Current(const QPalette& palette);
};

/// Width of the arrow part at the right of a drop-down button.
inline constexpr int kDropDownArrowWidth = 12;

/// The colour of the arrow of a disabled drop-down button.
inline constexpr QRgb kDisabledArrowColor = 0xA9A9A9;

/// Draws a button into `rect`: the flat face or the framed state colour, a drop-down button's
/// arrow, and the image of `image` in the size `imageSize`: its disabled image for a disabled
/// button (none when the icon has none), its active (hot) image one pixel up and to the left
/// while the cursor is over it (the normal one when it has none), else its normal image.
void PaintToolbarButton(QPainter& painter, const QRect& rect, const ToolbarButtonLook& look,
                        const QIcon& image, const QSize& imageSize, const ToolbarColors& colors);

/// A separator between two groups: a vertical shadow line at the centre of `rect`.
void PaintToolbarSeparator(QPainter& painter, const QRect& rect, const QColor& shadow);
