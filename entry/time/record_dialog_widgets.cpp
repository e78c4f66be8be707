/*
 * Paints a stopwatch button by handing a draw request (control id, pressed state, picture
 * rectangle) and the record id to the dialog's timer code, which draws the picture. The request is
 * built anew at each paint, so a newly set record id shows only once the button is painted again.
 */
#include "entry/time/record_dialog_widgets.h"

#include "entry/time/dialog_timer.h"
#include "platform/control_id.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

StopwatchButton::StopwatchButton(QWidget* parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QSize StopwatchButton::sizeHint() const
{
    return {28, 22};
}

void StopwatchButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    dialog_timer::TimerButtonDrawItem item;
    item.controlId = property(kCtlIdProperty).toInt();
    item.action = isDown() ? dialog_timer::TimerButtonDrawItem::kDrawSelect
                           : dialog_timer::TimerButtonDrawItem::kDrawEntire;
    item.state = isDown() ? dialog_timer::TimerButtonDrawItem::kSelected : 0;
    // The 24 x 18 picture sits in the middle of the button.
    item.rect = QRect((width() - 24) / 2, (height() - 18) / 2, 24, 18);
    dialog_timer::DrawTimerButton(m_recordId, painter, item);
    // Drawn after the picture so that the frame lies on top, one pixel inside the button's edge.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

#include "moc_record_dialog_widgets.cpp"
