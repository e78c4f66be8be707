#pragma once

// The frame every HTML report page shares: the title with today's date, a rule, the header
// above the report's own body and the footer below it.

#include <QString>

class CHTMLReportBuffer;

/// The texts a report page frames its body with; empty header and footer are left out.
struct ReportPageTexts {
    QString title;
    QString header;
    QString footer;
};

/// Empties the buffer and writes the start of the page down to the header.
void WriteReportPageStart(CHTMLReportBuffer& buffer, const ReportPageTexts& texts);
/// Writes the footer and ends the page.
void WriteReportPageEnd(CHTMLReportBuffer& buffer, const ReportPageTexts& texts);
/// Writes `text` in the label font: bold and italic with `emphasis`, else plain.
void WriteReportLabel(CHTMLReportBuffer& buffer, const QString& text, bool emphasis);
