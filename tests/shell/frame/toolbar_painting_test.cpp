/*
 * Checks toolbar painting pixel by pixel. Paint draws one button into a white image, using a fixed
 * set of colours and an optional icon built from solid squares, and the tests read single pixels
 * back. Because every colour involved is distinct, one pixel tells which fill, frame or image was
 * drawn there. Tables cover the button states and the choice and place of the image; the remaining
 * tests cover the drop-down arrow and the separator.
 */
#include "shell/frame/toolbar_painting.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// In the order the cases below rely on: the first colour is the plain face, the third the frame,
// the fourth the hot fill, the fifth the fill when pressed or checked under the cursor, and the
// sixth the fill when pressed or checked without it. In hex, 210, 220, 255 is D2DCFF.
const ToolbarColors kColors{QColor(200, 200, 200), QColor(100, 100, 100), QColor(0, 0, 255),
                            QColor(210, 220, 255), QColor(150, 170, 255), QColor(235, 240, 255)};

constexpr QRgb kFace = 0xFFC8C8C8;

QPixmap Solid(QRgb colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(colour));
    return pixmap;
}

/// An icon with a red normal image and, when asked, a green hot and a grey disabled one.
QIcon Images(bool hot, bool disabled)
{
    QIcon icon(Solid(0xFFFF0000));
    if (hot) {
        icon.addPixmap(Solid(0xFF00FF00), QIcon::Active);
    }
    // QIcon can derive a disabled pixmap from the normal one by itself, so leaving this out does
    // not make the icon return nothing for that mode.
    if (disabled) {
        icon.addPixmap(Solid(0xFF808080), QIcon::Disabled);
    }
    return icon;
}

QImage Paint(const QSize& size, const ToolbarButtonLook& look, const QIcon& icon = QIcon())
{
    QImage image(size, QImage::Format_RGB32);
    // White differs from all the fills, so an area left unpainted shows up in the checks.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintToolbarButton(painter, QRect(QPoint(0, 0), size), look, icon, QSize(16, 16), kColors);
    return image;
}

// The five flags of the look are, in order: enabled, checked, pressed, under the cursor,
// drop-down.
struct StateCase {
    const char* name;
    ToolbarButtonLook look;
    QRgb fill;
    bool framed;
};

const StateCase kStateCases[] = {
    {"Plain", {true, false, false, false, false}, kFace, false},
    {"Hot", {true, false, false, true, false}, 0xFFD2DCFF, true},
    {"PressedUnderTheCursor", {true, false, true, true, false}, 0xFF96AAFF, true},
    {"PressedAwayFromTheCursor", {true, false, true, false, false}, 0xFFEBF0FF, true},
    {"Checked", {true, true, false, false, false}, 0xFFEBF0FF, true},
    {"CheckedUnderTheCursor", {true, true, false, true, false}, 0xFF96AAFF, true},
    {"DisabledUnderTheCursor", {false, false, false, true, false}, kFace, false},
    {"DisabledChecked", {false, true, false, false, false}, kFace, false},
};

class ToolbarButtonStates : public testing::TestWithParam<StateCase> {};

TEST_P(ToolbarButtonStates, FillAndFrame)
{
    const StateCase& c = GetParam();
    const QImage image = Paint(QSize(23, 22), c.look);
    EXPECT_EQ(image.pixel(1, 1), c.fill);
    // The frame is one pixel wide: it shows at two opposite corners of the 23 x 22 button, while
    // pixel 1, 1 is already fill. Unframed buttons have the fill right up to the corners.
    EXPECT_EQ(image.pixel(0, 0), c.framed ? 0xFF0000FF : c.fill);
    EXPECT_EQ(image.pixel(22, 21), c.framed ? 0xFF0000FF : c.fill);
}

INSTANTIATE_TEST_SUITE_P(Toolbar, ToolbarButtonStates, testing::ValuesIn(kStateCases),
                         [](const testing::TestParamInfo<StateCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ToolbarPainting, HotDropDownButtonFramesItsArrowApart)
{
    // 35 is a 23-pixel button plus a 12-pixel arrow part.
    const QImage image = Paint(QSize(35, 22), {true, false, false, true, true});
    EXPECT_EQ(image.pixel(23, 5), 0xFF0000FF); // the arrow part's left edge
    EXPECT_EQ(image.pixel(22, 5), 0xFFD2DCFF);
    EXPECT_EQ(image.pixel(34, 5), 0xFF0000FF);
}

TEST(ToolbarPainting, DropDownArrowIsThreeStrokes)
{
    const QImage image = Paint(QSize(35, 22), {true, false, false, false, true});
    const QRgb black = 0xFF000000;
    // The strokes are 5, 3 and 1 pixels long in rows 10 to 12, all centred on x 28. The face
    // pixels checked afterwards lie just outside their ends.
    for (int x = 26; x <= 30; ++x) {
        EXPECT_EQ(image.pixel(x, 10), black) << x;
    }
    for (int x = 27; x <= 29; ++x) {
        EXPECT_EQ(image.pixel(x, 11), black) << x;
    }
    EXPECT_EQ(image.pixel(28, 12), black);
    EXPECT_EQ(image.pixel(25, 10), kFace);
    EXPECT_EQ(image.pixel(31, 10), kFace);
    EXPECT_EQ(image.pixel(26, 11), kFace);
    EXPECT_EQ(image.pixel(27, 12), kFace);
    EXPECT_EQ(image.pixel(28, 13), kFace);
}

TEST(ToolbarPainting, DisabledDropDownHasAGreyArrowAndNoHoverFrame)
{
    const QImage image = Paint(QSize(35, 22), {false, false, false, true, true});
    // Pixels of an RGB32 image read back as opaque, so the alpha byte is added to the constant
    // before comparing.
    EXPECT_EQ(image.pixel(26, 10), 0xFF000000 | kDisabledArrowColor);
    EXPECT_EQ(image.pixel(28, 12), 0xFF000000 | kDisabledArrowColor);
    // Although the cursor flag is set, a disabled button gets neither the outer frame nor the edge
    // of the arrow part.
    EXPECT_EQ(image.pixel(0, 0), kFace);
    EXPECT_EQ(image.pixel(23, 5), kFace);
}

struct ImageCase {
    const char* name;
    ToolbarButtonLook look;
    bool hotImages;
    bool disabledImages;
    QPoint corner; ///< where the image's top-left pixel lands
    QRgb colour;   ///< 0: no image at all
};

// A 16-pixel image in a 23 x 22 button starts at (23 - 16) / 2 = 3 and (22 - 16) / 2 = 3; when hot
// it moves to 2, 2. In the drop-down button it covers x 4 to 19, clear of the arrow part at 23.
const ImageCase kImageCases[] = {
    {"NormalCentred", {true, false, false, false, false}, true, true, {3, 3}, 0xFFFF0000},
    {"HotOnePixelUpAndLeft", {true, false, false, true, false}, true, true, {2, 2}, 0xFF00FF00},
    {"HotWithoutHotImages", {true, false, false, true, false}, false, true, {2, 2}, 0xFFFF0000},
    {"Disabled", {false, false, false, true, false}, true, true, {3, 3}, 0xFF808080},
    {"DisabledWithoutDisabledImages", {false, false, false, false, false}, true, false, {3, 3}, 0},
    {"DropDownCentresLeftOfItsArrow",
     {true, false, false, false, true},
     true,
     true,
     {4, 3},
     0xFFFF0000},
};

class ToolbarButtonImages : public testing::TestWithParam<ImageCase> {};

TEST_P(ToolbarButtonImages, ImageAndPlace)
{
    const ImageCase& c = GetParam();
    const QSize size = c.look.dropDown ? QSize(35, 22) : QSize(23, 22);
    const QImage image = Paint(size, c.look, Images(c.hotImages, c.disabledImages));
    // Pixel 1, 1 lies inside any frame and before the earliest image corner, 2, 2, so it shows the
    // bare fill.
    const QRgb background = image.pixel(1, 1);
    if (c.colour == 0) {
        EXPECT_EQ(image.pixel(3, 3), background);
        EXPECT_EQ(image.pixel(10, 10), background);
        return;
    }
    // Two opposite corners of the 16 x 16 square have the image's colour, and the pixels
    // diagonally outside them do not, which pins both place and size.
    EXPECT_EQ(image.pixel(c.corner), c.colour);
    EXPECT_EQ(image.pixel(c.corner + QPoint(15, 15)), c.colour);
    EXPECT_NE(image.pixel(c.corner - QPoint(1, 1)), c.colour);
    EXPECT_NE(image.pixel(c.corner + QPoint(16, 16)), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Toolbar, ToolbarButtonImages, testing::ValuesIn(kImageCases),
                         [](const testing::TestParamInfo<ImageCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ToolbarPainting, SeparatorIsAShadowLineAtItsCentre)
{
    QImage image(8, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        PaintToolbarSeparator(painter, QRect(0, 0, 8, 22), QColor(100, 100, 100));
    }
    const QRgb shadow = 0xFF646464;
    // The line is one pixel wide at x 8 / 2 = 4 and runs from y 2 to 19, leaving two pixels free
    // at either end.
    EXPECT_EQ(image.pixel(4, 2), shadow);
    EXPECT_EQ(image.pixel(4, 19), shadow);
    EXPECT_EQ(image.pixel(4, 1), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(4, 20), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(3, 10), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(5, 10), 0xFFFFFFFF);
}

} // namespace
