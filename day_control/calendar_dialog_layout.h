#pragma once

// Where the pop-up day view places its controls for a client size, apart from any window.

#include <QRect>

namespace slatecal {

inline constexpr int kCalendarDialogMargin = 5;

/// A rectangle given in dialog units of the dialogs' 8-point font (a unit is a quarter of its
/// average character width, 6 pixels, and an eighth of its height, 13 pixels) in pixels.
constexpr QRect DialogUnitRect(int x, int y, int width, int height)
{
    return QRect(x * 6 / 4, y * 13 / 8, width * 6 / 4, height * 13 / 8);
}

struct CalendarDialogGeometry {
    QRect heading;
    QRect picker; ///< null when the picker is hidden
    QRect button;
    QRect control;
};

/// A 5-pixel margin all round; the heading takes a seventh of the inner height at the top, the
/// picker (when shown) sits below it, the button keeps its size in the bottom-right corner and
/// the day view fills what is left between them, 5 pixels from each.
CalendarDialogGeometry LayOutCalendarDialog(QSize client, QSize picker, bool pickerVisible,
                                            QSize button);

} // namespace slatecal
