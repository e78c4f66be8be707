/*
 * Runs a print job from choosing the printer to closing the document, and lays out what is drawn
 * on its pages. The job settles printer, output file, surface and page rectangles in that order,
 * then calls PrintPages, where units draw. Units share the job's pen position, content rectangle
 * and page number. Cells of a row are drawn side by side without moving the pen down;
 * FlushPendingText then ends the row or takes unfinished cells to a new page. Columns must be
 * inserted before DefineColumns gives them their positions.
 */
#include "reporting/printing/print_job.h"

#include "core/widgets/file_folders.h"
#include "reporting/printing/app_printer.h"

#include <QFileDialog>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int QtAlign(unsigned format)
{
    if (format & kPrintAlignCenter)
        return Qt::AlignHCenter;
    if (format & kPrintAlignRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// The right edge of a column moves in by 1.5 % of its width so neighbouring texts never touch.
QRect ColumnRect(const tagPrintColumnDef& column, int y, int height)
{
    QRect rect(column.x, y, column.width, height);
    if (column.flags & tagPrintColumnDef::kGap)
        rect.setRight(rect.right() - static_cast<int>(column.width * 0.015));
    return rect;
}

} // namespace

// ---- the job ------------------------------------------------------------------------------------

GPrintJobBase::GPrintJobBase()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    UseApplicationPrinter(*m_printer);
}

GPrintJobBase::~GPrintJobBase() = default;

// Calls the job's hooks in a fixed order. A step that fails ends the run with a result code, so
// PrintPages is reached only once the document has started. A job without a dialog skips
// InitPrintDialog too.
int GPrintJobBase::Print()
{
    m_nCurPage = 1;
    if (GetPrintDialog()) {
        if (!InitPrintDialog())
            return kPrinterFailed;
        if (ShowPrintDialog() != 1)
            return kDialogCancelled;
    }
    // The file name has to be on the printer before painting into it begins, so this precedes the
    // surface.
    if (!GetOutputFile(m_strOutputFile))
        return kOutputFileNotChosen;
    m_surface = CreatePrinterDC();
    if (!m_surface)
        return kPrinterFailed;
    ComputePageArea();
    OnBeginDoc();
    // The base StartDocument has by then called OnEndPrinting and EndDocument with the abort set,
    // so nothing is left to undo here.
    if (!StartDocument())
        return kPrinterFailed;
    PrintPages();
    EndDocument(false);
    OnEndPrinting(false);
    return kPrinted;
}

int GPrintJobBase::ShowPrintDialog()
{
    QPrintDialog dialog(m_printer.get());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    // The printer chosen stays the application's for the next job.
    KeepApplicationPrinter(*m_printer);
    return 1;
}

bool GPrintJobBase::PrintsToFile() const
{
    return m_printer->outputFormat() == QPrinter::PdfFormat;
}

// A file name already on the printer is used without asking; otherwise the user picks one, and an
// empty answer makes Print stop with kOutputFileNotChosen. For a real printer, path stays as it
// was.
int GPrintJobBase::GetOutputFile(QString& path)
{
    if (!PrintsToFile())
        return 1;
    path = m_printer->outputFileName();
    if (path.isEmpty())
        path = PromptOutputFile();
    if (path.isEmpty())
        return 0;
    m_printer->setOutputFileName(path);
    return 1;
}

QString GPrintJobBase::PromptOutputFile()
{
    const QString path = QFileDialog::getSaveFileName(
        nullptr, QString(), SaveStartFolder(file_purpose::kPdf), QStringLiteral("PDF (*.pdf)"));
    RememberFileFolder(file_purpose::kPdf, path);
    return path;
}

std::unique_ptr<PrintSurface> GPrintJobBase::CreatePrinterDC()
{
    if (!m_printer->isValid())
        return nullptr;
    return std::make_unique<PainterPrintSurface>(*m_printer);
}

void GPrintJobBase::OnEndPrinting(bool aborted)
{
    if (!aborted)
        m_printer->setCopyCount(1);
}

bool GPrintJobBase::StartDocument()
{
    if (m_surface->BeginDocument(GetDocInfo()))
        return true;
    OnEndPrinting(true);
    EndDocument(true);
    return false;
}

void GPrintJobBase::EndDocument(bool abort)
{
    m_surface->EndDocument(abort);
}

// The content area starts out equal to the drawing area; a unit narrows it later through
// ComputeContentArea. Margins count only when GetMargins returns true, so by default the whole
// page is used.
void GPrintJobBase::ComputePageArea()
{
    m_rectPage = m_surface->PageRect();
    m_rectDraw = m_rectPage;
    if (QMargins margins; GetMargins(margins))
        m_rectDraw = m_rectDraw.marginsRemoved(margins).normalized();
    m_rectContent = m_rectDraw;
}

bool GPrintJobBase::GetMargins(QMargins&) const
{
    return false;
}

void GPrintJobBase::UseDefaultPrinter()
{
    m_nFlags |= kOwnsSettings;
    // A job already pointed at a file keeps it.
    if (m_printer->outputFileName().isEmpty())
        UseApplicationPrinter(*m_printer);
}

// ---- text line parser ---------------------------------------------------------------------------

QList<GPrintTextLineParser::Segment> GPrintTextLineParser::Parse(const QString& text)
{
    QList<Segment> segments(1);
    bool leaderNext = false;
    const auto startSegment = [&](unsigned align, bool newLine) {
        Segment next;
        next.align = align;
        next.newLine = newLine;
        next.leader = std::exchange(leaderNext, false);
        segments.append(next);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar(0))
            break;
        const bool control = c == kLeader || c == kRight || c == kCenter;
        // Doubled marks are tested before single ones: of three 0x1E in a row, the first two give
        // one literal character and the third starts a right-aligned segment.
        if (control && i + 1 < text.size() && text.at(i + 1) == c) {
            segments.last().text += c;
            ++i;
        } else if (c == kLeader) {
            leaderNext = true;
        } else if (c == kRight) {
            startSegment(kPrintAlignRight, false);
        } else if (c == kCenter) {
            startSegment(kPrintAlignCenter, false);
        } else if (c == QChar('\n')) {
            startSegment(0, true);
        } else {
            // A leader mark placed after the alignment mark still counts while the segment has no
            // text; otherwise it waits for the next segment.
            if (leaderNext && segments.last().text.isEmpty())
                segments.last().leader = std::exchange(leaderNext, false);
            segments.last().text += c;
        }
    }
    return segments;
}

// ---- the unit -----------------------------------------------------------------------------------

GPrintUnit::GPrintUnit(GPrintJobBase& job)
    : m_job(job)
{
}

GPrintUnit::~GPrintUnit() = default;

// Fonts come first because metrics may be measured with them, and metrics before columns because
// they may change the content area that column positions start from.
int GPrintUnit::Print()
{
    CreateFonts();
    ComputeMetrics();
    DefineColumns();
    return 1;
}

// Lays out each set from the content's left edge: widths 1200 and 2400 from a left edge of 300
// give x 300 and 1500. The first set becomes current; with no sets the index is -1 and PrintCol
// draws nothing.
int GPrintUnit::DefineColumns()
{
    for (auto& set : m_columnSets) {
        int x = m_job.m_rectContent.left();
        for (tagPrintColumnDef& column : set) {
            column.x = x;
            x += column.width;
        }
    }
    m_nCurrentSet = m_columnSets.empty() ? -1 : 0;
    return static_cast<int>(m_columnSets.size());
}

void GPrintUnit::InsertPrintCol(int position, const QString& heading, double fraction, int set)
{
    if (set < 0)
        set = 0;
    // An index past the end adds a single set, however large it is: with one set present, set 5
    // creates set 1 and the column goes there.
    if (set >= static_cast<int>(m_columnSets.size()))
        m_columnSets.insert(m_columnSets.begin() + std::min<qsizetype>(set, m_columnSets.size()),
                            std::vector<tagPrintColumnDef>());
    std::vector<tagPrintColumnDef>& columns =
        m_columnSets[std::min<size_t>(set, m_columnSets.size() - 1)];
    tagPrintColumnDef column;
    column.heading = heading;
    column.fraction = fraction;
    column.width = static_cast<int>(m_job.m_rectDraw.width() * fraction);
    column.flags = tagPrintColumnDef::kGap;
    position = std::clamp(position, 0, static_cast<int>(columns.size()));
    columns.insert(columns.begin() + position, column);
}

std::vector<tagPrintColumnDef>* GPrintUnit::Columns()
{
    if (m_nCurrentSet < 0 || m_nCurrentSet >= static_cast<int>(m_columnSets.size()))
        return nullptr;
    return &m_columnSets[m_nCurrentSet];
}

const std::vector<tagPrintColumnDef>* GPrintUnit::CurrentColumns() const
{
    return const_cast<GPrintUnit*>(this)->Columns();
}

void GPrintUnit::StartPage()
{
    m_job.m_nFlags |= GPrintJobBase::kPageOpen;
    m_job.m_pt = m_job.m_rectContent.topLeft();
    Surface().StartPage();
    if (m_font != QFont())
        Surface().SetFont(m_font);
    PrintHeader();
}

// The footer is drawn while the surface's page is still open and before the page number moves on,
// so it can show the number of the page it closes. kPageOpen is already clear by then.
void GPrintUnit::EndPage()
{
    m_job.m_nFlags &= ~GPrintJobBase::kPageOpen;
    PrintFooter();
    Surface().EndPage();
    ++m_job.m_nCurPage;
}

void GPrintUnit::EjectPage(bool count)
{
    m_job.m_pt = m_job.m_rectContent.topLeft();
    Surface().StartPage();
    Surface().EndPage();
    if (count)
        ++m_job.m_nCurPage;
}

int GPrintUnit::CheckPageBreak(int height)
{
    if (height == -1)
        height = m_nHeadingLine;
    else if (height == -2)
        height = m_nBodyLine;
    else if (height <= 0)
        height = 0;
    // A height ending exactly on the bottom edge still fits: with the bottom at 6000 and the pen
    // at 5900, 100 stays and 101 starts a new page.
    if (m_job.m_pt.y() + height <= m_job.m_rectContent.bottom())
        return 0;
    EndPage();
    StartPage();
    return 1;
}

// Ends a row. Without carry, or with no text left over, the pen drops by the row height and
// returns to the left edge. Otherwise the leftovers print on a new page and the method calls
// itself, so a long cell can run over several pages.
void GPrintUnit::FlushPendingText(bool carry)
{
    std::vector<tagPrintColumnDef>* columns = Columns();
    const bool pending =
        columns && std::any_of(columns->begin(), columns->end(),
                               [](const tagPrintColumnDef& c) { return !c.pending.isEmpty(); });
    if (!carry || !pending) {
        m_job.m_pt.ry() += m_nRowHeight;
        m_job.m_pt.setX(m_job.m_rectContent.left());
        m_nRowHeight = 0;
        return;
    }
    NewPage();
    // Header and footer lines printed during the page change set the row height too, so it is
    // cleared after NewPage, not before.
    m_nRowHeight = 0;
    // Lets DrawWrappedText place a line even where none fits; without it the recursion below could
    // repeat for ever with the same text.
    m_bCarrying = true;
    for (size_t i = 0; i < columns->size(); ++i) {
        if ((*columns)[i].pending.isEmpty())
            continue;
        // Emptied before printing, since a remainder that fits on one line is drawn without
        // touching pending and would otherwise print again on the next pass.
        const QString text = std::exchange((*columns)[i].pending, QString());
        PrintCol(static_cast<int>(i), text, kPrintEditControl);
    }
    m_bCarrying = false;
    FlushPendingText(true);
}

void GPrintUnit::NewPage()
{
    EndPage();
    StartPage();
}

// Moves the pen only sideways; the row height grows to the tallest cell so far and is applied when
// FlushPendingText runs.
void GPrintUnit::PrintCol(int index, const QString& text, unsigned format)
{
    std::vector<tagPrintColumnDef>* columns = Columns();
    if (!columns || index < 0 || index >= static_cast<int>(columns->size()))
        return;
    tagPrintColumnDef& column = (*columns)[index];
    const QRect rect = ColumnRect(column, m_job.m_pt.y(), m_nBodyLine);
    const int used = DrawCellText(column, rect, text, format);
    m_nRowHeight = std::max(m_nRowHeight, used);
    m_job.m_pt.setX(column.x + column.width);
}

int GPrintUnit::DrawCellText(tagPrintColumnDef& column, const QRect& rect, const QString& text,
                             unsigned format)
{
    const bool wrapColumn = column.flags & tagPrintColumnDef::kWrap;
    // Text narrower than the cell is drawn as a plain line; a width exactly equal to the cell's
    // still wraps. Columns flagged kWrap take the wrapping path whatever the width.
    if (!wrapColumn && (format & kPrintEditControl) && TextWidth(text) < rect.width())
        format &= ~kPrintEditControl;
    if (wrapColumn || (format & kPrintEditControl))
        return DrawWrappedText(column, rect, text, format);
    if ((format & kPrintEndEllipsis) && TextWidth(text) > rect.width())
        Surface().DrawText(rect, QtAlign(format),
                           QFontMetricsF(m_font).elidedText(text, Qt::ElideRight, rect.width()));
    else
        Surface().DrawText(rect, QtAlign(format), text);
    return TextHeight();
}

int GPrintUnit::DrawWrappedText(tagPrintColumnDef& column, QRect rect, const QString& text,
                                unsigned format)
{
    rect.setBottom(m_job.m_rectContent.bottom());
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal used = 0;
    qsizetype rest = text.size();
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        // A carried cell always shows a line, so a text never waits for a page it cannot get.
        const bool forced = first && m_bCarrying;
        // With 250 units left and lines of 100, two lines are drawn; the third would end at 300,
        // so the text from its start goes to pending and 200 is returned.
        if (used + line.height() > rect.height() && !forced) {
            rest = line.textStart();
            break;
        }
        first = false;
        const QRectF lineRect(rect.left(), rect.top() + used, rect.width(), line.height());
        Surface().DrawText(lineRect, QtAlign(format),
                           text.mid(line.textStart(), line.textLength()).trimmed());
        used += line.height();
    }
    layout.endLayout();
    column.pending = rest < text.size() ? text.mid(rest) : QString();
    return static_cast<int>(std::ceil(used));
}

void GPrintUnit::PrintHeadings(unsigned format, int decoration)
{
    // CheckPageBreak below may start a page whose header code prints headings itself; that nested
    // call returns here, and the outer one prints them once on the new page.
    if (m_bHeadingsGuard)
        return;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_bHeadingsGuard = true};
    CheckPageBreak(-1);
    if (const std::vector<tagPrintColumnDef>* columns = Columns()) {
        for (const tagPrintColumnDef& column : *columns) {
            const QRect rect = ColumnRect(column, m_job.m_pt.y(), m_nHeadingLine);
            const bool before = decoration != 0 && decoration % 2 == 0;
            if (before)
                DecorateHeading(rect, column);
            PrintHeadingText(rect, column.heading, format);
            if (decoration % 2 == 1)
                DecorateHeading(rect, column);
        }
    }
    m_nRowHeight = m_nHeadingLine;
    FlushPendingText(false);
}

void GPrintUnit::PrintHeadingText(const QRect& rect, const QString& heading, unsigned format)
{
    const QString shown = FittingPrefix(heading, rect.width());
    if (!shown.isEmpty())
        Surface().DrawText(rect, QtAlign(format), shown);
}

// Works from m_rectDraw, so repeating it with the same bands gives the same area. It has to run
// before DefineColumns and StartPage, which take their origin from m_rectContent.
void GPrintUnit::ComputeContentArea()
{
    QRect content = m_job.m_rectDraw;
    content.setTop(content.top() + m_nHeaderBand);
    content.setBottom(content.bottom() - m_nFooterBand);
    content.setLeft(content.left() + m_nMarginLeft);
    content.setRight(content.right() - m_nMarginRight);
    m_job.m_rectContent = content.normalized();
}

// Each segment is drawn aligned within the full line rectangle; start and previousRight only serve
// to find the gap a dot leader fills.
void GPrintUnit::PrintTextLine(const tagPrintTextLine& line)
{
    const int lineHeight = line.lineHeight > 0 ? line.lineHeight : m_nBodyLine;
    const int lines = std::max<int>(1, line.text.count(QChar('\n')) + 1);
    int top = line.top;
    // The test covers the height of the whole text, not just its first line. After a break the
    // caller's top belongs to the old page, so the pen's is taken.
    if ((line.flags & tagPrintTextLine::kPageBreakFirst) && CheckPageBreak(lines * lineHeight))
        top = m_job.m_pt.y();
    QRect rect(line.left, top, line.right - line.left, lineHeight);
    int previousRight = rect.left();
    for (const GPrintTextLineParser::Segment& segment : GPrintTextLineParser::Parse(line.text)) {
        if (segment.newLine) {
            rect.translate(0, lineHeight);
            previousRight = rect.left();
        }
        const int extent = TextWidth(segment.text);
        const int width = std::min(extent, rect.width());
        int start = rect.left();
        if (segment.align == kPrintAlignCenter)
            start = extent > rect.width() ? rect.left() : rect.left() + (rect.width() - extent) / 2;
        else if (segment.align == kPrintAlignRight)
            start = rect.left() + rect.width() - width;
        if (segment.leader) {
            const int dot = std::max(1, TextWidth(QStringLiteral(".")));
            // Only whole dots are drawn: a gap from 500 to 1100 with dots 14 wide gets 42 of them,
            // covering 588 units.
            const int count = (start - previousRight) / dot;
            if (count > 0)
                Surface().DrawText(QRect(previousRight, rect.top(), count * dot, rect.height()),
                                   Qt::AlignLeft, QString(count, QChar('.')));
        }
        if (!segment.text.isEmpty())
            Surface().DrawText(rect, QtAlign(line.format | segment.align), segment.text);
        previousRight = start + width;
    }
    m_nRowHeight = lines * lineHeight;
    if (line.flags & tagPrintTextLine::kAdvance)
        FlushPendingText(false);
}

void GPrintUnit::PrintOutline(const QList<tagPrintOutlineItem>& items, int level)
{
    for (const tagPrintOutlineItem& item : items) {
        PrintOutlineItem(item, level);
        PrintOutline(item.children, level + 1);
    }
}

void GPrintUnit::PrintOutlineItem(const tagPrintOutlineItem& item, int level)
{
    QString text = item.text;
    if (item.flags & tagPrintOutlineItem::kShowNumber) {
        if (item.flags & tagPrintOutlineItem::kLeader)
            text += GPrintTextLineParser::kLeader;
        // With both flags set, the text Intro and number 12 become a left segment Intro and a
        // right-aligned 12 with dots before it.
        text += GPrintTextLineParser::kRight + QString::number(item.number);
    }
    const QFont* font = nullptr;
    int indent = 0;
    int height = 0;
    // The font is selected before the height is filled in, because a height of 0 stands for that
    // of the font in use.
    GetOutlineStyle(font, indent, height, item, level);
    if (font)
        SelectFont(*font);
    if (height == 0)
        height = TextHeight();
    if (m_job.m_pt.y() + height > m_job.m_rectContent.bottom()) {
        EndPage();
        StartPage();
    }
    tagPrintTextLine line;
    line.text = text;
    line.left = m_job.m_rectContent.left() + indent;
    line.top = m_job.m_pt.y();
    line.right = m_job.m_rectContent.right();
    line.lineHeight = height;
    line.flags = tagPrintTextLine::kPageBreakFirst | tagPrintTextLine::kAdvance;
    PrintTextLine(line);
}

void GPrintUnit::GetOutlineStyle(const QFont*& font, int& indent, int& height,
                                 const tagPrintOutlineItem&, int level)
{
    font = nullptr;
    indent = level * 100;
    height = 0;
}

// Sets neither line flag, so header text does not start a page or move the pen; a break here would
// lead back into StartPage.
void GPrintUnit::PrintHeaderText(const QString& text)
{
    tagPrintTextLine line;
    line.text = text;
    line.left = m_job.m_rectContent.left();
    line.right = m_job.m_rectContent.right();
    line.top = m_job.m_rectContent.top() - m_nHeaderBand;
    line.lineHeight = m_nHeaderLine;
    PrintTextLine(line);
}

void GPrintUnit::PrintFooterText(const QString& text)
{
    tagPrintTextLine line;
    line.text = text;
    line.left = m_job.m_rectContent.left();
    line.right = m_job.m_rectContent.right();
    line.top = m_job.m_rectContent.bottom();
    line.lineHeight = m_nFooterLine;
    PrintTextLine(line);
}

void GPrintUnit::SelectFont(const QFont& font)
{
    // Kept even without a surface, so text can be measured before the document opens; StartPage
    // passes the font on later.
    m_font = font;
    if (m_job.Surface())
        Surface().SetFont(font);
}

int GPrintUnit::TextWidth(const QString& text) const
{
    return static_cast<int>(std::ceil(QFontMetricsF(m_font).horizontalAdvance(text)));
}

int GPrintUnit::TextHeight() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(m_font).height()));
}

QString GPrintUnit::FittingPrefix(const QString& text, int width) const
{
    QString prefix = text;
    while (!prefix.isEmpty() && TextWidth(prefix) > width)
        prefix.chop(1);
    return prefix;
}

// The previous font is copied before the new one is selected. Nested scopes must end in reverse
// order, and the unit must outlive them.
GPrintFontScope::GPrintFontScope(GPrintUnit& unit, const QFont& font)
    : m_unit(unit)
    , m_previous(unit.CurrentFont())
{
    unit.SelectFont(font);
}

GPrintFontScope::~GPrintFontScope()
{
    m_unit.SelectFont(m_previous);
}
