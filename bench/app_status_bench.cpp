// The information bar's statistics over 100,000 loaded time records, against loading them:
// the count and the per-currency totals of every visible record, and of the same records as
// checked rows, which are looked up by identifier first. Each repetition loads the records
// again and measures both right after; the counters give the medians and the ratio of each to
// the load of the same repetition (median, lowest, highest).

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/records/record_mode.h"
#include "shell/panes/app_status_elements.h"
#include "shell/panes/app_status_stats.h"

#include <benchmark/benchmark.h>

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

void BM_StatusStatsAgainstLoad(benchmark::State& state)
{
    static benchsupport::TimeRecordDatabase fixture;
    CHourloomDoc& doc = fixture.doc;
    g_nRecordKind = kRecordKindTime;
    BenchContext context(doc);
    BarElementSetStats element;
    TimesAgainstBaseline visible;
    TimesAgainstBaseline checked;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        context.checked.clear();
        bool counted = true;
        visible.Add(MillisecondsOf([&] { counted = countAll(element, context); }), load);
        for (const CVORec* record : doc.GetVisibleRecords())
            context.checked.append(record->GetId());
        checked.Add(MillisecondsOf([&] { counted = counted && countAll(element, context); }), load);
        if (!counted) {
            state.SkipWithError("the statistics missed records");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    visible.Report(state, "visible", "load", 0.02);
    checked.Report(state, "checked", "load", 0.3);
}

BENCHMARK(BM_StatusStatsAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
