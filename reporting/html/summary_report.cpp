#include "reporting/html/summary_report.h"

#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/document/report_definition.h"
#include "core/document/working_memory.h"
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

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kBlack = 0;
constexpr int kFontSize = 2;

const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");

/// The page's writers with the summary's fonts and cell colours, for tables of cells of one
/// width.
class SummaryPageWriter {
public:
    SummaryPageWriter(CHTMLReportBuffer& buffer, int width);

    void GroupTable(const SummaryResult& result);
    void TotalTable(const SummaryResult& result);

private:
    void LabelCell(const QString& align, const QString& text)
    {
        m_buffer.BeginCell(m_width, align, true, kWhite);
        WriteReportLabel(m_buffer, text, true);
        m_buffer.EndCell();
    }
    /// A value cell: the markup around its text is the same in every row, so it is written
    /// once and copied into each cell.
    void ValueCell(const QString& start, const QString& text)
    {
        m_buffer.WriteMarkup(start);
        m_buffer.WriteEscaped(text);
        m_buffer.WriteMarkup(m_valueEnd);
    }
    QString ValueStart(const QString& align) const;
    QString ValueEnd() const;

    CHTMLReportBuffer& m_buffer;
    int m_width;
    QString m_valueFace;
    QString m_leftValue;
    QString m_rightValue;
    QString m_valueEnd;
    LocaleFormatCache m_numbers;
};

SummaryPageWriter::SummaryPageWriter(CHTMLReportBuffer& buffer, int width)
    : m_buffer(buffer)
    , m_width(width)
    , m_valueFace(GetResString(ids::IDS_REPORT_VALUE_FACE))
    , m_leftValue(ValueStart(kLeft))
    , m_rightValue(ValueStart(kRight))
    , m_valueEnd(ValueEnd())
{
}

QString SummaryPageWriter::ValueStart(const QString& align) const
{
    CHTMLReportBuffer piece;
    piece.BeginCell(m_width, align, true, kWhite);
    piece.BeginFont(m_valueFace, kFontSize, false, false, false, kBlack);
    return piece.Html();
}

QString SummaryPageWriter::ValueEnd() const
{
    CHTMLReportBuffer piece;
    piece.EndFont(false, false, false);
    piece.EndCell();
    return piece.Html();
}

/// Room for a table of `rows` rows whose first, just written, took `firstRow` characters, and
/// for what follows it: rows differ only in their values, and a little more room than the
/// estimate keeps the text from being moved for a row longer than the first.
qsizetype TableRoom(qsizetype firstRow, qsizetype rows)
{
    constexpr qsizetype kPageEnd = 4096;
    return firstRow * rows + firstRow * rows / 8 + kPageEnd;
}

void SummaryPageWriter::GroupTable(const SummaryResult& result)
{
    const SumItem& first = result.groups.first();
    m_buffer.BeginTable(100, kWhite);
    m_buffer.BeginRow(kWhite);
    for (const SumCmpSchemaItem& key : first.keys) {
        LabelCell(kLeft, GetReportColumnCaption(key.id));
    }
    for (const SumSumSchemaItem& sum : first.sums) {
        LabelCell(kRight, GetReportColumnCaption(sum.id));
    }
    m_buffer.EndRow();
    const CLocaleFormat& numbers = m_numbers.Get();
    for (qsizetype row = 0; row < result.groups.size(); ++row) {
        const qsizetype rowStart = m_buffer.Length();
        const SumItem& group = result.groups[row];
        m_buffer.BeginRow(kWhite);
        for (const SumCmpSchemaItem& key : group.keys) {
            ValueCell(m_leftValue, key.text);
        }
        for (const SumSumSchemaItem& sum : group.sums) {
            ValueCell(m_rightValue, numbers.FormatDouble(sum.value));
        }
        m_buffer.EndRow();
        if (row == 0) {
            m_buffer.Reserve(m_buffer.Length() +
                             TableRoom(m_buffer.Length() - rowStart, result.groups.size() - 1));
        }
    }
    m_buffer.EndTable();
}

void SummaryPageWriter::TotalTable(const SummaryResult& result)
{
    const CLocaleFormat& numbers = m_numbers.Get();
    m_buffer.BeginTable(100, kWhite);
    m_buffer.BeginRow(kWhite);
    LabelCell(kLeft, GetResString(ids::IDS_REPORT_TOTAL));
    for (qsizetype i = 1; i < result.groups.first().keys.size(); ++i) {
        m_buffer.BeginCell(m_width, kLeft, true, kWhite);
        m_buffer.EndCell();
    }
    for (const MasterSumSchemaItem& total : result.ComputeTotals()) {
        ValueCell(m_rightValue, numbers.FormatDouble(total.total));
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

/// What the summary reads of each record, gathered while the sort reads the records in the
/// order they were looked up: per key column where the record's text lies and its length, per
/// sum column the value the record adds. Summing in sorted order then reads one short row per
/// record, where a record lies scattered over several cache lines, and goes to the record
/// itself only for a row that the group before does not take.
class BriefRows final : public recordsort::RecordVisitor {
public:
    explicit BriefRows(const ReportDefinition& definition)
        : m_keyIds(definition.CmpIds)
        , m_sumIds(definition.SumIds)
        , m_sizesAt(m_keyIds.size() * qsizetype(sizeof(quintptr)))
        , m_sumsAt(m_sizesAt + m_keyIds.size() * qsizetype(sizeof(quint32)))
        , m_stride(RoundUp(m_sumsAt + m_sumIds.size() * qsizetype(sizeof(float)),
                           qsizetype(sizeof(quintptr))))
    {
    }

    /// Room for `count` rows; false when it cannot be had.
    bool Reserve(qsizetype count)
    {
        if (count <= 0 || m_keyIds.isEmpty()) {
            return false;
        }
        m_rows.emplace(size_t(count * m_stride));
        m_count = *m_rows ? count : 0;
        return m_count > 0;
    }
    qsizetype Count() const { return m_count; }

    void Visit(qsizetype index, const CVORec& record) override
    {
        if (index < 0 || index >= m_count) {
            return;
        }
        std::byte* row = m_rows->get() + index * m_stride;
        if (record.GetRuntimeClass() == &CTRecord::classCTRecord) {
            Fill(row, static_cast<const CTRecord&>(record), &TimeKeyField, &TimeSumValue);
        } else if (record.GetRuntimeClass() == &CERecord::classCERecord) {
            Fill(row, static_cast<const CERecord&>(record), &ExpenseKeyField, &ExpenseSumValue);
        } else {
            Put(row + m_sizesAt, kNoText);
        }
    }

    std::vector<std::ptrdiff_t> ReadOffsets(const CVORec& record) const override
    {
        std::vector<std::ptrdiff_t> offsets;
        const auto* start = reinterpret_cast<const char*>(&record);
        const auto offsetOf = [start, &offsets](const void* at) {
            offsets.push_back(static_cast<const char*>(at) - start);
        };
        if (record.GetRuntimeClass() == &CTRecord::classCTRecord) {
            const auto& time = static_cast<const CTRecord&>(record);
            for (const IdEnum id : m_keyIds) {
                if (const QString* text = TimeKeyField(id, time)) {
                    offsetOf(text);
                }
            }
            offsetOf(&time.m_fAmount);
            offsetOf(reinterpret_cast<const char*>(&time.Spans() + 1) - 1);
        } else if (record.GetRuntimeClass() == &CERecord::classCERecord) {
            const auto& expense = static_cast<const CERecord&>(record);
            for (const IdEnum id : m_keyIds) {
                if (const QString* text = ExpenseKeyField(id, expense)) {
                    offsetOf(text);
                }
            }
            offsetOf(&expense.m_fAmount);
            offsetOf(&expense.m_strMiles);
        }
        return offsets;
    }

    const std::byte* Row(qsizetype index) const { return m_rows->get() + index * m_stride; }
    /// Asks for the memory of a row to come.
    void Prefetch(qsizetype index) const
    {
        const auto* row = reinterpret_cast<const char*>(Row(index));
        __builtin_prefetch(row);
        __builtin_prefetch(row + m_stride - 1);
    }

    /// The row's key texts; false when one is no text its record holds.
    bool KeyTexts(const std::byte* row, QStringView* texts) const
    {
        for (qsizetype i = 0; i < m_keyIds.size(); ++i) {
            const auto size = Get<quint32>(row + m_sizesAt + i * qsizetype(sizeof(quint32)));
            if (size == kNoText) {
                return false;
            }
            const auto* data = reinterpret_cast<const QChar*>(
                Get<quintptr>(row + i * qsizetype(sizeof(quintptr))));
            texts[i] = QStringView(data, qsizetype(size));
        }
        return true;
    }

    /// The row's values set into `values` as the record's own give them.
    void SetSums(const std::byte* row, SumItem& values) const
    {
        values.sums.resize(m_sumIds.size());
        for (qsizetype i = 0; i < m_sumIds.size(); ++i) {
            const auto value = Get<float>(row + m_sumsAt + i * qsizetype(sizeof(float)));
            values.sums[i] = {m_sumIds[i], static_cast<double>(value)};
        }
    }

private:
    /// The size of a key that is no text the record holds (or one too long to note).
    static constexpr quint32 kNoText = 0xFFFFFFFF;

    static qsizetype RoundUp(qsizetype value, qsizetype unit)
    {
        return (value + unit - 1) / unit * unit;
    }
    template <class T>
    static void Put(std::byte* at, T value)
    {
        std::memcpy(at, &value, sizeof value);
    }
    template <class T>
    static T Get(const std::byte* at)
    {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    template <class Record, class KeyField, class SumValue>
    void Fill(std::byte* row, const Record& record, KeyField keyField, SumValue sumValue) const
    {
        for (qsizetype i = 0; i < m_keyIds.size(); ++i) {
            const QString* text = keyField(m_keyIds[i], record);
            const bool noted = text && text->size() < qsizetype(kNoText);
            Put(row + i * qsizetype(sizeof(quintptr)),
                noted ? reinterpret_cast<quintptr>(text->constData()) : quintptr(0));
            Put(row + m_sizesAt + i * qsizetype(sizeof(quint32)),
                noted ? quint32(text->size()) : kNoText);
        }
        for (qsizetype i = 0; i < m_sumIds.size(); ++i) {
            Put(row + m_sumsAt + i * qsizetype(sizeof(float)), sumValue(m_sumIds[i], record));
        }
    }

    const CReportIdCol& m_keyIds;
    const CReportIdCol& m_sumIds;
    qsizetype m_sizesAt;
    qsizetype m_sumsAt;
    qsizetype m_stride;
    std::optional<workingmemory::Array<std::byte>> m_rows;
    qsizetype m_count = 0;
};

/// Adds the records' rows to a summary. A row whose key columns are texts its record holds is
/// first tried on the group before, compared where the texts lie; a row is made whole only
/// when it goes elsewhere.
class SummaryRows {
public:
    SummaryRows(const ReportDefinition& definition, SummaryResult& result)
        : m_keyIds(definition.CmpIds)
        , m_sumIds(definition.SumIds)
        , m_result(result)
        , m_keyTexts(definition.CmpIds.size())
        , m_keyViews(definition.CmpIds.size())
    {
    }

    void Add(const CVORec& record)
    {
        if (record.GetRuntimeClass() == &CTRecord::classCTRecord) {
            Add(static_cast<const CTRecord&>(record), &TimeKeyField, &SetTimeSumValues,
                &BuildTimeSumItem);
        } else {
            Add(static_cast<const CERecord&>(record), &ExpenseKeyField, &SetExpenseSumValues,
                &BuildExpenseSumItem);
        }
    }

    /// Adds the brief row to the group before when its key texts lie where that group's do;
    /// false, with nothing added, otherwise.
    bool AddSharing(const BriefRows& brief, const std::byte* row)
    {
        if (!brief.KeyTexts(row, m_keyViews.data())) {
            return false;
        }
        brief.SetSums(row, m_values);
        return m_result.AddToLastGroupSharing(m_keyIds, m_keyViews.constData(), m_values);
    }

private:
    template <class Record, class KeyField, class SetSums, class BuildItem>
    void Add(const Record& record, KeyField keyField, SetSums setSums, BuildItem buildItem)
    {
        if (KeyTextsInPlace(record, keyField)) {
            setSums(m_values, m_sumIds, record);
            if (m_result.AddToLastGroup(m_keyIds, m_keyTexts.constData(), m_values)) {
                return;
            }
        }
        m_result.AddToSummary(buildItem(m_keyIds, m_sumIds, record));
    }

    template <class Record, class KeyField>
    bool KeyTextsInPlace(const Record& record, KeyField keyField)
    {
        for (qsizetype i = 0; i < m_keyIds.size(); ++i) {
            m_keyTexts[i] = keyField(m_keyIds[i], record);
            if (!m_keyTexts[i]) {
                return false;
            }
        }
        return true;
    }

    const CReportIdCol& m_keyIds;
    const CReportIdCol& m_sumIds;
    SummaryResult& m_result;
    QVarLengthArray<const QString*, 4> m_keyTexts;
    QVarLengthArray<QStringView, 4> m_keyViews;
    SumItem m_values;
};

/// Steps the progress window once per record; false when the user cancelled.
bool StepProgress(ProgressWindow* progress, ProgressPump& pump)
{
    if (progress) {
        progress->StepIt();
        pump.Pass();
        if (progress->IsCancelled()) {
            return false;
        }
    }
    return true;
}

/// `SummarizeRecords` over the sorted records with their brief rows, `order` giving each
/// sorted record's row.
bool SummarizeBriefRows(const SortableRecCol& records, const recordsort::SortOrder& order,
                        const BriefRows& brief, const ReportDefinition& definition,
                        SummaryResult& result, ProgressWindow* progress)
{
    ProgressPump pump(progress);
    SummaryRows rows(definition, result);
    const qsizetype count = records.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (!StepProgress(progress, pump)) {
            return false;
        }
        // The rows of sorted records lie scattered too, but a row is one read where a record
        // is several.
        if (i + kRecordsAhead < count) {
            brief.Prefetch(order[size_t(i + kRecordsAhead)]);
        }
        if (!rows.AddSharing(brief, brief.Row(order[size_t(i)]))) {
            rows.Add(*records[i]);
        }
    }
    return true;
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
    SummaryRows rows(definition, result);
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!StepProgress(progress, pump)) {
            return false;
        }
        // Sorted records lie scattered in memory: the first read of each is a cache miss, which
        // overlaps the work on the records before it when requested a few records ahead.
        if (i + kRecordsAhead < records.size()) {
            PrefetchRecord(records[i + kRecordsAhead]);
        }
        rows.Add(*records[i]);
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
    BriefRows brief(definition);
    recordsort::SortOrder order;
    const bool resolved = brief.Reserve(definition.RecordGuids.size())
                              ? ResolveReportRecords(document, definition, records, brief, order)
                              : ResolveReportRecords(document, definition, records);
    if (!resolved) {
        return 0;
    }
    std::unique_ptr<ProgressWindow> progress = OpenGeneratingProgress(
        mainFrame, records.size(), GetResString(ids::IDS_GENERATING_SUMMARY));
    const bool briefRows =
        !order.empty() && order.size() == size_t(records.size()) && brief.Count() == records.size();
    if (!(briefRows ? SummarizeBriefRows(records, order, brief, definition, result, progress.get())
                    : SummarizeRecords(records, definition, result, progress.get()))) {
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
    const ReportPageTexts texts{result.Title, result.Header, result.Footer};
    WriteReportPageStart(buffer, texts);
    if (!result.groups.isEmpty()) {
        const SumItem& first = result.groups.first();
        const qsizetype columns = first.keys.size() + first.sums.size();
        SummaryPageWriter page(buffer, static_cast<int>(100 / std::max<qsizetype>(columns, 1)));
        page.GroupTable(result);
        buffer.WriteBreaks(1);
        page.TotalTable(result);
    }
    WriteReportPageEnd(buffer, texts);
    return 1;
}
