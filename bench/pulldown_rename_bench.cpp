// Renaming a client that 20,000 of 100,000 stored time records use, carried into every record,
// against the document load of the same rows in the same repetition. The rename runs as the
// content editor runs it: the pulldown item first, then the records, with the document
// following; the change notices go to a receiver that does nothing. Between repetitions the
// client is put back by plain SQL, outside the timings.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"

#include <benchmark/benchmark.h>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

// Serves both as the LIMIT of the reset statement and as the count the rename must report, so the
// two agree when it changes; the counter name "rename_20000" has the number written out and does
// not follow.
constexpr int kRenamedRecords = 20000;
// Pasted between single quotes into the SQL below, so this name must hold no apostrophe.
const QString kOldName = QStringLiteral("Renamed Client");
const QString kNewName = QStringLiteral("Renamed Client Ltd");

class QuietViews : public UpdateBroadcast {
public:
    void BroadcastUpdate(QObject*, int, const VORecPtrCol*) override {}
    void UpdateAllViews(QObject*, int, const VORecPtrCol*) override {}
};

// A failed statement ends the whole run through qFatal, since timings over half-reset rows would
// mean nothing.
void Sql(CVOSrcMgr& manager, const QString& statement)
{
    if (!manager.Query(statement, 1))
        qFatal("%s: %s", qPrintable(statement), qPrintable(manager.GetLastErrorInfo()));
}

benchsupport::TimeRecordDatabase& renameFixture()
{
    static benchsupport::TimeRecordDatabase made;
    // A second static, so the tables are set up once, on the first call; the lambda needs no
    // capture because `made` is static too.
    static const bool tables = [] {
        CERecord expense;
        CPRecord item;
        return made.manager->InitDataSrcTable(table_names::MakeTableName(1), expense) == 1 &&
               made.manager->InitDataSrcTable(
                   table_names::MakeTableName(table_names::kPulldownItems), item) == 1;
    }();
    if (!tables)
        qFatal("tables: %s", qPrintable(made.manager->GetLastErrorInfo()));
    return made;
}

void BM_RenameClientInRecordsAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = renameFixture();
    const QString table = table_names::MakeTableName(0);
    QuietViews views;
    db.doc.SetUpdateBroadcast(&views);
    DocumentRecordSaver saver(db.doc);
    PulldownInfoCache cache;
    cache.SetDocument(&saver);
    g_nRecordKind = kRecordKindTime;
    TimesAgainstBaseline renames;
    for (auto _ : state) {
        // The first update overwrites every row, including those the last repetition renamed, so
        // that exactly kRenamedRecords rows hold the old name after the second. ORDER BY ties the
        // choice of rows to their keys; LIMIT alone would leave it open.
        Sql(*db.manager, "UPDATE " + table + " SET FLD_CLIENT = 'Client 1 Ltd'");
        Sql(*db.manager, "UPDATE " + table + " SET FLD_CLIENT = '" + kOldName +
                             "' WHERE FLD_GUID IN (SELECT FLD_GUID FROM " + table +
                             " ORDER BY FLD_GUID LIMIT " + QString::number(kRenamedRecords) + ")");
        // The previous repetition emptied the item table by SQL, past the cache, so its lists are
        // reset before the item is added again.
        cache.ResetLists();
        if (!cache.AddItem(kOldName, 16, false))
            qFatal("the client could not be added");
        // Loaded after the reset, so the document holds the old name when the rename starts. Only
        // the load is timed; the filter and the visible list follow outside it.
        const double load = MillisecondsOf([&db] { db.doc.LoadRecords(0, 0); });
        db.doc.SetTimeFilter(TimeRecordFilter());
        db.doc.RebuildVisibleList();
        if (db.doc.GetVisibleRecords().size() != kRecords)
            qFatal("loaded %lld records",
                   static_cast<long long>(db.doc.GetVisibleRecords().size()));
        int count = 0;
        bool done = false;
        // If the item update fails, && skips the records and `count` stays 0, so the check below
        // stops the benchmark.
        renames.Add(MillisecondsOf([&] {
                        done = cache.UpdateItem(kOldName, kNewName, 16) &&
                               cache.PropagateRename(16, kOldName, kNewName, count);
                    }),
                    load);
        // Runs before the check, so the item is gone even when the benchmark stops early.
        Sql(*db.manager, "DELETE FROM " + table_names::MakeTableName(table_names::kPulldownItems));
        if (!done || count != kRenamedRecords) {
            state.SkipWithError("the rename did not reach every record");
            return;
        }
        // The library takes seconds: a load of 250 ms is passed as 0.25. The reported iteration
        // time is thus the load's, and the rename shows only through `renames`.
        state.SetIterationTime(load / 1000);
    }
    renames.Report(state, "rename_20000", "load", 1.0);
}

BENCHMARK(BM_RenameClientInRecordsAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
