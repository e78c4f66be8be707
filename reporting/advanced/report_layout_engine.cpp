/*
 * Prints records through a layout by recording the pages first and replaying them to their target
 * afterwards. PrintWithBoxStart loads the layout and fonts, PrintOptionsDialog settles the target
 * and page size, and Print opens each page. For each record the caller defines the fields and
 * calls PrintFields; on kNeedsNewPage it calls Print and offers the same record again. PrintEnd
 * closes the recording and sends it to the printer or PDF file, while for a preview it leaves the
 * replay to PreviewDisplay.
 */
#include "reporting/advanced/report_layout_engine.h"

#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/file_folders.h"
#include "platform/text_format.h"
#include "reporting/advanced/layout_designer_dialog.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

using namespace report_engine;

ReportEngineFactory& InstalledFactory()
{
    // Created on first use, so it does not depend on the order in which static objects of other
    // files are set up. It starts empty, which MakeReportEngine takes as a request for
    // LayoutReportEngine.
    static ReportEngineFactory factory;
    return factory;
}

QFont LayoutFont(const ReportLayoutFont& font)
{
    return MakePrintFont(font.family, font.size, font.bold);
}

qreal LineHeight(const QFont& font)
{
    // Rounded up to a whole unit, so that rows placed one line height apart do not overlap.
    return std::ceil(QFontMetricsF(font).height());
}

QString LayoutFileFilter()
{
    return GetResString(g_nRecordKind == kRecordKindExpense ? ids::IDS_ADVREP_EXPENSE_FILTER
                                                            : ids::IDS_ADVREP_TIME_FILTER);
}

/// The column edges of a layout on a page `width` units wide; shares above 100 % in all are
/// scaled down to fit.
QList<QPair<qreal, qreal>> ColumnSpans(const ReportLayout& layout, int width)
{
    double total = 0;
    for (const ReportLayoutColumn& column : layout.columns)
        total += column.width;
    // Shares of 60 and 60 add up to 120, so on a page 1000 wide each column gets 500, starting at
    // 0 and 500. Shares adding up to less than 100 are not stretched; the right of the page stays
    // empty.
    const double scale = total > 100 ? 100 / total : 1;
    QList<QPair<qreal, qreal>> spans;
    qreal x = 0;
    for (const ReportLayoutColumn& column : layout.columns) {
        const qreal w = width * column.width * scale / 100;
        spans.append({x, w});
        x += w;
    }
    return spans;
}

/// The space kept clear at the right of each column, so that a number standing right in its
/// column does not run into the text of the next one.
qreal ColumnGap(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).averageCharWidth());
}

/// Where a column's text goes on the line at `y`.
QRectF CellRect(const QRect& page, const QPair<qreal, qreal>& span, qreal gap, qreal y,
                qreal height)
{
    // At least one unit of width remains when the gap is wider than the column. PrintFields wraps
    // text to the same width, and the two have to change together.
    return QRectF(page.left() + span.first, y, std::max<qreal>(1, span.second - gap), height);
}

/// The target choice: preview, printer or PDF file.
int ChooseTarget(QWidget* owner, const QString& caption, QString& target)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(GetResString(ids::IDS_ADVREP_TARGET_LABEL), &dialog));
    auto* targets = new QComboBox(&dialog);
    targets->setObjectName(QStringLiteral("targets"));
    targets->addItem(GetResString(ids::IDS_ADVREP_TARGET_PREVIEW), kTargetPreview);
    targets->addItem(GetResString(ids::IDS_ADVREP_TARGET_PRINTER), kTargetPrinter);
    targets->addItem(GetResString(ids::IDS_ADVREP_TARGET_PDF), kTargetFile);
    layout->addWidget(targets);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // The item data holds the target code, independent of the text shown to the user. On Cancel
    // `target` is left as it was.
    target = targets->currentData().toString();
    return 0;
}

} // namespace

ReportEngineFactory SetReportEngineFactory(ReportEngineFactory factory)
{
    // Hands back the factory that was installed, so a caller can put it back later.
    return std::exchange(InstalledFactory(), std::move(factory));
}

std::unique_ptr<ReportEngine> MakeReportEngine()
{
    if (const ReportEngineFactory& factory = InstalledFactory())
        return factory();
    return std::make_unique<LayoutReportEngine>();
}

LayoutReportEngine::LayoutReportEngine()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

LayoutReportEngine::~LayoutReportEngine() = default;

int LayoutReportEngine::JobOpen()
{
    m_bOpen = true;
    return 1;
}

void LayoutReportEngine::JobClose()
{
    m_bOpen = false;
}

void LayoutReportEngine::DefineFieldStart()
{
    // Without clearing, a value of the previous record would be printed for a field the next
    // record does not define.
    m_designerFields.clear();
    m_values.clear();
}

void LayoutReportEngine::DefineField(const QString& name, const QString& value, int type)
{
    const AdvancedReportField field{name, value, type};
    m_values.insert(name, field);
    // Until a recording exists the fields may be meant for the designer, so their order is kept in
    // a list beside the lookup by name. Once printing has started only the lookup is needed. A
    // name defined twice keeps its first place in the list.
    if (!m_pages) {
        const auto known = std::find_if(m_designerFields.begin(), m_designerFields.end(),
                                        [&name](const auto& f) { return f.name == name; });
        if (known == m_designerFields.end())
            m_designerFields.append(field);
    }
}

bool LayoutReportEngine::IsFieldUsed(const QString& name) const
{
    return m_layout.UsesField(name);
}

int LayoutReportEngine::PrintWithBoxStart(const QString& layoutFile, QWidget*, const QString&)
{
    // A job that was not opened gives the same result as a layout that cannot be read.
    if (!m_bOpen || !ReportLayout::Load(layoutFile, m_layout))
        return kLayoutUnreadable;
    m_titleFont = LayoutFont(m_layout.titleFont);
    m_bodyFont = LayoutFont(m_layout.bodyFont);
    m_headingFont = m_bodyFont;
    m_headingFont.setBold(true);
    m_pages = std::make_unique<RecordedPrintSurface>(PrintUnitPageRect(*m_printer));
    m_pages->BeginDocument(m_layout.title);
    // Print raises the number only when it closes an open page, so the first page keeps 1.
    m_nPage = 1;
    m_bPageOpen = false;
    return 0;
}

int LayoutReportEngine::PrintOptionsDialog(QWidget* owner, const QString& caption)
{
    // A target that is already set is used without asking; the file name below is treated the same
    // way.
    if (m_target.isEmpty() && ChooseTarget(owner, caption, m_target) < 0)
        return -1;
    if (m_target == kTargetPrinter) {
        QPrintDialog dialog(m_printer.get(), owner);
        if (dialog.exec() != QDialog::Accepted)
            return -1;
    } else if (m_target == kTargetFile && m_printer->outputFileName().isEmpty()) {
        const QString path =
            QFileDialog::getSaveFileName(owner, caption, SaveStartFolder(file_purpose::kPdf),
                                         GetResString(ids::IDS_ADVREP_PDF_FILTER));
        if (path.isEmpty())
            return -1;
        RememberFileFolder(file_purpose::kPdf, path);
        // Set explicitly, so that a chosen name without the .pdf suffix still produces a PDF.
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(path);
    }
    // The page size may have changed in the printer's dialog.
    m_pages = std::make_unique<RecordedPrintSurface>(PrintUnitPageRect(*m_printer));
    // The surface from PrintWithBoxStart is gone with anything drawn on it, so this has to run
    // before the first Print, and the new surface needs its document begun again.
    m_pages->BeginDocument(m_layout.title);
    return 0;
}

QString LayoutReportEngine::PrinterName() const
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(m_printer->outputFileName()).fileName();
    return m_printer->printerName();
}

QString LayoutReportEngine::PrinterPort() const
{
    return m_printer->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF")
                                                            : QStringLiteral("CUPS");
}

int LayoutReportEngine::LastPage() const
{
    // A limit applies only when the user chose a page range for real output: a range ending at 3
    // gives 3. A preview or a full print gets INT_MAX, which means no limit.
    if (m_target != kTargetPreview && m_printer->printRange() == QPrinter::PageRange &&
        m_printer->toPage() > 0)
        return m_printer->toPage();
    return INT_MAX;
}

int LayoutReportEngine::Print()
{
    if (!m_pages)
        return kJobCannotStart;
    // The footer prints m_nPage, so the open page has to be finished before the number goes up.
    if (m_bPageOpen) {
        FinishLayoutPage();
        ++m_nPage;
    }
    StartLayoutPage();
    return 0;
}

int LayoutReportEngine::SetBoxText(const QString&, int)
{
    // This engine shows no progress box, so it never reports kUserAborted.
    return 0;
}

void LayoutReportEngine::StartLayoutPage()
{
    const QRect page = m_pages->PageRect();
    m_pages->StartPage();
    m_bPageOpen = true;
    m_nRowsOnPage = 0;
    m_y = page.top();
    if (!m_layout.title.isEmpty()) {
        m_pages->SetFont(m_titleFont);
        const qreal height = LineHeight(m_titleFont);
        m_pages->DrawText(QRectF(page.left(), m_y, page.width(), height), Qt::AlignHCenter,
                          m_layout.title);
        // The title takes its line and half a line of space below it. An empty title or header
        // takes no room at all.
        m_y += height * 1.5;
    }
    m_pages->SetFont(m_bodyFont);
    const qreal line = LineHeight(m_bodyFont);
    if (!m_layout.header.isEmpty()) {
        m_pages->DrawText(QRectF(page.left(), m_y, page.width(), line), Qt::AlignLeft,
                          m_layout.header);
        m_y += line * 1.5;
    }
    m_pages->SetFont(m_headingFont);
    const auto spans = ColumnSpans(m_layout, page.width());
    const qreal gap = ColumnGap(m_bodyFont);
    // The alignment comes from the types in m_values, so a record's fields have to be defined
    // before the page is started; a field not defined yet has its heading on the left.
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const ReportLayoutColumn& column = m_layout.columns.at(i);
        // Numbers stand right in their columns, and so do their headings.
        m_pages->DrawText(CellRect(page, spans[i], gap, m_y, line), ColumnAlignment(column.field),
                          column.heading.isEmpty() ? column.field : column.heading);
    }
    m_y += line;
    m_pages->DrawLine(QPointF(page.left(), m_y), QPointF(page.right(), m_y));
    m_y += line * 0.25;
    // PrintFields draws without setting a font and relies on the body font being current once a
    // page has started.
    m_pages->SetFont(m_bodyFont);
}

void LayoutReportEngine::FinishLayoutPage()
{
    const QRect page = m_pages->PageRect();
    const qreal line = LineHeight(m_bodyFont);
    const qreal top = page.bottom() - line;
    m_pages->SetFont(m_bodyFont);
    m_pages->DrawLine(QPointF(page.left(), top - line * 0.25),
                      QPointF(page.right(), top - line * 0.25));
    // The footer text keeps to the left 70 % of the line, because the page number stands at the
    // right end of the same line.
    if (!m_layout.footer.isEmpty())
        m_pages->DrawText(QRectF(page.left(), top, page.width() * 0.7, line), Qt::AlignLeft,
                          m_layout.footer);
    m_pages->DrawText(QRectF(page.left(), top, page.width(), line), Qt::AlignRight,
                      FormatText(GetResString(ids::IDS_PRINT_PAGE_NUMBER), {qint64(m_nPage)}));
    m_pages->EndPage();
    m_bPageOpen = false;
}

QString LayoutReportEngine::ShownValue(const QString& name) const
{
    const auto found = m_values.constFind(name);
    // A column whose field the report does not define prints blank, and the rest of the row is not
    // affected.
    if (found == m_values.constEnd())
        return {};
    const AdvancedReportField& field = *found;
    // Cuts the form written by DateValue: 20240305 gives year 2024, month 3, day 5. `ok` covers
    // the year alone; a month or day that is no number reads as 0 and fails the check below. Such
    // a text is returned as it stands.
    if (field.type == kFieldDate && field.value.size() == 8) {
        bool ok = true;
        const int year = field.value.left(4).toInt(&ok);
        const int month = field.value.mid(4, 2).toInt();
        const int day = field.value.mid(6, 2).toInt();
        if (ok && month >= 1 && day >= 1)
            return FormatLocaleDate(month, day, year);
    }
    return field.value;
}

int LayoutReportEngine::ColumnAlignment(const QString& field) const
{
    // For an unknown name value() returns a default field of type 0, which aligns left.
    return m_values.value(field).type == kFieldNumber ? Qt::AlignRight : Qt::AlignLeft;
}

int LayoutReportEngine::PrintFields()
{
    // No page open is answered like a full page, so the caller's loop opens the first page in the
    // same way as the later ones.
    if (!m_bPageOpen)
        return kNeedsNewPage;
    const QRect page = m_pages->PageRect();
    const qreal line = LineHeight(m_bodyFont);
    // The footer takes the last line and a quarter above it.
    const qreal bottom = page.bottom() - 2.5 * line;
    const auto spans = ColumnSpans(m_layout, page.width());
    const qreal gap = ColumnGap(m_bodyFont);
    // Each column keeps its width; a longer text goes on over as many lines as it needs.
    QList<QStringList> cells;
    // Starts at 1, so a record whose cells are all empty still takes up a row.
    qsizetype lines = 1;
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const qreal width = std::max<qreal>(1, spans[i].second - gap);
        cells << WrapTextToWidth(ShownValue(m_layout.columns.at(i).field), m_bodyFont, width);
        lines = std::max(lines, cells.last().size());
    }
    const qreal room = bottom - m_y;
    // Nothing of the row has been drawn yet, so the record can be offered again without printing
    // part of it twice. The row count matters: a row too tall for an empty page would be refused
    // on every new page, and the loop would not end.
    if (lines * line > room && m_nRowsOnPage > 0)
        return kNeedsNewPage;
    // A page takes at least one row: a row taller than a whole page shows the lines it has room
    // for.
    const qsizetype shown = std::clamp<qsizetype>(static_cast<qsizetype>(room / line), 1, lines);
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        const int align = ColumnAlignment(m_layout.columns.at(i).field);
        const QStringList& cell = cells.at(i);
        for (qsizetype n = 0; n < std::min(shown, cell.size()); ++n)
            m_pages->DrawText(CellRect(page, spans[i], gap, m_y + n * line, line), align,
                              cell.at(n));
    }
    // The row is as tall as its longest cell, as far as it is shown: cells of one and three lines
    // move the position down by three lines.
    m_y += shown * line;
    ++m_nRowsOnPage;
    return 0;
}

int LayoutReportEngine::PrintEnd()
{
    if (!m_pages)
        return 0;
    // Print finishes a page only when the next one starts, so the last page still lacks its footer
    // here.
    if (m_bPageOpen)
        FinishLayoutPage();
    m_pages->EndDocument(false);
    // The recording stays in m_pages for PreviewDisplay, and nothing is sent to the printer.
    if (m_target == kTargetPreview)
        return 0;
    PainterPrintSurface output(*m_printer);
    if (!output.BeginDocument(m_layout.title))
        return kOutputFailed;
    m_pages->Replay(output);
    output.EndDocument(false);
    return 0;
}

int LayoutReportEngine::PreviewDisplay(const QString&, QWidget* owner)
{
    if (!m_pages)
        return -1;
    QPrintPreviewDialog preview(m_printer.get(), owner);
    // The dialog can ask for painting more than once, for example after the user changes the page
    // setup, so each request replays the recording from its start.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* printer) {
                         PainterPrintSurface surface(*printer);
                         if (!surface.BeginDocument(m_layout.title))
                             return;
                         m_pages->Replay(surface);
                         surface.EndDocument(false);
                     });
    preview.exec();
    return 0;
}

void LayoutReportEngine::PreviewDeleteFiles(const QString&)
{
    // The preview lives in memory. The recording is emptied but the surface stays, so m_pages
    // still counts as present.
    if (m_pages)
        m_pages->Clear();
}

int LayoutReportEngine::SelectFileDlg(QWidget* owner, const QString& title, int type, QString& path)
{
    const QString filter = LayoutFileFilter();
    // The save dialog is used because it accepts a name that does not exist yet. It does not ask
    // about overwriting, since an existing layout is opened for editing and not replaced.
    const QString chosen = (type & kNewFileAllowed)
                               ? QFileDialog::getSaveFileName(owner, title, path, filter, nullptr,
                                                              QFileDialog::DontConfirmOverwrite)
                               : QFileDialog::getOpenFileName(owner, title, path, filter);
    if (chosen.isEmpty())
        return -1;
    path = chosen;
    return 0;
}

int LayoutReportEngine::DefineLayout(QWidget* owner, const QString& title, const QString& path)
{
    ReportLayout layout;
    // A path without a file starts from an empty layout. A file that exists but cannot be read
    // stops here, because saving a fresh layout would overwrite it.
    if (QFileInfo::exists(path) && !ReportLayout::Load(path, layout))
        return kLayoutUnreadable;
    QStringList fields;
    for (const AdvancedReportField& field : m_designerFields)
        fields << field.name;
    // Cancel counts as done and returns 0 like a successful save, with the file left untouched.
    if (ShowLayoutDesigner(owner, title, fields, layout) != 1)
        return 0;
    return layout.Save(path) ? 0 : kOutputFailed;
}
