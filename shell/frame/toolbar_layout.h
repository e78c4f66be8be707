#pragma once

// The arithmetic of a wrapping toolbar, apart from any widget: where the rows break, how large a
// set of buttons is and which size the bar asks for. The toolbar widget keeps one entry per
// button and lays its buttons out by these functions.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

/// One button of a toolbar as the layout sees it.
struct ToolbarLayoutButton {
    enum class Kind {
        Button,    ///< a command button (a drop-down button is measured with its arrow)
        Separator, ///< a gap between groups; rows preferably break here
        Control,   ///< a separator slot that carries a command id: a custom control, never broken
    };
    Kind kind = Kind::Button;
    QSize extent;        ///< the item rectangle; a separator's width is the gap it makes
    bool hidden = false; ///< hidden buttons take no room and are never broken
    bool wrap = false;   ///< the row ends after this button
};

using ToolbarLayoutButtons = QList<ToolbarLayoutButton>;

/// The room a button takes: its extent, except that a separator ending a row is a horizontal
/// gap of its width between the rows.
QSize ToolbarButtonExtent(const ToolbarLayoutButton& button);

/// The widest row and the lowest bottom of the buttons as the wrap marks arrange them.
QSize CalcToolbarSize(const ToolbarLayoutButtons& buttons);

/// The item rectangle of every button as the wrap marks arrange them, from (0, 0); a null
/// rectangle for a hidden button.
QList<QRect> ToolbarButtonRects(const ToolbarLayoutButtons& buttons);

/// Sets the wrap marks so that no row passes `width` where a break can be made: a row that
/// overflows breaks at the last separator before the overflow (the overflowing one included),
/// else before the overflowing button; a button that cannot be moved stays on its row.
/// The result is the number of rows.
int WrapToolbar(ToolbarLayoutButtons& buttons, int width);

/// Wraps to a length: horizontally the narrowest wrapping with as many rows as `length` as a
/// width gives, vertically the wrapping whose height comes closest to `length`.
void SizeToolbar(ToolbarLayoutButtons& buttons, int length, bool vertical);

/// Layout requests, combinable.
enum ToolbarLayoutMode : unsigned {
    LM_STRETCH = 0x01,  ///< fill the whole length of the side
    LM_HORZ = 0x02,     ///< horizontal orientation
    LM_MRUWIDTH = 0x04, ///< the most recently used floating width
    LM_HORZDOCK = 0x08, ///< docked at a horizontal side
    LM_VERTDOCK = 0x10, ///< docked at a vertical side
    LM_LENGTHY = 0x20,  ///< the length is a height, not a width
    LM_COMMIT = 0x40,   ///< the result becomes the bar's layout
};

/// The bar properties that a layout depends on.
struct ToolbarBarState {
    bool fixedSize = true; ///< the bar keeps its wrap marks whatever the request
    bool floating = false;
    int mruWidth = 32767; ///< most recently used floating width
    QMargins borders;     ///< inside borders around the buttons
};

/// A bar's size without its buttons: the whole side's length when stretched, else nothing.
QSize ControlBarFixedSize(bool stretch, bool horizontal);

/// The size of the bar for a request: unless the bar has a fixed size the buttons are wrapped
/// first (most recent width, docked horizontally in one row, docked vertically in one column,
/// the given length less the borders, floating at the most recent width, or by orientation);
/// the buttons' size plus the borders, at least the bar's own fixed size. With LM_COMMIT a
/// floating bar of variable size remembers its width as the most recent one.
QSize CalcToolbarLayout(ToolbarLayoutButtons& buttons, ToolbarBarState& bar, unsigned mode,
                        int length = -1);

/// The bar's rule for a dynamic request: without a length, most-recent width or commit but
/// with a docking side it is the fixed layout for that side, otherwise the layout with that
/// length.
QSize CalcToolbarDynamicLayout(ToolbarLayoutButtons& buttons, ToolbarBarState& bar, int length,
                               unsigned mode);
