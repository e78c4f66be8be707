/*
 * Reduces records to groups of key columns with summed figures and writes them as an HTML page
 * into the document's report buffer. GenerateSummaryReport checks the definition, resolves the
 * records, feeds them through SummarizeRecords into a SummaryResult and passes that to
 * WriteSummaryReportHtml, which lays out the page through SummaryPageWriter. The buffer is cleared
 * and refilled in that last step, so a missing column choice, an unresolved record set or a cancel
 * ends the run before this code writes to it.
 */
#include "reporting/summary_report.h"

#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/document/report_definition.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_format.h"
#include "core/values/record_date.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "reporting/report_records.h"
#include "reporting/summary_schema.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <memory>

namespace {

constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kBlack = 0;
constexpr int kFontSize = 2;

/// The page's writers with the summary's fonts and cell colours.
class SummaryPageWriter {
public:
    // Keeps a reference to the buffer, which must therefore outlive the writer. The two font faces
    // are looked up once here because the cells reuse them.
    explicit SummaryPageWriter(CHTMLReportBuffer& buffer)
        : m_buffer(buffer)
        , m_labelFace(GetResString(ids::IDS_REPORT_LABEL_FACE))
        , m_valueFace(GetResString(ids::IDS_REPORT_VALUE_FACE))
    {
    }

    // `emphasis` feeds two separate style flags of WriteFontText, so they switch on and off
    // together. Table captions pass true, the report's header and footer pass false.
    void Label(const QString& text, bool emphasis)
    {
        m_buffer.WriteFontText(text, m_labelFace, kFontSize, emphasis, false, emphasis, kBlack);
    }
    void Value(const QString& text)
    {
        m_buffer.WriteFontText(text, m_valueFace, kFontSize, false, false, false, kBlack);
    }
    void LabelCell(int width, const QString& align, const QString& text)
    {
        m_buffer.BeginCell(width, align, true, kWhite);
        Label(text, true);
        m_buffer.EndCell();
    }
    void ValueCell(int width, const QString& align, const QString& text)
    {
        m_buffer.BeginCell(width, align, true, kWhite);
        Value(text);
        m_buffer.EndCell();
    }

    void TitleBlock(const QString& title);
    void GroupTable(const SummaryResult& result, int width);
    void TotalTable(const SummaryResult& result, int width);

private:
    CHTMLReportBuffer& m_buffer;
    QString m_labelFace;
    QString m_valueFace;
    LocaleFormatCache m_numbers;
};

const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");

QString TodayText()
{
    const QDate today = Today();
    CRecordDate date;
    // Set takes month, day, year, in that order; swapping the first two would still compile.
    date.Set(today.month(), today.day(), today.year());
    return date.Text();
}

void SummaryPageWriter::TitleBlock(const QString& title)
{
    m_buffer.BeginTable(85, kWhite);
    m_buffer.BeginRow(kWhite);
    LabelCell(70, kLeft, title);
    LabelCell(30, kRight, GetResString(ids::IDS_REPORT_DATE_LABEL) + TodayText());
    m_buffer.EndRow();
    m_buffer.EndTable();
}

// Needs at least one group, since first() on an empty list is not allowed; WriteSummaryReportHtml
// checks this. The captions come from the first group alone, so the other groups must carry the
// same keys and sums in the same order or their cells end up under the wrong caption.
void SummaryPageWriter::GroupTable(const SummaryResult& result, int width)
{
    const SumItem& first = result.groups.first();
    m_buffer.BeginTable(100, kWhite);
    m_buffer.BeginRow(kWhite);
    for (const SumCmpSchemaItem& key : first.keys) {
        LabelCell(width, kLeft, GetReportColumnCaption(key.id));
    }
    for (const SumSumSchemaItem& sum : first.sums) {
        LabelCell(width, kRight, GetReportColumnCaption(sum.id));
    }
    m_buffer.EndRow();
    const CLocaleFormat& numbers = m_numbers.Get();
    for (const SumItem& group : result.groups) {
        m_buffer.BeginRow(kWhite);
        for (const SumCmpSchemaItem& key : group.keys) {
            ValueCell(width, kLeft, key.text);
        }
        for (const SumSumSchemaItem& sum : group.sums) {
            ValueCell(width, kRight, numbers.FormatDouble(sum.value));
        }
        m_buffer.EndRow();
    }
    m_buffer.EndTable();
}

void SummaryPageWriter::TotalTable(const SummaryResult& result, int width)
{
    const CLocaleFormat& numbers = m_numbers.Get();
    m_buffer.BeginTable(100, kWhite);
    m_buffer.BeginRow(kWhite);
    LabelCell(width, kLeft, GetResString(ids::IDS_REPORT_TOTAL));
    // Starts at 1 because the total label already takes the first key's column. With three keys
    // and two sums the row is the label, two blank cells and two totals, five cells like the rows
    // of GroupTable.
    for (qsizetype i = 1; i < result.groups.first().keys.size(); ++i) {
        m_buffer.BeginCell(width, kLeft, true, kWhite);
        m_buffer.EndCell();
    }
    for (const MasterSumSchemaItem& total : result.ComputeTotals()) {
        ValueCell(width, kRight, numbers.FormatDouble(total.total));
    }
    m_buffer.EndRow();
    m_buffer.EndTable();
}

} // namespace

// May return null when no window was opened, so callers test the pointer before using it. The
// range ends at `count` with a step of 1, which matches one StepIt per record in SummarizeRecords.
std::unique_ptr<ProgressWindow> OpenGeneratingProgress(QWidget* owner, qsizetype count,
                                                       const QString& text)
{
    const QString& title = GetResString(ids::IDS_GENERATING);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(owner, title, true);
    if (progress) {
        progress->BeginModal(title, false);
        progress->SetRange(0, static_cast<int>(count), 1);
        progress->SetText(text, {});
    }
    return progress;
}

bool SummarizeRecords(const SortableRecCol& records, const ReportDefinition& definition,
                      SummaryResult& result, ProgressWindow* progress)
{
    ProgressPump pump(progress);
    for (const CVORec* record : records) {
        if (progress) {
            progress->StepIt();
            pump.Pass();
            // Tested after the pump's pass, so a cancel that arrives during the pass stops the
            // loop before this record is added. `result` then holds a partial summary that the
            // caller must drop.
            if (progress->IsCancelled()) {
                return false;
            }
        }
        // The test is for exactly this runtime class. Whatever fails it is cast to CERecord
        // without a further check, so the collection may hold no third kind of record.
        if (record->GetRuntimeClass() == &CTRecord::classCTRecord) {
            result.AddToSummary(BuildTimeSumItem(definition.CmpIds, definition.SumIds,
                                                 static_cast<const CTRecord&>(*record)));
        } else {
            result.AddToSummary(BuildExpenseSumItem(definition.CmpIds, definition.SumIds,
                                                    static_cast<const CERecord&>(*record)));
        }
    }
    return true;
}

// Returns 1 when the report was written or a column choice is missing, and 0 when the records
// could not be resolved or the user cancelled. A result of 1 alone does not prove that a report
// exists.
int GenerateSummaryReport(QWidget* mainFrame, CHourloomDoc& document,
                          const ReportDefinition& definition,
                          const std::function<void()>& showReport)
{
    SummaryResult result;
    result.Title = definition.Title;
    result.Header = definition.Header;
    result.Footer = definition.Footer;
    const QString& caption = GetResString(ids::IDS_REPORT_CHART_GENERATION);
    if (definition.CmpIds.isEmpty()) {
        AppMessageBox(mainFrame, GetResString(ids::IDS_SUMMARY_NO_KEY_COLUMNS), caption,
                      MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    if (definition.SumIds.isEmpty()) {
        AppMessageBox(mainFrame, GetResString(ids::IDS_SUMMARY_NO_SUM_COLUMNS), caption,
                      MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    SortableRecCol records;
    if (!ResolveReportRecords(document, definition, records)) {
        return 0;
    }
    std::unique_ptr<ProgressWindow> progress = OpenGeneratingProgress(
        mainFrame, records.size(), GetResString(ids::IDS_GENERATING_SUMMARY));
    if (!SummarizeRecords(records, definition, result, progress.get())) {
        AppMessageBox(mainFrame, GetResString(ids::IDS_SUMMARY_CANCELED), std::nullopt,
                      MB_OK | MB_ICONINFORMATION);
        // No null test is needed: SummarizeRecords returns false only from inside its own check
        // that a progress window exists.
        progress->DestroyWindow();
        return 0;
    }
    if (progress) {
        progress->DestroyWindow();
    }
    // An empty std::function throws when called, hence the test of showReport.
    if (WriteSummaryReportHtml(document.GetReportBuffer(), result) == 1 && showReport) {
        showReport();
    }
    return 1;
}

int WriteSummaryReportHtml(CHTMLReportBuffer& buffer, const SummaryResult& result)
{
    SummaryPageWriter page(buffer);
    buffer.Clear();
    buffer.BeginDocument();
    page.TitleBlock(result.Title);
    buffer.WriteBreaks(1);
    buffer.WriteRule(QStringLiteral("0.5"));
    buffer.WriteBreaks(1);
    if (!result.Header.isEmpty()) {
        page.Label(result.Header, false);
        buffer.WriteBreaks(2);
    }
    if (!result.groups.isEmpty()) {
        const SumItem& first = result.groups.first();
        const qsizetype columns = first.keys.size() + first.sums.size();
        // Integer division shares 100 among the columns: two keys and one sum give 33 each. Both
        // tables get the same width so that the totals line up under their columns.
        const int width = static_cast<int>(100 / std::max<qsizetype>(columns, 1));
        page.GroupTable(result, width);
        buffer.WriteBreaks(1);
        page.TotalTable(result, width);
    }
    if (!result.Footer.isEmpty()) {
        buffer.WriteBreaks(1);
        page.Label(result.Footer, false);
    }
    buffer.EndDocument();
    return 1;
}
