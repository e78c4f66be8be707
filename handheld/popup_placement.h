#pragma once

// Pop-ups on the device's screen: every menu, nested menu, drop-down list and tool tip of the
// handheld program opens inside the 240 x 320 screen, as the device's window manager keeps them,
// wherever the host's display would have room for them.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QMenu;
class QMenuBar;
class QWidget;

namespace popup_placement {

/// Where a pop-up of the size of `popup` (its place as proposed) goes on `screen`:
/// - a pop-up of a menu bar button (`barButton`) opens above the button, at its left edge;
/// - a nested menu (`parentItem`, the item that opens it) opens to the right of its item, to its
///   left when the right has no room, and against the screen's right edge when neither side
///   has; top-aligned with the item;
/// - anything else stays where it was proposed.
/// Then, in each case, it is moved (and cut to the screen's size when larger) to lie inside
/// the screen.
QRect Place(const QRect& popup, const QRect& screen, const std::optional<QRect>& barButton,
            const std::optional<QRect>& parentItem);

} // namespace popup_placement

/// Keeps the program's pop-ups inside the window `screen` (the device's screen): watches every
/// pop-up and tool tip window as it shows and places it by popup_placement::Place, the menu
/// bar `bar`'s pop-ups above it.
class PopupPlacement : public QObject {
public:
    PopupPlacement(QWidget& screen, QMenuBar& bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceShown(QWidget& popup) const;
    /// The rectangle, in global coordinates, of the menu bar button that opens `menu`.
    std::optional<QRect> BarButton(const QMenu& menu) const;
    /// The rectangle, in global coordinates, of the item of a shown menu that opens `menu`.
    static std::optional<QRect> ParentItem(const QMenu& menu);

    QWidget& m_screen;
    QPointer<QMenuBar> m_bar;
};
