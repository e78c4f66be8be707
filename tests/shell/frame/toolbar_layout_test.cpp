/*
 * Checks the toolbar layout arithmetic on plain button lists, with no widget involved. Bar turns a
 * short picture string into buttons, the functions under test set the wrap flags in that list, and
 * Wraps reads them back as indices. Sizes and rectangles are then computed from the same flags, so
 * wrapping has to come before measuring. Tables cover wrapping to a width and the layout modes;
 * single tests cover row gaps, sizing, commits and dynamic requests.
 */
#include "shell/frame/toolbar_layout.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Kind = ToolbarLayoutButton::Kind;

/// Buttons from a picture: "B" a 23 x 22 button, "S" an 8-pixel separator, "C" a 40-pixel
/// custom control; a trailing "-" hides it, a trailing "/" ends a row after it.
ToolbarLayoutButtons Bar(const char* picture)
{
    ToolbarLayoutButtons buttons;
    for (const QString& token : QString::fromLatin1(picture).split(u' ', Qt::SkipEmptyParts)) {
        ToolbarLayoutButton button;
        switch (token[0].toLatin1()) {
        case 'S':
            button.kind = Kind::Separator;
            button.extent = QSize(8, 22);
            break;
        case 'C':
            button.kind = Kind::Control;
            button.extent = QSize(40, 22);
            break;
        // Any other letter is a button; its kind stays at the default of the struct.
        default:
            button.extent = QSize(23, 22);
            break;
        }
        button.hidden = token.contains(u'-');
        button.wrap = token.contains(u'/');
        buttons.append(button);
    }
    return buttons;
}

// Gives the indices of the buttons that end a row. The last row ends without a flag, so a list of
// n indices means n + 1 rows.
QList<int> Wraps(const ToolbarLayoutButtons& buttons)
{
    QList<int> wraps;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i].wrap) {
            wraps.append(i);
        }
    }
    return wraps;
}

// One picture wrapped to a width without borders, with the rows, break indices and total size
// expected from it.
struct WrapCase {
    const char* name;
    const char* picture;
    int width;
    int rows;
    QList<int> wraps;
    QSize size;
};

// Example for "B B S B B" at 80: the right edges are 23, 46, 54, 77 and 100, so the last button
// overflows and the row ends at separator 2. That separator does not count towards the row's
// width, which is 46, but its 8 pixels become the gap between rows: 22 + 8 + 22 = 52. Without a
// separator the rows touch, as in 22 + 22 = 44.
const WrapCase kWrapCases[] = {
    {"EverythingFitsOnOneRow", "B B S B B", 1000, 1, {}, {100, 22}},
    {"BreaksAtTheLastSeparatorBeforeTheOverflow", "B B S B B", 80, 2, {2}, {46, 52}},
    {"BreaksAtTheOverflowingSeparatorItself", "B B S B", 50, 2, {2}, {46, 52}},
    {"WithoutSeparatorBreaksBeforeTheOverflowingButton", "B B B B", 50, 2, {1}, {46, 44}},
    {"NeverBreaksAfterACustomControl", "B C B", 70, 2, {0}, {63, 44}},
    {"AButtonThatCannotMoveStaysOnItsRow", "C B", 50, 1, {}, {63, 22}},
    {"AButtonWiderThanTheBarStays", "B", 10, 1, {}, {23, 22}},
    {"SearchStopsAtThePreviousBreak", "B S B B B B", 50, 3, {1, 3}, {46, 74}},
    {"HiddenButtonsTakeNoRoomAndAreNeverBroken", "B S- B B", 50, 2, {2}, {46, 44}},
    {"OldBreaksAreCleared", "B/ B S/ B", 1000, 1, {}, {77, 22}},
};

class WrapToolbarTable : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapToolbarTable, RowsBreaksAndSize)
{
    const WrapCase& c = GetParam();
    ToolbarLayoutButtons buttons = Bar(c.picture);
    // WrapToolbar writes the breaks into the list, and both checks after it depend on them.
    EXPECT_EQ(WrapToolbar(buttons, c.width), c.rows);
    EXPECT_EQ(Wraps(buttons), c.wraps);
    EXPECT_EQ(CalcToolbarSize(buttons), c.size);
}

INSTANTIATE_TEST_SUITE_P(Toolbar, WrapToolbarTable, testing::ValuesIn(kWrapCases),
                         [](const testing::TestParamInfo<WrapCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ToolbarLayout, RowsEndingAtASeparatorLeaveItsWidthAsAGap)
{
    const QList<QRect> rects = ToolbarButtonRects(Bar("B B S/ B B-"));
    EXPECT_EQ(rects[1], QRect(23, 0, 23, 22));
    // The separator that ends the row has no width left; its 8 pixels are now a height, which puts
    // the next row at 22 + 8 = 30.
    EXPECT_EQ(rects[2], QRect(46, 0, 0, 8));
    EXPECT_EQ(rects[3], QRect(0, 30, 23, 22));
    EXPECT_TRUE(rects[4].isNull());
}

TEST(ToolbarLayout, AButtonEndingARowAddsNoGap)
{
    EXPECT_EQ(ToolbarButtonRects(Bar("B/ B"))[1], QRect(0, 22, 23, 22));
    EXPECT_EQ(CalcToolbarSize(Bar("B/ B")), QSize(23, 44));
}

TEST(ToolbarLayout, SizingToAWidthTakesTheNarrowestWrappingWithAsManyRows)
{
    // At 120 the bar breaks once; 100 is the narrowest width that still breaks only once.
    ToolbarLayoutButtons buttons = Bar("B B S B B S B B");
    // At 99 the fifth button, whose right edge is at 100, would overflow too. The bar would then
    // break at both separators and need three rows.
    SizeToolbar(buttons, 120, false);
    EXPECT_EQ(Wraps(buttons), QList<int>({5}));
    EXPECT_EQ(CalcToolbarSize(buttons), QSize(100, 52));
}

TEST(ToolbarLayout, SizingToAHeightSeeksThatHeight)
{
    ToolbarLayoutButtons buttons = Bar("B B B B");
    // Two rows of 22 make 44, with two buttons of 23 in each. The same list goes through all three
    // calls, so breaks left by one call must not influence the next.
    SizeToolbar(buttons, 44, true);
    EXPECT_EQ(CalcToolbarSize(buttons), QSize(46, 44));

    SizeToolbar(buttons, 30, true); // lower than two rows: one row
    EXPECT_EQ(CalcToolbarSize(buttons), QSize(92, 22));

    SizeToolbar(buttons, 500, true); // taller than one column: one column
    EXPECT_EQ(CalcToolbarSize(buttons), QSize(23, 88));
}

// A layout request and its result. A length of -1 means that none is given; the size includes the
// borders.
struct LayoutCase {
    const char* name;
    bool fixedSize;
    bool floating;
    unsigned mode;
    int length;
    QSize size;
    QList<int> wraps;
};

// "B B S/ B B" with 2-pixel borders: 104 x 26 on one row, 50 x 56 broken at the separator,
// 27 x 100 as a column.
const LayoutCase kLayoutCases[] = {
    {"FixedSizeKeepsItsRows", true, false, LM_HORZDOCK | LM_HORZ, 300, {50, 56}, {2}},
    {"FixedSizeStretchedFillsTheSide", true, false, LM_STRETCH | LM_HORZ, -1, {32767, 56}, {2}},
    {"DockedAtTheTopIsOneRow", false, false, LM_HORZDOCK, -1, {104, 26}, {}},
    {"DockedAtASideIsOneColumn", false, false, LM_VERTDOCK, -1, {27, 100}, {0, 2, 3}},
    {"AWidthLessTheBorders", false, false, LM_HORZ, 84, {50, 56}, {2}},
    {"AHeightLessTheBorders", false, false, LM_LENGTHY, 56, {50, 56}, {2}},
    {"MostRecentWidth", false, false, LM_MRUWIDTH, -1, {50, 56}, {2}},
    {"FloatingAtTheMostRecentWidth", false, true, 0, -1, {50, 56}, {2}},
    {"HorizontalWithoutLengthIsOneRow", false, false, LM_HORZ, -1, {104, 26}, {}},
    {"VerticalWithoutLengthIsOneColumn", false, false, 0, -1, {27, 100}, {0, 2, 3}},
};

class ToolbarLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(ToolbarLayoutTable, SizeAndRows)
{
    const LayoutCase& c = GetParam();
    ToolbarLayoutButtons buttons = Bar("B B S/ B B");
    // The 80 is the most recent width, without borders. A requested length includes them: 84 less
    // 2 + 2 is also 80, which is why those cases break alike. The column is 22 + (22 + 8) + 22 +
    // 22 = 96 high, or 100 with borders, since the separator stays with the second button and adds
    // its gap.
    ToolbarBarState bar{c.fixedSize, c.floating, 80, QMargins(2, 2, 2, 2)};
    EXPECT_EQ(CalcToolbarLayout(buttons, bar, c.mode, c.length), c.size);
    EXPECT_EQ(Wraps(buttons), c.wraps);
}

INSTANTIATE_TEST_SUITE_P(Toolbar, ToolbarLayoutTable, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ToolbarLayout, CommittingAFloatingBarRemembersItsWidth)
{
    ToolbarLayoutButtons buttons = Bar("B B S B B");
    ToolbarBarState bar{false, true, 80, QMargins(2, 2, 2, 2)};
    // Without LM_COMMIT the call only measures, and the remembered width stays at 80.
    CalcToolbarLayout(buttons, bar, LM_HORZ);
    EXPECT_EQ(bar.mruWidth, 80);
    CalcToolbarLayout(buttons, bar, LM_HORZ | LM_COMMIT);
    // What is remembered is the width of the wrapped rows, 23 + 23, without the borders.
    EXPECT_EQ(bar.mruWidth, 46);
}

TEST(ToolbarLayout, DynamicRequestWithoutLengthForADockIsTheFixedLayoutOfThatSide)
{
    ToolbarBarState bar{false, false, 80, QMargins(2, 2, 2, 2)};
    ToolbarLayoutButtons buttons = Bar("B B S B B");
    EXPECT_EQ(CalcToolbarDynamicLayout(buttons, bar, -1, LM_HORZDOCK | LM_STRETCH),
              QSize(32767, 26));
    // Committing is a layout of its own, here without an orientation.
    EXPECT_EQ(CalcToolbarDynamicLayout(buttons, bar, -1, LM_HORZDOCK | LM_STRETCH | LM_COMMIT),
              QSize(104, 32767));
    // A request with a length is laid out to that length: 84 less the borders leaves 80, so the
    // bar breaks at its separator.
    EXPECT_EQ(CalcToolbarDynamicLayout(buttons, bar, 84, LM_HORZ), QSize(50, 56));
}

} // namespace
