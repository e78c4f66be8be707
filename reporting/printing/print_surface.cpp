/*
 * Sends printed pages either to a live Qt paint device or into memory as lists of drawing steps. A
 * caller opens a document, brackets each page with StartPage and EndPage, draws in print units and
 * then ends the document. The painter surface scales those units to the device, while the recorded
 * one stores them unchanged so that Replay can issue the same calls on another surface. The font
 * and wrapping helpers measure in the same units, so a layout worked out beforehand matches what
 * is drawn.
 */
#include "reporting/printing/print_surface.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

// The size arrives in tenths of a point: 100 means 10 pt, and 10 * 600 / 72 = 83.3 gives 83
// pixels. The floor of 1 is there because Qt rejects a pixel size of zero or less.
QFont MakePrintFont(const QString& face, int tenthsOfPoint, bool bold)
{
    QFont font(face);
    // A pixel size keeps the metrics independent of the device the font is measured on.
    font.setPixelSize(std::max(
        1, static_cast<int>(std::lround(tenthsOfPoint / 10.0 * kPrintUnitsPerInch / 72.0))));
    font.setBold(bold);
    return font;
}

QRect PrintUnitPageRect(const QPagedPaintDevice& device)
{
    // The rectangle starts at the page margins; only its size is kept, so callers measure from the
    // printable corner.
    const QRect paint = device.pageLayout().paintRectPixels(kPrintUnitsPerInch);
    return {0, 0, paint.width(), paint.height()};
}

// ---- painter surface ---------------------------------------------------------------------------

PainterPrintSurface::PainterPrintSurface(QPagedPaintDevice& device)
    : m_device(device)
{
}

// Ending the painter here still touches the device, which is held by reference and must outlive
// this surface.
PainterPrintSurface::~PainterPrintSurface()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QRect PainterPrintSurface::PageRect() const
{
    return PrintUnitPageRect(m_device);
}

bool PainterPrintSurface::BeginDocument(const QString& title)
{
    // The name has to be set before begin(), which starts the print job.
    if (auto* printer = dynamic_cast<QPrinter*>(&m_device))
        printer->setDocName(title);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_device)) {
        // Without a painter the drawing methods do nothing, so calls after a failed start are
        // harmless.
        m_painter.reset();
        return false;
    }
    // A 1200 dpi device gives a factor of 2, a 300 dpi one 0.5.
    const double scale = m_device.logicalDpiX() / static_cast<double>(kPrintUnitsPerInch);
    m_painter->scale(scale, scale);
    // Set again for each document, so a reused surface does not put out a blank page first.
    m_bFirstPage = true;
    return true;
}

void PainterPrintSurface::StartPage()
{
    // The painter opens the first page itself.
    if (!m_bFirstPage && m_painter)
        m_device.newPage();
    m_bFirstPage = false;
}

// The page break is left to the next StartPage, so no empty sheet follows the last page.
void PainterPrintSurface::EndPage() {}

void PainterPrintSurface::EndDocument(bool abort)
{
    // Aborting comes before end(), which would otherwise complete the job.
    if (abort)
        if (auto* printer = dynamic_cast<QPrinter*>(&m_device))
            printer->abort();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
}

void PainterPrintSurface::SetFont(const QFont& font)
{
    if (m_painter)
        m_painter->setFont(font);
}

void PainterPrintSurface::DrawText(const QRectF& rect, int align, const QString& text)
{
    if (!m_painter)
        return;
    // The saved state keeps this clip from cutting off whatever is drawn next.
    m_painter->save();
    m_painter->setClipRect(rect);
    m_painter->drawText(rect, align | Qt::AlignTop | Qt::TextSingleLine, text);
    m_painter->restore();
}

void PainterPrintSurface::DrawLine(const QPointF& from, const QPointF& to)
{
    if (m_painter)
        m_painter->drawLine(from, to);
}

// ---- recorded surface --------------------------------------------------------------------------

QStringList RecordedPrintSurface::Page::Texts() const
{
    QStringList texts;
    for (const Step& step : steps)
        if (step.kind == Step::Kind::Text)
            texts << step.text;
    return texts;
}

RecordedPrintSurface::RecordedPrintSurface(const QRect& pageRect)
    : m_pageRect(pageRect)
{
}

// Pages and end flags from an earlier document stay; call Clear() before recording a new one.
bool RecordedPrintSurface::BeginDocument(const QString& title)
{
    if (m_bFailBegin)
        return false;
    m_title = title;
    return true;
}

void RecordedPrintSurface::StartPage()
{
    m_pages.append(Page{});
    m_bPageOpen = true;
}

void RecordedPrintSurface::EndPage()
{
    m_bPageOpen = false;
}

void RecordedPrintSurface::EndDocument(bool abort)
{
    m_bEnded = true;
    m_bAborted = abort;
}

// The reference points into m_pages and is good only until another page is appended. A page opened
// here stays open, so further stray drawing joins it until EndPage.
RecordedPrintSurface::Page& RecordedPrintSurface::Current()
{
    // Drawing outside a page goes to a page of its own, so nothing drawn is lost from view.
    if (m_pages.isEmpty() || !m_bPageOpen)
        StartPage();
    return m_pages.last();
}

void RecordedPrintSurface::SetFont(const QFont& font)
{
    // A font chosen between pages is chosen again on the next one.
    if (!m_bPageOpen)
        return;
    Step step;
    step.kind = Step::Kind::Font;
    step.font = font;
    Current().steps.append(step);
}

void RecordedPrintSurface::DrawText(const QRectF& rect, int align, const QString& text)
{
    Step step;
    step.kind = Step::Kind::Text;
    step.rect = rect;
    step.align = align;
    step.text = text;
    Current().steps.append(step);
}

void RecordedPrintSurface::DrawLine(const QPointF& from, const QPointF& to)
{
    Step step;
    step.kind = Step::Kind::Line;
    // The rectangle is not normalized, so direction survives: (100, 50) to (20, 50) is stored with
    // width -80, and Replay reads both end points back from its corners.
    step.rect = QRectF(from, to);
    Current().steps.append(step);
}

void RecordedPrintSurface::Clear()
{
    m_pages.clear();
    m_bPageOpen = false;
    m_bEnded = false;
    m_bAborted = false;
}

// The target must be another surface, since StartPage on this one would grow the list being
// walked.
void RecordedPrintSurface::Replay(PrintSurface& target) const
{
    for (const Page& page : m_pages) {
        target.StartPage();
        for (const Step& step : page.steps) {
            switch (step.kind) {
            case Step::Kind::Font:
                target.SetFont(step.font);
                break;
            case Step::Kind::Text:
                target.DrawText(step.rect, step.align, step.text);
                break;
            case Step::Kind::Line:
                target.DrawLine(step.rect.topLeft(), step.rect.bottomRight());
                break;
            }
        }
        target.EndPage();
    }
}

QStringList WrapTextToWidth(const QString& text, const QFont& font, qreal width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString laidOut = text;
    // The pair is replaced first so it counts as one break; "a\r\nb" gives two lines, not three.
    // QTextLayout breaks at the line separator, not at a bare newline.
    laidOut.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since it decides where the line
        // ends.
        line.setLineWidth(width);
        QString part = laidOut.mid(line.textStart(), line.textLength());
        // The separator belongs to the line it ends and is taken out. A blank line in the text
        // stays as an empty entry, so "a\n\nb" gives three.
        part.remove(QChar::LineSeparator);
        lines << part.trimmed();
    }
    layout.endLayout();
    return lines;
}
