#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

/// The small modal pop-up with a month calendar through which the user picks one day.
class DatePopupDlg {
public:
    static constexpr int kDialogId = 264;
    static constexpr int kCalendarId = 2076;
    /// Results of `DoModal`.
    enum Result { Picked = 1, Cancelled = 2 };

    explicit DatePopupDlg(QWidget* owner);

    /// Where the pop-up's top left corner goes, in the owner's coordinates.
    void SetPosition(int x, int y) { m_position = QPoint(x, y); }
    /// Shows the pop-up over the owner; `Picked` when a day was picked, `Cancelled` otherwise.
    int DoModal();

    int Day() const { return m_nDay; }
    int Month() const { return m_nMonth; }
    int Year() const { return m_nYear; }

    /// The pop-up's rectangle in the owner's coordinates: the calendar's size plus one pixel,
    /// at the requested position, moved left so it does not pass the owner's right edge
    /// (an owner width of 0 or less sets no edge).
    static QRect PopupGeometry(QPoint position, QSize calendarSize, int ownerWidth);

private:
    QWidget* m_owner;
    QPoint m_position;
    int m_nDay = 1;
    int m_nMonth = 1;
    int m_nYear = 2001;
};
