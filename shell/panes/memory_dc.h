#pragma once

// Flicker-free painting for windows that repaint their whole area: drawing goes to an off-screen
// pixmap that reaches the target in one copy when the drawing is done.

#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <optional>

/// Lives for one paint pass around the target's painter. Over a screen or image the painter it
/// hands out draws into a pixmap covering the target's clip box, filled with the target's
/// background, which is copied to the same place on the target when this object is destroyed;
/// callers draw in the target's coordinates either way. Over a printer the target's own painter
/// is handed out and nothing is copied.
class CMemDC {
public:
    explicit CMemDC(QPainter& target);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    /// The painter to draw with: the off-screen one, or the target's when printing.
    QPainter& Painter() { return m_offScreen ? *m_offScreen : m_target; }
    QPainter* operator->() { return &Painter(); }

    bool IsDrawingOffScreen() const { return m_offScreen.has_value(); }
    /// The area covered, in the target's device coordinates.
    const QRect& DeviceRect() const { return m_deviceRect; }

private:
    QPainter& m_target;
    QRect m_deviceRect;
    QPixmap m_bitmap;
    std::optional<QPainter> m_offScreen;
};
