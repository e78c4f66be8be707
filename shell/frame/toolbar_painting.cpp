/*
 * Draws the toolbar's flat buttons and separators from a state record, keeping no state of its
 * own. PaintToolbarButton lays down the background first, then the arrow and last the image, each
 * over what is already there. ArrowArea places both the arrow's frame and its strokes, so the two
 * stay together. The colours come in as one value, which ToolbarColors::Current fills from a
 * palette and the menus' colours.
 */
#include "shell/frame/toolbar_painting.h"

#include "shell/base/program_menu.h"

#include <QPainter>
#include <QPalette>

namespace {

/// A drop-down button's image is centred without its rightmost pixels.
constexpr int kDropDownImageCut = 10;

/// The arrow: strokes of 5, 3 and 1 pixels on consecutive lines from this distance below the
/// top, each one pixel further right.
constexpr int kArrowTop = 10;
constexpr int kArrowIndent = 3;

// QIcon::pixmap can make up an image from another mode, so a missing one has to be recognised by
// its sizes before drawing.
bool HasImage(const QIcon& icon, QIcon::Mode mode)
{
    return !icon.availableSizes(mode).isEmpty();
}

void FillFramed(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& frame)
{
    painter.fillRect(rect, fill);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the width and height, so the
    // rectangle is shrunk to keep the frame inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

QRect ArrowArea(const QRect& rect)
{
    return {rect.x() + rect.width() - kDropDownArrowWidth, rect.y(), kDropDownArrowWidth,
            rect.height()};
}

void PaintBackground(QPainter& painter, const QRect& rect, const ToolbarButtonLook& look,
                     const ToolbarColors& colors)
{
    QColor fill;
    // A checked button under the cursor takes the pressed colour, and a held button that the
    // cursor has left takes the checked one; a disabled button stays flat even when checked.
    if (look.enabled && (look.checked || look.pressed)) {
        fill = look.hot ? colors.pressed : colors.checked;
    } else if (look.enabled && look.hot) {
        fill = colors.hot;
    } else {
        painter.fillRect(rect, colors.face);
        return;
    }
    FillFramed(painter, rect, fill, colors.highlight);
    if (look.dropDown) {
        FillFramed(painter, ArrowArea(rect), fill, colors.highlight);
    }
}

void PaintArrow(QPainter& painter, const QRect& rect, bool enabled)
{
    const QRect area = ArrowArea(rect);
    painter.setPen(enabled ? QColor(Qt::black) : QColor(kDisabledArrowColor));
    // In a button 35 wide at x = 0 the area starts at 23, so the strokes cover x 26 to 30, 27 to
    // 29 and 28.
    for (int stroke = 0; stroke < 3; ++stroke) {
        const int x = area.x() + kArrowIndent + stroke;
        const int y = area.y() + kArrowTop + stroke;
        const int length = 5 - 2 * stroke;
        painter.drawLine(x, y, x + length - 1, y);
    }
}

void PaintImage(QPainter& painter, const QRect& area, const ToolbarButtonLook& look,
                const QIcon& image, const QSize& imageSize)
{
    QIcon::Mode mode = QIcon::Normal;
    QPoint shift;
    if (!look.enabled) {
        if (!HasImage(image, QIcon::Disabled)) {
            return;
        }
        mode = QIcon::Disabled;
    } else if (look.hot) {
        mode = HasImage(image, QIcon::Active) ? QIcon::Active : QIcon::Normal;
        shift = QPoint(-1, -1);
    }
    if (!HasImage(image, mode)) {
        return;
    }
    const QPixmap pixmap = image.pixmap(imageSize, mode);
    // The size in logical pixels keeps the image centred at higher device pixel ratios.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    const QPoint origin(area.x() + (area.width() - size.width()) / 2,
                        area.y() + (area.height() - size.height()) / 2);
    painter.drawPixmap(origin + shift, pixmap);
}

} // namespace

ToolbarColors ToolbarColors::Current(const QPalette& palette)
{
    // The values fill the fields by position and all are QColor, so a changed order would compile
    // and swap colours.
    return {palette.color(QPalette::Button),      palette.color(QPalette::Dark),
            COfficeXPMenu::GetXPHighlightColor(), COfficeXPMenu::GetXPHotColor(),
            COfficeXPMenu::GetXPPressedColor(),   COfficeXPMenu::GetXPCheckedColor()};
}

void PaintToolbarButton(QPainter& painter, const QRect& rect, const ToolbarButtonLook& look,
                        const QIcon& image, const QSize& imageSize, const ToolbarColors& colors)
{
    PaintBackground(painter, rect, look, colors);
    QRect imageArea = rect;
    if (look.dropDown) {
        PaintArrow(painter, rect, look.enabled);
        imageArea.setWidth(rect.width() - kDropDownImageCut);
    }
    PaintImage(painter, imageArea, look, image, imageSize);
}

void PaintToolbarSeparator(QPainter& painter, const QRect& rect, const QColor& shadow)
{
    const int x = rect.x() + rect.width() / 2;
    painter.setPen(shadow);
    // From 2 pixels below the top to 2 pixels above the bottom, the last pixel excluded.
    painter.drawLine(x, rect.y() + 2, x, rect.y() + rect.height() - 3);
}
