/*
 * Draws the subjects, edges and fonts of the day view with Qt. DrawSubject tidies the text,
 * measures its lines, lets SubjectTextForBox choose between separate lines and a single run-on
 * line, and hands the result to drawWrappedText for wrapping, clipping and the ellipsis. The
 * painter's current font is used for both measuring and drawing, so it must be set before the
 * call. The font functions search or scale until the measured height suits the request.
 */
#include "day_control/day_painting.h"

#include "day_control/day_layout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace slatecal {

namespace {

constexpr int kMaxFitPoints = 1000;

/// Lays the text out in the box width and draws the lines that fit whole; when more text
/// remains, the last line shown ends in an ellipsis.
void drawWrappedText(QPainter& painter, const QRect& box, const QString& text)
{
    const QFontMetrics metrics(painter.font(), painter.device());
    QString laidOut = text;
    // QTextLayout breaks lines at the line separator character, not at "\n". The replacement is
    // one character for one, so text positions stay the same.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
        lines.append(line);
    }
    layout.endLayout();

    qsizetype shown = 0;
    // A line counts only if its bottom edge is inside the box; 45 pixels hold two lines of 20, not
    // a third.
    while (shown < lines.size() && lines[shown].y() + lines[shown].height() <= box.height()) {
        ++shown;
    }
    // Even a box lower than one line shows the start of the first line.
    shown = std::max<qsizetype>(shown, std::min<qsizetype>(1, lines.size()));
    painter.save();
    // Intersecting keeps whatever clip the caller set, and cuts off a first line that is taller
    // than the box.
    painter.setClipRect(box, Qt::IntersectClip);
    for (qsizetype i = 0; i < shown; ++i) {
        const QTextLine& line = lines[i];
        const QPointF origin(box.left(), box.top() + line.y());
        if (i == shown - 1 && shown < lines.size()) {
            // Eliding starts from all the remaining text rather than this line's part, so the line
            // is filled to the box width before the ellipsis. Separators become spaces because the
            // rest is drawn as one line.
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            // drawText expects the baseline, hence the ascent; QTextLine::draw adds the line's own
            // position to the box corner itself.
            painter.drawText(QPointF(origin.x(), origin.y() + line.ascent()),
                             metrics.elidedText(rest, Qt::ElideRight, box.width()));
        } else {
            line.draw(&painter, box.topLeft());
        }
    }
    painter.restore();
}

} // namespace

std::optional<QFont> CreateFitPointFont(const QString& face, int minHeight,
                                        const QPaintDevice* device)
{
    if (minHeight < 1) {
        return std::nullopt;
    }
    // Sizes are tried upwards, so the first to reach the minimum is the smallest. Measuring
    // against the device matters because points turn into pixels by its resolution.
    for (int points = 1; points <= kMaxFitPoints; ++points) {
        QFont font(face);
        font.setPointSize(points);
        if (QFontMetrics(font, device).height() >= minHeight) {
            return font;
        }
    }
    return std::nullopt;
}

QFont MakeTextFont(const QString& face, int height, int weight, bool italic, bool underline,
                   bool strikeOut)
{
    QFont font(face);
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        font.setPixelSize(height > 0 ? height : 13);
        // The cell height holds the character height and the internal leading.
        const QFontMetrics metrics(font);
        if (metrics.height() > height && height > 0) {
            // Scales the size by the ratio of wanted to measured height: a cell of 20 that
            // measures 24 gives 400 / 24 = 16. The lower bound of 1 is needed because setPixelSize
            // rejects 0.
            font.setPixelSize(std::max(1, height * height / metrics.height()));
        }
    }
    // Zero or less means normal weight, 400; 1000 is the highest weight QFont takes.
    font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::min(weight, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

SystemColors SystemColorsOf(const QWidget* widget)
{
    const QPalette& palette = widget->palette();
    return {palette.color(QPalette::Button), palette.color(QPalette::Dark),
            palette.color(QPalette::Light)};
}

void DrawEtchedEdge(QPainter& painter, const WinRect& rect, const SystemColors& colors)
{
    const int l = rect.left;
    const int t = rect.top;
    // Right and bottom are exclusive, so the last pixel drawn is one before them.
    const int r = rect.right - 1;
    const int b = rect.bottom - 1;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Sunken outer border, raised inner border.
    painter.setPen(colors.buttonShadow);
    painter.drawLine(l, t, r, t);
    painter.drawLine(l, t, l, b);
    painter.drawLine(l + 1, b - 1, r - 1, b - 1);
    painter.drawLine(r - 1, t + 1, r - 1, b - 1);
    painter.setPen(colors.buttonHighlight);
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
    // The inner highlight lines stop at r - 2 and b - 2 so as not to paint over the ends of the
    // inner shadow lines drawn before.
    painter.drawLine(l + 1, t + 1, r - 2, t + 1);
    painter.drawLine(l + 1, t + 1, l + 1, b - 2);
    painter.restore();
}

void DrawSubject(QPainter& painter, const WinRect& rect, const QString& subject)
{
    if (rect.IsEmpty()) {
        return;
    }
    const QString text = SubjectDisplayText(subject);
    const QRect box = rect.ToQRect();
    const QFontMetrics metrics(painter.font(), painter.device());
    // Measured without word wrap, so only the text's own line breaks count. A long line can still
    // wrap past the box, and drawWrappedText then shortens it.
    const int linesHeight = metrics.boundingRect(box, Qt::TextExpandTabs, text).height();
    drawWrappedText(painter, box, SubjectTextForBox(text, box.height(), linesHeight));
}

QColor ColorFromOle(quint32 color)
{
    // Red is the lowest byte: 0x00FF8000 is red 0, green 128, blue 255. The top byte is ignored.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace slatecal
