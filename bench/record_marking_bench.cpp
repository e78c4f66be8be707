// The bulk record commands over 100,000 stored time records, each against the document load of
// the same rows in the same repetition: marking every record billed, moving 10,000 records to
// the archive, and the next-period command with a month filter. The commands run as the main
// window runs them, with a silent progress window; the change notices go to a receiver that
// does nothing, so the views' own rebuilds (measured by the record list benchmarks) are not
// counted here. Between repetitions the rows are put back by plain SQL, outside the timings.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "shell/record_marking.h"

#include <benchmark/benchmark.h>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

constexpr int kMovedRecords = 10000;

/// Takes every notice and does nothing with it.
class QuietViews : public UpdateBroadcast {
public:
    void BroadcastUpdate(QObject*, int, const VORecPtrCol*) override {}
    void UpdateAllViews(QObject*, int, const VORecPtrCol*) override {}
};

/// Loads every record into the document and shows them all; the load's milliseconds.
double LoadAll(CHourloomDoc& doc)
{
    const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
    doc.SetTimeFilter(TimeRecordFilter());
    doc.RebuildVisibleList();
    if (doc.GetVisibleRecords().size() != kRecords)
        qFatal("loaded %lld records", static_cast<long long>(doc.GetVisibleRecords().size()));
    return load;
}

UnivDataRefCol VisibleIds(const CHourloomDoc& doc, qsizetype count)
{
    UnivDataRefCol ids;
    for (const CVORec* record : doc.GetVisibleRecords().first(count))
        ids.append(record->GetId());
    return ids;
}

void BM_MarkAllBilledAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    const QString table = table_names::MakeTableName(0);
    QuietViews views;
    TimesAgainstBaseline marks;
    for (auto _ : state) {
        benchsupport::RunSql(*db.manager, "UPDATE " + table + " SET FLD_BILLED = 0");
        const double load = LoadAll(db.doc);
        const UnivDataRefCol ids = VisibleIds(db.doc, kRecords);
        int stored = 0;
        marks.Add(MillisecondsOf([&] {
                      stored = MarkRecords(db.doc, nullptr, views, MarkKind::Billed, ids, false);
                  }),
                  load);
        if (stored != kRecords) {
            state.SkipWithError("not every record was marked");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    marks.Report(state, "mark_billed", "load");
}

void BM_MoveToArchiveAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    const QString active = table_names::MakeTableName(0);
    const QString archive = table_names::MakeTableName(2);
    QuietViews views;
    TimesAgainstBaseline moves;
    for (auto _ : state) {
        const double load = LoadAll(db.doc);
        const UnivDataRefCol ids = VisibleIds(db.doc, kMovedRecords);
        int moved = 0;
        moves.Add(MillisecondsOf([&] { moved = MoveRecords(db.doc, nullptr, views, ids, false); }),
                  load);
        benchsupport::RunSql(*db.manager, "INSERT INTO " + active + " SELECT * FROM " + archive);
        benchsupport::RunSql(*db.manager, "DELETE FROM " + archive);
        if (moved != kMovedRecords) {
            state.SkipWithError("not every record was moved");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    moves.Report(state, "move_10000", "load");
}

void BM_NextMonthAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    TimesAgainstBaseline steps;
    for (auto _ : state) {
        const double load = LoadAll(db.doc);
        TimeRecordFilter month;
        month.SetPeriod(RecordQuery::kMonth);
        db.doc.SetTimeFilter(month);
        db.doc.RebuildVisibleList();
        // What the Forward command does: the filter copied, shifted and applied.
        steps.Add(MillisecondsOf([&db] {
                      TimeRecordFilter filter = db.doc.GetTimeFilter();
                      filter.ShiftForward();
                      db.doc.SetTimeFilter(filter);
                      db.doc.RebuildVisibleList();
                  }),
                  load);
        benchmark::DoNotOptimize(db.doc.GetVisibleRecords().size());
        state.SetIterationTime(load / 1000);
    }
    steps.Report(state, "next_month", "load");
}

BENCHMARK(BM_MarkAllBilledAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_MoveToArchiveAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_NextMonthAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
