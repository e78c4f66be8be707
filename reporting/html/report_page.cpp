/*
 * Frames a report body in the caller's buffer. The start call empties the buffer and writes
 * everything above the body, the caller then adds the body, and the end call closes the document,
 * so the three must run in that order with the same texts.
 */
#include "reporting/html/report_page.h"

#include "core/document/html_report_buffer.h"
#include "core/values/clock.h"
#include "core/values/record_date.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

namespace {

constexpr quint32 kPageWhite = 0xFFFFFF;
constexpr quint32 kPageBlack = 0;
constexpr int kPageFontSize = 2;

QString TodayText()
{
    const QDate today = Today();
    // `Set` takes the month first: 5 March goes in as 3, 5 and the year.
    CRecordDate date;
    date.Set(today.month(), today.day(), today.year());
    return date.Text();
}

void TitleCell(CHTMLReportBuffer& buffer, int width, const QString& align, const QString& text)
{
    buffer.BeginCell(width, align, true, kPageWhite);
    WriteReportLabel(buffer, text, true);
    buffer.EndCell();
}

} // namespace

void WriteReportLabel(CHTMLReportBuffer& buffer, const QString& text, bool emphasis)
{
    // `emphasis` goes in twice, for bold and for italic; the style between them stays off.
    buffer.WriteFontText(text, GetResString(ids::IDS_REPORT_LABEL_FACE), kPageFontSize, emphasis,
                         false, emphasis, kPageBlack);
}

void WriteReportPageStart(CHTMLReportBuffer& buffer, const ReportPageTexts& texts)
{
    // The previous page is lost here, so a caller that may still give up must do so before this
    // call.
    buffer.Clear();
    buffer.BeginDocument();
    buffer.BeginTable(85, kPageWhite);
    buffer.BeginRow(kPageWhite);
    TitleCell(buffer, 70, QStringLiteral("left"), texts.title);
    TitleCell(buffer, 30, QStringLiteral("right"),
              GetResString(ids::IDS_REPORT_DATE_LABEL) + TodayText());
    buffer.EndRow();
    buffer.EndTable();
    buffer.WriteBreaks(1);
    buffer.WriteRule(QStringLiteral("0.5"));
    buffer.WriteBreaks(1);
    if (!texts.header.isEmpty()) {
        WriteReportLabel(buffer, texts.header, false);
        buffer.WriteBreaks(2);
    }
}

void WriteReportPageEnd(CHTMLReportBuffer& buffer, const ReportPageTexts& texts)
{
    // The break belongs to the footer, so an empty one leaves no gap.
    if (!texts.footer.isEmpty()) {
        buffer.WriteBreaks(1);
        WriteReportLabel(buffer, texts.footer, false);
    }
    buffer.EndDocument();
}
