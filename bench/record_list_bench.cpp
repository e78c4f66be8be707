// The record list over 100,000 loaded time records: building its rows and showing one screen
// of cells, and ordering its rows by date, by client (half
// of them written in capitals) and by duration, against loading them. The list holds record
// identifiers, so each sort first looks every visible record up in the document, as the list
// does, then computes the order. Each sort follows a load of its own, as the list sorts after
// every rebuild, so it pays what comes first after a load (the allocator tidying the memory
// the old records left); the counters give the medians and the ratio of each sort to the load
// just before it (median, lowest, highest).

#include "bench/bench_support.h"
#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_sort.h"

#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

benchsupport::TimeRecordDatabase& listFixture()
{
    static benchsupport::TimeRecordDatabase made(true);
    return made;
}

/// The identifiers of the visible records, as the list keeps its rows.
QStringList visibleIds(const CHourloomDoc& doc)
{
    QStringList ids;
    ids.reserve(doc.GetVisibleRecords().size());
    for (const CVORec* record : doc.GetVisibleRecords()) {
        ids.append(record->GetId());
    }
    return ids;
}

/// The rows' records looked up by identifier and sorted by one column, ascending.
double sortMilliseconds(const CHourloomDoc& doc, const QStringList& ids, int columnId)
{
    std::vector<int> order;
    const double milliseconds = MillisecondsOf([&] {
        std::vector<const CVORec*> records;
        records.reserve(static_cast<size_t>(ids.size()));
        for (const QString& id : ids) {
            records.push_back(doc.FindRecord(id));
        }
        order = listsort::SortOrder(records, columnId, true);
    });
    if (order.size() != static_cast<size_t>(kRecords)) {
        qFatal("sorted rows: %zu", order.size());
    }
    benchmark::DoNotOptimize(order.data());
    return milliseconds;
}

void BM_RecordListSortAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = listFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline byDate;
    TimesAgainstBaseline byClient;
    TimesAgainstBaseline byDuration;
    const std::pair<int, TimesAgainstBaseline*> sorts[] = {
        {0, &byDate}, {4, &byClient}, {1, &byDuration}};
    for (auto _ : state) {
        double iteration = 0;
        for (const auto& [columnId, times] : sorts) {
            const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
            doc.SetTimeFilter(TimeRecordFilter());
            const QStringList ids = visibleIds(doc);
            if (ids.size() != kRecords) {
                state.SkipWithError("the load missed records");
                return;
            }
            loads.push_back(load);
            times->Add(sortMilliseconds(doc, ids, columnId), load);
            iteration += load;
        }
        state.SetIterationTime(iteration / 1000);
    }
    if (loads.empty()) {
        return;
    }
    state.counters["load_ms"] = benchsupport::Median(loads);
    byDate.Report(state, "date", "load", 0.2);
    byClient.Report(state, "client", "load", 0.2);
    byDuration.Report(state, "duration", "load", 0.2);
}

/// The program's configuration with its default list columns, in a settings file of its own.
struct ListConfiguration {
    ListConfiguration()
        : config(RegistryProfile(RegistryStore(dir.filePath(QStringLiteral("HourloomKQ.ini"))),
                                 QStringLiteral("Quillbrook\\HourloomKQ")),
                 GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456))
    {
        SetAppCfg(&config);
    }
    ~ListConfiguration() { SetAppCfg(nullptr); }

    QTemporaryDir dir;
    CHLMAppCfg config;
};

/// What the details view asks of one screen: every role its cells paint with, for 50 rows and
/// every column, starting at `first`.
qint64 screenPass(const RecordListModel& model, int first)
{
    constexpr int kScreenRows = 50;
    qint64 characters = 0;
    for (int row = first; row < first + kScreenRows; ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            characters += model.data(cell, Qt::DisplayRole).toString().size();
            characters += model.data(cell, RecordListModel::ImageRole).toInt();
            characters += model.data(cell, Qt::TextAlignmentRole).toInt();
            characters += model.data(cell, RecordListModel::CheckedRole).toBool() ? 1 : 0;
        }
    }
    return characters;
}

/// Building the list's rows from the visible records and one screen of cells, against the load
/// of the same repetition. The list keeps one model for the program's life, so a rebuild reuses
/// the rows' memory; the first build, on a new model, also pays for that memory, whose size per
/// record the counters give.
void BM_RecordListRowsAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = listFixture().doc;
    ListConfiguration configuration;
    RecordListModel list(doc);
    list.ApplyColumns();
    TimesAgainstBaseline rebuilds;
    TimesAgainstBaseline firstBuilds;
    TimesAgainstBaseline screen;
    double rowBytes = 0;
    int repetition = 0;
    for (auto _ : state) {
        list.ClearRows();
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        rebuilds.Add(MillisecondsOf([&list] { list.Rebuild(); }), load);

        RecordListModel first(doc);
        first.ApplyColumns();
        malloc_trim(0);
        const qint64 before = benchsupport::HeapInUse();
        firstBuilds.Add(MillisecondsOf([&first] { first.Rebuild(); }), load);
        rowBytes = static_cast<double>(benchsupport::HeapInUse() - before) / kRecords;
        if (list.rowCount() != kRecords || first.rowCount() != kRecords ||
            list.columnCount() < 10) {
            state.SkipWithError("the rows or the columns are missing");
            break;
        }
        // Each repetition shows another part of the list, as scrolling does.
        const int top = (++repetition * 7919) % (kRecords - 50);
        qint64 shown = 0;
        screen.Add(MillisecondsOf([&] { shown = screenPass(list, top); }), load);
        benchmark::DoNotOptimize(shown);
        state.SetIterationTime(load / 1000);
    }
    rebuilds.Report(state, "rows", "load", 0.05);
    firstBuilds.Report(state, "first_rows", "load");
    screen.Report(state, "screen", "load", 0.002);
    benchsupport::ReportAgainstGoal(state, "row_bytes_per_record", rowBytes, 48);
    state.counters["columns"] = list.columnCount();
}

BENCHMARK(BM_RecordListRowsAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

BENCHMARK(BM_RecordListSortAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
