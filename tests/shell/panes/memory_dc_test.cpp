/*
 * Checks a buffered painter wrapper by drawing through it onto small images and a PDF printer,
 * then reading the result back. Each test creates its target painter first and the wrapper in an
 * inner block, because the copy to the target happens when the wrapper is destroyed. The canvases
 * start white, so an untouched pixel can be told from a copied one.
 */
#include "shell/panes/memory_dc.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace memory_dc_test {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;

QImage whiteCanvas()
{
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(kWhite);
    return canvas;
}

TEST(MemDcTest, DrawingReachesTheImageInOneCopyWhenTheContextGoes)
{
    QImage canvas = whiteCanvas();
    QPainter target(&canvas);
    target.setBackground(QColor(kYellow));
    {
        CMemDC dc(target);
        EXPECT_TRUE(dc.IsDrawingOffScreen());
        dc->fillRect(10, 10, 5, 5, QColor(kRed));
        EXPECT_EQ(canvas.pixel(12, 12), kWhite);
        EXPECT_EQ(canvas.pixel(30, 30), kWhite);
    }
    EXPECT_EQ(canvas.pixel(12, 12), kRed);
    // The rest of the covered area is the target's background.
    EXPECT_EQ(canvas.pixel(30, 30), kYellow);
}

TEST(MemDcTest, CoversTheClipBoxAndDrawsInTheTargetsCoordinates)
{
    QImage canvas = whiteCanvas();
    QPainter target(&canvas);
    target.translate(5, 5);
    target.setClipRect(15, 15, 10, 10); // device 20..29
    {
        CMemDC dc(target);
        EXPECT_EQ(dc.DeviceRect(), QRect(20, 20, 10, 10));
        // The translation by 5 puts this fill at device 0 to 39, beyond the clip on all sides, so
        // the white pixels at 19 and 30 show that only the clip box is copied. The next fill lands
        // at 20 + 5 = 25.
        dc->fillRect(-5, -5, 40, 40, QColor(kRed));  // device 0..34
        dc->fillRect(20, 20, 1, 1, QColor(kYellow)); // device 25
    }
    EXPECT_EQ(canvas.pixel(20, 20), kRed);
    EXPECT_EQ(canvas.pixel(29, 29), kRed);
    EXPECT_EQ(canvas.pixel(25, 25), kYellow);
    EXPECT_EQ(canvas.pixel(19, 19), kWhite);
    EXPECT_EQ(canvas.pixel(30, 30), kWhite);
}

TEST(MemDcTest, OverAPrinterDrawsStraightThroughAndCopiesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("page.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QPainter target(&printer);
    ASSERT_TRUE(target.isActive());
    {
        CMemDC dc(target);
        EXPECT_FALSE(dc.IsDrawingOffScreen());
        EXPECT_EQ(&dc.Painter(), &target);
        dc->fillRect(100, 100, 200, 200, QColor(kRed));
    }
    // Ending the painter is what completes the PDF, so the file is read only afterwards.
    ASSERT_TRUE(target.end());

    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    // A copy from an off-screen pixmap would have put an image on the page.
    EXPECT_FALSE(content.contains("/Subtype /Image"));
}

} // namespace memory_dc_test
