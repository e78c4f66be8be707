/*
 * Watches the whole application for pop-up windows being shown and corrects their geometry as they
 * appear. The event filter picks out the windows, PlaceShown works out which menu bar button or
 * menu item opened each one, and Place does the arithmetic on plain rectangles. All rectangles are
 * in global coordinates, so they can be compared directly.
 */
#include "handheld/popup_placement.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace popup_placement {

QRect Place(const QRect& popup, const QRect& screen, const std::optional<QRect>& barButton,
            const std::optional<QRect>& parentItem)
{
    // Cutting the size first keeps each upper bound of the clamps below at or above its lower one,
    // which std::clamp requires.
    const QSize size = popup.size().boundedTo(screen.size());
    QPoint place = popup.topLeft();
    if (barButton) {
        place = QPoint(barButton->left(), barButton->top() - size.height());
    } else if (parentItem) {
        // On the right of its item; else on the left; else against the screen's right edge,
        // over its parent.
        int x = parentItem->right() + 1;
        // QRect::right() is the last column inside, hence the + 1. On a screen 240 wide from 0, a
        // 100 wide menu beside an item spanning 10 to 149 would end at 250; the left would need
        // -90, so x becomes 140.
        if (x + size.width() > screen.right() + 1)
            x = parentItem->left() - size.width() >= screen.left()
                    ? parentItem->left() - size.width()
                    : screen.right() + 1 - size.width();
        place = QPoint(x, parentItem->top());
    }
    place.setX(std::clamp(place.x(), screen.left(), screen.right() + 1 - size.width()));
    place.setY(std::clamp(place.y(), screen.top(), screen.bottom() + 1 - size.height()));
    return {place, size};
}

} // namespace popup_placement

PopupPlacement::PopupPlacement(QWidget& screen, QMenuBar& bar)
    : QObject(&screen)
    , m_screen(screen)
    , m_bar(&bar)
{
    // Installed on the application, the filter sees events of every object in the main thread,
    // including menus created later.
    qApp->installEventFilter(this);
}

bool PopupPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Popup || type == Qt::ToolTip))
            PlaceShown(*widget);
    }
    // The event is never consumed, so the pop-up still handles its own showing.
    return false;
}

void PopupPlacement::PlaceShown(QWidget& popup) const
{
    if (!m_screen.isVisible())
        return;
    const QRect screen(m_screen.mapToGlobal(QPoint(0, 0)), m_screen.size());
    std::optional<QRect> barButton;
    std::optional<QRect> parentItem;
    if (const auto* menu = qobject_cast<const QMenu*>(&popup)) {
        barButton = BarButton(*menu);
        if (!barButton)
            parentItem = ParentItem(*menu);
    }
    const QRect place = popup_placement::Place(popup.geometry(), screen, barButton, parentItem);
    if (place != popup.geometry())
        popup.setGeometry(place);
}

std::optional<QRect> PopupPlacement::BarButton(const QMenu& menu) const
{
    // The QPointer is null once the bar is destroyed.
    if (!m_bar || !m_bar->actions().contains(menu.menuAction()))
        return std::nullopt;
    const QRect button = m_bar->actionGeometry(menu.menuAction());
    return QRect(m_bar->mapToGlobal(button.topLeft()), button.size());
}

std::optional<QRect> PopupPlacement::ParentItem(const QMenu& menu)
{
    // Only a visible menu counts, since a hidden one may hold the same action.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* parent = qobject_cast<const QMenu*>(window);
        if (!parent || parent == &menu || !parent->isVisible() ||
            !parent->actions().contains(menu.menuAction()))
            continue;
        const QRect item = parent->actionGeometry(menu.menuAction());
        return QRect(parent->mapToGlobal(item.topLeft()), item.size());
    }
    return std::nullopt;
}
