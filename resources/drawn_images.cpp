/*
 * Paints toolbar strips, image-list cells, icons and stopwatch buttons with QPainter instead of
 * loading picture data. For a strip, glyphOf picks a shape for each command number, colourOf a
 * hue, and drawGlyph paints the two into the command's cell. Cells uses the same drawing path but
 * picks shapes by position and colours by bitmap id plus position. Icon borrows just the colour,
 * and StopwatchButton works from its own table with fixed colours. Nothing is cached between
 * calls, so the result depends on the arguments alone.
 */
#include "resources/drawn_images.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace drawn_images {

namespace {

// The names say what is painted, not which command uses it. A value added here also needs a branch
// in drawGlyph, whose switch has no default and would leave the cell empty.
enum class Glyph {
    Plus,
    Copy,
    Cross,
    Lines,
    Check,
    Magnifier,
    Triangle,
    Circle,
    Square,
    Play,
    Pause,
    Clock,
    Coin,
    Bar,
    Split,
    Arrow,
    Dot
};

// Commands that share a shape are told apart by hue or by mirroring: 40111 and 32814 are both
// squares, with hues 257 and 18.
Glyph glyphOf(int command)
{
    switch (command) {
    case 40003:
        return Glyph::Plus;
    case 101:
        return Glyph::Copy;
    case 102:
        return Glyph::Cross;
    case 103:
    case 32826:
        return Glyph::Lines;
    case 40055:
    case 32813:
    case 32832:
    case 32833:
    case 32834:
    case 32835:
    case 32836:
    case 32837:
        return Glyph::Check;
    case 114:
        return Glyph::Magnifier;
    case 40068:
        return Glyph::Triangle;
    case 32780:
    case 32778:
    case 32810:
        return Glyph::Circle;
    case 40111:
    case 32814:
        return Glyph::Square;
    case 40112:
        return Glyph::Play;
    case 40113:
        return Glyph::Pause;
    case 40011:
    case 32798:
    case 32799:
    case 32800:
    case 32801:
    case 32802:
    case 32803:
        return Glyph::Clock;
    case 40012:
        return Glyph::Coin;
    case 32774:
    case 32812:
    case 32771:
        return Glyph::Bar;
    case 32772:
    case 32773:
        return Glyph::Split;
    case 32844:
    case 32845:
    case 40067:
    case 32815:
        return Glyph::Arrow;
    // A command without a shape of its own still gets a visible button; 32804 to 32809, for
    // example, are dots that differ in hue.
    default:
        return Glyph::Dot;
    }
}

// Each step of the key turns the hue by 47 degrees: 40111, 40112 and 40113 give 257, 304 and 351.
// As 47 and 360 share no factor, a hue comes back only for keys a multiple of 360 apart. Keys must
// not be negative, since the remainder could then be negative too.
QColor colourOf(int key)
{
    // Spread hues so neighbouring buttons differ; keep them dark enough to read on grey.
    const int hue = (key * 47) % 360;
    return QColor::fromHsv(hue, 180, 150);
}

// Shapes are placed relative to the cell, so one branch serves different cell sizes. The mirrored
// flag affects Split and Arrow; the other shapes ignore it.
void drawGlyph(QPainter& p, const QRectF& cell, Glyph glyph, const QColor& colour, bool mirrored)
{
    // The one-pixel margin keeps neighbours in a strip apart: a 10 x 10 cell leaves an 8 x 8 area,
    // from 1 to 9.
    const QRectF r = cell.adjusted(1, 1, -1, -1);
    p.setPen(QPen(colour, 1.0));
    // One painter serves a whole strip, so the brush is cleared here; otherwise a filled triangle
    // or dot would fill the outlines drawn after it.
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (glyph) {
    case Glyph::Plus:
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        break;
    case Glyph::Copy:
        p.drawRect(r.adjusted(0, 0, -r.width() / 3, -r.height() / 3));
        p.drawRect(r.adjusted(r.width() / 3, r.height() / 3, 0, 0));
        break;
    case Glyph::Cross:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    case Glyph::Lines:
        for (int i = 1; i <= 3; ++i) {
            // The division is in floating point: in a 10-pixel cell starting at 0 the lines lie at
            // 3, 5 and 7.
            const qreal y = r.top() + r.height() * i / 4;
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        break;
    case Glyph::Check:
        p.drawPolyline(QPolygonF({QPointF(r.left(), c.y()), QPointF(c.x() - 1, r.bottom()),
                                  QPointF(r.right(), r.top())}));
        break;
    case Glyph::Magnifier:
        p.drawEllipse(QRectF(r.topLeft(), r.size() * 0.65));
        p.drawLine(r.topLeft() + QPointF(r.width() * 0.6, r.height() * 0.6), r.bottomRight());
        break;
    case Glyph::Triangle:
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(c.x(), r.bottom())}));
        break;
    case Glyph::Circle:
        // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock, so this
        // ring starts at 30 degrees, sweeps 300 and leaves a gap at the right.
        p.drawArc(r, 30 * 16, 300 * 16);
        break;
    case Glyph::Square:
        p.fillRect(r.adjusted(1, 1, -1, -1), colour);
        break;
    case Glyph::Play:
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({r.topLeft(), r.bottomLeft(), QPointF(r.right(), c.y())}));
        break;
    case Glyph::Pause:
        // In a 10-pixel cell the two bars cover 2 to 4 and 6 to 8.
        p.fillRect(QRectF(r.left() + 1, r.top(), r.width() / 4, r.height()), colour);
        p.fillRect(QRectF(r.right() - r.width() / 4 - 1, r.top(), r.width() / 4, r.height()),
                   colour);
        break;
    case Glyph::Clock:
        p.drawEllipse(r);
        p.drawLine(c, QPointF(c.x(), r.top() + 2));
        p.drawLine(c, QPointF(r.right() - 2, c.y()));
        break;
    case Glyph::Coin:
        p.setBrush(colour.lighter(160));
        p.drawEllipse(r);
        p.drawLine(QPointF(c.x(), r.top() + 2), QPointF(c.x(), r.bottom() - 2));
        break;
    case Glyph::Bar:
        p.drawRect(r);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 3), colour);
        break;
    case Glyph::Split:
        p.drawRect(r);
        if (mirrored) {
            p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        } else {
            p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        }
        break;
    case Glyph::Arrow: {
        // Swapping the ends turns the whole arrow round, because both strokes of the head run from
        // the centre column to the tip.
        const qreal tip = mirrored ? r.left() : r.right();
        const qreal tail = mirrored ? r.right() : r.left();
        p.drawLine(QPointF(tail, c.y()), QPointF(tip, c.y()));
        p.drawPolyline(
            QPolygonF({QPointF(c.x(), r.top()), QPointF(tip, c.y()), QPointF(c.x(), r.bottom())}));
        break;
    }
    case Glyph::Dot:
        p.setBrush(colour);
        p.drawEllipse(r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4));
        break;
    }
}

// QImage leaves new pixels uninitialised, so without the fill the areas around the glyphs would
// hold random values.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// The image size comes from info and the cell width from the toolbar, so info.width should be the
// number of non-zero commands times buttonWidth. Buttons beyond it are clipped, and spare width
// stays transparent.
QImage ToolbarStrip(const ToolbarResource& toolbar, const BitmapInfo& info)
{
    QImage image = blank(info.width, info.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, info.bitsPerPixel > 8);
    int cell = 0;
    for (const int command : toolbar.commands) {
        // A separator takes no cell, so cell counts buttons and not list positions: in {114, 0,
        // 40067} the second picture starts at one button width.
        if (command == 0) {
            continue;
        }
        const QRectF rect(cell * toolbar.buttonWidth, 0, toolbar.buttonWidth, info.height);
        // The second of each pair (back/forward, horizontal/vertical) is drawn mirrored.
        const bool mirrored = command == 32844 || command == 32773 || command == 32815;
        drawGlyph(p, rect, glyphOf(command), colourOf(command), mirrored);
        ++cell;
    }
    return image;
}

QImage Cells(const BitmapInfo& info)
{
    QImage image = blank(info.width, info.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, info.bitsPerPixel > 8);
    const int side = info.height;
    // A bitmap narrower than its height, such as 23 x 30, divides to zero and still gets one cell.
    // The height itself must not be zero.
    const int count = std::max(1, info.width / side);
    constexpr Glyph shapes[] = {Glyph::Dot,  Glyph::Square, Glyph::Check, Glyph::Clock,
                                Glyph::Coin, Glyph::Lines,  Glyph::Play,  Glyph::Triangle};
    for (int i = 0; i < count; ++i) {
        // The last cell takes the leftover width: 99 x 20 gives four cells, the last running from
        // 60 to 99.
        const QRectF rect(i * side, 0, i + 1 == count ? info.width - i * side : side, side);
        // Shapes repeat after eight cells, but the ninth has a key 8 higher than the first, which
        // shifts its hue by 16 degrees (8 * 47 = 376).
        drawGlyph(p, rect, shapes[i % 8], colourOf(info.id + i), false);
    }
    return image;
}

QImage Icon(int id, int size)
{
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0.5, 0.5, size - 1, size - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(colourOf(id));
    p.drawRoundedRect(tile, size / 6.0, size / 6.0);
    const QRectF face = tile.adjusted(size / 6.0, size / 6.0, -size / 6.0, -size / 6.0);
    p.setBrush(Qt::white);
    p.drawEllipse(face);
    // The hands grow with the icon but stay at least one pixel thick: 2 at size 32, 1 at size 16.
    p.setPen(QPen(Qt::black, std::max(1.0, size / 16.0)));
    const QPointF c = face.center();
    p.drawLine(c, QPointF(c.x(), face.top() + face.height() / 6));
    p.drawLine(c, QPointF(face.right() - face.width() / 4, c.y()));
    return image;
}

QImage StopwatchButton(int bitmapId)
{
    // {id, kind: 0 stop, 1 start, 2 pause, drawn sunken}
    constexpr int kButtons[][3] = {{205, 0, 0}, {201, 0, 1}, {203, 1, 0},
                                   {204, 1, 1}, {206, 2, 0}, {202, 2, 1}};
    // Each row decays to a pointer to its first int inside the lambda, while the result points to
    // a whole row, hence (*button)[1] below.
    const auto* button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                      [bitmapId](const int* b) { return b[0] == bitmapId; });
    if (button == std::end(kButtons))
        return {};
    const int kind = (*button)[1];
    const bool active = (*button)[2] != 0;
    const int w = kStopwatchButtonWidth;
    const int h = kStopwatchButtonHeight;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0xEC, 0xEC, 0xEC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto line = [&p](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The half-pixel offset centres the one-pixel pen on a pixel; at whole coordinates
        // antialiasing would smear the line over two.
        p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
    };
    // A raised face, or a sunken one in the colour of the state the button stands for.
    const QColor colours[] = {QColor(0xC0, 0x30, 0x30), QColor(0x20, 0x90, 0x30),
                              QColor(0xD0, 0x90, 0x10)};
    const QColor ink = active ? colours[kind] : QColor(0x40, 0x40, 0x40);
    const QColor face = active ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xEC, 0xEC, 0xEC);
    p.fillRect(QRect(1, 1, w - 2, h - 2), face);
    const QColor light(0xFF, 0xFF, 0xFF);
    const QColor dark(0x80, 0x80, 0x80);
    line(active ? dark : light, 0, 0, w - 1, 0);
    line(active ? dark : light, 0, 0, 0, h - 1);
    // These two edges are drawn last, so their colour wins at the corners they share with the top
    // and left edges.
    line(active ? light : dark, 0, h - 1, w - 1, h - 1);
    line(active ? light : dark, w - 1, 0, w - 1, h - 1);
    // The symbol moves one pixel right and down with the sunken face, which makes it look pressed.
    const int shift = active ? 1 : 0;
    switch (kind) {
    case 0:
        p.fillRect(QRect(8 + shift, 5 + shift, 8, 8), ink);
        break;
    case 1:
        p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(9 + shift, 4 + shift), QPointF(17 + shift, 9 + shift),
                                 QPointF(9 + shift, 14 + shift)}));
        break;
    default:
        p.fillRect(QRect(8 + shift, 5 + shift, 3, 8), ink);
        p.fillRect(QRect(13 + shift, 5 + shift, 3, 8), ink);
        break;
    }
    return image;
}

} // namespace drawn_images
