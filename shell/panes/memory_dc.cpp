#include "shell/panes/memory_dc.h"

#include <QPaintDevice>
#include <QTransform>

namespace {

/// The part of the device the painter may draw on, in device coordinates.
QRect clipBox(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    QRect box(0, 0, device->width(), device->height());
    if (painter.hasClipping()) {
        box &= painter.combinedTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    }
    return box;
}

} // namespace

CMemDC::CMemDC(QPainter& target)
    : m_target(target)
    , m_deviceRect(clipBox(target))
{
    if (target.device()->devType() == QInternal::Printer) {
        // A printer takes the drawing directly: it does not flicker, and a pixmap copy would
        // print at screen resolution.
        m_target.save();
        m_target.resetTransform();
        m_target.fillRect(m_deviceRect, m_target.background());
        m_target.restore();
        return;
    }
    if (m_deviceRect.isEmpty()) {
        return; // nothing can be drawn, so nothing is worth copying
    }
    const qreal ratio = target.device()->devicePixelRatioF();
    m_bitmap = QPixmap(m_deviceRect.size() * ratio);
    m_bitmap.setDevicePixelRatio(ratio);
    QPainter& offScreen = m_offScreen.emplace(&m_bitmap);
    offScreen.fillRect(QRect(QPoint(0, 0), m_deviceRect.size()), target.background());
    // Callers draw in the target's coordinates; the pixmap's origin is the clip box's corner.
    offScreen.setWorldTransform(target.combinedTransform() *
                                QTransform::fromTranslate(-m_deviceRect.x(), -m_deviceRect.y()));
    offScreen.setFont(target.font());
    offScreen.setBackground(target.background());
    offScreen.setRenderHints(target.renderHints());
}

CMemDC::~CMemDC()
{
    if (!m_offScreen) {
        return;
    }
    m_offScreen.reset();
    m_target.save();
    m_target.resetTransform();
    m_target.drawPixmap(m_deviceRect.topLeft(), m_bitmap);
    m_target.restore();
}
