/*
 * Runs print jobs on a recorded surface and checks their result codes, page breaks, column
 * geometry and drawn text. ScriptedJob answers the dialog, file and device hooks from plain
 * fields, and its `pages` callback draws once Print has a working surface. Inside the callback a
 * TableUnit is set up with Print, given columns with InsertPrintCol and DefineColumns, and then
 * drawn between StartPage and EndPage. Page number, pen position and content area live in the job,
 * so successive units share them. The recorded steps are examined after Print returns, while the
 * job still exists.
 */
#include "reporting/printing/app_printer.h"
#include "reporting/printing/print_job.h"
#include "tests/support/qt_print.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

#include <functional>

namespace print_job_test {

// Letter paper less half-inch margins, in print units.
const QRect kPage(0, 0, 4500, 6000);

// With its defaults the job shows no dialog, has a device and prints; a test changes just the
// fields that lead to the outcome it wants.
class ScriptedJob : public GPrintJobBase {
public:
    bool showDialog = false;
    // 1 stands for OK and 2 for Cancel.
    int dialogAnswer = 1;
    bool printToFile = false;
    // Left empty, it counts as a cancelled file dialog.
    QString chosenFile;
    bool noDevice = false;
    bool failBegin = false;
    std::function<void(ScriptedJob&)> pages;
    // Does not own the surface. It stays null until CreatePrinterDC has made one, so Pages() may
    // be called only after a Print that got that far.
    RecordedPrintSurface* recorded = nullptr;

    const QList<RecordedPrintSurface::Page>& Pages() const { return recorded->Pages(); }

protected:
    bool GetPrintDialog() override { return showDialog; }
    int ShowPrintDialog() override { return dialogAnswer; }
    bool PrintsToFile() const override { return printToFile; }
    QString PromptOutputFile() override { return chosenFile; }
    std::unique_ptr<PrintSurface> CreatePrinterDC() override
    {
        if (noDevice)
            return nullptr;
        auto surface = std::make_unique<RecordedPrintSurface>(kPage);
        if (failBegin)
            surface->FailBegin();
        // Taken before ownership passes to the caller, and also when the document is going to be
        // refused, so a test can still look at the aborted surface.
        recorded = surface.get();
        return surface;
    }
    void PrintPages() override
    {
        if (pages)
            pages(*this);
    }
};

// A unit with one line per text font, a header that shows the page number and a footer text.
class TableUnit : public GPrintUnit {
public:
    using GPrintUnit::GPrintUnit;
    QString footer;

    void CreateFonts() override { SelectFont(MakePrintFont(QStringLiteral("DejaVu Sans"), 90)); }
    // TextHeight depends on the font selected in CreateFonts. The content area is computed last,
    // once the header and footer bands have their heights.
    void ComputeMetrics() override
    {
        m_nBodyLine = m_nHeadingLine = m_nHeaderLine = m_nFooterLine = TextHeight();
        m_nHeaderBand = m_nFooterBand = 2 * TextHeight();
        ComputeContentArea();
    }
    void PrintHeader() override
    {
        // The number is read from the job when the header is drawn, so it carries on from one unit
        // to the next.
        PrintHeaderText(QStringLiteral("page %1").arg(m_job.m_nCurPage));
    }
    void PrintFooter() override { PrintFooterText(footer); }
    void StartPage() override
    {
        // The base call comes first, so a page's texts begin with the header and the column
        // headings follow; several tests index the texts by that order.
        GPrintUnit::StartPage();
        PrintHeadings(0, 0);
    }
    tagPrintColumnDef& Column(int index) { return m_columnSets.at(0).at(index); }
};

// Expected codes are 0 for printed, 1 for a cancelled print dialog, 2 for no device or a refused
// document, and 3 for no output file. The `pagesPrinted` flag checks that the drawing callback
// runs in the successful cases alone.
TEST(PrintJobResult, EachWayOutOfAJobGivesItsCode)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedJob&)> setUp;
        int result;
        bool pagesPrinted;
    };
    const Case cases[] = {
        {"no dialog prints on the current printer", [](ScriptedJob&) {}, 0, true},
        {"dialog answered OK", [](ScriptedJob& j) { j.showDialog = true; }, 0, true},
        {"dialog cancelled",
         [](ScriptedJob& j) {
             j.showDialog = true;
             j.dialogAnswer = 2;
         },
         1, false},
        {"print to file, file dialog cancelled",
         [](ScriptedJob& j) {
             // `chosenFile` stays empty here, which is what makes this the cancelled case.
             j.showDialog = true;
             j.printToFile = true;
         },
         3, false},
        {"print to file, file chosen",
         [](ScriptedJob& j) {
             j.showDialog = true;
             j.printToFile = true;
             j.chosenFile = QStringLiteral("/tmp/hourloom-print-test.pdf");
         },
         0, true},
        {"no printer context", [](ScriptedJob& j) { j.noDevice = true; }, 2, false},
        {"document refused", [](ScriptedJob& j) { j.failBegin = true; }, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedJob job;
        c.setUp(job);
        bool printed = false;
        job.pages = [&printed](ScriptedJob&) { printed = true; };
        EXPECT_EQ(job.Print(), c.result);
        EXPECT_EQ(printed, c.pagesPrinted);
    }
}

TEST(ApplicationPrinter, ThePrinterAndPaperChosenOnceAreWhereEveryLaterJobStarts)
{
    // The application printer outlives this test, so its format, name and layout are copied here
    // and put back at the end.
    QPrinter before(QPrinter::HighResolution);
    before.setOutputFormat(ApplicationPrinter().outputFormat());
    before.setPrinterName(ApplicationPrinter().printerName());
    before.setPageLayout(ApplicationPrinter().pageLayout());

    QPrinter chosen(QPrinter::HighResolution);
    chosen.setOutputFormat(QPrinter::PdfFormat);
    // Landscape and four different margins make a lost orientation or two swapped margins visible.
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                         QMarginsF(10, 12, 14, 16), QPageLayout::Millimeter);
    chosen.setPageLayout(a5);
    KeepApplicationPrinter(chosen);
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "without a dialog" : "with a dialog");
        ScriptedJob job;
        job.showDialog = !silent;
        // Checked before Print, since a job must already start out with the kept printer and
        // paper.
        EXPECT_EQ(job.Printer().outputFormat(), QPrinter::PdfFormat);
        EXPECT_TRUE(job.Printer().pageLayout().isEquivalentTo(a5));
        ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    }
    KeepApplicationPrinter(before);
}

TEST(PrintJobResult, ARefusedDocumentIsAborted)
{
    ScriptedJob job;
    job.failBegin = true;
    ASSERT_EQ(job.Print(), GPrintJob::kPrinterFailed);
    // The surface is created before the document is refused, so there is one to examine even
    // though no page was printed.
    ASSERT_NE(job.recorded, nullptr);
    EXPECT_TRUE(job.recorded->Ended());
    EXPECT_TRUE(job.recorded->Aborted());
}

TEST(PrintUnitColumns, WidthsAreTruncatedSharesAndPositionsRunFromTheContentLeft)
{
    ScriptedJob job;
    job.pages = [](ScriptedJob& j) {
        TableUnit unit(j);
        unit.Print();
        // Columns are defined after Print's set-up, so define them again with the content known.
        unit.InsertPrintCol(0, QStringLiteral("A"), 1.0 / 3.0);
        unit.InsertPrintCol(1, QStringLiteral("B"), 0.5);
        // The extra argument keeps this column apart from A and B: although its index is 0 as
        // well, DefineColumns still counts two.
        unit.InsertPrintCol(0, QStringLiteral("Z"), 0.1, 5);
        EXPECT_EQ(unit.DefineColumns(), 2);
        const auto& columns = *unit.CurrentColumns();
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0].width, 1500); // 4500 / 3
        EXPECT_EQ(columns[1].width, 2250);
        EXPECT_EQ(columns[0].x, j.m_rectContent.left());
        // B starts where A ends, at 0 + 1500 from the content's left edge. The shares add up to
        // 5/6, and the rest of the width stays unused.
        EXPECT_EQ(columns[1].x, j.m_rectContent.left() + 1500);
    };
    EXPECT_EQ(job.Print(), 0);
}

TEST(PrintUnitHeadings, AHeadingIsCutToTheLongestPrefixThatFits)
{
    ScriptedJob job;
    const QString longHeading = QStringLiteral("Subproject description");
    job.pages = [&](ScriptedJob& j) {
        TableUnit unit(j);
        unit.Print();
        // 0.05 of 4500 is 225 units, too narrow for the heading; 0.001 gives 4.5, truncated to 4,
        // where not even one letter fits.
        unit.InsertPrintCol(0, longHeading, 0.05);
        unit.InsertPrintCol(1, QStringLiteral("W"), 0.001);
        unit.InsertPrintCol(2, QStringLiteral("Client"), 0.5);
        unit.DefineColumns();
        unit.StartPage();
        unit.EndPage();
    };
    ASSERT_EQ(job.Print(), 0);
    ASSERT_EQ(job.Pages().size(), 1);
    const QStringList texts = job.Pages()[0].Texts();
    // The header, then the headings; the four-unit column shows nothing at all.
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
    const QString cut = texts[1];
    EXPECT_TRUE(longHeading.startsWith(cut));
    EXPECT_LT(cut.size(), longHeading.size());
    const QFontMetricsF metrics(MakePrintFont(QStringLiteral("DejaVu Sans"), 90));
    // The usable width is the column less 1.5 percent of it, both truncated: 225 - 3 = 222 units.
    const int width = static_cast<int>(4500 * 0.05) - static_cast<int>(4500 * 0.05 * 0.015);
    EXPECT_LE(metrics.horizontalAdvance(cut), width + 1);
    // One more character would no longer fit, which proves the cut is the longest prefix and not
    // merely a short enough one.
    EXPECT_GT(metrics.horizontalAdvance(longHeading.left(cut.size() + 1)), width);
    EXPECT_EQ(texts[2], QStringLiteral("Client"));
}

TEST(PrintTextLineParser, ControlCharactersSplitAndDoubledOnesStandForThemselves)
{
    using Parser = GPrintTextLineParser;
    // \x1C starts right-aligned text, \x1E adds a leader to it, a single \x1F centres, and a
    // doubled \x1F is one literal character. The literal is broken up because a hex escape takes
    // in the hex digits after it: "\x1E" directly followed by "12" would be read as one number.
    const auto segments = Parser::Parse(QStringLiteral("Total\x1C\x1E"
                                                       "12\n"
                                                       "a\x1F\x1F"
                                                       "b\x1F"
                                                       "mid"));
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments[0].text, QStringLiteral("Total"));
    EXPECT_EQ(segments[0].align, 0u);
    EXPECT_EQ(segments[1].text, QStringLiteral("12"));
    EXPECT_EQ(segments[1].align, kPrintAlignRight);
    EXPECT_TRUE(segments[1].leader);
    EXPECT_TRUE(segments[2].newLine);
    EXPECT_EQ(segments[2].text, QStringLiteral("a\x1F"
                                               "b"));
    // The leader belonged to "12" and does not carry over to the next line.
    EXPECT_FALSE(segments[2].leader);
    EXPECT_EQ(segments[3].align, kPrintAlignCenter);
    EXPECT_EQ(segments[3].text, QStringLiteral("mid"));
}

TEST(PrintTextLine, ALeaderFillsTheGapBetweenLeftAndRightText)
{
    ScriptedJob job;
    job.pages = [](ScriptedJob& j) {
        TableUnit unit(j);
        unit.Print();
        unit.StartPage();
        tagPrintTextLine line;
        line.text = QStringLiteral("Total\x1C\x1E"
                                   "12");
        line.left = 0;
        line.right = 3000;
        line.top = 1000;
        unit.PrintTextLine(line);
        unit.EndPage();
    };
    ASSERT_EQ(job.Print(), 0);
    const auto& steps = job.Pages()[0].steps;
    // Gives the first text step that matches, or an empty step when there is none, so a missing
    // text shows up in the checks on alignment and position.
    const auto find = [&steps](const QString& text) {
        for (const auto& step : steps)
            if (step.kind == RecordedPrintSurface::Step::Kind::Text && step.text == text)
                return step;
        return RecordedPrintSurface::Step{};
    };
    const auto total = find(QStringLiteral("Total"));
    const auto number = find(QStringLiteral("12"));
    EXPECT_EQ(total.align, Qt::AlignLeft);
    EXPECT_EQ(total.rect.left(), 0);
    EXPECT_EQ(number.align, Qt::AlignRight);
    EXPECT_EQ(number.rect.right(), 3000);
    QString dots;
    QRectF dotsRect;
    for (const auto& step : steps)
        if (step.text.startsWith(QLatin1Char('.'))) {
            dots = step.text;
            dotsRect = step.rect;
        }
    ASSERT_FALSE(dots.isEmpty());
    // The run must be dots throughout, not just begin with one.
    EXPECT_EQ(dots, QString(dots.size(), QLatin1Char('.')));
    const QFontMetricsF metrics(MakePrintFont(QStringLiteral("DejaVu Sans"), 90));
    // The dots may not run into "Total" on the left or "12" on the right; the one unit of slack
    // allows for rounding.
    EXPECT_GE(dotsRect.left(), metrics.horizontalAdvance(QStringLiteral("Total")) - 1);
    EXPECT_LE(dotsRect.right(), 3000 - metrics.horizontalAdvance(QStringLiteral("12")) + 1);
    // The dots reach to within one dot of the number.
    EXPECT_GT(dotsRect.right() + 2 * metrics.horizontalAdvance(QLatin1Char('.')),
              3000 - metrics.horizontalAdvance(QStringLiteral("12")));
}

TEST(PrintUnitPages, PageNumbersRunOnAcrossUnitsAndBreaksHonourTheContentBottom)
{
    ScriptedJob job;
    job.pages = [](ScriptedJob& j) {
        // Two units on one job, each with enough rows for at least two pages, show whether
        // numbering and page breaks carry over properly.
        for (int unitIndex = 0; unitIndex < 2; ++unitIndex) {
            TableUnit unit(j);
            unit.Print();
            unit.InsertPrintCol(0, QStringLiteral("Row"), 1.0);
            unit.DefineColumns();
            unit.StartPage();
            for (int row = 0; row < 150; ++row) {
                // Called before the row is drawn, so that a row which would cross the content
                // bottom moves to a new page; the next check confirms that a body line still fits.
                unit.CheckPageBreak(-2);
                EXPECT_LE(j.m_pt.y() + unit.m_nBodyLine, j.m_rectContent.bottom() + 1);
                unit.PrintCol(0, QStringLiteral("row %1").arg(row), 0);
                unit.FlushPendingText(true);
            }
            unit.EndPage();
        }
    };
    ASSERT_EQ(job.Print(), 0);
    const auto& pages = job.Pages();
    ASSERT_GE(pages.size(), 4);
    // Both units print the same rows in the same layout, so they need equally many pages and the
    // total is even.
    ASSERT_EQ(pages.size() % 2, 0);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].Texts().first(), QStringLiteral("page %1").arg(i + 1));
    // After the last EndPage the counter already stands at the number the next page would get.
    EXPECT_EQ(job.m_nCurPage, pages.size() + 1);
    // The second unit starts its rows on a page of its own.
    EXPECT_TRUE(pages[pages.size() / 2].Texts().contains(QStringLiteral("row 0")));
}

TEST(PrintUnitCells, AWrappedCellAtTheBottomContinuesOnTheNextPageInItsColumn)
{
    ScriptedJob job;
    QStringList words;
    // Padded to two digits, w00 to w59, and all starting with "w", which lets noteLines tell them
    // from the headings and the filler.
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString note = words.join(' ');
    int firstPageRows = 0;
    job.pages = [&](ScriptedJob& j) {
        TableUnit unit(j);
        unit.Print();
        unit.InsertPrintCol(0, QStringLiteral("Date"), 0.5);
        // The first column takes 0.5 of 4500, so this one starts at 2250; its 450 units force the
        // note to wrap over many lines.
        unit.InsertPrintCol(1, QStringLiteral("Note"), 0.1);
        unit.DefineColumns();
        unit.StartPage();
        // Fill the page up to three lines above its bottom.
        while (j.m_pt.y() + 4 * unit.m_nBodyLine < j.m_rectContent.bottom()) {
            unit.PrintCol(0, QStringLiteral("filler"), 0);
            // Ends the row and moves the pen down, which is what lets the loop reach its end.
            unit.FlushPendingText(true);
            ++firstPageRows;
        }
        unit.PrintCol(0, QStringLiteral("last"), 0);
        // The flag makes the cell wrap, where a cell printed with 0 stays on one line.
        unit.PrintCol(1, note, kPrintEditControl);
        // The callback never starts the second page itself: it is opened while the rest of the
        // wrapped text is written out.
        unit.FlushPendingText(true);
        unit.EndPage();
    };
    ASSERT_EQ(job.Print(), 0);
    ASSERT_EQ(job.Pages().size(), 2);
    const auto noteLines = [](const RecordedPrintSurface::Page& page) {
        QStringList lines;
        for (const auto& step : page.steps)
            if (step.kind == RecordedPrintSurface::Step::Kind::Text && step.text.startsWith('w'))
                lines << step.text;
        return lines;
    };
    const QStringList first = noteLines(job.Pages()[0]);
    const QStringList second = noteLines(job.Pages()[1]);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Every word prints once, in order, across the two pages.
    EXPECT_EQ((first + second).join(' '), note);
    // The carried part starts below the second page's header and headings, in the note column.
    const QStringList secondTexts = job.Pages()[1].Texts();
    EXPECT_EQ(secondTexts.at(0), QStringLiteral("page 2"));
    EXPECT_EQ(secondTexts.at(1), QStringLiteral("Date"));
    EXPECT_EQ(secondTexts.at(2), QStringLiteral("Note"));
    for (const auto& step : job.Pages()[1].steps) {
        // The first carried line has to keep the left edge of the note column and not fall back to
        // the left of the page.
        if (step.text == second.first()) {
            EXPECT_EQ(step.rect.left(), 2250);
        }
    }
}

TEST(PrintUnitCells, ASingleLineCellIsClippedToItsColumnAndOneLine)
{
    ScriptedJob job;
    int rowHeight = 0;
    int bodyLine = 0;
    job.pages = [&](ScriptedJob& j) {
        TableUnit unit(j);
        unit.Print();
        unit.InsertPrintCol(0, QStringLiteral("Client"), 0.1);
        unit.DefineColumns();
        unit.StartPage();
        unit.PrintCol(0, QStringLiteral("A client name far wider than its column"), 0);
        // Read while the row is still open; it must stay one body line high although the text is
        // too long for the column.
        rowHeight = unit.RowHeight();
        bodyLine = unit.m_nBodyLine;
        unit.EndPage();
    };
    ASSERT_EQ(job.Print(), 0);
    const auto& steps = job.Pages()[0].steps;
    const auto cell = std::find_if(steps.begin(), steps.end(), [](const auto& step) {
        return step.text.startsWith(QStringLiteral("A client"));
    });
    ASSERT_NE(cell, steps.end());
    // 0.1 of 4500 is 450 units, and 1.5 percent of that, 6.75, is truncated to 6, as with the
    // headings.
    EXPECT_EQ(cell->rect.width(), 450 - 6);
    EXPECT_EQ(cell->rect.height(), bodyLine);
    EXPECT_EQ(rowHeight, bodyLine);
}

TEST(PrintSurfaceUnits, ThePageInPrintUnitsDoesNotDependOnThePrinterResolution)
{
    QPrinter coarse(QPrinter::ScreenResolution);
    QPrinter fine(QPrinter::HighResolution);
    for (QPrinter* printer : {&coarse, &fine}) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    // One dot is 4 print units at 150 dpi and half a unit at 1200 dpi, so the two page rectangles
    // agree only if the result does not depend on the device's dots.
    coarse.setResolution(150);
    fine.setResolution(1200);
    const QRect page = PrintUnitPageRect(coarse);
    EXPECT_EQ(page, PrintUnitPageRect(fine));
    // A4 less 2 cm is 19 cm wide: 19 / 2.54 inches at 600 units each.
    EXPECT_NEAR(page.width(), 19 / 2.54 * 600, 10);
}

} // namespace print_job_test
