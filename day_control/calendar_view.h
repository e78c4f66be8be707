#pragma once

// The day view: a vertically scrolling column of 24 hours with a time ruler, half-hour lines,
// the work band and the timed appointments, and the all-day strip above it with one row per
// full-day appointment. Both only show the control's DayState; clicks go back to the control.

#include "day_control/day_state.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <optional>

namespace slatecal {

class CCalendarView : public QAbstractScrollArea {
    Q_OBJECT
public:
    CCalendarView(DayState* state, DayViewHost* host, QWidget* parent);

    /// Forgets the control (it is going away); the view then paints an empty face.
    void Detach();
    /// Sets the scroll range from the hour height, drops the ruler fonts and repaints.
    void UpdateScrollSizes();
    /// Scrolls so that time of day t is at the top, as far as the range allows.
    void GotoTime(double t);
    int ScrollPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void drawRuler(QPainter& painter, int H, int C);
    void drawAppointments(QPainter& painter, int H, int C);
    void fireAt(const QPoint& point, DayViewHost::Event event);

    DayState* m_state;
    DayViewHost* m_host;
    std::optional<QFont> m_hourFont;
    std::optional<QFont> m_minuteFont;
    bool m_fontsFitted = false;
};

class CAllDayStrip : public QWidget {
    Q_OBJECT
public:
    CAllDayStrip(DayState* state, DayViewHost* host, QWidget* parent);

    void Detach();
    /// Forgets the selected row (its appointment is gone).
    void ClearSelection();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CAppointment* hitTest(const QPoint& point) const;

    DayState* m_state;
    DayViewHost* m_host;
    CAppointment* m_selected = nullptr;
};

/// The control's window: the strip on top, 20 pixels per full-day appointment, and the view
/// below it filling the rest.
class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    CalendarWindow(DayState* state, DayViewHost* host, QWidget* parent);

    CCalendarView* View() const { return m_view; }
    CAllDayStrip* Strip() const { return m_strip; }
    void Detach();
    void Layout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DayState* m_state;
    CCalendarView* m_view;
    CAllDayStrip* m_strip;
};

} // namespace slatecal
