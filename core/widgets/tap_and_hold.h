#pragma once

// The device's tap-and-hold: a press held for kTapAndHoldMs without moving more than
// kTapAndHoldSlop pixels, or a right click, asks for the context menu of what was pressed.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QWidget;

inline constexpr int kTapAndHoldMs = 500;
inline constexpr int kTapAndHoldSlop = 5;

class TapAndHold : public QObject {
    Q_OBJECT

public:
    /// Watches the mouse on `target` (for a scroll area, its viewport).
    explicit TapAndHold(QWidget* target);

signals:
    /// A press with the left button, before the target sees it.
    void pressed();
    /// A tap-and-hold at `globalPoint`.
    void held(const QPoint& globalPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    QTimer m_timer;
    QPoint m_pressPoint;
};
