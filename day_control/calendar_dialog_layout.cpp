/*
 * Works out the rectangles of the pop-up day view from sizes alone: the heading is placed from the
 * top, the button from the bottom-right corner, and the day view gets the height left between
 * them.
 */
#include "day_control/calendar_dialog_layout.h"

#include <algorithm>

namespace slatecal {

CalendarDialogGeometry LayOutCalendarDialog(QSize client, QSize picker, bool pickerVisible,
                                            QSize button)
{
    constexpr int m = kCalendarDialogMargin;
    const QRect inner(m, m, std::max(0, client.width() - 2 * m),
                      std::max(0, client.height() - 2 * m));
    const int headingHeight = inner.height() / 7;

    CalendarDialogGeometry geometry;
    geometry.heading = QRect(inner.left(), inner.top(), inner.width(), headingHeight);
    if (pickerVisible) {
        geometry.picker = QRect(QPoint(inner.left(), headingHeight + m), picker);
    }
    // Adds the sizes because QRect's right() and bottom() lie one pixel short of the far edge.
    const QPoint innerEnd(inner.left() + inner.width(), inner.top() + inner.height());
    geometry.button = QRect(innerEnd - QPoint(button.width(), button.height()), button);
    const int controlTop =
        pickerVisible ? geometry.picker.top() + geometry.picker.height() + m : headingHeight + m;
    // For a 200 by 150 client, a 23-high button and no picker, controlTop is 25, the button starts
    // at 122 and the height is 92; a tiny client gives 0.
    geometry.control = QRect(inner.left(), controlTop, inner.width(),
                             std::max(0, geometry.button.top() - m - controlTop));
    return geometry;
}

} // namespace slatecal
