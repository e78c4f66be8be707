/*
 * Shows a frameless modal calendar and keeps the day the user picks. DoModal builds a new dialog
 * for each run, and a cancelled run leaves the stored day, month and year as they were.
 */
#include "core/widgets/date_popup.h"

#include "core/values/clock.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QVBoxLayout>

DatePopupDlg::DatePopupDlg(QWidget* owner)
    : m_owner(owner)
{
}

QRect DatePopupDlg::PopupGeometry(QPoint position, QSize calendarSize, int ownerWidth)
{
    int x = position.x();
    // With an owner 240 wide and a calendar 200 wide, a requested x of 100 would end at 300, so x
    // becomes 40.
    if (ownerWidth > 0 && x + calendarSize.width() > ownerWidth) {
        x = ownerWidth - calendarSize.width();
    }
    return QRect(QPoint(x, position.y()), calendarSize + QSize(1, 1));
}

int DatePopupDlg::DoModal()
{
    QDialog dialog(m_owner, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setProperty("ctlId", kDialogId);
    dialog.setModal(true);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setProperty("ctlId", kCalendarId);
    calendar->setSelectedDate(Today());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);

    const int ownerWidth = m_owner != nullptr ? m_owner->width() : 0;
    const QRect inOwner = PopupGeometry(m_position, calendar->minimumSizeHint(), ownerWidth);
    const QPoint topLeft =
        m_owner != nullptr ? m_owner->mapToGlobal(inOwner.topLeft()) : inOwner.topLeft();
    dialog.setFixedSize(inOwner.size());
    dialog.move(topLeft);

    // The date is stored before the dialog closes. A mouse click and the Enter key arrive through
    // different signals, so both are connected to this.
    const auto pick = [&](QDate date) {
        m_nDay = date.day();
        m_nMonth = date.month();
        m_nYear = date.year();
        dialog.done(Picked);
    };
    QObject::connect(calendar, &QCalendarWidget::clicked, &dialog, pick);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, pick);
    return dialog.exec() == Picked ? Picked : Cancelled;
}
