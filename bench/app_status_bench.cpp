// The information bar's statistics over 100,000 loaded time records, against loading them:
// the count and the per-currency totals of every visible record, and of the same records as
// checked rows, which are looked up by identifier first. Each repetition loads the records
// again and measures both right after; the counters give the medians and the ratio of each to
// the load of the same repetition (median, lowest, highest). Each is also set against its raw
// peer: a plain loop summing the same amounts and effective minutes per currency over the same
// records (found through a hash of their identifiers for the checked rows) and writing the
// count and the totals as text.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "shell/panes/app_status_elements.h"
#include "shell/panes/app_status_stats.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <map>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

/// The main window as the bar reads it: the document, and the checked rows when given.
class BenchContext : public AppStatusContext {
public:
    explicit BenchContext(const CHourloomDoc& document)
        : m_document(document)
    {
    }
    const CHourloomDoc* ActiveDocument() const override { return &m_document; }
    UnivDataRefCol CheckedRecordIds() const override { return checked; }
    bool GetTreeSelectionPath(QStringList&) const override { return false; }
    int TimeDisplayFormat() const override { return 0; }

    UnivDataRefCol checked;

private:
    const CHourloomDoc& m_document;
};

/// Updates the statistics element; false when it did not count every record.
bool countAll(BarElementSetStats& element, const BenchContext& context)
{
    element.Update(context);
    return element.Stats() && element.Stats()->m_strCount == QString::number(kRecords) &&
           !element.Stats()->m_strTotals.isEmpty();
}

/// The raw peer: the count, and per currency the amounts and effective minutes summed by a
/// plain loop over `records`, written as text; the number of records counted.
template <class Records, class Find>
qsizetype rawTotals(const Records& records, Find record, QString& text)
{
    struct Total {
        double sum = 0;
        qint64 minutes = 0;
    };
    std::map<QString, Total> totals;
    qsizetype count = 0;
    for (const auto& each : records) {
        const CTRecord* time = record(each);
        if (!time)
            continue;
        Total& total = totals[time->m_strCurrency];
        total.sum += time->m_fAmount < 0 ? 0.0 : static_cast<double>(time->m_fAmount);
        const CTSpan& effective = time->Spans().Effective();
        if (effective.IsSet())
            total.minutes += effective.Hours() * 60 + effective.Minutes();
        ++count;
    }
    text = QString::number(count);
    for (const auto& [currency, total] : totals) {
        text += u' ' + currency + u' ' + QString::number(total.sum, 'f', 2) + u' ' +
                QString::number(static_cast<double>(total.minutes) / 60, 'f', 2);
    }
    return count;
}

void BM_StatusStatsAgainstLoad(benchmark::State& state)
{
    static benchsupport::TimeRecordDatabase fixture;
    CHourloomDoc& doc = fixture.doc;
    g_nRecordKind = kRecordKindTime;
    BenchContext context(doc);
    BarElementSetStats element;
    TimesAgainstBaseline visible;
    TimesAgainstBaseline checked;
    TimesAgainstBaseline visibleRaw;
    TimesAgainstBaseline checkedRaw;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        context.checked.clear();
        bool counted = true;
        const double visibleMs = MillisecondsOf([&] { counted = countAll(element, context); });
        QString text;
        qsizetype rawCounted = 0;
        const double visibleRawMs = MillisecondsOf([&] {
            rawCounted = rawTotals(
                doc.GetVisibleRecords(),
                [](const CVORec* record) { return static_cast<const CTRecord*>(record); }, text);
        });
        QHash<QString, const CTRecord*> byId;
        for (const CVORec* record : doc.GetVisibleRecords()) {
            context.checked.append(record->GetId());
            byId.insert(record->GetId(), static_cast<const CTRecord*>(record));
        }
        const double checkedMs =
            MillisecondsOf([&] { counted = counted && countAll(element, context); });
        qsizetype rawChecked = 0;
        const double checkedRawMs = MillisecondsOf([&] {
            rawChecked = rawTotals(
                context.checked, [&byId](const QString& id) { return byId.value(id); }, text);
        });
        visible.Add(visibleMs, load);
        checked.Add(checkedMs, load);
        visibleRaw.Add(visibleMs, visibleRawMs);
        checkedRaw.Add(checkedMs, checkedRawMs);
        if (!counted || rawCounted != kRecords || rawChecked != kRecords) {
            state.SkipWithError("the statistics missed records");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    visible.Report(state, "visible", "load", 0.02);
    checked.Report(state, "checked", "load");
    visibleRaw.Report(state, "visible", "raw_loop");
    checkedRaw.Report(state, "checked", "raw_loop");
}

BENCHMARK(BM_StatusStatsAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
