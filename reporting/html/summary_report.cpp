#include "reporting/html/summary_report.h"

#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/document/report_definition.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "reporting/html/report_page.h"
#include "reporting/html/report_records.h"
#include "reporting/html/summary_schema.h"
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
    explicit SummaryPageWriter(CHTMLReportBuffer& buffer)
        : m_buffer(buffer)
        , m_valueFace(GetResString(ids::IDS_REPORT_VALUE_FACE))
    {
    }

    void Value(const QString& text)
    {
        m_buffer.WriteFontText(text, m_valueFace, kFontSize, false, false, false, kBlack);
    }
    void LabelCell(int width, const QString& align, const QString& text)
    {
        m_buffer.BeginCell(width, align, true, kWhite);
        WriteReportLabel(m_buffer, text, true);
        m_buffer.EndCell();
    }
    void ValueCell(int width, const QString& align, const QString& text)
    {
        m_buffer.BeginCell(width, align, true, kWhite);
        Value(text);
        m_buffer.EndCell();
    }

    void GroupTable(const SummaryResult& result, int width);
    void TotalTable(const SummaryResult& result, int width);

private:
    CHTMLReportBuffer& m_buffer;
    QString m_valueFace;
    LocaleFormatCache m_numbers;
};

const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");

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

constexpr qsizetype kRecordsAhead = 8;

/// Asks for the start of a record object, where its class and first fields lie.
void PrefetchRecord(const CVORec* record)
{
    const auto* bytes = reinterpret_cast<const char*>(record);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
}

} // namespace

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
    for (qsizetype i = 0; i < records.size(); ++i) {
        const CVORec* record = records[i];
        if (progress) {
            progress->StepIt();
            pump.Pass();
            if (progress->IsCancelled()) {
                return false;
            }
        }
        // Sorted records lie scattered in memory: the first read of each is a cache miss, which
        // overlaps the work on the records before it when requested a few records ahead.
        if (i + kRecordsAhead < records.size()) {
            PrefetchRecord(records[i + kRecordsAhead]);
        }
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
        progress->DestroyWindow();
        return 0;
    }
    if (progress) {
        progress->DestroyWindow();
    }
    if (WriteSummaryReportHtml(document.GetReportBuffer(), result) == 1 && showReport) {
        showReport();
    }
    return 1;
}

int WriteSummaryReportHtml(CHTMLReportBuffer& buffer, const SummaryResult& result)
{
    SummaryPageWriter page(buffer);
    const ReportPageTexts texts{result.Title, result.Header, result.Footer};
    WriteReportPageStart(buffer, texts);
    if (!result.groups.isEmpty()) {
        const SumItem& first = result.groups.first();
        const qsizetype columns = first.keys.size() + first.sums.size();
        const int width = static_cast<int>(100 / std::max<qsizetype>(columns, 1));
        page.GroupTable(result, width);
        buffer.WriteBreaks(1);
        page.TotalTable(result, width);
    }
    WriteReportPageEnd(buffer, texts);
    return 1;
}
