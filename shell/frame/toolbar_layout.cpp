/*
 * Breaks a toolbar's buttons into rows and measures the result, working on plain entries and the
 * bar's state. WrapToolbar decides where rows end and stores that in the wrap marks; WalkRows
 * turns the marks into positions, from which the size and the rectangles are taken. SizeToolbar
 * tries several wrappings and leaves the chosen one in the marks. CalcToolbarLayout turns a
 * request into a length for it, then measures. The marks are the shared state, so a caller that
 * merely wants a size passes a copy.
 */
#include "shell/frame/toolbar_layout.h"

#include <algorithm>

namespace {

/// The width that stands for "no limit" on a horizontal row.
constexpr int kUnlimitedLength = 32767;

/// Halving a range of at most kUnlimitedLength ends well within this many steps.
constexpr int kMaxHalvingSteps = 32;

/// Walks the visible buttons row by row, giving each its rectangle.
template <typename Visit>
void WalkRows(const ToolbarLayoutButtons& buttons, Visit visit)
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (int i = 0; i < buttons.size(); ++i) {
        const ToolbarLayoutButton& button = buttons[i];
        if (button.hidden) {
            continue;
        }
        const QSize extent = ToolbarButtonExtent(button);
        visit(i, QRect(QPoint(x, y), extent), y + std::max(rowHeight, extent.height()));
        x += extent.width();
        rowHeight = std::max(rowHeight, extent.height());
        if (button.wrap) {
            y += rowHeight;
            // A wrapped separator's height is the gap: after a row of 22-pixel buttons at y = 0,
            // an 8-pixel separator puts the next row at 22 + 8 = 30.
            if (button.kind == ToolbarLayoutButton::Kind::Separator) {
                y += extent.height();
            }
            x = 0;
            rowHeight = 0;
        }
    }
}

bool IsBreakableSeparator(const ToolbarLayoutButton& button)
{
    return !button.hidden && button.kind == ToolbarLayoutButton::Kind::Separator;
}

// A custom control cannot carry a wrap mark, so a break right after it moves back to an earlier
// button and the control goes along to the next row.
bool IsBreakable(const ToolbarLayoutButton& button)
{
    return !button.hidden && button.kind != ToolbarLayoutButton::Kind::Control;
}

/// The last button in [from, to] counting down that `accept` takes, or -1.
template <typename Accept>
int FindBackwards(const ToolbarLayoutButtons& buttons, int from, int to, Accept accept)
{
    for (int j = from; j >= to; --j) {
        if (accept(buttons[j])) {
            return j;
        }
    }
    return -1;
}

void SizeToWidth(ToolbarLayoutButtons& buttons, int length)
{
    const int target = WrapToolbar(buttons, length);
    // If width 0 already gives the target rows there is nothing to search; otherwise `narrow` = 0
    // and `wide` = length hold their meaning from the start.
    if (WrapToolbar(buttons, 0) != target) {
        // Halve towards the narrowest width that still gives the target rows: `narrow` gives
        // other rows, `wide` the target.
        int narrow = 0;
        int wide = length;
        // Four buttons 20 wide with a length of 50 make 2 rows: 25 and 37 give 4 rows, 43 and 40
        // give 2, 38 and 39 give 4, so `wide` ends at 40.
        while (wide - narrow > 1) {
            const int middle = narrow + (wide - narrow) / 2;
            if (WrapToolbar(buttons, middle) == target) {
                wide = middle;
            } else {
                narrow = middle;
            }
        }
        // The last probe may have been a `narrow` one, so the marks have to be made again.
        WrapToolbar(buttons, wide);
    }
    WrapToolbar(buttons, CalcToolbarSize(buttons).width());
}

// Searches between the layouts at width 0 and at the unlimited width; the marks of the last
// WrapToolbar call are the result. Four 20 by 20 buttons with length 40 start at 20 by 80 and 80
// by 20; the probe at 50 gives 40 by 40 and ends the search.
void SizeToHeight(ToolbarLayoutButtons& buttons, int length)
{
    WrapToolbar(buttons, 0);
    QSize narrowest = CalcToolbarSize(buttons);
    WrapToolbar(buttons, kUnlimitedLength);
    QSize widest = CalcToolbarSize(buttons);
    for (int step = 0; step < kMaxHalvingSteps && narrowest.width() < widest.width(); ++step) {
        WrapToolbar(buttons, (narrowest.width() + widest.width()) / 2);
        const QSize middle = CalcToolbarSize(buttons);
        if (length < middle.height()) {
            // The probe gave the narrow layout again, so halving gains nothing more. That layout
            // is too tall, so the wider one is taken.
            if (middle == narrowest) {
                WrapToolbar(buttons, widest.width());
                return;
            }
            narrowest = middle;
        } else if (length > middle.height() && middle != widest) {
            widest = middle;
        } else {
            return;
        }
    }
}

} // namespace

QSize ToolbarButtonExtent(const ToolbarLayoutButton& button)
{
    if (button.wrap && button.kind == ToolbarLayoutButton::Kind::Separator) {
        return {0, button.extent.width()};
    }
    return button.extent;
}

QSize CalcToolbarSize(const ToolbarLayoutButtons& buttons)
{
    // A default QSize is -1 by -1, so the zeros are needed; they are also the result without
    // visible buttons.
    QSize size(0, 0);
    WalkRows(buttons, [&size](int, const QRect& rect, int rowBottom) {
        size.setWidth(std::max(size.width(), rect.x() + rect.width()));
        size.setHeight(std::max(size.height(), rowBottom));
    });
    return size;
}

QList<QRect> ToolbarButtonRects(const ToolbarLayoutButtons& buttons)
{
    QList<QRect> rects(buttons.size());
    WalkRows(buttons, [&rects](int index, const QRect& rect, int) { rects[index] = rect; });
    return rects;
}

int WrapToolbar(ToolbarLayoutButtons& buttons, int width)
{
    for (ToolbarLayoutButton& button : buttons) {
        button.wrap = false;
    }
    int rows = 1;
    int x = 0;
    int rowStart = 0; // the search for a break never goes back past the last one
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i].hidden) {
            continue;
        }
        const int buttonWidth = buttons[i].extent.width();
        if (x + buttonWidth > width) {
            // Width 50 with buttons of 20 and 20, a separator of 8 and a button of 20: the last
            // overflows at 48 + 20 = 68, the separator at index 2 gets the mark, and the walk
            // resumes at index 3 with x = 0.
            int mark = FindBackwards(buttons, i, rowStart, IsBreakableSeparator);
            if (mark < 0) {
                mark = FindBackwards(buttons, i - 1, rowStart, IsBreakable);
            }
            if (mark >= 0) {
                buttons[mark].wrap = true;
                ++rows;
                // Buttons carried over to the new row are measured again from just past the mark.
                // Moving rowStart along keeps a mark from being chosen twice, so the loop ends.
                rowStart = mark + 1;
                x = 0;
                i = mark;
                continue;
            }
        }
        x += buttonWidth;
    }
    return rows;
}

void SizeToolbar(ToolbarLayoutButtons& buttons, int length, bool vertical)
{
    if (vertical) {
        SizeToHeight(buttons, length);
    } else {
        // CalcToolbarLayout takes the borders off first, so a length of 3 with borders of 2 and 2
        // arrives as -1 and is treated as 0.
        SizeToWidth(buttons, std::max(length, 0));
    }
}

QSize ControlBarFixedSize(bool stretch, bool horizontal)
{
    return {stretch && horizontal ? kUnlimitedLength : 0,
            stretch && !horizontal ? kUnlimitedLength : 0};
}

QSize CalcToolbarLayout(ToolbarLayoutButtons& buttons, ToolbarBarState& bar, unsigned mode,
                        int length)
{
    if (!bar.fixedSize) {
        // The order of the tests is the precedence: a docking flag wins over a given length, and
        // LM_MRUWIDTH wins over both.
        if (mode & LM_MRUWIDTH) {
            SizeToolbar(buttons, bar.mruWidth, false);
        } else if (mode & LM_HORZDOCK) {
            SizeToolbar(buttons, kUnlimitedLength, false);
        } else if (mode & LM_VERTDOCK) {
            SizeToolbar(buttons, 0, false);
        } else if (length != -1) {
            const bool vertical = mode & LM_LENGTHY;
            const int borders = vertical ? bar.borders.top() + bar.borders.bottom()
                                         : bar.borders.left() + bar.borders.right();
            SizeToolbar(buttons, length - borders, vertical);
        } else if (bar.floating) {
            SizeToolbar(buttons, bar.mruWidth, false);
        } else {
            SizeToolbar(buttons, (mode & LM_HORZ) ? kUnlimitedLength : 0, false);
        }
    }
    QSize size = CalcToolbarSize(buttons);
    if ((mode & LM_COMMIT) && !bar.fixedSize && bar.floating) {
        // Stored before the borders are added, since the branches above hand mruWidth to
        // SizeToolbar without taking borders off.
        bar.mruWidth = size.width();
    }
    size +=
        QSize(bar.borders.left() + bar.borders.right(), bar.borders.top() + bar.borders.bottom());
    return size.expandedTo(ControlBarFixedSize(mode & LM_STRETCH, mode & LM_HORZ));
}

QSize CalcToolbarDynamicLayout(ToolbarLayoutButtons& buttons, ToolbarBarState& bar, int length,
                               unsigned mode)
{
    if (length == -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT)) &&
        (mode & (LM_HORZDOCK | LM_VERTDOCK))) {
        // The docking flag becomes an orientation, without which LM_STRETCH would stretch the
        // height. A floating bar is still sized at its mruWidth here, as CalcToolbarLayout tests
        // that before LM_HORZ.
        const unsigned fixed = (mode & LM_STRETCH) | ((mode & LM_HORZDOCK) ? LM_HORZ : 0u);
        return CalcToolbarLayout(buttons, bar, fixed);
    }
    return CalcToolbarLayout(buttons, bar, mode, length);
}
