/*
 * Paints one day's appointments from a DayState shared with the control and reports mouse actions
 * through a DayViewHost. CalendarWindow divides its area between the all-day strip and the
 * scrolling view; each paints its own kind of appointment and stores the painted rectangle in the
 * appointment's hitRect. Neither the state nor the host is owned here, so Detach must run before
 * they go away; after it the widgets paint a plain face and report nothing. A change of the hour
 * height needs UpdateScrollSizes, and a change in the number of full-day appointments needs
 * Layout.
 */
#include "day_control/calendar_view.h"

#include "day_control/day_layout.h"
#include "day_control/day_painting.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace slatecal {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kLeftBar(255, 232, 160);

void fillRect(QPainter& painter, const WinRect& rect, const QColor& color)
{
    if (!rect.IsEmpty()) {
        painter.fillRect(rect.ToQRect(), color);
    }
}

/// A line that, like the system's, leaves out its end point.
void drawLine(QPainter& painter, int x1, int y1, int x2, int y2)
{
    // QPainter draws both end pixels with a thin pen, so a line from x 0 to 10 is passed on as 0
    // to 9. Only an end to the right of or below its start is pulled back, which leaves the other
    // coordinate of a straight line alone.
    painter.drawLine(x1, y1, x2 - (x2 > x1 ? 1 : 0), y2 - (y2 > y1 ? 1 : 0));
}

} // namespace

CCalendarView::CCalendarView(DayState* state, DayViewHost* host, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_state(state)
    , m_host(host)
{
    setObjectName(QStringLiteral("dayView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt no longer clears the viewport before painting, so paintEvent has to fill all of it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The viewport has no final height yet; resizeEvent sets the range again once it has.
    UpdateScrollSizes();
}

void CCalendarView::Detach()
{
    m_state = nullptr;
    m_host = nullptr;
    viewport()->update();
}

void CCalendarView::UpdateScrollSizes()
{
    if (!m_state) {
        return;
    }
    const int H = m_state->hourHeight;
    QScrollBar* bar = verticalScrollBar();
    // setRange also pulls the current scroll position into the new range.
    bar->setRange(0, MaxScrollPosition(H, viewport()->height()));
    bar->setPageStep(PageStep(H));
    bar->setSingleStep(LineStep(H));
    // Both fonts were fitted to the old hour height. The next paint fits new ones.
    m_hourFont.reset();
    m_minuteFont.reset();
    m_fontsFitted = false;
    viewport()->update();
}

void CCalendarView::GotoTime(double t)
{
    if (m_state) {
        // t is a fraction of a day: with 40-pixel hours, 0.5 gives 24 * 40 * 0.5 = 480, which is
        // noon. setValue clamps what lies beyond the range, so a late time may not reach the top.
        verticalScrollBar()->setValue(DayPixel(24 * m_state->hourHeight * t));
        viewport()->update();
    }
}

int CCalendarView::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void CCalendarView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_state) {
        // Only the range depends on the viewport's height; the page and line steps follow from the
        // hour height and stay as they are.
        verticalScrollBar()->setRange(0,
                                      MaxScrollPosition(m_state->hourHeight, viewport()->height()));
    }
}

void CCalendarView::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels, since the top of the etched edge is drawn at
    // the scroll position and must not move with the content.
    viewport()->update();
}

void CCalendarView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const SystemColors colors = SystemColorsOf(this);
    const int scroll = ScrollPosition();
    const int C = viewport()->width();
    // From here on y counts from midnight, not from the top of the viewport, so the visible part
    // runs from scroll to scroll plus the viewport's height.
    painter.translate(0, -scroll);
    fillRect(painter, WinRect{0, scroll, C, scroll + viewport()->height()}, colors.buttonFace);
    if (!m_state) {
        return;
    }
    const int H = m_state->hourHeight;
    // The flag is kept apart from the fonts because a fit may yield no font; without it such a fit
    // would be repeated at every paint.
    if (!m_fontsFitted) {
        m_hourFont = CreateFitPointFont(QStringLiteral("Tahoma"), HourFontMinHeight(H), viewport());
        m_minuteFont =
            CreateFitPointFont(QStringLiteral("Tahoma"), MinuteFontMinHeight(H), viewport());
        m_fontsFitted = true;
    }
    fillRect(painter, RulerRect(H), colors.buttonFace);
    fillRect(painter, DayArea(H, C), m_state->background);
    if (const auto band = WorkBand(H, C, m_state->workDayStart, m_state->workDayEnd)) {
        fillRect(painter, *band, m_state->background);
    }
    const int W = RulerWidth(H);
    const int dayBottom = 24 * H + 2;
    fillRect(painter, WinRect{W, 0, W + 6, dayBottom}, kWhite);
    painter.setPen(Qt::black);
    drawLine(painter, W + 6, 0, W + 6, dayBottom);
    // The top follows the scroll position, so the edge stays at the top of the viewport. The right
    // side is put one pixel beyond the viewport and is therefore not seen.
    DrawEtchedEdge(painter, WinRect{W, scroll, C + 1, dayBottom}, colors);
    drawRuler(painter, H, C);
    // Last, so that the boxes cover the ruler's lines across the day.
    drawAppointments(painter, H, C);
}

void CCalendarView::drawRuler(QPainter& painter, int H, int C)
{
    const int W = RulerWidth(H);
    const QPen shadow(SystemColorsOf(this).buttonShadow, 0);
    // Each mark gets a line inside the ruler, ending short of its right edge, and another across
    // the day column. Only full hours carry text, and a missing font or an empty rectangle leaves
    // that text out.
    for (const RulerMark& mark : RulerMarks(H, m_state->military)) {
        painter.setPen(shadow);
        drawLine(painter, mark.lineStartX, mark.y, W - 5, mark.y);
        if (mark.fullHour) {
            painter.setPen(Qt::black);
            const int single = Qt::TextSingleLine | Qt::AlignRight;
            if (m_hourFont && !mark.hourRect.IsEmpty()) {
                painter.setFont(*m_hourFont);
                painter.drawText(mark.hourRect.ToQRect(), single | Qt::AlignVCenter, mark.hourText);
            }
            if (m_minuteFont && !mark.minuteRect.IsEmpty()) {
                painter.setFont(*m_minuteFont);
                painter.drawText(mark.minuteRect.ToQRect(), single | Qt::AlignTop,
                                 QStringLiteral("00"));
                // Drawn in the minute font, so it is left out together with the minutes.
                if (!mark.amPmText.isEmpty()) {
                    painter.drawText(mark.amPmRect.ToQRect(), single | Qt::AlignTop, mark.amPmText);
                }
            }
        }
        painter.setPen(shadow);
        drawLine(painter, W + 6, mark.y, C + 1, mark.y);
    }
}

void CCalendarView::drawAppointments(QPainter& painter, int H, int C)
{
    const QPen shadow(SystemColorsOf(this).buttonShadow, 0);
    const auto boxes = TimedBoxes(m_state->appointments, AppointmentColumn(H, C), H);
    // The tail first, so the head ends on top.
    for (auto it = boxes.crbegin(); it != boxes.crend(); ++it) {
        CAppointment* appointment = it->first;
        const WinRect& box = it->second;
        painter.setPen(shadow);
        painter.drawLine(box.left + 1, box.bottom, box.right - 1, box.bottom);
        painter.drawLine(box.right, box.bottom, box.right, box.top + 2);
        painter.setPen(Qt::black);
        painter.setBrush(m_state->appointmentBackground);
        if (!box.IsEmpty()) {
            // The outline adds a pixel to each dimension: a box 100 wide is passed as 99 to cover
            // 100 pixels.
            painter.drawRect(box.left, box.top, box.Width() - 1, box.Height() - 1);
        }
        // Kept in day coordinates, without the scroll offset. That is why fireAt hands the scroll
        // position to the hit test along with the viewport point.
        appointment->hitRect = box;
        painter.setFont(m_state->textFont);
        DrawSubject(painter, WinRect{box.left + 8, box.top + 2, box.right - 2, box.bottom - 2},
                    appointment->subject);
        painter.setBrush(kLeftBar);
        if (box.Height() > 0) {
            // With its outline the bar covers 7 pixels, left to left + 6, so the subject starting
            // at left + 8 stays clear of it.
            painter.drawRect(box.left, box.top, 6, box.Height() - 1);
        }
        painter.setBrush(Qt::NoBrush);
    }
}

void CCalendarView::fireAt(const QPoint& point, DayViewHost::Event event)
{
    if (!m_state || !m_host) {
        return;
    }
    CAppointment* hit = HitTestTimed(m_state->appointments, point.x(), point.y(), ScrollPosition());
    if (!hit) {
        return;
    }
    // Changes the order in the shared list, which also puts the box on top at the next paint.
    m_state->appointments.BringToFront(hit);
    viewport()->update();
    // Fired last, so this method does not touch the appointment again after the host's code has
    // run.
    m_host->FireAppointmentEvent(event, *hit);
}

void CCalendarView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        fireAt(event->position().toPoint(), DayViewHost::Event::Click);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CCalendarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt delivers a normal press before the double click, so the host has already had a Click
        // by now.
        fireAt(event->position().toPoint(), DayViewHost::Event::DoubleClick);
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CCalendarView::contextMenuEvent(QContextMenuEvent* event)
{
    fireAt(event->pos(), DayViewHost::Event::ContextMenu);
    // Accepted even without a hit, which keeps the event from going on to the parent widget.
    event->accept();
}

CAllDayStrip::CAllDayStrip(DayState* state, DayViewHost* host, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_host(host)
{
    setObjectName(QStringLiteral("allDayStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CAllDayStrip::Detach()
{
    m_state = nullptr;
    m_host = nullptr;
    // The selection points into the state being let go, so it has to go as well.
    m_selected = nullptr;
    update();
}

void CAllDayStrip::ClearSelection()
{
    // m_selected is a plain pointer that the next left release would hand to the host, so this
    // must run when its appointment is removed.
    m_selected = nullptr;
    update();
}

void CAllDayStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const SystemColors colors = SystemColorsOf(this);
    painter.fillRect(rect(), colors.buttonFace);
    if (!m_state) {
        return;
    }
    for (const auto& [appointment, row] :
         StripRows(m_state->appointments, m_state->hourHeight, width())) {
        // The strip does not scroll, so these are plain widget coordinates.
        appointment->hitRect = row;
        if (appointment == m_selected) {
            painter.fillRect(row.ToQRect(), colors.buttonHighlight);
        }
        DrawEtchedEdge(painter, row, colors);
        WinRect text = row.Inflated(-3, -3);
        text.left += 6;
        painter.setFont(m_state->textFont);
        painter.setPen(Qt::black);
        DrawSubject(painter, text, appointment->subject);
    }
}

CAppointment* CAllDayStrip::hitTest(const QPoint& point) const
{
    return m_state ? HitTestStrip(m_state->appointments, point.x(), point.y()) : nullptr;
}

void CAllDayStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (CAppointment* hit = hitTest(event->position().toPoint())) {
            // A press only selects the row. Unlike in the timed view, Click waits for the release.
            m_selected = hit;
            update();
        }
    }
    QWidget::mousePressEvent(event);
}

void CAllDayStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_selected) {
        // Cleared before the event is fired, so code run by the host finds no selection left. The
        // release point is not tested: the row that was pressed gets the Click.
        CAppointment* selected = std::exchange(m_selected, nullptr);
        update();
        if (m_host) {
            m_host->FireAppointmentEvent(DayViewHost::Event::Click, *selected);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CAllDayStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (CAppointment* hit = hitTest(event->position().toPoint())) {
            update();
            if (m_host) {
                m_host->FireAppointmentEvent(DayViewHost::Event::DoubleClick, *hit);
            }
        }
    }
    // Not passed on: a widget's default treats a double click as another press, which would
    // select the row again and fire OnClick at the next release.
    event->accept();
}

void CAllDayStrip::contextMenuEvent(QContextMenuEvent* event)
{
    if (CAppointment* hit = hitTest(event->pos())) {
        m_selected = hit;
        update();
        if (m_host) {
            m_host->FireAppointmentEvent(DayViewHost::Event::ContextMenu, *hit);
        }
    }
    event->accept();
}

CalendarWindow::CalendarWindow(DayState* state, DayViewHost* host, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_view(new CCalendarView(state, host, this))
    , m_strip(new CAllDayStrip(state, host, this))
{
    setObjectName(QStringLiteral("slatecalCalendar"));
    // Focus given to this window goes to the scrolling view.
    setFocusProxy(m_view);
    Layout();
}

void CalendarWindow::Detach()
{
    m_state = nullptr;
    m_view->Detach();
    m_strip->Detach();
}

void CalendarWindow::Layout()
{
    // With two full-day appointments at 20 pixels each, a 300-high window gives the strip 40 and
    // the view 260. With none, or after Detach, the strip has no height.
    const int stripHeight = m_state ? StripHeight(m_state->appointments.CountFullDay()) : 0;
    m_strip->setGeometry(0, 0, width(), stripHeight);
    m_view->setGeometry(0, stripHeight, width(), height() - stripHeight);
    // Setting an unchanged geometry causes no repaint, so changed rows need this explicit one.
    m_strip->update();
}

void CalendarWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

} // namespace slatecal

#include "moc_calendar_view.cpp"
