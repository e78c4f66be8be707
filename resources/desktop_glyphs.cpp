/*
 * Paints the desktop's toolbar, list and wizard images in code instead of loading them from
 * picture files. Each strip function passes a drawing callback to drawStrip, which calls it once
 * per cell in 16 x 16 coordinates and then turns the smoothed result into hard-edged pixels on a
 * transparent colour. The callbacks choose a glyph by command id or image index and compose it
 * from small shape helpers that share one Ink palette. The helpers leave the painter's brush
 * cleared, because several of them draw paths without setting one. The wizard pictures and the
 * sort mark bypass drawStrip and paint their images directly.
 */
#include "resources/desktop_glyphs.h"

#include "resources/command_ids.h"

#include <QPainter>
#include <QPainterPath>

namespace desktop_glyphs {

namespace {

using namespace ids;

// The side of the grid that glyph coordinates are written in. drawStrip scales from this size to
// the cell size asked for.
constexpr int kCell = 16;

/// The colours of one look. Accents name what they stand for, so related commands share them.
struct Ink {
    // inkFor fills this struct by position, so a reordered or inserted field silently shifts the
    // colours after it.
    QColor line;
    QColor paper;
    QColor blue;
    QColor red;
    QColor green;
    QColor orange;
    QColor purple;
    QColor teal;
    QColor gold;
};

// Hot changes the outline and the seven accents but leaves the paper as it is. Disabled gets the
// same ink as the normal look, because finalColour turns the finished pixels grey later.
Ink inkFor(Look look)
{
    Ink ink{QColor(0x30, 0x38, 0x48), QColor(0xFF, 0xFF, 0xFF), QColor(0x2A, 0x62, 0xC9),
            QColor(0xC8, 0x30, 0x2C), QColor(0x1E, 0x8C, 0x3A), QColor(0xE0, 0x86, 0x1E),
            QColor(0x7A, 0x44, 0xB0), QColor(0x1C, 0x8C, 0x8C), QColor(0xC8, 0x9B, 0x00)};
    if (look == Look::Hot) {
        // Under the cursor the glyph gets a black outline and brighter accents.
        ink.line = QColor(0x00, 0x00, 0x00);
        for (QColor* accent :
             {&ink.blue, &ink.red, &ink.green, &ink.orange, &ink.purple, &ink.teal, &ink.gold}) {
            *accent = accent->lighter(125);
        }
    }
    return ink;
}

// Drawing helpers in the coordinates of one 16 x 16 cell. Outlines are 1 pixel wide and sit on
// pixel centres so they stay sharp.

QPen pen(const QColor& colour, qreal width = 1.0)
{
    // The square cap extends a stroke by half its width at both ends, which lets a 1 pixel line
    // cover its end pixels completely.
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Takes pixel numbers and adds the half pixel itself, with both ends included. From x 4 to x 6 the
// stroke runs from 4.5 to 6.5, and the caps stretch it over pixels 4, 5 and 6.
void line(QPainter& p, const QColor& c, qreal x1, qreal y1, qreal x2, qreal y2, qreal w = 1.0)
{
    p.setPen(pen(c, w));
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

/// A rectangle covering the pixels x..x+w-1, y..y+h-1: filled, then outlined.
void box(QPainter& p, const QColor& outline, const QColor& fill, int x, int y, int w, int h)
{
    p.fillRect(QRect(x, y, w, h), fill);
    p.setPen(pen(outline));
    p.setBrush(Qt::NoBrush);
    // The outline runs through the centres of the outermost pixels, hence the 1 taken off each
    // side. With x 1 and w 14 it goes from 1.5 to 14.5, which is pixels 1 and 14.
    p.drawRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
}

void fill(QPainter& p, const QColor& c, int x, int y, int w, int h)
{
    p.fillRect(QRect(x, y, w, h), c);
}

// Unlike line and ellipse, this adds no half pixel: the points must already carry it, which is why
// callers write values such as 3.5.
void polygon(QPainter& p, const QColor& outline, const QColor& fillColour,
             std::initializer_list<QPointF> points)
{
    p.setPen(pen(outline));
    p.setBrush(fillColour);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    // Clears the brush for the next shape. dollar and the curved letters call drawPath, and the
    // page setup glyph calls drawRect, without setting a brush; a leftover one would fill them in.
    p.setBrush(Qt::NoBrush);
}

// x, y, w and h name the pixels covered, as in box, and the half pixel is added here. An ellipse
// at 1 with width 14 reaches from pixel 1 to pixel 14.
void ellipse(QPainter& p, const QColor& outline, const QColor& fillColour, qreal x, qreal y,
             qreal w, qreal h)
{
    p.setPen(pen(outline));
    p.setBrush(fillColour);
    p.drawEllipse(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
    p.setBrush(Qt::NoBrush);
}

/// A sheet of paper with a folded top-right corner.
void page(QPainter& p, const Ink& ink, int x, int y, int w, int h)
{
    // The sheet's edges on pixel centres. The corner is cut 3 pixels in from the right edge and 3
    // down from the top, and the polyline below draws the flap inside that cut.
    const qreal l = x + 0.5, t = y + 0.5, r = x + w - 0.5, b = y + h - 0.5;
    polygon(p, ink.line, ink.paper,
            {QPointF(l, t), QPointF(r - 3, t), QPointF(r, t + 3), QPointF(r, b), QPointF(l, b)});
    p.setPen(pen(ink.line));
    p.drawPolyline(QPolygonF({QPointF(r - 3, t), QPointF(r - 3, t + 3), QPointF(r, t + 3)}));
}

// Rows with an odd index end 2 pixels earlier, which gives the ragged edge of text. With x 3, w 9
// and count 2 the first row covers pixels 3 to 11 and the second 3 to 9.
void textLines(QPainter& p, const QColor& c, int x, int y, int w, int count, int step = 2)
{
    for (int i = 0; i < count; ++i) {
        line(p, c, x, y + i * step, x + w - 1 - (i % 2) * 2, y + i * step);
    }
}

// Two bars, 2 pixels thick, crossing in a 6 x 6 square. Placed at 10, 10 it reaches pixel 15, the
// last one of the cell.
void plusBadge(QPainter& p, const QColor& c, int x, int y)
{
    fill(p, c, x + 2, y, 2, 6);
    fill(p, c, x, y + 2, 6, 2);
}

// `size` counts pixels with both ends included: at 3 with size 10 the strokes run between pixels 3
// and 12.
void crossMark(QPainter& p, const QColor& c, int x, int y, int size, qreal width = 2.0)
{
    line(p, c, x, y, x + size - 1, y + size - 1, width);
    line(p, c, x + size - 1, y, x, y + size - 1, width);
}

// A short stroke down to a low point 40% of the way across, then a long one up to the top right.
// At 4, 5 with size 8 it passes through (4.5, 9.4), (7.2, 12.5) and (11.5, 5.5).
void checkMark(QPainter& p, const QColor& c, int x, int y, int size, qreal width = 2.0)
{
    p.setPen(pen(c, width));
    p.drawPolyline(
        QPolygonF({QPointF(x + 0.5, y + size * 0.55), QPointF(x + size * 0.4, y + size - 0.5),
                   QPointF(x + size - 0.5, y + 0.5)}));
}

// The handle goes 4 pixels beyond the lens, so the whole shape needs d + 4 pixels. At 1 with d 10
// it ends at pixel 14; at 7 with d 6 it would end at 16 and is cut by the cell's clip.
void magnifier(QPainter& p, const Ink& ink, int x, int y, int d)
{
    ellipse(p, ink.line, ink.paper, x, y, d, d);
    line(p, ink.line, x + d - 1, y + d - 1, x + d + 3, y + d + 3, 2.0);
}

// The direction follows from the order of `from` and `to`. The tip lies 1.5 beyond `to` and the
// head's base 3.5 before it: from 7 to 14 the tip is at 15.5 and the base at 10.5, from 13 to 3
// they are at 1.5 and 6.5.
void horizontalArrow(QPainter& p, const QColor& c, int y, int from, int to)
{
    const int dir = to > from ? 1 : -1;
    line(p, c, from, y, to, y, 2.0);
    polygon(p, c, c,
            {QPointF(to + dir * 1.5, y + 0.5), QPointF(to - dir * 3.5, y - 3.5),
             QPointF(to - dir * 3.5, y + 4.5)});
}

// The same construction as horizontalArrow with the axes exchanged; y grows downwards, so `to`
// greater than `from` points down.
void verticalArrow(QPainter& p, const QColor& c, int x, int from, int to)
{
    const int dir = to > from ? 1 : -1;
    line(p, c, x, from, x, to, 2.0);
    polygon(p, c, c,
            {QPointF(x + 0.5, to + dir * 1.5), QPointF(x - 3.5, to - dir * 3.5),
             QPointF(x + 4.5, to - dir * 3.5)});
}

void circularArrow(QPainter& p, const QColor& c, int x, int y, int d)
{
    p.setPen(pen(c, 2.0));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. This
    // arc starts at twelve o'clock and runs 270 degrees round to three o'clock, which leaves the
    // upper right quarter open.
    p.drawArc(QRectF(x + 1, y + 1, d - 2, d - 2), 90 * 16, 270 * 16);
    const qreal cx = x + d / 2.0;
    // The head sits at the arc's start and points right into the open quarter, so the arrow reads
    // as clockwise.
    polygon(p, c, c, {QPointF(cx, y - 1.5), QPointF(cx + 4, y + 1.5), QPointF(cx, y + 4.5)});
}

// Both hands start at the centre, one pointing straight up and one to the right. Their ends are
// fixed distances from the rim: with x, y 1 and d 14 the centre is pixel 8, the upright hand stops
// at 4 and the other at 11.
void clock(QPainter& p, const Ink& ink, const QColor& face, int x, int y, int d)
{
    ellipse(p, ink.line, face, x, y, d, d);
    const int c = x + d / 2;
    line(p, ink.line, c, y + d / 2, c, y + 3);
    line(p, ink.line, c, y + d / 2, x + d - 4, y + d / 2);
}

void banknote(QPainter& p, const Ink& ink, int x, int y, int w, int h)
{
    box(p, ink.line, ink.green.lighter(170), x, y, w, h);
    // Subtracting 2 centres the 5 pixel wide disc: on a note 16 wide starting at 0 it covers
    // pixels 6 to 10.
    ellipse(p, ink.green, ink.paper, x + w / 2 - 2, y + h / 2 - 2, 5, 5);
}

void coin(QPainter& p, const Ink& ink, int x, int y, int d)
{
    ellipse(p, ink.line, ink.gold, x, y, d, d);
    ellipse(p, ink.gold.darker(140), Qt::NoBrush, x + 2, y + 2, d - 4, d - 4);
}

void dollar(QPainter& p, const QColor& c, int cx, int top, int height)
{
    QPainterPath s;
    // The curve is inset by 2.5 at both ends so that the upright bar shows above and below it. For
    // top 1 and height 15 the curve lies around 3.5 to 13.5 while the bar runs from pixel 1 to 15.
    const qreal t = top + 2.5, b = top + height - 2.5, mid = (t + b) / 2;
    s.moveTo(cx + 3, t + 0.5);
    s.cubicTo(cx + 1, t - 0.5, cx - 3.5, t, cx - 3, mid - 2);
    s.cubicTo(cx - 2.5, mid, cx + 3.5, mid, cx + 3.5, b - 2);
    s.cubicTo(cx + 3.5, b + 0.5, cx - 1, b + 0.5, cx - 3, b - 0.5);
    p.setPen(pen(c, 2.0));
    // line adds half a pixel to the bar's x position, so the curve is moved by the same amount to
    // stay centred on it.
    p.drawPath(s.translated(0.5, 0));
    line(p, c, cx, top, cx, top + height - 1);
}

void archiveBox(QPainter& p, const Ink& ink, int x, int y, int w, int h)
{
    box(p, ink.line, ink.orange.lighter(150), x, y + 2, w, h - 2);
    // The lid sticks out by 1 pixel on both sides, so x must be at least 1 to keep it in the cell.
    // With x 8 and w 7 the body covers pixels 8 to 14 and the lid 7 to 15.
    box(p, ink.line, ink.orange, x - 1, y, w + 2, 3);
    line(p, ink.line, x + w / 2 - 2, y + 5, x + w / 2 + 1, y + 5);
}

void checkBox(QPainter& p, const Ink& ink, int x, int y, bool checked)
{
    box(p, ink.line, ink.paper, x, y, 5, 5);
    if (checked) {
        fill(p, ink.green, x + 1, y + 1, 3, 3);
    }
}

// Draws `cells` by `cells` squares, with `gap` pixels between neighbours. From 1 with size 6 and
// gap 2 they cover pixels 1 to 6 and 9 to 14; with three cells of size 3 they start at 1, 6 and
// 11.
void grid(QPainter& p, const QColor& c, int x, int y, int cells, int size, int gap)
{
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            fill(p, c, x + col * (size + gap), y + row * (size + gap), size, size);
        }
    }
}

/// A calendar sheet with a coloured header and a 4 x 3 grid of day cells; `marked` lists the
/// cells (row * 4 + column) that are filled with the accent.
void calendar(QPainter& p, const Ink& ink, const QColor& accent, const QList<int>& marked)
{
    box(p, ink.line, ink.paper, 1, 1, 14, 14);
    fill(p, accent, 2, 2, 12, 3);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Cell 5 is row 1, column 1, and lands at x 6, y 9. The columns start at 3, 6, 9 and
            // 12 and the rows at 6, 9 and 12.
            const QColor c = marked.contains(row * 4 + col) ? accent : ink.line.lighter(250);
            fill(p, c, 3 + col * 3, 6 + row * 3, 2, 2);
        }
    }
    line(p, ink.line, 4, 0, 4, 2);
    line(p, ink.line, 11, 0, 11, 2);
}

// Takes a space 10 pixels wide and 14 high from x, y. Closing the path gives the shoulders their
// flat lower edge.
void person(QPainter& p, const Ink& ink, const QColor& colour, int x, int y)
{
    ellipse(p, ink.line, colour, x + 2, y, 6, 6);
    QPainterPath body;
    body.moveTo(x + 0.5, y + 13.5);
    body.cubicTo(x + 0.5, y + 7, x + 9.5, y + 7, x + 9.5, y + 13.5);
    body.closeSubpath();
    p.setPen(pen(ink.line));
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
}

// The back with its tab is drawn first and the front panel over it from 4 pixels down, so only the
// top strip of the darker back stays visible.
void folder(QPainter& p, const Ink& ink, const QColor& colour, int x, int y, int w, int h)
{
    polygon(p, ink.line, colour.darker(115),
            {QPointF(x + 0.5, y + 0.5), QPointF(x + 5.5, y + 0.5), QPointF(x + 6.5, y + 2.5),
             QPointF(x + w - 0.5, y + 2.5), QPointF(x + w - 0.5, y + h - 0.5),
             QPointF(x + 0.5, y + h - 0.5)});
    box(p, ink.line, colour, x, y + 4, w, h - 4);
}

// The spout is 3 pixels wide around the middle and its left side ends 1 pixel higher, which gives
// it a slanted mouth. At 9, 9 with size 7 x 7 the middle is 12.5 and the spout ends at 15.5 on the
// right and 14.5 on the left.
void funnel(QPainter& p, const Ink& ink, const QColor& colour, int x, int y, int w, int h)
{
    const qreal mid = x + w / 2.0;
    polygon(p, ink.line, colour,
            {QPointF(x + 0.5, y + 0.5), QPointF(x + w - 0.5, y + 0.5),
             QPointF(mid + 1.5, y + h * 0.55), QPointF(mid + 1.5, y + h - 0.5),
             QPointF(mid - 1.5, y + h - 1.5), QPointF(mid - 1.5, y + h * 0.55)});
}

void receipt(QPainter& p, const Ink& ink, int x, int y, int w, int h)
{
    QPolygonF outline({QPointF(x + 0.5, y + 0.5), QPointF(x + w - 0.5, y + 0.5)});
    // The top edge went from left to right, so the torn lower edge has to come back from right to
    // left or the outline would cross itself. With x 1, w 8 and h 13 the points are at x 8.5, 6.5,
    // 4.5 and 2.5, with y alternating between 12.5 and 10.5.
    for (int i = 0; i <= w - 1; i += 2) {
        outline << QPointF(x + w - 0.5 - i, y + h - 0.5 - (i % 4 == 0 ? 0 : 2));
    }
    outline << QPointF(x + 0.5, y + h - 0.5);
    p.setPen(pen(ink.line));
    p.setBrush(ink.paper);
    p.drawPolygon(outline);
    p.setBrush(Qt::NoBrush);
    textLines(p, ink.line.lighter(200), x + 2, y + 3, w - 4, 3);
}

// The order makes the overlaps: the body hides the lower end of the sheet going in, and the
// printed sheet is laid over the body.
void printer(QPainter& p, const Ink& ink)
{
    box(p, ink.line, ink.paper, 4, 1, 8, 6);
    box(p, ink.line, ink.line.lighter(260), 1, 6, 14, 6);
    fill(p, ink.green, 12, 8, 2, 1);
    box(p, ink.line, ink.paper, 4, 10, 8, 5);
    line(p, ink.line.lighter(200), 6, 12, 9, 12);
}

void floppy(QPainter& p, const Ink& ink)
{
    box(p, ink.line, ink.blue, 1, 1, 14, 14);
    box(p, ink.line, ink.paper, 4, 1, 8, 6);
    fill(p, ink.line, 9, 2, 2, 4);
    box(p, ink.line, ink.paper.darker(110), 3, 9, 10, 6);
}

// `stacked` puts the divider across the window, one pane above the other; otherwise it stands
// upright below the title bar.
void splitWindow(QPainter& p, const Ink& ink, bool stacked)
{
    box(p, ink.line, ink.paper, 1, 2, 14, 12);
    fill(p, ink.blue, 2, 3, 12, 2);
    if (stacked) {
        line(p, ink.line, 1, 8, 14, 8);
    } else {
        line(p, ink.line, 7, 4, 7, 13);
    }
}

/// The letter A as a stroked outline `size` pixels high, standing on the bottom of the cell.
void letterA(QPainter& p, const QColor& c, int size)
{
    // Larger sizes grow upwards from a fixed baseline, so the zoom buttons' letters stand level.
    // Size 14 reaches from 14.5 up to 1.5, and its feet lie 5.6 to either side of 8.
    const qreal bottom = 14.5, top = bottom - size + 1, half = size * 0.4;
    // Below size 10 a 2 pixel stroke would take up too much of the letter, so the sizes 8 and 6
    // are drawn with a thin pen.
    p.setPen(pen(c, size >= 10 ? 2.0 : 1.0));
    p.drawPolyline(
        QPolygonF({QPointF(8 - half, bottom), QPointF(8, top), QPointF(8 + half, bottom)}));
    // The crossbar lies 38% up the letter. The legs are there about 0.62 of `half` from the
    // centre, so a bar reaching 0.55 stays between them.
    const qreal bar = bottom - size * 0.38;
    p.drawLine(QPointF(8 - half * 0.55, bar), QPointF(8 + half * 0.55, bar));
}

// Both bowls start from the stem side and meet at y 7.5; the lower one bulges 1 unit further
// right. The stem is a stroke of its own at x 5.
void letterB(QPainter& p, const QColor& c)
{
    QPainterPath b;
    b.moveTo(4, 2);
    b.lineTo(9, 2);
    b.cubicTo(12.5, 2, 12.5, 7.5, 9, 7.5);
    b.lineTo(4, 7.5);
    b.moveTo(9, 7.5);
    b.cubicTo(13.5, 7.5, 13.5, 14, 9, 14);
    b.lineTo(4, 14);
    b.moveTo(5, 2);
    b.lineTo(5, 14);
    p.setPen(pen(c, 2.5));
    p.drawPath(b);
}

void letterI(QPainter& p, const QColor& c)
{
    line(p, c, 10, 2, 6, 13, 2.0);
    line(p, c, 8, 2, 12, 2);
    line(p, c, 4, 13, 8, 13);
}

void letterU(QPainter& p, const QColor& c, const QColor& underline)
{
    QPainterPath u;
    u.moveTo(4.5, 1.5);
    u.lineTo(4.5, 8);
    u.cubicTo(4.5, 12.5, 11.5, 12.5, 11.5, 8);
    u.lineTo(11.5, 1.5);
    p.setPen(pen(c, 2.0));
    p.drawPath(u);
    fill(p, underline, 2, 14, 12, 2);
}

void letterS(QPainter& p, const QColor& c, const QColor& strike)
{
    QPainterPath s;
    s.moveTo(11.5, 3);
    s.cubicTo(9, 0.5, 4, 1.5, 4.5, 4.5);
    s.cubicTo(5, 7.5, 11.5, 7, 11.5, 10.5);
    s.cubicTo(11.5, 14, 6, 14.5, 4, 12);
    p.setPen(pen(c, 2.0));
    p.drawPath(s);
    // Drawn after the letter so that the strike lies across it.
    fill(p, strike, 1, 7, 14, 2);
}

void letterF(QPainter& p, const QColor& c, const QColor& accent)
{
    line(p, c, 4, 2, 4, 13, 2.0);
    line(p, c, 4, 2, 11, 2, 2.0);
    line(p, c, 4, 7, 9, 7, 2.0);
    fill(p, accent, 9, 11, 6, 4);
}

void indentLines(QPainter& p, const Ink& ink, bool indent)
{
    for (int row = 0; row < 5; ++row) {
        // The first and last rows are full lines. The three between them start at pixel 8, which
        // leaves space on the left for the arrow at the height of the middle row.
        const int left = (row == 0 || row == 4) ? 1 : 8;
        line(p, ink.line, left, 2 + row * 3, 14, 2 + row * 3);
    }
    if (indent) {
        horizontalArrow(p, ink.blue, 8, 1, 5);
    } else {
        horizontalArrow(p, ink.blue, 8, 6, 2);
    }
}

void picture(QPainter& p, const Ink& ink)
{
    box(p, ink.line, ink.blue.lighter(180), 1, 2, 14, 12);
    polygon(p, ink.green, ink.green,
            {QPointF(2.5, 12.5), QPointF(6.5, 7.5), QPointF(9.5, 10.5), QPointF(11.5, 8.5),
             QPointF(13.5, 12.5)});
    ellipse(p, ink.gold, ink.gold, 10, 3, 3, 3);
}

// The barrel and the tip share the edge between (3.5, 10.5) and (5.5, 12.5); moving one of them
// means moving the other.
void pencil(QPainter& p, const Ink& ink)
{
    polygon(p, ink.line, ink.gold,
            {QPointF(3.5, 10.5), QPointF(11.5, 2.5), QPointF(13.5, 4.5), QPointF(5.5, 12.5)});
    polygon(p, ink.line, ink.paper, {QPointF(3.5, 10.5), QPointF(5.5, 12.5), QPointF(1.5, 14.5)});
    line(p, ink.red, 11, 3, 12, 4, 2.0);
}

void scissors(QPainter& p, const Ink& ink)
{
    line(p, ink.line, 4, 1, 11, 10, 1.5);
    line(p, ink.line, 11, 1, 4, 10, 1.5);
    ellipse(p, ink.red, Qt::NoBrush, 1, 10, 5, 5);
    ellipse(p, ink.red, Qt::NoBrush, 10, 10, 5, 5);
}

void clipboard(QPainter& p, const Ink& ink, bool withPage)
{
    box(p, ink.line, ink.orange.lighter(140), 2, 2, 12, 13);
    box(p, ink.line, ink.line.lighter(250), 5, 1, 6, 3);
    if (withPage) {
        // The sheet covers the board's lower right part, which tells the paste glyph from the copy
        // to CSV glyph.
        page(p, ink, 6, 6, 9, 10);
    } else {
        fill(p, ink.paper, 4, 5, 8, 8);
        textLines(p, ink.line, 5, 6, 6, 3);
    }
}

// The second sheet must come last, because its paper fill hides the corner of the first.
void twoPages(QPainter& p, const Ink& ink)
{
    page(p, ink, 1, 1, 9, 11);
    page(p, ink, 6, 4, 9, 11);
    textLines(p, ink.line.lighter(200), 8, 9, 5, 3);
}

void tree(QPainter& p, const Ink& ink)
{
    // The connecting lines go in first so that the boxes cover their ends.
    line(p, ink.line, 3, 4, 3, 13);
    line(p, ink.line, 3, 8, 7, 8);
    line(p, ink.line, 3, 13, 7, 13);
    box(p, ink.line, ink.gold, 1, 1, 5, 4);
    box(p, ink.line, ink.blue.lighter(150), 7, 6, 8, 4);
    box(p, ink.line, ink.blue.lighter(150), 7, 11, 8, 4);
}

void dayColumn(QPainter& p, const Ink& ink)
{
    box(p, ink.line, ink.paper, 3, 1, 11, 14);
    for (int y = 3; y < 14; y += 3) {
        line(p, ink.line, 1, y, 2, y);
    }
    box(p, ink.line, ink.teal, 5, 5, 7, 5);
}

void barChart(QPainter& p, const Ink& ink)
{
    line(p, ink.line, 1, 14, 14, 14);
    // y plus height is 14 for the three bars, so they end at pixel 13, directly on the axis drawn
    // at 14. Changing one bar's height means changing its y as well.
    box(p, ink.line, ink.blue, 2, 8, 3, 6);
    box(p, ink.line, ink.red, 6, 3, 3, 11);
    box(p, ink.line, ink.gold, 10, 6, 3, 8);
}

void pieChart(QPainter& p, const Ink& ink)
{
    ellipse(p, ink.line, ink.blue.lighter(150), 1, 1, 14, 14);
    p.setPen(pen(ink.line));
    p.setBrush(ink.red);
    // In sixteenths of a degree as for an arc: the slice opens 100 degrees counterclockwise from
    // three o'clock, so it fills the upper right quarter and a little more.
    p.drawPie(QRectF(1.5, 1.5, 13, 13), 0, 100 * 16);
    p.setBrush(Qt::NoBrush);
}

void questionMark(QPainter& p, const Ink& ink)
{
    ellipse(p, ink.blue.darker(120), ink.blue, 0, 0, 16, 16);
    QPainterPath q;
    q.moveTo(5, 6);
    q.cubicTo(5, 2.5, 11, 2.5, 11, 5.5);
    q.cubicTo(11, 8, 8, 8, 8, 10.5);
    p.setPen(pen(ink.paper, 2.0));
    p.drawPath(q);
    fill(p, ink.paper, 7, 12, 2, 2);
}

/// Draws the glyph of `command` into the cell at the painter's origin.
void drawGlyph(QPainter& p, int command, const Ink& ink)
{
    // Glyphs with a badge draw the main shape first and the badge over it. The case labels come
    // from the build's command ids, so two names that get the same number stop this switch from
    // compiling.
    switch (command) {
    // Records
    case ID_NEW_RECORD:
        page(p, ink, 2, 1, 10, 14);
        plusBadge(p, ink.green, 10, 10);
        break;
    case ID_NEW_RECORD_FROM_TEMPLATE:
        page(p, ink, 2, 1, 10, 14);
        fill(p, ink.purple, 4, 4, 5, 2);
        fill(p, ink.purple, 4, 7, 3, 2);
        plusBadge(p, ink.green, 10, 10);
        break;
    case ID_RECORD_PROPERTIES:
        page(p, ink, 2, 1, 12, 14);
        for (int row = 0; row < 3; ++row) {
            line(p, ink.line, 4, 5 + row * 3, 6, 5 + row * 3);
            box(p, ink.line, ink.blue.lighter(170), 7, 4 + row * 3, 5, 3);
        }
        break;
    case ID_RECORD_DUPLICATE:
    case ID_REPORT_COPY:
        twoPages(p, ink);
        break;
    case ID_RECORD_DELETE:
    case ID_REPORT_DELETE:
        crossMark(p, ink.red, 3, 3, 10, 2.5);
        break;
    case ID_MOVE_RECORDS:
        archiveBox(p, ink, 2, 7, 12, 9);
        verticalArrow(p, ink.blue, 7, 0, 5);
        break;
    case ID_COPY_RECORDS_CSV:
        clipboard(p, ink, false);
        break;
    case ID_EXPORT_RAW_DATA:
        box(p, ink.line, ink.paper, 1, 2, 10, 12);
        for (int row = 0; row < 3; ++row) {
            textLines(p, ink.teal, 3, 4 + row * 3, 6, 1);
        }
        horizontalArrow(p, ink.green, 11, 7, 14);
        break;
    case ID_FIND:
        magnifier(p, ink, 1, 1, 10);
        break;
    case ID_REFRESH:
        circularArrow(p, ink.green, 2, 2, 12);
        break;

    // Marking and the matching QuickNav status filters
    case ID_MARK_BILLABLE:
        dollar(p, ink.gold.darker(120), 8, 1, 15);
        break;
    case ID_MARK_BILLED:
        page(p, ink, 2, 1, 12, 14);
        checkMark(p, ink.green, 4, 5, 8);
        break;
    case ID_QUICKNAV_BILLABLE:
        dollar(p, ink.gold.darker(120), 5, 0, 12);
        // The QuickNav status filters share this funnel at the same place in the lower right
        // corner, drawn last so that it stays whole over the main shape.
        funnel(p, ink, ink.teal, 9, 9, 7, 7);
        break;
    case ID_QUICKNAV_BILLED:
        page(p, ink, 0, 0, 10, 12);
        checkMark(p, ink.green, 2, 3, 6);
        funnel(p, ink, ink.teal, 9, 9, 7, 7);
        break;
    case ID_QUICKNAV_REIMBURSABLE:
        coin(p, ink, 0, 0, 11);
        horizontalArrow(p, ink.blue, 5, 8, 3);
        funnel(p, ink, ink.teal, 9, 9, 7, 7);
        break;
    case ID_QUICKNAV_REIMBURSED:
        coin(p, ink, 0, 0, 11);
        checkMark(p, ink.green, 3, 3, 5);
        funnel(p, ink, ink.teal, 9, 9, 7, 7);
        break;
    case ID_QUICKNAV_RECEIPT:
        receipt(p, ink, 1, 0, 8, 13);
        funnel(p, ink, ink.teal, 9, 9, 7, 7);
        break;
    case ID_QUICKNAV_EXPORTED:
        box(p, ink.line, ink.paper, 0, 1, 7, 9);
        horizontalArrow(p, ink.green, 5, 3, 10);
        funnel(p, ink, ink.teal, 9, 9, 7, 7);
        break;
    case ID_QUICKNAV_RESET:
        funnel(p, ink, ink.teal, 1, 1, 12, 14);
        crossMark(p, ink.red, 9, 9, 6);
        break;

    // Timers and modes
    case ID_TIMER_START:
        polygon(p, ink.green.darker(130), ink.green,
                {QPointF(4.5, 2.5), QPointF(12.5, 8), QPointF(4.5, 13.5)});
        break;
    case ID_TIMER_PAUSE:
        box(p, ink.orange.darker(130), ink.orange, 3, 3, 4, 10);
        box(p, ink.orange.darker(130), ink.orange, 9, 3, 4, 10);
        break;
    case ID_TIMER_STOP:
        box(p, ink.red.darker(130), ink.red, 3, 3, 10, 10);
        break;
    case ID_MODE_TIME:
        clock(p, ink, ink.paper, 1, 1, 14);
        break;
    case ID_MODE_EXPENSE:
        banknote(p, ink, 0, 3, 16, 10);
        break;
    case ID_MODE_TIME_ARCHIVE:
        clock(p, ink, ink.paper, 0, 0, 11);
        archiveBox(p, ink, 8, 8, 7, 8);
        break;
    case ID_MODE_EXPENSE_ARCHIVE:
        banknote(p, ink, 0, 1, 12, 8);
        archiveBox(p, ink, 8, 8, 7, 8);
        break;

    // Check marks and list views
    case ID_CHECK_ALL:
    case ID_UNCHECK_ALL:
        for (int row = 0; row < 3; ++row) {
            // Both commands use one drawing and differ in whether the three boxes are filled.
            checkBox(p, ink, 1, 1 + row * 5, command == ID_CHECK_ALL);
            line(p, ink.line, 8, 3 + row * 5, 14, 3 + row * 5);
        }
        break;
    case ID_VIEW_LARGE_ICONS:
        grid(p, ink.blue, 1, 1, 2, 6, 2);
        break;
    case ID_VIEW_SMALL_ICONS:
        grid(p, ink.blue, 1, 1, 3, 3, 2);
        break;
    case ID_VIEW_DETAILS:
        box(p, ink.line, ink.paper, 0, 1, 16, 14);
        fill(p, ink.blue.lighter(150), 1, 2, 14, 2);
        for (int row = 0; row < 3; ++row) {
            fill(p, ink.blue, 2, 6 + row * 3, 2, 2);
            line(p, ink.line, 5, 6 + row * 3, 13, 6 + row * 3);
        }
        break;

    // Panes and bars
    case ID_TOGGLE_CONTEXT_TREE:
        tree(p, ink);
        break;
    case ID_SPLIT_HORIZONTAL:
        splitWindow(p, ink, true);
        break;
    case ID_SPLIT_VERTICAL:
        splitWindow(p, ink, false);
        break;
    case ID_TOGGLE_RECORD_PREVIEW:
        box(p, ink.line, ink.paper, 1, 1, 14, 14);
        box(p, ink.line, ink.gold.lighter(140), 1, 9, 14, 6);
        textLines(p, ink.line, 3, 11, 9, 2);
        break;
    case ID_TOGGLE_CALENDAR:
        calendar(p, ink, ink.red, {5});
        break;
    case ID_TOGGLE_DAY_VIEW:
        dayColumn(p, ink);
        break;

    // Reports
    case ID_REPORT_SUMMARY_NEW:
        barChart(p, ink);
        break;
    case ID_REPORT_LIST_NEW:
        page(p, ink, 2, 1, 12, 14);
        for (int row = 0; row < 4; ++row) {
            fill(p, ink.purple, 4, 4 + row * 3, 2, 2);
            line(p, ink.line, 7, 4 + row * 3, 11, 4 + row * 3);
        }
        break;
    case ID_REPORT_CHART_NEW:
        pieChart(p, ink);
        break;
    case ID_PRINT:
        printer(p, ink);
        break;
    case ID_HELP_CONTENTS:
        questionMark(p, ink);
        break;

    // QuickNav periods and moves
    case ID_QUICKNAV_TODAY:
        calendar(p, ink, ink.blue, {5});
        break;
    case ID_QUICKNAV_WEEK:
        // Cells 4 to 7 are the whole middle row. The two-week glyph adds the last row with 8 to
        // 11, and the month glyph marks the full grid of 0 to 11.
        calendar(p, ink, ink.blue, {4, 5, 6, 7});
        break;
    case ID_QUICKNAV_TWO_WEEKS:
        calendar(p, ink, ink.blue, {4, 5, 6, 7, 8, 9, 10, 11});
        break;
    case ID_QUICKNAV_MONTH:
        calendar(p, ink, ink.blue, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        break;
    case ID_QUICKNAV_ALL:
        // Three overlapping sheets from back to front, each one further left and lower than the
        // one before.
        box(p, ink.line, ink.blue.lighter(170), 4, 0, 12, 11);
        box(p, ink.line, ink.blue.lighter(150), 2, 2, 12, 11);
        box(p, ink.line, ink.paper, 0, 4, 12, 11);
        fill(p, ink.blue, 1, 5, 10, 3);
        break;
    case ID_QUICKNAV_FIND_DAY:
        calendar(p, ink, ink.orange, {0});
        magnifier(p, ink, 7, 7, 6);
        break;
    case ID_QUICKNAV_BACK:
        horizontalArrow(p, ink.blue, 7, 13, 3);
        break;
    case ID_QUICKNAV_FORWARD:
        horizontalArrow(p, ink.blue, 7, 2, 12);
        break;

    // QuickNav content filters
    case ID_QUICKNAV_PICK_CLIENT:
        person(p, ink, ink.blue, 3, 1);
        break;
    case ID_QUICKNAV_PICK_PROJECT:
        folder(p, ink, ink.gold, 1, 2, 14, 12);
        break;
    case ID_QUICKNAV_PICK_SUBPROJECT:
        folder(p, ink, ink.gold, 0, 0, 12, 10);
        folder(p, ink, ink.orange, 6, 7, 10, 9);
        break;
    case ID_QUICKNAV_PICK_TASK:
        line(p, ink.line, 3, 1, 3, 15);
        polygon(p, ink.line, ink.red, {QPointF(3.5, 1.5), QPointF(13.5, 4.5), QPointF(3.5, 8.5)});
        break;
    case ID_QUICKNAV_PICK_DESCRIPTION:
        for (int row = 0; row < 5; ++row) {
            line(p, ink.line, 1, 2 + row * 3, row == 4 ? 8 : 14, 2 + row * 3);
        }
        break;
    case ID_QUICKNAV_PICK_PAYMENT:
        box(p, ink.line, ink.teal.lighter(160), 0, 3, 16, 11);
        fill(p, ink.line, 1, 5, 14, 2);
        fill(p, ink.gold, 2, 9, 4, 3);
        break;
    case ID_SWITCH_USER:
        // The rear person goes first, so the blue one overlaps it.
        person(p, ink, ink.purple, 6, 2);
        person(p, ink, ink.blue, 0, 0);
        break;

    // Report view
    case ID_REPORT_CLOSE:
        box(p, ink.line, ink.paper, 1, 1, 14, 14);
        crossMark(p, ink.red, 4, 4, 8);
        break;
    case ID_REPORT_SAVE:
        floppy(p, ink);
        break;
    case ID_PRINT_PREVIEW:
        page(p, ink, 1, 0, 11, 14);
        magnifier(p, ink, 5, 5, 7);
        break;
    case ID_PAGE_SETUP:
        page(p, ink, 2, 1, 12, 14);
        p.setPen(QPen(ink.blue, 1, Qt::DotLine));
        // The rectangle stays unfilled because page has left the brush cleared.
        p.drawRect(QRectF(4.5, 4.5, 7, 8));
        break;
    case ID_REPORT_RELOAD:
        page(p, ink, 1, 0, 11, 13);
        circularArrow(p, ink.green, 7, 7, 8);
        break;
    case ID_REPORT_ZOOM_LARGEST:
        letterA(p, ink.line, 14);
        break;
    case ID_REPORT_ZOOM_LARGE:
        letterA(p, ink.line, 12);
        break;
    case ID_REPORT_ZOOM_MEDIUM:
        letterA(p, ink.line, 10);
        break;
    case ID_REPORT_ZOOM_SMALLER:
        letterA(p, ink.line, 8);
        break;
    case ID_REPORT_ZOOM_SMALLEST:
        letterA(p, ink.line, 6);
        break;
    case ID_REPORT_EDIT_MODE:
        pencil(p, ink);
        break;
    case ID_REPORT_BOLD:
        letterB(p, ink.line);
        break;
    case ID_REPORT_ITALIC:
        letterI(p, ink.line);
        break;
    case ID_REPORT_UNDERLINE:
        letterU(p, ink.line, ink.blue);
        break;
    case ID_REPORT_STRIKETHROUGH:
        letterS(p, ink.line, ink.red);
        break;
    case ID_REPORT_FONT:
        letterF(p, ink.line, ink.red);
        break;
    case ID_REPORT_CUT:
        scissors(p, ink);
        break;
    case ID_REPORT_PASTE:
        clipboard(p, ink, true);
        break;
    case ID_REPORT_INDENT:
        indentLines(p, ink, true);
        break;
    case ID_REPORT_OUTDENT:
        indentLines(p, ink, false);
        break;
    case ID_REPORT_INSERT_IMAGE:
        picture(p, ink);
        break;
    default:
        // A command without a glyph of its own still gets a visible button.
        ellipse(p, ink.line, ink.teal, 4, 4, 8, 8);
        break;
    }
}

/// A check box filling the cell, as the record list and the preview card show flags.
void listCheckBox(QPainter& p, const Ink& ink, bool checked)
{
    box(p, ink.line, ink.paper, 2, 2, 12, 12);
    if (checked) {
        checkMark(p, ink.green, 4, 4, 8);
    }
}

/// A stopwatch: a round face under its winding crown, with nothing on the face yet.
void stopwatch(QPainter& p, const Ink& ink)
{
    // The caller adds the triangle or the two bars that show whether the watch is running or
    // paused.
    fill(p, ink.line, 6, 0, 4, 2);
    ellipse(p, ink.line, ink.paper, 1, 2, 14, 14);
}

void car(QPainter& p, const Ink& ink)
{
    polygon(p, ink.line, ink.blue.lighter(170),
            {QPointF(3.5, 7.5), QPointF(5.5, 3.5), QPointF(10.5, 3.5), QPointF(12.5, 7.5)});
    box(p, ink.line, ink.red, 0, 7, 16, 5);
    // The wheels come after the body so that they cover its lower edge.
    ellipse(p, ink.line, ink.line.lighter(200), 2, 10, 5, 5);
    ellipse(p, ink.line, ink.line.lighter(200), 9, 10, 5, 5);
}

/// Draws record list image `index` into the cell at the painter's origin. The list never shows
/// indexes 4 and 7, so they stay blank.
void drawRecordImage(QPainter& p, int index, const Ink& ink)
{
    // `index` is the cell's position in the strip, so renumbering a case moves its picture to
    // another image index. An index without a case leaves its cell blank.
    switch (index) {
    case 0: // yes
        checkMark(p, ink.green, 2, 3, 12, 2.5);
        break;
    case 1: // no
        crossMark(p, ink.red, 4, 4, 8);
        break;
    case 2: // note present
        page(p, ink, 3, 1, 11, 14);
        textLines(p, ink.blue, 5, 5, 7, 4, 2);
        break;
    case 3: // time record
        clock(p, ink, ink.paper, 1, 1, 14);
        break;
    case 5: // running stopwatch
        stopwatch(p, ink);
        polygon(p, ink.green.darker(130), ink.green,
                {QPointF(6.5, 5.5), QPointF(11.5, 9), QPointF(6.5, 12.5)});
        break;
    case 6: // paused stopwatch
        stopwatch(p, ink);
        fill(p, ink.orange.darker(120), 5, 6, 2, 6);
        fill(p, ink.orange.darker(120), 9, 6, 2, 6);
        break;
    case 8: // expense
        banknote(p, ink, 0, 3, 16, 10);
        break;
    case 9: // distance expense
        car(p, ink);
        break;
    case 10: // check box, clear
    case 11: // check box, set
        listCheckBox(p, ink, index == 11);
        break;
    default:
        break;
    }
}

/// A sum sign over a short rule: the totals of a set of records.
void totals(QPainter& p, const QColor& c)
{
    p.setPen(pen(c, 2.0));
    // One open line drawn from the upper right end, through the point in the middle, to the lower
    // right end.
    p.drawPolyline(QPolygonF(
        {QPointF(12, 3), QPointF(4, 3), QPointF(8.5, 8), QPointF(4, 13), QPointF(12, 13)}));
}

/// A hash sign: a number of records.
void count(QPainter& p, const QColor& c)
{
    line(p, c, 6, 2, 4, 13, 1.5);
    line(p, c, 11, 2, 9, 13, 1.5);
    line(p, c, 2, 5, 14, 5, 1.5);
    line(p, c, 2, 10, 13, 10, 1.5);
}

/// Draws information bar image `index` into the cell at the painter's origin: the record kinds
/// and sets, the filter, counts and totals (blue for all visible records, green for the
/// checked rows), the tree path and the two check boxes. Indexes 6 and 11 stay blank.
void drawStatusImage(QPainter& p, int index, const Ink& ink)
{
    switch (index) {
    case 0: // time
        clock(p, ink, ink.paper, 1, 1, 14);
        break;
    case 1: // expense
        banknote(p, ink, 0, 3, 16, 10);
        break;
    case 2: // time archive
        clock(p, ink, ink.paper, 0, 0, 11);
        archiveBox(p, ink, 8, 8, 7, 8);
        break;
    case 3: // expense archive
        banknote(p, ink, 0, 1, 12, 8);
        archiveBox(p, ink, 8, 8, 7, 8);
        break;
    case 4:
        count(p, ink.blue);
        break;
    case 5: // filter
        funnel(p, ink, ink.teal.lighter(140), 1, 2, 14, 12);
        break;
    case 7:
        totals(p, ink.blue);
        break;
    case 8: // tree path
        tree(p, ink);
        break;
    case 9:  // check box, clear
    case 10: // check box, set
        listCheckBox(p, ink, index == 10);
        break;
    case 12:
        count(p, ink.green);
        break;
    case 13:
        totals(p, ink.green);
        break;
    default:
        break;
    }
}

/// The look's final colours on opaque pixels: everything becomes grey for the disabled look,
/// and a glyph pixel never takes the transparent colour.
QRgb finalColour(QRgb pixel, Look look, QRgb transparent)
{
    if (look == Look::Disabled) {
        // Halving the brightness and adding 96 squeezes the range: black becomes 96 and white 96 +
        // 127 = 223. Paper and outline stay distinguishable, but with weak contrast.
        const int grey = 96 + qGray(pixel) / 2;
        return qRgb(grey, grey, grey);
    }
    const QRgb rgb = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
    // Clearing the lowest bit of each channel moves a clashing pixel to a nearly equal colour:
    // 0xFF00FF becomes 0xFE00FE. This needs a transparent colour with at least one odd channel,
    // since an even value passes through the mask unchanged.
    return rgb == transparent ? (rgb & 0xFFFEFEFE) : rgb;
}

/// `count` glyphs side by side in square cells of `cellSize` pixels on `transparent`. `draw`
/// paints glyph i in the coordinates of a 16 x 16 cell, which larger cells scale up.
template <typename Draw>
QImage drawStrip(int count, int cellSize, Look look, Draw draw,
                 QRgb transparent = kTransparentColour)
{
    // An empty list still gives an image one cell wide, fully transparent, and not a null image.
    const int width = std::max(1, count) * cellSize;
    // This format keeps colour and alpha separate. A half-covered edge pixel therefore holds its
    // full colour, and dropping the alpha later does not darken it.
    QImage glyphs(width, cellSize, QImage::Format_ARGB32);
    glyphs.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter p(&glyphs);
        p.setRenderHint(QPainter::Antialiasing);
        const Ink ink = inkFor(look);
        for (int i = 0; i < count; ++i) {
            p.save();
            p.translate(i * cellSize, 0);
            p.scale(cellSize / qreal(kCell), cellSize / qreal(kCell));
            // Set after the scaling, so the clip is in glyph coordinates and matches the cell at
            // whatever size it has. Without it, arrow tips and thick strokes that pass the edge
            // would show up in the neighbouring glyph.
            p.setClipRect(0, 0, kCell, kCell);
            draw(p, i, ink);
            // Also puts back the pen and brush, so a glyph cannot pass its settings on to the next
            // one.
            p.restore();
        }
    }
    // The toolbars and image lists mask by one exact colour, so every pixel is either fully
    // part of the glyph or the transparent colour: half-covered edge pixels are decided by
    // their coverage.
    QImage strip(width, cellSize, QImage::Format_RGB32);
    for (int y = 0; y < cellSize; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // An alpha of 128 or more counts as part of the glyph and becomes opaque; anything
            // below takes the transparent colour exactly.
            out[x] = qAlpha(in[x]) >= 128 ? finalColour(in[x], look, transparent) : transparent;
        }
    }
    return strip;
}

/// The pulldown picker's images: a pulldown value (a drop-down box with its list below) and an
/// entry of a caller's list of names (a named sheet).
void drawPickerImage(QPainter& p, int index, const Ink& ink)
{
    if (index == 0) {
        box(p, ink.line, ink.paper, 1, 1, 14, 5);
        polygon(p, ink.blue, ink.blue, {QPointF(10.5, 2.5), QPointF(13.5, 2.5), QPointF(12, 4.5)});
        box(p, ink.line, ink.paper, 1, 7, 11, 8);
        textLines(p, ink.blue, 3, 9, 7, 3, 2);
        return;
    }
    page(p, ink, 3, 1, 11, 14);
    fill(p, ink.orange, 5, 4, 6, 2);
    textLines(p, ink.line, 5, 8, 7, 3, 2);
}

// Indexes 3 and 5 have no picture and stay blank. The selected variants reuse the shape of the
// plain ones: the tag swaps its paper and blue, and the root folder changes from gold to orange.
void drawDependencyImage(QPainter& p, int index, const Ink& ink)
{
    switch (index) {
    case 0: // a value in the tree: a tag
    case 2: // the same, selected: filled in the accent colour
        polygon(p, ink.line, index == 0 ? ink.paper : ink.blue,
                {QPointF(1.5, 4.5), QPointF(10.5, 4.5), QPointF(14.5, 8), QPointF(10.5, 11.5),
                 QPointF(1.5, 11.5)});
        fill(p, index == 0 ? ink.blue : ink.paper, 4, 7, 2, 2);
        break;
    case 1: // a value of the list: a tag not yet placed, in outline
        polygon(p, ink.line, ink.paper,
                {QPointF(1.5, 4.5), QPointF(10.5, 4.5), QPointF(14.5, 8), QPointF(10.5, 11.5),
                 QPointF(1.5, 11.5)});
        textLines(p, ink.orange, 4, 7, 5, 2, 2);
        break;
    case 4: // the root
    case 6: // the root, selected: an open folder
        folder(p, ink, index == 4 ? ink.gold : ink.orange, 1, 2, 14, 12);
        break;
    default:
        break;
    }
}

} // namespace

// Cell i shows the glyph of commands[i], so the list must be in the order in which the images are
// used. Repeated ids simply get the same picture again.
QImage Strip(const QList<int>& commands, Look look)
{
    return drawStrip(
        static_cast<int>(commands.size()), kCell, look,
        [&commands](QPainter& p, int i, const Ink& ink) { drawGlyph(p, commands[i], ink); });
}

// The one strip whose cell size the caller chooses. The shapes are scaled as outlines before they
// are turned into pixels, so larger cells gain detail instead of enlarged pixels.
QImage RecordImages(int cellSize)
{
    return drawStrip(kRecordImageCount, cellSize, Look::Normal, drawRecordImage);
}

QImage StatusImages()
{
    // This strip has a transparent colour of its own, so whoever masks it must use that one and
    // not the default of the other strips.
    return drawStrip(kStatusImageCount, kCell, Look::Normal, drawStatusImage,
                     kStatusTransparentColour);
}

QImage PickerImages()
{
    return drawStrip(kPickerImageCount, kCell, Look::Normal, drawPickerImage);
}

QImage DependencyImages()
{
    return drawStrip(kDependencyImageCount, kCell, Look::Normal, drawDependencyImage);
}

QImage WizardWatermark()
{
    QImage image(kWizardWatermarkWidth, kWizardWatermarkHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, kWizardWatermarkHeight);
    shade.setColorAt(0, QColor(0x2A, 0x62, 0xC9));
    shade.setColorAt(1, QColor(0x12, 0x2E, 0x66));
    // Covers the whole image, which a new QImage leaves uninitialised.
    p.fillRect(image.rect(), shade);
    // Woven threads across the panel, and a large clock face over them.
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x30), 3));
    for (int y = 20; y < kWizardWatermarkHeight; y += 24)
        p.drawLine(QPointF(0, y), QPointF(kWizardWatermarkWidth, y + 40));
    const Ink ink = inkFor(Look::Normal);
    p.save();
    p.translate(22, 70);
    // The clock is designed in a 16 unit square, so this makes it 120 pixels wide, from 22 to 142
    // across and from 70 to 190 down. The pen scales along with it, which thickens the outline and
    // the hands to 7.5 pixels.
    p.scale(7.5, 7.5);
    clock(p, ink, QColor(0xFF, 0xFF, 0xFF), 0, 0, 16);
    p.restore();
    return image;
}

QImage WizardHeader()
{
    QImage image(kWizardHeaderSize, kWizardHeaderSize, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0xFF, 0xFF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 unit grid onto the square header, so the clock keeps its margin of one unit if
    // the size constant changes.
    p.scale(kWizardHeaderSize / 16.0, kWizardHeaderSize / 16.0);
    clock(p, inkFor(Look::Normal), QColor(0xFF, 0xF4, 0xD6), 1, 1, 14);
    return image;
}

QImage SortMark(bool ascending)
{
    // Drawn pixel by pixel: at this size a smoothed edge would only blur the point.
    QImage mark(kSortMarkWidth, kSortMarkHeight, QImage::Format_RGB32);
    mark.fill(kTransparentColour);
    const QRgb ink = qRgb(0x60, 0x60, 0x60);
    const int centre = kSortMarkWidth / 2;
    for (int row = 0; row < kSortMarkHeight; ++row) {
        // Row 0 is the point of the triangle: it lies at the top for ascending and at the bottom
        // for descending.
        const int y = ascending ? row : kSortMarkHeight - 1 - row;
        // Each row reaches one pixel further to both sides, giving widths of 1, 3, 5 and so on.
        // The last row reaches kSortMarkHeight - 1 from the centre, so the mark must be at least 2
        // * height - 1 pixels wide; a height of 4 needs 7.
        for (int x = centre - row; x <= centre + row; ++x) {
            mark.setPixel(x, y, ink);
        }
    }
    return mark;
}

} // namespace desktop_glyphs
