/*
 * Runs a dialog that either ends itself or reports to its parent widget, depending on whether it
 * has one. The pinned flag drives the icons, the stay-on-top hint and the reaction to losing
 * activation. With a parent, accept, reject and deactivation only emit outcomeForParent, and the
 * dialog stays open until the parent acts.
 */
#include "day_control/pin_dialog.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace slatecal {

namespace {

/// A drawn pin: upright with its point down when pinned, tilted when it is not.
QIcon pinIcon(bool pinned)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!pinned) {
        // Moves the origin to the centre of the 16 by 16 pixmap so that the pin turns in place.
        painter.translate(8, 8);
        painter.rotate(-60);
        painter.translate(-8, -8);
    }
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(8, 9), QPointF(8, 15));
    painter.setBrush(pinned ? QColor(200, 30, 30) : QColor(120, 120, 120));
    painter.drawEllipse(QRectF(4, 1, 8, 8));
    return QIcon(pixmap);
}

} // namespace

CPinDialog::CPinDialog(QWidget* parent)
    : QDialog(parent)
    , m_pinnedIcon(pinIcon(true))
    , m_unpinnedIcon(pinIcon(false))
    , m_pinButton(new QToolButton(this))
{
    m_pinButton->setObjectName(QStringLiteral("pinButton"));
    m_pinButton->setCheckable(true);
    m_pinButton->setAutoRaise(true);
    m_pinButton->setFocusPolicy(Qt::NoFocus);
    // clicked comes from the user and not from setChecked, so updatePinIcon can set the button
    // without toggling again.
    connect(m_pinButton, &QToolButton::clicked, this, &CPinDialog::TogglePin);
    updatePinIcon();
}

void CPinDialog::TogglePin()
{
    m_pinned = !m_pinned;
    updatePinIcon();
    // Changing the flag re-creates the native window, which hides it.
    const bool shown = isVisible();
    // Visibility was read before this call because afterwards it would be false; a dialog that was
    // hidden stays hidden.
    setWindowFlag(Qt::WindowStaysOnTopHint, m_pinned);
    if (shown) {
        show();
    }
}

void CPinDialog::updatePinIcon()
{
    const QIcon& icon = m_pinned ? m_pinnedIcon : m_unpinnedIcon;
    setWindowIcon(icon);
    m_pinButton->setIcon(icon);
    m_pinButton->setChecked(m_pinned);
}

void CPinDialog::accept()
{
    if (!parentWidget()) {
        QDialog::accept();
        return;
    }
    emit outcomeForParent(Outcome::Accepted);
}

void CPinDialog::reject()
{
    if (!parentWidget()) {
        QDialog::reject();
        return;
    }
    emit outcomeForParent(Outcome::Cancelled);
}

void CPinDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes on gaining activation as well as losing it, hence the isActiveWindow check.
    // The visibility check keeps an already hidden dialog from reporting an outcome.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_pinned &&
        parentWidget() && isVisible()) {
        emit outcomeForParent(m_autoClose ? Outcome::Cancelled : Outcome::Accepted);
    }
}

} // namespace slatecal

#include "moc_pin_dialog.cpp"
