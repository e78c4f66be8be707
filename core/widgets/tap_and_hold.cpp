/*
 * Watches a widget's mouse events and emits a signal for a left press held in place or for a right
 * click. A left press starts a one-shot timer; moving too far, releasing or hiding the widget
 * stops it before it fires.
 */
#include "core/widgets/tap_and_hold.h"

#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

TapAndHold::TapAndHold(QWidget* target)
    : QObject(target)
    , m_target(target)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kTapAndHoldMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { emit held(m_pressPoint); });
    target->installEventFilter(this);
}

bool TapAndHold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // Ends a left hold still being timed, so one gesture does not emit twice.
            m_timer.stop();
            emit held(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            m_pressPoint = mouse->globalPosition().toPoint();
            m_timer.start();
            emit pressed();
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint moved = mouse->globalPosition().toPoint() - m_pressPoint;
        // Each axis is measured from the press point, and a move of exactly the slop still counts
        // as holding.
        if (m_timer.isActive() &&
            (std::abs(moved.x()) > kTapAndHoldSlop || std::abs(moved.y()) > kTapAndHoldSlop))
            m_timer.stop();
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
        m_timer.stop();
        break;
    default:
        break;
    }
    // The target still handles the event itself.
    return false;
}

#include "moc_tap_and_hold.cpp"
