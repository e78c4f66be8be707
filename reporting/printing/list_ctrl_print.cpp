/*
 * Prints an item view as a table, splitting columns that do not fit one page width into groups.
 * InstallListPrinting registers the factory that makes a CListCtrlPrintJob for a list; its
 * PrintPages measures the shown columns on screen, forms the groups and runs one CListCtrlDataPage
 * for each. That unit prints all rows for its own columns before the next group starts. Two kinds
 * of column number are in use: positions among the shown columns, which the grouping returns, and
 * model columns, which the page unit takes.
 */
#include "reporting/printing/list_ctrl_print.h"

#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <utility>

// Each group starts with the repeated columns and is closed by the column that takes it over the
// budget, which still belongs to it. Widths 50, 30, 40, 60 with budget 100 and one repeated column
// give 0, 1, 2 (sum 120) and then 0, 3 (sum 110). The results are positions in `widths`.
QList<ListColumnGroup> SplitListColumnGroups(const QList<int>& widths, double budget, int repeated)
{
    QList<ListColumnGroup> groups;
    if (widths.isEmpty())
        return groups;
    // The empty case has to be gone by now, as std::clamp needs an upper bound no smaller than the
    // lower one.
    repeated = std::clamp(repeated, 1, static_cast<int>(widths.size()));
    ListColumnGroup lead;
    double leadWidth = 0;
    for (int i = 0; i < repeated; ++i) {
        lead << i;
        leadWidth += widths.at(i);
    }
    // A list of only the repeated columns still prints them.
    if (repeated == widths.size())
        return {lead};
    double sum = leadWidth;
    ListColumnGroup group = lead;
    for (int i = repeated; i < widths.size(); ++i) {
        sum += widths.at(i);
        group << i;
        // The last column closes its group whatever the sum, so no columns are left over and no
        // group consists of the repeated ones alone.
        if (sum > budget || i == widths.size() - 1) {
            // Stores the finished group and starts the next one with a copy of the repeated
            // columns.
            groups << std::exchange(group, lead);
            sum = leadWidth;
        }
    }
    return groups;
}

// The result is in screen pixels, like the column widths it is compared with. At 96 pixels and 600
// print units an inch, a content width of 4200 units is 7 inches or 672 pixels, which gives a
// budget of 448.
double ListColumnBudget(double pixelsPerCm, int contentWidth)
{
    // Two thirds of the content width as the screen shows it, so a group prints half as wide
    // again as on screen. The width is converted to centimetres from print units: taking a
    // hundredth of the units, as for printers of 0.1 mm units, would put more than twice the
    // columns on a page at 600 units an inch and cut the texts of every cell.
    const double contentCm = contentWidth * 2.54 / kPrintUnitsPerInch;
    return pixelsPerCm * contentCm * 2.0 / 3.0;
}

// The two lists of the result run in parallel: widths[i] belongs to model column indexes[i].
// Hidden columns are left out, and a missing list or model gives an empty result.
ListColumns ShownListColumns(const QAbstractItemView* list)
{
    ListColumns columns;
    if (!list || !list->model())
        return columns;
    // Views other than trees and tables have no header here, so all their columns count as shown
    // and take their width from the size hint.
    const QHeaderView* header = nullptr;
    if (const auto* tree = qobject_cast<const QTreeView*>(list))
        header = tree->header();
    else if (const auto* table = qobject_cast<const QTableView*>(list))
        header = table->horizontalHeader();
    const int count = list->model()->columnCount(list->rootIndex());
    for (int i = 0; i < count; ++i) {
        if (header && header->isSectionHidden(i))
            continue;
        columns.indexes << i;
        columns.widths << (header ? header->sectionSize(i) : list->sizeHintForColumn(i));
    }
    return columns;
}

int RepeatedListColumns(const QAbstractItemView* list)
{
    if (!list || !list->model())
        return 1;
    // The model states the number in the header data of its first column. Without it, or with a
    // value below 1, one column is repeated.
    const QVariant repeated =
        list->model()->headerData(0, Qt::Horizontal, list_print::kRepeatedColumnsRole);
    return repeated.isValid() ? std::max(1, repeated.toInt()) : 1;
}

QString PrintedCellText(const QModelIndex& index)
{
    // A model can supply a separate text for printing; the displayed text is used only when that
    // role has no value.
    const QVariant printed = index.data(list_print::kCellTextRole);
    QString text = printed.isValid() ? printed.toString() : index.data(Qt::DisplayRole).toString();
    // The pair is replaced before the single characters, or a Windows line break would leave two
    // spaces instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakOrTab : {QChar('\r'), QChar('\n'), QChar('\t')})
        text.replace(breakOrTab, QChar(' '));
    return text.left(200);
}

void ReportPrintStartFailed(QWidget* owner)
{
    AppMessageBox(owner, GetResString(ids::IDS_PRINT_START_FAILED), std::nullopt,
                  MB_OK | MB_ICONEXCLAMATION);
}

// ---- the job ------------------------------------------------------------------------------------

CListCtrlPrintJob::CListCtrlPrintJob(QAbstractItemView* list, bool silent)
    : m_list(list)
    , m_nColumns(static_cast<int>(ShownListColumns(list).indexes.size()))
    , m_bSilent(silent)
{
}

// A silent job has no dialog to choose a printer in, so it settles on the default one here.
bool CListCtrlPrintJob::GetPrintDialog()
{
    if (!m_bSilent)
        return true;
    UseDefaultPrinter();
    return false;
}

// A printer that cannot be used or refuses the document is reported, so the user does not wait
// for pages that never come.
std::unique_ptr<PrintSurface> CListCtrlPrintJob::CreatePrinterDC()
{
    std::unique_ptr<PrintSurface> surface = GPrintJobBase::CreatePrinterDC();
    if (!surface)
        ReportPrintStartFailed(m_list);
    // The null surface is still returned after the message, so the caller also learns of the
    // failure.
    return surface;
}

bool CListCtrlPrintJob::StartDocument()
{
    if (GPrintJobBase::StartDocument())
        return true;
    ReportPrintStartFailed(m_list);
    return false;
}

QString CListCtrlPrintJob::GetDocInfo() const
{
    return m_list ? m_list->window()->windowTitle() : QString();
}

void CListCtrlPrintJob::PrintPages()
{
    const ListColumns columns = ShownListColumns(m_list);
    // The screen's pixels per centimetre, as the list's column widths are measured.
    const double pixelsPerCm = m_list->logicalDpiX() / 2.54;
    const double budget = ListColumnBudget(pixelsPerCm, m_rectContent.width());
    for (const ListColumnGroup& group :
         SplitListColumnGroups(columns.widths, budget, RepeatedListColumns(m_list))) {
        ListColumnGroup listIndexes;
        // Turns positions among the shown columns into model columns: with column 1 of four
        // hidden, the indexes are 0, 2, 3, and the group 0, 2 becomes 0, 3.
        for (const int position : group)
            listIndexes << columns.indexes.at(position);
        CListCtrlDataPage page(*this, m_list, listIndexes);
        page.Print();
    }
}

// ---- one group ----------------------------------------------------------------------------------

CListCtrlDataPage::CListCtrlDataPage(GPrintJobBase& job, QAbstractItemView* list,
                                     ListColumnGroup columns)
    : GPrintUnit(job)
    , m_list(list)
    , m_columns(std::move(columns))
{
}

void CListCtrlDataPage::CreateFonts()
{
    const QString& face = GetResString(ids::IDS_PRINT_LIST_FACE);
    const QString& bandFace = GetResString(ids::IDS_PRINT_LIST_BAND_FACE);
    m_headingsFont = MakePrintFont(face, 90, true);
    m_bodyFont = MakePrintFont(face, 90);
    m_headerFont = MakePrintFont(bandFace, 110);
    m_footerFont = MakePrintFont(bandFace, 90);
}

// Text height depends on the font selected at the time, so each measurement has a scope of its
// own. The header and footer bands are two lines high and are set before the content area is
// computed.
void CListCtrlDataPage::ComputeMetrics()
{
    {
        GPrintFontScope font(*this, m_headerFont);
        m_nHeaderLine = TextHeight();
        m_nHeaderBand = 2 * m_nHeaderLine;
    }
    {
        GPrintFontScope font(*this, m_footerFont);
        m_nFooterLine = TextHeight();
        m_nFooterBand = 2 * m_nFooterLine;
    }
    {
        GPrintFontScope font(*this, m_bodyFont);
        m_nBodyLine = TextHeight();
    }
    m_nHeadingLine = m_nBodyLine;
    ComputeContentArea();
}

// Each column gets its share of the group's screen width: widths 50, 30 and 40 add up to 120 and
// give about 0.42, 0.25 and 0.33. Print columns are numbered from 0 within the group, which Print
// relies on when it passes its loop index.
int CListCtrlDataPage::DefineColumns()
{
    const ListColumns shown = ShownListColumns(m_list);
    const auto screenWidth = [&shown](int column) {
        const qsizetype at = shown.indexes.indexOf(column);
        // A column that is no longer shown counts as width 0; if that holds for the whole group,
        // the test of the total below avoids a division by zero.
        return at < 0 ? 0 : shown.widths.at(at);
    };
    double total = 0;
    for (const int column : m_columns)
        total += screenWidth(column);
    const QAbstractItemModel* model = m_list->model();
    int position = 0;
    for (const int column : m_columns) {
        const QString heading =
            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().left(200);
        InsertPrintCol(position++, heading, total > 0 ? screenWidth(column) / total : 0, 0);
    }
    return GPrintUnit::DefineColumns();
}

int CListCtrlDataPage::Print()
{
    GPrintUnit::Print();
    // The page is started before the row loop, so a list without rows still prints its headings.
    StartPage();
    GPrintFontScope body(*this, m_bodyFont);
    const QAbstractItemModel* model = m_list->model();
    const QModelIndex root = m_list->rootIndex();
    // Only rows directly under the root index are printed; the children of a tree's rows are not
    // visited.
    const int rows = model->rowCount(root);
    for (int row = 0; row < rows; ++row) {
        // Asked once for each row and before its first cell, so the check for room comes between
        // rows and not between cells.
        CheckPageBreak(m_nBodyLine);
        for (int i = 0; i < m_columns.size(); ++i) {
            const QString text = PrintedCellText(model->index(row, m_columns.at(i), root));
            if (!text.isEmpty())
                PrintCol(i, text, kPrintEndEllipsis);
        }
        FlushPendingText(true);
    }
    EndPage();
    return 1;
}

void CListCtrlDataPage::StartPage()
{
    GPrintUnit::StartPage();
    GPrintFontScope headings(*this, m_headingsFont);
    PrintHeadings(0, 0);
}

void CListCtrlDataPage::PrintHeadings(unsigned format, int decoration)
{
    GPrintUnit::PrintHeadings(format, decoration);
    // The base class has printed the headings by now, so the line is drawn at the position it
    // left, and the first row starts 10 units further down.
    const int y = m_job.m_pt.y();
    Surface().DrawLine(QPointF(m_job.m_rectContent.left(), y),
                       QPointF(m_job.m_rectContent.right(), y));
    m_job.m_pt.ry() += 10;
}

void CListCtrlDataPage::PrintHeader()
{
    GPrintFontScope header(*this, m_headerFont);
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = CurrentClock().Now();
    const QLocale locale;
    const QString left = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(now.time(), QLocale::ShortFormat);
    const QString page =
        FormatText(GetResString(ids::IDS_PRINT_PAGE_NUMBER), {qint64(m_job.m_nCurPage)});
    // The two marks follow each other directly, so the centre stays empty between the date on the
    // left and the page number on the right.
    PrintHeaderText(left + GPrintTextLineParser::kCenter + GPrintTextLineParser::kRight + page);
}

void CListCtrlDataPage::PrintFooter()
{
    GPrintFontScope footer(*this, m_footerFont);
    // Only the position marks are passed, so the footer carries no text.
    PrintFooterText(QString(GPrintTextLineParser::kCenter) + GPrintTextLineParser::kRight);
}

void InstallListPrinting()
{
    SetListPrintJobFactory([](QAbstractItemView* list, int showDialog) {
        // A showDialog of 0 makes the job silent; any other value leaves the dialog on.
        return std::make_unique<CListCtrlPrintJob>(list, showDialog == 0);
    });
}
