/*
 * Checks the font search and the colour conversion used for painting the day. Font results depend
 * on the fonts of the machine, so the test states a property of the size found instead of a fixed
 * number.
 */
#include "day_control/day_layout.h"
#include "day_control/day_painting.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace slatecal {
namespace {

TEST(FitPointFont, SmallestPointSizeReachingTheMinimumHeight)
{
    const QImage device(10, 10, QImage::Format_RGB32);
    for (const int minHeight : {HourFontMinHeight(40), MinuteFontMinHeight(40), 1}) {
        SCOPED_TRACE(minHeight);
        const std::optional<QFont> font =
            CreateFitPointFont(QStringLiteral("Tahoma"), minHeight, &device);
        ASSERT_TRUE(font.has_value());
        EXPECT_GE(QFontMetrics(*font, &device).height(), minHeight);
        // A size of 1 has no smaller neighbour to try, as Qt wants point sizes above zero. For
        // larger ones, the next size down must miss the height, or the search did not stop at the
        // first fit.
        if (font->pointSize() > 1) {
            QFont smaller = *font;
            smaller.setPointSize(font->pointSize() - 1);
            EXPECT_LT(QFontMetrics(smaller, &device).height(), minHeight);
        }
    }
}

TEST(FitPointFont, NoFontBelowOnePixelOrBeyondTheLargestSize)
{
    const QImage device(10, 10, QImage::Format_RGB32);
    EXPECT_FALSE(CreateFitPointFont(QStringLiteral("Tahoma"), 0, &device).has_value());
    EXPECT_FALSE(CreateFitPointFont(QStringLiteral("Tahoma"), -5, &device).has_value());
    // The search ends at its largest size instead of running on.
    EXPECT_FALSE(CreateFitPointFont(QStringLiteral("Tahoma"), 1000000, &device).has_value());
}

TEST(OleColor, IsReadAsBlueGreenRed)
{
    // The lowest byte is red: 0x00C5FAFF holds FF, FA and C5 from the bottom up. The top byte has
    // no influence, as the 0x80 two lines below shows.
    EXPECT_EQ(ColorFromOle(0x00C5FAFF), QColor(0xFF, 0xFA, 0xC5));
    EXPECT_EQ(ColorFromOle(0x000000FF), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(ColorFromOle(0x80FF0000), QColor(0x00, 0x00, 0xFF));
}

} // namespace
} // namespace slatecal
