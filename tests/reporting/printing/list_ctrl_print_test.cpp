#include "reporting/printing/list_ctrl_print.h"
#include "reporting/printing/list_print_job.h"
#include "tests/support/qt_print.h"
#include "tests/support/recorded_list_print.h"
#include "tests/support/recording_message_service.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace list_ctrl_print_test {

TEST(ListColumnGroups, ColumnsSplitWhereTheRunningSumPassesTheBudget)
{
    struct Case {
        const char* name;
        QList<int> widths;
        double budget;
        QList<ListColumnGroup> groups;
        int repeated = 1;
    };
    const Case cases[] = {
        {"all fit: one group", {100, 100, 100}, 1000, {{0, 1, 2}}},
        {"the crossing column belongs to its group",
         {100, 300, 300, 300, 300},
         600,
         {{0, 1, 2}, {0, 3, 4}}},
        {"a sum equal to the budget does not pass it",
         {100, 200, 200, 200, 200, 200, 200},
         700,
         {{0, 1, 2, 3, 4}, {0, 5, 6}}},
        {"a column wider than the budget stands alone", {100, 900, 50}, 500, {{0, 1}, {0, 2}}},
        {"one column prints alone", {100}, 10, {{0}}},
        {"no columns print nothing", {}, 100, {}},
        {"two repeated columns lead every group and count in its sum",
         {30, 100, 300, 300, 300},
         600,
         {{0, 1, 2, 3}, {0, 1, 4}},
         2},
        {"a list of only the repeated columns prints them", {30, 100}, 10, {{0, 1}}, 2},
        {"fewer columns than repeated print them all", {30}, 10, {{0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitListColumnGroups(c.widths, c.budget, c.repeated), c.groups);
    }
}

TEST(ListColumnGroups, TheBudgetIsTwoThirdsOfTheContentWidthOnScreen)
{
    // 8 inches of content at 600 units an inch are 768 pixels on a screen of 96 dpi (37.8
    // pixels a centimetre); two thirds of it is 512, so a group prints 1.5 times its screen
    // width.
    EXPECT_NEAR(ListColumnBudget(96 / 2.54, 8 * 600), 512.0, 0.01);
    EXPECT_NEAR(ListColumnBudget(120 / 2.54, 4 * 600), 320.0, 0.01);
}

using testsupport::RecordedListJob;

// A list of `rows` rows and `columns` columns of 100 pixels; cell (r, c) reads "r<r>c<c>",
// except that row 1 leaves column 2 empty.
struct ListFixture {
    QStandardItemModel model;
    QTreeView view;
    ListFixture(int rows, int columns)
        : model(rows, columns)
    {
        for (int c = 0; c < columns; ++c)
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("H%1").arg(c));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!(r == 1 && c == 2))
                    model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        for (int c = 0; c < columns; ++c)
            view.header()->resizeSection(c, 100);
    }
    int Budget() const
    {
        return static_cast<int>(ListColumnBudget(view.logicalDpiX() / 2.54, 4800));
    }
};

// The cells of column `c` printed on a page.
QStringList ColumnTexts(const RecordedPrintSurface::Page& page, int c)
{
    QStringList texts;
    const QRegularExpression cell(QStringLiteral("^r\\d+c%1$").arg(c));
    for (const QString& text : page.Texts())
        if (cell.match(text).hasMatch())
            texts << text;
    return texts;
}

TEST(ListPrinting, ANarrowListPrintsAllColumnsInOneGroup)
{
    ListFixture list(3, 4);
    RecordedListJob job(&list.view, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    ASSERT_EQ(job.recorded->Pages().size(), 1);
    const QStringList texts = job.recorded->Pages()[0].Texts();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Page 1")) || texts.contains("Page 1"));
    const qsizetype firstRow = texts.indexOf(QStringLiteral("r0c0"));
    ASSERT_GE(firstRow, 0);
    EXPECT_EQ(texts.mid(firstRow, 4), (QStringList{"r0c0", "r0c1", "r0c2", "r0c3"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("H3")));
    // The empty cell leaves its column blank and the row goes on.
    EXPECT_EQ(texts.mid(texts.indexOf(QStringLiteral("r1c0")), 3),
              (QStringList{"r1c0", "r1c1", "r1c3"}));
}

TEST(ListPrinting, AListTwiceAsWideAsThePagePrintsEachRowInTwoGroupsWithColumnZeroRepeated)
{
    ListFixture probe(1, 1);
    const int columns = 2 * probe.Budget() / 100 + 1;
    ListFixture list(120, columns);
    RecordedListJob job(&list.view, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    const auto& pages = job.recorded->Pages();
    ASSERT_GE(pages.size(), 4);
    // Page numbers run on across the groups.
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].Texts().contains(QStringLiteral("Page %1").arg(i + 1)));
    QStringList columnZero;
    QStringList lastColumn;
    int lastColumnFirstPage = -1;
    for (int i = 0; i < pages.size(); ++i) {
        columnZero += ColumnTexts(pages[i], 0);
        if (!ColumnTexts(pages[i], columns - 1).isEmpty() && lastColumnFirstPage < 0)
            lastColumnFirstPage = i;
        lastColumn += ColumnTexts(pages[i], columns - 1);
        // Every page holds column 0 and its group only.
        EXPECT_FALSE(!ColumnTexts(pages[i], 1).isEmpty() &&
                     !ColumnTexts(pages[i], columns - 1).isEmpty());
    }
    EXPECT_EQ(columnZero.size(), 2 * 120);
    EXPECT_EQ(lastColumn.size(), 120);
    EXPECT_EQ(lastColumnFirstPage, pages.size() / 2);
    EXPECT_EQ(ColumnTexts(pages[lastColumnFirstPage], 0).first(), QStringLiteral("r0c0"));
}

TEST(ListPrinting, ACellWhoseTextTheScreenShowsWholePrintsWhole)
{
    // Twelve columns of dates, each as wide on screen as its text needs: the list of the
    // program with its date columns. Printed, every date keeps its year.
    const QString date = QStringLiteral("15 12 2026");
    ListFixture list(3, 12);
    const int screenWidth = list.view.fontMetrics().horizontalAdvance(date) + 8;
    for (int c = 0; c < 12; ++c) {
        list.view.header()->resizeSection(c, screenWidth);
        for (int r = 0; r < 3; ++r)
            list.model.setItem(r, c, new QStandardItem(date));
    }
    RecordedListJob job(&list.view, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    int cells = 0;
    for (const RecordedPrintSurface::Page& page : job.recorded->Pages()) {
        QFont font;
        for (const RecordedPrintSurface::Step& step : page.steps) {
            if (step.kind == RecordedPrintSurface::Step::Kind::Font)
                font = step.font;
            if (step.kind != RecordedPrintSurface::Step::Kind::Text || step.text != date)
                continue;
            ++cells;
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(date), step.rect.width());
        }
    }
    // Column 0 repeats in every group, so at least every cell printed once.
    EXPECT_GE(cells, 3 * 12);
}

TEST(ListPrinting, ACellPrintsTheTextItsModelGivesForPaperAndTheRepeatedColumnsLeadEachGroup)
{
    // Column 0 shows no text, as a column of check boxes; the model asks for two leading
    // columns, prints a mark in column 0 of row 0, nothing in column 3 of any row although it
    // shows text there, and a note of two lines in the last column.
    // Two groups: the first as many columns after the leading two as pass the budget, the
    // second two more.
    ListFixture probe(1, 1);
    const int columns = 2 + ((probe.Budget() - 200) / 100 + 1) + 2;
    ListFixture list(3, columns);
    list.model.setHeaderData(0, Qt::Horizontal, 2, list_print::kRepeatedColumnsRole);
    for (int r = 0; r < 3; ++r) {
        list.model.item(r, 0)->setData(QString(), Qt::DisplayRole);
        list.model.item(r, 0)->setData(r == 0 ? QStringLiteral("*") : QString(),
                                       list_print::kCellTextRole);
        list.model.item(r, 3)->setData(QString(), list_print::kCellTextRole);
        list.model.item(r, columns - 1)
            ->setData(QStringLiteral("first line\r\nsecond"), list_print::kCellTextRole);
    }
    RecordedListJob job(&list.view, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    const auto& pages = job.recorded->Pages();
    ASSERT_EQ(pages.size(), 2);
    for (const RecordedPrintSurface::Page& page : pages) {
        const QStringList texts = page.Texts();
        EXPECT_EQ(ColumnTexts(page, 1), (QStringList{"r0c1", "r1c1", "r2c1"}));
        // Row 0 starts with the mark of column 0 beside column 1; the other rows with column 1.
        const qsizetype first = texts.indexOf(QStringLiteral("r0c1"));
        ASSERT_GT(first, 0);
        EXPECT_EQ(texts.at(first - 1), QStringLiteral("*"));
        EXPECT_EQ(texts.count(QStringLiteral("*")), 1);
        // The unmarked rows print nothing in column 0.
        const qsizetype second = texts.indexOf(QStringLiteral("r1c1"));
        ASSERT_GT(second, first);
        EXPECT_TRUE(texts.at(second - 1).startsWith(QStringLiteral("r0c")) ||
                    texts.at(second - 1) == QStringLiteral("first line second"));
        EXPECT_TRUE(ColumnTexts(page, 3).isEmpty());
    }
    EXPECT_FALSE(ColumnTexts(pages[0], 2).isEmpty());
    EXPECT_TRUE(ColumnTexts(pages[1], 2).isEmpty());
    EXPECT_EQ(pages[1].Texts().count(QStringLiteral("first line second")), 3);
}

TEST(ListPrinting, ACellWiderThanItsColumnEndsInAnEllipsis)
{
    ListFixture list(1, 3);
    const QString longText = QStringLiteral("a client whose name runs on far past its column");
    list.model.item(0, 1)->setText(longText);
    RecordedListJob job(&list.view, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    ASSERT_EQ(job.recorded->Pages().size(), 1);
    QFont font;
    bool seen = false;
    for (const RecordedPrintSurface::Step& step : job.recorded->Pages()[0].steps) {
        if (step.kind == RecordedPrintSurface::Step::Kind::Font)
            font = step.font;
        if (step.kind != RecordedPrintSurface::Step::Kind::Text || !step.text.startsWith("a cl"))
            continue;
        seen = true;
        EXPECT_TRUE(step.text.endsWith(QChar(0x2026))) << step.text.toStdString();
        EXPECT_TRUE(longText.startsWith(step.text.chopped(1)));
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(step.text), step.rect.width());
    }
    EXPECT_TRUE(seen);
    // A text that fits prints whole.
    EXPECT_TRUE(job.recorded->Pages()[0].Texts().contains(QStringLiteral("r0c2")));
}

TEST(ListPrinting, APrinterThatRefusesTheDocumentIsReported)
{
    class RefusingJob : public RecordedListJob {
    public:
        using RecordedListJob::RecordedListJob;

    protected:
        std::unique_ptr<PrintSurface> CreatePrinterDC() override
        {
            auto surface = std::make_unique<RecordedPrintSurface>(QRect(0, 0, 4800, 6000));
            surface->FailBegin();
            return surface;
        }
    };
    RecordingMessageService messages;
    ListFixture list(2, 3);
    RefusingJob job(&list.view, true);
    EXPECT_EQ(job.Print(), GPrintJob::kPrinterFailed);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(
        QStringLiteral("The printer could not start the document")));
}

TEST(ListPrinting, AOneColumnListPrintsThatColumn)
{
    ListFixture list(2, 1);
    RecordedListJob job(&list.view, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    ASSERT_EQ(job.recorded->Pages().size(), 1);
    EXPECT_EQ(ColumnTexts(job.recorded->Pages()[0], 0), (QStringList{"r0c0", "r1c0"}));
}

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
}

TEST(ListPrinting, APdfOfAWideListHasThePagesTheRecordingShows)
{
    ListFixture probe(1, 1);
    const int columns = 2 * probe.Budget() / 100 + 1;
    ListFixture list(120, columns);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.pdf"));
    CListCtrlPrintJob pdfJob(&list.view, true);
    pdfJob.Printer().setOutputFormat(QPrinter::PdfFormat);
    pdfJob.Printer().setOutputFileName(path);
    pdfJob.Printer().setPageSize(QPageSize(QPageSize::Letter));
    pdfJob.Printer().setPageMargins(QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch);
    ASSERT_EQ(pdfJob.Print(), GPrintJob::kPrinted);
    // Letter less the margins is the recorded job's 8 by 10 inches.
    RecordedListJob recorded(&list.view, true);
    ASSERT_EQ(recorded.Print(), GPrintJob::kPrinted);
    EXPECT_EQ(PdfPageCount(path), recorded.recorded->Pages().size());
    EXPECT_GE(PdfPageCount(path), 4);
}

} // namespace list_ctrl_print_test
