/*
 * Turns the records a report selects into chart data: one value list per sum column, with one
 * value and one label per point. GenerateChartData checks the input, resolves the records and then
 * picks the path: without compare columns each record becomes a point, otherwise each summary
 * group does. Both paths reset the output first and add a title and axis maximum only for built-in
 * styles. A cancelled run ends with empty data and a result of 0.
 */
#include "reporting/charts/chart_data.h"

#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "reporting/charts/chart_kinds.h"
#include "reporting/html/report_records.h"
#include "reporting/html/summary_report.h"
#include "reporting/html/summary_schema.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kLabelSeparator = QStringLiteral(" \\ ");
const QString kTitleSeparator = QStringLiteral(", ");

/// The start of `parts` joined by `separator`: as much as ShownText looks at, so the texts of
/// a point are joined without copying millions of characters that no chart shows.
QString JoinedHead(const QStringList& parts, QStringView separator)
{
    constexpr qsizetype kHeadLength = kShownTextLimit + 1;
    QString joined;
    for (qsizetype i = 0; i < parts.size() && joined.size() < kHeadLength; ++i) {
        if (i > 0) {
            joined += separator;
        }
        // The separator just added may already have taken the text past the head length, which
        // would make this count negative. The max turns that into zero, and the truncate below
        // removes the excess.
        joined += QStringView(parts[i]).left(std::max<qsizetype>(kHeadLength - joined.size(), 0));
    }
    joined.truncate(kHeadLength);
    return joined;
}

bool IsTimeRecord(const CVORec& record)
{
    // Compares the exact runtime class. RecordLabel and RecordValue choose their static_cast by
    // this answer and treat every other record as a CERecord, so a further record class would need
    // its own branch in both.
    return record.GetRuntimeClass() == &CTRecord::classCTRecord;
}

/// The record's non-empty date and pulldown texts, joined by the label separator, as shown.
QString RecordLabel(const CVORec& record)
{
    QStringList parts;
    if (IsTimeRecord(record)) {
        const auto& time = static_cast<const CTRecord&>(record);
        parts = {time.m_Date.Text(), time.m_strClient, time.m_strProject, time.m_strSubproject,
                 time.m_strTask};
    } else {
        const auto& expense = static_cast<const CERecord&>(record);
        parts = {expense.m_Date.Text(), expense.m_strClient, expense.m_strProject,
                 expense.m_strDescription};
    }
    // A null QString equals an empty one, so this drops all empty parts and no doubled separators
    // appear in the label.
    parts.removeAll(QString());
    return ShownText(JoinedHead(parts, kLabelSeparator));
}

double RecordValue(IdEnum id, const CVORec& record)
{
    return IsTimeRecord(record) ? TimeSumValue(id, static_cast<const CTRecord&>(record))
                                : ExpenseSumValue(id, static_cast<const CERecord&>(record));
}

/// The title of a chart by `columns`: their captions (the user's terms), then `end`, as shown.
QString ChartTitle(const CReportIdCol& columns, const QString& end)
{
    QStringList captions;
    for (const IdEnum id : columns) {
        captions.append(GetReportColumnCaption(id));
    }
    return ShownText(JoinedHead(captions, kTitleSeparator) + end);
}

/// The columns a record chart's title names: what its point labels are made of.
CReportIdCol RecordLabelColumns()
{
    // The choice follows the global record kind, not the records themselves. The columns must stay
    // in step with the parts and order used in RecordLabel, or the title would name something the
    // labels don't show.
    if (g_nRecordKind == kRecordKindTime) {
        return {IdEnum::Date, IdEnum::TimeClient, IdEnum::TimeProject, IdEnum::TimeSubproject,
                IdEnum::TimeTask};
    }
    return {IdEnum::Date, IdEnum::ExpenseClient, IdEnum::ExpenseProject,
            IdEnum::ExpenseDescription};
}

double LargestValue(const ChartData& data)
{
    // Starting at zero means that data with only negative values reports 0, for which
    // AxisMaxPowerOfTen returns 10.
    double largest = 0.0;
    for (const QList<double>& series : data.values) {
        for (const double value : series) {
            largest = std::max(largest, value);
        }
    }
    return largest;
}

void FinishBuiltInStyle(ChartData& data, const QString& title)
{
    data.title = title;
    data.axisMaximum = AxisMaxPowerOfTen(LargestValue(data));
}

} // namespace

double AxisMaxPowerOfTen(double x)
{
    // The negated test also catches NaN, which a plain x <= 0.0 would let through to log10.
    if (!(x > 0.0)) {
        return 10.0;
    }
    // For 250, log10 is about 2.4, truncated to 2, and adding 1 gives 10^3 = 1000. An exact power
    // moves up too, so 100 also gives 1000. Truncation goes towards zero, so 0.5 gives 10, while
    // 0.05 gives 1; the lower bound of 0 keeps the result from falling below 1.
    const int exponent = std::max(static_cast<int>(std::trunc(std::log10(x))) + 1, 0);
    return std::pow(10.0, exponent);
}

bool GenerateRecordChart(const SortableRecCol& records, const ReportDefinition& definition,
                         bool builtInStyle, ProgressWindow* progress, ChartData& data)
{
    data = ChartData();
    // One list per sum column, and each pass of the record loop adds one value to every list and
    // one label. Three records with two sum columns give two lists of three values, three labels
    // and two series names.
    data.values.resize(definition.SumIds.size());
    for (QList<double>& series : data.values) {
        series.reserve(records.size());
    }
    data.labels.reserve(records.size());
    ProgressPump pump(progress);
    for (const CVORec* record : records) {
        if (progress) {
            progress->StepIt();
            pump.Pass(true);
            if (progress->IsCancelled()) {
                // Leaves data partly filled, without series names or title; GenerateChartData
                // clears it when it sees false.
                return false;
            }
        }
        for (qsizetype s = 0; s < definition.SumIds.size(); ++s) {
            data.values[s].append(RecordValue(definition.SumIds[s], *record));
        }
        data.labels.append(RecordLabel(*record));
    }
    for (const IdEnum id : definition.SumIds) {
        data.seriesNames.append(ShownText(GetReportColumnCaption(id)));
    }
    if (builtInStyle) {
        FinishBuiltInStyle(
            data, ChartTitle(RecordLabelColumns(), GetResString(ids::IDS_CHART_RECORD_TITLE_END)));
    }
    return true;
}

bool GenerateSummaryChart(const SortableRecCol& records, const ReportDefinition& definition,
                          bool builtInStyle, ProgressWindow* progress, ChartData& data)
{
    data = ChartData();
    SummaryResult result;
    if (!SummarizeRecords(records, definition, result, progress)) {
        return false;
    }
    // No groups is a success with empty data, and the return is needed before first() below, which
    // requires a non-empty list.
    if (result.groups.isEmpty()) {
        return true;
    }
    // The first group decides how many series there are and which column names each one. A group
    // with fewer sums contributes a default-constructed entry through value(s) instead of reading
    // out of range.
    const SumItem& first = result.groups.first();
    data.values.resize(first.sums.size());
    for (qsizetype s = 0; s < first.sums.size(); ++s) {
        data.values[s].reserve(result.groups.size());
        for (const SumItem& group : result.groups) {
            data.values[s].append(group.sums.value(s).value);
        }
        data.seriesNames.append(ShownText(GetReportColumnCaption(first.sums[s].id)));
    }
    data.labels.reserve(result.groups.size());
    for (const SumItem& group : result.groups) {
        QStringList keys;
        for (const SumCmpSchemaItem& key : group.keys) {
            if (!key.text.isEmpty()) {
                keys.append(key.text);
            }
        }
        data.labels.append(ShownText(JoinedHead(keys, kLabelSeparator)));
    }
    if (builtInStyle) {
        // The title names the compare columns, as the point labels are built from the group keys.
        FinishBuiltInStyle(
            data, ChartTitle(definition.CmpIds, GetResString(ids::IDS_CHART_SUMMARY_TITLE_END)));
    }
    return true;
}

int GenerateChartData(QWidget* owner, const CHourloomDoc* document,
                      const ReportDefinition& definition, ChartData& data)
{
    data = ChartData();
    if (!document) {
        return 0;
    }
    if (definition.SumIds.isEmpty()) {
        AppMessageBox(owner, GetResString(ids::IDS_CHART_NO_SUM_COLUMNS),
                      GetResString(ids::IDS_REPORT_CHART_GENERATION), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    SortableRecCol records;
    if (!ResolveReportRecords(*document, definition, records)) {
        return 0;
    }
    // A template prefix with nothing after it counts as built-in here, so such a chart still gets
    // its title and axis maximum.
    const bool builtInStyle = !IsTemplateChartStyle(definition.ChartStyle);
    std::unique_ptr<ProgressWindow> progress =
        OpenGeneratingProgress(owner, records.size(), GetResString(ids::IDS_GENERATING_CHART));
    // SumIds is known to be non-empty by now, so a record chart has at least one series. The
    // progress pointer may be null, and GenerateRecordChart tests it before each use.
    const bool done =
        definition.CmpIds.isEmpty()
            ? GenerateRecordChart(records, definition, builtInStyle, progress.get(), data)
            : GenerateSummaryChart(records, definition, builtInStyle, progress.get(), data);
    if (!done) {
        // Drops whatever the cancelled run had collected, so data is empty whenever the result is
        // 0. The reverse does not hold: a summary without groups returns 1 with empty data.
        data = ChartData();
        AppMessageBox(owner, GetResString(ids::IDS_CHART_CANCELED), std::nullopt,
                      MB_OK | MB_ICONINFORMATION);
    }
    if (progress) {
        progress->DestroyWindow();
    }
    return done ? 1 : 0;
}
