// The context tree over 100,000 loaded time records grouped by client, project and subproject
// (200 × 40 × 6 texts, so about 56,000 nodes): building the tree from the visible records, and
// a click on one client's node, which narrows the time filter and has the document rebuild its
// visible list from every cached record. Both run through the tree view as the program runs
// them; the notice the click then sends goes nowhere here, as what the other views do with it
// is theirs to measure. The counters give each path's median and its ratio to the load of the
// same repetition (median, lowest, highest), and for scale the time it takes only to read the
// three texts of every record.

#include "bench/bench_support.h"
#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "shell/context_tree/context_tree_model.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/record_list/record_list_view.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

/// The program's configuration with the tree's default levels less the task: client, project,
/// subproject.
struct ThreeLevelConfiguration {
    ThreeLevelConfiguration()
        : config(RegistryProfile(RegistryStore(dir.filePath(QStringLiteral("HourloomKQ.ini"))),
                                 QStringLiteral("Quillbrook\\HourloomKQ")),
                 GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456))
    {
        CColSet& tree = *config.GetTreeColSet();
        tree.SetDefaults();
        const CColInfo task = tree.GetTimeColumnAtPosition(4);
        tree.UpdateTimeColumnAtPosition(task.name, task.width, 4, 0);
        SetAppCfg(&config);
    }
    ~ThreeLevelConfiguration() { SetAppCfg(nullptr); }

    QTemporaryDir dir;
    CHLMAppCfg config;
};

/// The main window as far as the tree needs it: its notices reach no other view.
class SilentHost : public RecordListHost, public UpdateBroadcast {
public:
    UpdateBroadcast& ListBroadcast() override { return *this; }
    void EditRecord(const QString&) override {}
    void ShowTrayIcon(int) override {}
    QAction* CommandAction(int) override { return nullptr; }
    void UpdateCommandStates() override {}
    bool IsActiveView(const QWidget*) const override { return false; }
    void BroadcastUpdate(QObject*, int, const VORecPtrCol*) override {}
    void UpdateAllViews(QObject*, int, const VORecPtrCol*) override {}
};

void BM_ContextTreeAgainstLoad(benchmark::State& state)
{
    static benchsupport::TimeRecordDatabase fixture;
    CHourloomDoc& doc = fixture.doc;
    ThreeLevelConfiguration configuration;
    SilentHost host;
    CDataTreeView tree(doc, host);
    ContextTreeModel& model = tree.Model();
    TimesAgainstBaseline builds;
    TimesAgainstBaseline clicks;
    TimesAgainstBaseline reads;
    int nodes = 0;
    int clientRecords = 0;
    int repetition = 0;
    for (auto _ : state) {
        tree.OnUpdate(nullptr, HINT_RECORDS_UNLOADED, nullptr);
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        builds.Add(MillisecondsOf([&tree] { tree.RebuildTree(); }), load);
        // The least any grouping pays: reading the three level texts of every visible record.
        quintptr seen = 0;
        reads.Add(MillisecondsOf([&doc, &seen] {
                      for (const CVORec* record : doc.GetVisibleRecords()) {
                          const auto& time = static_cast<const CTRecord&>(*record);
                          seen += quintptr(time.m_strClient.constData()) +
                                  quintptr(time.m_strProject.constData()) +
                                  quintptr(time.m_strSubproject.constData());
                      }
                  }),
                  load);
        benchmark::DoNotOptimize(seen);
        if (model.Levels().time.size() != 3) {
            state.SkipWithError("the tree does not have three levels");
            return;
        }
        nodes = 0;
        const QModelIndex root = model.RootIndex();
        for (int client = 0; client < model.rowCount(root); ++client) {
            const QModelIndex clientNode = model.index(client, 0, root);
            nodes += 1 + model.rowCount(clientNode);
            for (int project = 0; project < model.rowCount(clientNode); ++project)
                nodes += model.rowCount(model.index(project, 0, clientNode));
        }

        // Each repetition clicks another client, as a user does.
        const QModelIndex client = model.index((++repetition * 37) % model.rowCount(root), 0, root);
        clientRecords = client.data(ContextTreeModel::CountRole).toInt();
        clicks.Add(MillisecondsOf([&] {
                       tree.selectionModel()->select(client, QItemSelectionModel::ClearAndSelect);
                   }),
                   load);
        if (doc.GetVisibleRecords().size() != clientRecords || clientRecords == 0 ||
            doc.GetTimeFilter().m_strClient != client.data().toString()) {
            state.SkipWithError("the click did not filter to the client");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    builds.Report(state, "build", "load", 0.1);
    clicks.Report(state, "click", "load", 0.1);
    reads.Report(state, "read_texts", "load");
    state.counters["nodes"] = nodes;
    state.counters["client_records"] = clientRecords;
}

BENCHMARK(BM_ContextTreeAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
