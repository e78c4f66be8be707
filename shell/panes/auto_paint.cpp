#include "shell/panes/auto_paint.h"

#include "core/values/log_font_spec.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "core/widgets/window_helpers.h"
#include "resources/resource_module.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

/// `number` × `numerator` ÷ `denominator` with a 64-bit product, rounded half away from zero;
/// -1 when the divisor is 0 or the result does not fit an int.
int mulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) {
        return -1;
    }
    const qint64 product = static_cast<qint64>(number) * numerator;
    const qint64 divisor = std::abs(static_cast<qint64>(denominator));
    const qint64 magnitude = (std::abs(product) + divisor / 2) / divisor;
    if (magnitude > std::numeric_limits<int>::max()) {
        return -1;
    }
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QImage loadResourceBitmap(int bitmapId)
{
    const ResourceModule* module = GetResourceModule();
    return module ? module->LoadBitmap(bitmapId) : QImage();
}

/// The item's ready font, or one made from its fields for `device`.
QFont itemFont(const CAutoPaintObject& item, const QPaintDevice& device)
{
    if (item.font) {
        return *item.font;
    }
    LogFontSpec spec;
    spec.height = PointSizeToHeight(device, item.pointSize);
    spec.weight = item.bold == 1 ? 700 : 400;
    spec.italic = item.italic;
    spec.underline = item.underline;
    spec.faceName = item.face;
    return spec.ToFont();
}

} // namespace

QRect PaintRoundedPanel(QPainter& painter, const QRect& area, int inset, const QColor& frame,
                        const QColor& inner)
{
    painter.fillRect(area, frame);
    const QRect panel = area.adjusted(inset, inset, -inset, -inset);
    painter.fillRect(panel, inner);
    painter.save();
    painter.setPen(frame);
    painter.drawPoints(QPolygon(
        {panel.topLeft(), panel.topLeft() + QPoint(1, 0), panel.topLeft() + QPoint(0, 1),
         panel.topRight(), panel.topRight() - QPoint(1, 0), panel.topRight() + QPoint(0, 1)}));
    painter.restore();
    return panel;
}

int PointSizeToHeight(const QPaintDevice& device, int points)
{
    return -mulDiv(points, device.logicalDpiY(), 72);
}

CAutoPaintObject::CAutoPaintObject(quint16 bitmap, int index, int width, int height,
                                   const QColor& mask)
{
    SetImage(bitmap, index, width, height, mask);
}

void CAutoPaintObject::SetImage(quint16 bitmap, int index, int width, int height,
                                const QColor& mask)
{
    kind = kImage;
    bitmapId = bitmap;
    imageIndex = index;
    imageWidth = width;
    imageHeight = height;
    maskColour = mask;
}

void CAutoPaintObject::SetFontSpec(const QString& faceName, int points, int boldFlag,
                                   int italicFlag, int underlineFlag)
{
    face = faceName;
    pointSize = points;
    bold = boldFlag;
    italic = static_cast<quint8>(italicFlag);
    underline = static_cast<quint8>(underlineFlag);
    font.reset();
}

void CAutoPaintObject::SetFont(const CAutoPaintObjectFont& spec)
{
    SetFontSpec(spec.face, spec.pointSize, spec.bold, spec.italic, spec.underline);
    font = spec.font;
}

CAutoPaint::CAutoPaint()
    : CAutoPaint(loadResourceBitmap)
{
}

CAutoPaint::CAutoPaint(BitmapLoader loader)
    : m_loadBitmap(std::move(loader))
{
}

void CAutoPaint::Paint(QPainter& painter, int placement)
{
    QRect current = m_area;
    for (const CAutoPaintObject& item : std::as_const(m_items)) {
        current.setLeft(current.left() + m_gap);
        if (item.kind == CAutoPaintObject::kImage) {
            DrawImageItem(painter, placement, item, current);
        } else if (item.kind == CAutoPaintObject::kText) {
            int left = current.left();
            DrawTextItem(painter, placement, item, left);
            current.setLeft(left);
        }
    }
}

void CAutoPaint::DrawImageItem(QPainter& painter, int placement, const CAutoPaintObject& item,
                               QRect& current)
{
    const QList<QPixmap>& images = ImageList(item);
    int y = 0;
    if (placement == 0) {
        // Centred in the rectangle's height but counted from the device's top edge, not the
        // rectangle's: an area below y = 0 gets its icons that much higher.
        const int bottom = current.top() + current.height();
        y = (bottom - item.imageHeight - current.top()) / 2;
    } else if (placement == 1) {
        y = current.top();
    }
    if (item.imageIndex >= 0 && item.imageIndex < images.size()) {
        painter.drawPixmap(QPoint(current.left(), y), images.at(item.imageIndex),
                           QRect(0, 0, item.imageWidth, item.imageHeight));
    }
    current.setLeft(current.left() + item.imageWidth);
}

void CAutoPaint::DrawTextItem(QPainter& painter, int /*placement*/, const CAutoPaintObject& item,
                              int& left)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(itemFont(item, *painter.device()));
    painter.setPen(item.colour);
    const QFontMetrics metrics = painter.fontMetrics();
    // Single line with no mnemonic processing: an '&' in the text is drawn as it stands.
    const QRect box(left, m_area.top(), m_area.right() + 1 - left, m_area.height());
    // Measured at every paint: a text of any length is cut to what a line can hold first.
    const QString text = ShownText(item.text);
    if (!text.isEmpty() && box.width() > 0) {
        const QString shown =
            metrics.elidedText(text, Qt::ElideRight, box.width(), Qt::TextSingleLine);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    left += metrics.horizontalAdvance(text);
    painter.restore();
}

const QList<QPixmap>& CAutoPaint::ImageList(const CAutoPaintObject& item)
{
    auto it = m_imageLists.find(item.bitmapId);
    if (it == m_imageLists.end()) {
        // Cells are square, as wide as the first item of this bitmap says; a bitmap that
        // cannot be loaded leaves an empty list, so its icons are simply not drawn.
        const QImage bitmap = m_loadBitmap ? m_loadBitmap(item.bitmapId) : QImage();
        it = m_imageLists.insert(
            item.bitmapId, CutImageList(bitmap, item.imageWidth, item.imageWidth, item.maskColour));
    }
    return it.value();
}
