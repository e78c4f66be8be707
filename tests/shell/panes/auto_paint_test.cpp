/*
 * Checks how CAutoPaint lays out and draws a row of icons and texts, by painting on a white canvas
 * and looking at its pixels. A fixture test gives a list its area and items, and a gap where
 * needed, then paints it and finds the red and blue cells by colour. The bitmaps come from a
 * loader in the fixture that counts its calls, which shows how often the list loads. The last test
 * checks PointSizeToHeight alone, on devices of a given resolution.
 */
#include "shell/panes/auto_paint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace auto_paint_test {

// The colours are fully opaque because pixel() on an RGB32 image returns an alpha of 0xFF; with
// another alpha they would never compare equal.
constexpr QRgb kMask = 0xFF00FF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr int kBitmap = 500;
// The fixture's loader answers this id with a null image, like a bitmap that cannot be loaded.
constexpr int kMissingBitmap = 501;

/// Two 16 x 16 cells, red and blue, each with its top-left pixel in the mask colour.
QImage twoCells()
{
    QImage bitmap(32, 16, QImage::Format_RGB32);
    bitmap.fill(kRed);
    // The painter is a temporary, so it has finished with the bitmap before setPixel changes it.
    QPainter(&bitmap).fillRect(16, 0, 16, 16, QColor(kBlue));
    bitmap.setPixel(0, 0, kMask);
    bitmap.setPixel(16, 0, kMask);
    return bitmap;
}

CAutoPaintObject icon(int index)
{
    return CAutoPaintObject(kBitmap, index, 16, 16, QColor(kMask));
}

CAutoPaintObject text(const QString& content, int bold = 0)
{
    CAutoPaintObject item;
    item.text = content;
    // Only the boldness varies between callers, so two renderings of the same text can be compared
    // as whole images.
    item.SetFontSpec(QStringLiteral("DejaVu Sans"), 12, bold, 0, 0);
    return item;
}

/// A white canvas painted with a list whose bitmaps come from a loader that counts its calls.
class AutoPaintTest : public testing::Test {
protected:
    CAutoPaint::BitmapLoader countingLoader()
    {
        // The loader holds the fixture's address, so a list made with it must not outlive the
        // test.
        return [this](int id) {
            ++loads;
            return id == kBitmap ? twoCells() : QImage();
        };
    }

    QImage paint(CAutoPaint& list, int placement, QSize size = QSize(200, 40))
    {
        // Each call starts from a fresh white canvas, so a pixel of another colour was drawn by
        // the list. A canvas larger than the area reveals what is drawn outside it.
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(kWhite);
        QPainter painter(&canvas);
        list.Paint(painter, placement);
        return canvas;
    }

    int loads = 0;
};

/// The first column of `row` with `colour`, -1 when there is none.
int firstColumn(const QImage& image, int row, QRgb colour)
{
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, row) == colour) {
            return x;
        }
    }
    return -1;
}

/// The first and one-past-last rows of `column` with `colour`.
std::pair<int, int> rowSpan(const QImage& image, int column, QRgb colour)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(column, y) == colour) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    // A cell in rows 2 to 17 gives {2, 18}, whose difference is the height of 16. A column without
    // the colour gives {-1, 0}.
    return {first, last + 1};
}

TEST_F(AutoPaintTest, IconsOfOneBitmapComeFromOneImageListKeptWhileTheListLives)
{
    CAutoPaint list(countingLoader());
    list.SetArea(QRect(0, 0, 200, 16));
    list.Add(icon(0));
    list.Add(icon(1));
    list.Add(icon(0));

    const QImage first = paint(list, 1);
    paint(list, 1);

    // One load has to serve three icons in each of two paints.
    EXPECT_EQ(loads, 1);
    // The icons start at 0, 16 and 32, and each is sampled at its centre, 8 pixels further on.
    EXPECT_EQ(first.pixel(8, 8), kRed);
    EXPECT_EQ(first.pixel(24, 8), kBlue);
    EXPECT_EQ(first.pixel(40, 8), kRed);
    // The mask colour lets the canvas show through.
    EXPECT_EQ(first.pixel(0, 0), kWhite);
    EXPECT_EQ(first.pixel(16, 0), kWhite);
}

TEST_F(AutoPaintTest, AnIconThatCannotBeLoadedIsNotDrawnButKeepsItsPlace)
{
    CAutoPaint list(countingLoader());
    list.SetArea(QRect(0, 0, 200, 16));
    list.Add(CAutoPaintObject(kMissingBitmap, 0, 16, 16, QColor(kMask)));
    list.Add(icon(5)); // beyond the two cells of its bitmap
    list.Add(icon(1));

    const QImage canvas = paint(list, 1);

    // Both failed icons still take up their stated width, so the blue cell starts at 2 x 16 = 32.
    EXPECT_EQ(firstColumn(canvas, 8, kBlue), 32);
    EXPECT_EQ(firstColumn(canvas, 8, kRed), -1);
}

TEST_F(AutoPaintTest, PlacementSetsTheIconsTopEdge)
{
    // With icons 16 pixels high, centring gives (20 - 16) / 2 = 2 and, in whole numbers, (17 - 16)
    // / 2 = 0.
    const struct {
        int placement;
        int areaTop;
        int areaHeight;
        int iconTop;
    } cases[] = {
        {0, 0, 20, 2},  // centred
        {0, 0, 17, 0},  // the odd pixel is dropped
        {0, 10, 20, 2}, // centred in the height, counted from the device's top
        {1, 5, 20, 5},  // top of the area
        {7, 5, 20, 0},  // top of the device
    };
    for (const auto& c : cases) {
        CAutoPaint list(countingLoader());
        list.SetArea(QRect(0, c.areaTop, 100, c.areaHeight));
        list.Add(icon(0));
        const QImage canvas = paint(list, c.placement);
        // Column 8 avoids the mask pixel in the cell's corner. In column 0 the top edge would
        // appear one row too low.
        const auto [top, bottom] = rowSpan(canvas, 8, kRed);
        EXPECT_EQ(top, c.iconTop) << "placement " << c.placement << " area top " << c.areaTop;
        EXPECT_EQ(bottom - top, 16) << "placement " << c.placement;
    }
}

TEST_F(AutoPaintTest, GapComesBeforeEveryItemEvenAnEmptyText)
{
    CAutoPaint list(countingLoader());
    list.SetArea(QRect(0, 0, 200, 16));
    list.SetGap(4);
    list.Add(icon(0));
    list.Add(text(QString()));
    list.Add(icon(1));

    const QImage canvas = paint(list, 1);

    EXPECT_EQ(firstColumn(canvas, 8, kRed), 4);
    // Gap, icon, gap, a text of no width, gap: the second icon starts at 4 + 16 + 4 + 0 + 4 = 28.
    EXPECT_EQ(firstColumn(canvas, 8, kBlue), 4 + 16 + 4 + 4);
    // The empty text left no ink between the two icons.
    for (int x = 20; x < 28; ++x) {
        EXPECT_EQ(canvas.pixel(x, 8), kWhite) << x;
    }
}

TEST_F(AutoPaintTest, OnlyBoldOneDrawsBold)
{
    const auto render = [this](int bold) {
        CAutoPaint list(countingLoader());
        list.SetArea(QRect(0, 0, 200, 40));
        list.Add(text(QStringLiteral("Hamburg"), bold));
        return paint(list, 0);
    };
    const QImage normal = render(0);
    // This inequality gives the next two checks their meaning: if bold looked like normal, they
    // would pass whatever the values 2 and -1 did.
    EXPECT_NE(render(1), normal);
    EXPECT_EQ(render(2), normal);
    EXPECT_EQ(render(-1), normal);
}

TEST_F(AutoPaintTest, TextIsCutAtTheAreaEdgeButTheNextItemFollowsTheWholeText)
{
    CAutoPaint list(countingLoader());
    list.SetArea(QRect(0, 0, 60, 20));
    list.Add(text(QStringLiteral("A long line of words that cannot fit")));
    list.Add(icon(0));

    const QImage canvas = paint(list, 1, QSize(600, 20));

    const int iconLeft = firstColumn(canvas, 8, kRed);
    // The icon is drawn although it lies past the area's right edge, so only the text is cut
    // there. Stopping here also matters for the loops below, which would visit no pixel at all if
    // the icon were missing and iconLeft were -1.
    ASSERT_GT(iconLeft, 60);
    int inkBeyondArea = 0;
    int inkInArea = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < iconLeft; ++x) {
            (x < 60 ? inkInArea : inkBeyondArea) += canvas.pixel(x, y) != kWhite;
        }
    }
    EXPECT_GT(inkInArea, 0);
    EXPECT_EQ(inkBeyondArea, 0);
}

TEST(PointSizeToHeightTest, ScalesByTheDevicesDotsPerInchAndRoundsHalvesAway)
{
    // The height is points x dpi / 72, rounded and with its sign reversed: 96 x 8 / 72 = 10.67
    // gives -11. At 108 dpi a point is 1.5 pixels, which produces exact halves: 3 points are 4.5
    // and give -5, and -3 points give 5.
    const struct {
        int dpi;
        int points;
        int height;
    } cases[] = {
        {96, 8, -11}, {96, 9, -12}, {96, 12, -16}, {120, 10, -17},
        {108, 1, -2}, {108, 3, -5}, {96, 0, 0},    {108, -3, 5},
    };
    for (const auto& c : cases) {
        QImage device(1, 1, QImage::Format_RGB32);
        // QImage keeps its resolution in whole dots per metre, and an inch is 0.0254 m, so 96 dpi
        // becomes 3780. The assertion that follows makes sure the rounding leads back to the same
        // dpi.
        device.setDotsPerMeterY(static_cast<int>(std::lround(c.dpi / 0.0254)));
        ASSERT_EQ(device.logicalDpiY(), c.dpi);
        EXPECT_EQ(PointSizeToHeight(device, c.points), c.height)
            << c.points << " points at " << c.dpi << " dpi";
    }
}

} // namespace auto_paint_test
