#pragma once

// Drawing helpers of the day view and the all-day strip: fitted ruler fonts, the system
// colours of three-dimensional edges, etched edges and subject texts.

#include "day_control/appointment.h"

#include <QColor>
#include <QFont>

#include <optional>

class QPainter;
class QPaintDevice;
class QWidget;

namespace slatecal {

/// The smallest point size (1, 2, 3, ... points) of `face` whose "00" is at least `minHeight`
/// pixels high on `device`. Nothing when the minimum is below 1 or no size up to 1000 points
/// reaches it.
std::optional<QFont> CreateFitPointFont(const QString& face, int minHeight,
                                        const QPaintDevice* device);

/// The font of appointment texts from the fields of a font description. A negative height is
/// the character height, a positive one the cell height, 0 the default.
QFont MakeTextFont(const QString& face, int height, int weight, bool italic, bool underline,
                   bool strikeOut);

struct SystemColors {
    QColor buttonFace;
    QColor buttonShadow;
    QColor buttonHighlight;
};
SystemColors SystemColorsOf(const QWidget* widget);

void DrawEtchedEdge(QPainter& painter, const WinRect& rect, const SystemColors& colors);

/// Draws a subject into a box: on separate lines when they fit its height, else run on; words
/// wrap, and a text too long for the box ends in an ellipsis.
void DrawSubject(QPainter& painter, const WinRect& rect, const QString& subject);

/// An OLE_COLOR as a plain RGB value.
QColor ColorFromOle(quint32 color);

} // namespace slatecal
