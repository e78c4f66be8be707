// Sorting 100,000 loaded time records by date and by client, against loading them: each
// repetition reloads the document, then sorts its visible records by keys computed once per
// record and, for reference, by comparing record pairs. The load, the sorts and their ratios
// are reported as medians over the repetitions, with the lowest and highest ratio seen.

#include "core/document/document.h"
#include "core/document/record_comparators.h"
#include "core/records/data_source_mixin.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "platform/registry_profile.h"
#include "platform/resource_library.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kClients = 200;

/// A progress window that shows nothing.
class SilentProgress final : public ProgressWindow {
public:
    bool BeginModal(const QString&, bool) override { return true; }
    void SetRange(int, int, int) override {}
    void SetCycling(bool) override {}
    int StepIt() override { return 0; }
    int SetPos(int) override { return 0; }
    void Show() override {}
    void Hide() override {}
    void PumpMessages(bool) override {}
    bool IsCancelled() const override { return false; }
    bool DestroyWindow() override { return true; }

protected:
    void ShowText(const QString&) override {}
};

/// An SQLite database whose time table holds kRecords records over three years and 200
/// clients, with subprojects and notes filled, its manager installed as the program's, and a
/// document.
struct SortFixture {
    QTemporaryDir dir;
    std::unique_ptr<CVOSrcMgr> manager;
    CHourloomDoc doc;

    SortFixture()
    {
        const QString profile = QDir(dir.path()).filePath(QStringLiteral("registry.ini"));
        const QString file = QDir(dir.path()).filePath(QStringLiteral("bench.mdb"));
        RegistryProfile store(RegistryStore(profile), QStringLiteral("Quillbrook\\HourloomKQ"));
        store.WriteProfileString(
            "DataSources", "MasterDbLocator",
            QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;").arg(file));
        store.WriteProfileString("DataSources", "MasterDbType",
                                 QStringLiteral("Microsoft Access 2000 (Jet 4.0)"));
        manager = std::make_unique<CVOSrcMgr>(QStringLiteral("hourloom"),
                                              QStringLiteral("Hourloom Data Source"));
        manager->SetProfileFile(profile);
        CVOSrcMgr::eActionDisposition disposition = CVOSrcMgr::eActionUndetermined;
        CVOSrcMgr::eActionDisposition source = CVOSrcMgr::eActionUndetermined;
        CTRecord prototype;
        if (!manager->InitDataSrc(disposition, source) ||
            !manager->InitDataSrcTable(table_names::MakeTableName(0), prototype)) {
            qFatal("bench database: %s", qPrintable(manager->GetLastErrorInfo()));
        }
        SetAppDataSrcMgr(manager.get());
        Fill();
    }

    ~SortFixture() { SetAppDataSrcMgr(nullptr); }

    void Fill()
    {
        CVOConnection& connection = *manager->GetConnection();
        connection.Connect();
        VOTransaction transaction(connection);
        if (!manager->OpenTable(table_names::MakeTableName(0), 1)) {
            qFatal("open: %s", qPrintable(manager->GetLastErrorInfo()));
        }
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFFFF;
        };
        for (int i = 0; i < kRecords; ++i) {
            CTRecord record;
            record.GenUnique();
            const QDate date = QDate(2002, 1, 1).addDays(next() % (3 * 365));
            record.m_Date.Set(date.month(), date.day(), date.year());
            // Clients in mixed letter case, so the sort folds case as it does for users.
            record.m_strClient = next() % 2
                                     ? QStringLiteral("Client %1 Ltd").arg(next() % kClients)
                                     : QStringLiteral("CLIENT %1 LTD").arg(next() % kClients);
            record.m_strProject = QStringLiteral("Project %1").arg(next() % 40);
            record.m_strSubproject = QStringLiteral("Phase %1").arg(next() % 6);
            record.m_strTask = QStringLiteral("Task %1").arg(next() % 12);
            record.m_strCurrency = QStringLiteral("USD");
            record.m_strNote = QStringLiteral("Worked through item %1 of the list").arg(next());
            record.SetStartTime(static_cast<int>(next() % 12) + 1, static_cast<int>(next() % 60),
                                next() % 2 == 1);
            record.SetDuration(static_cast<int>(next() % 8), static_cast<int>(next() % 60), false);
            if (!manager->Insert(record) || !manager->Update()) {
                qFatal("insert: %s", qPrintable(manager->GetLastErrorInfo()));
            }
        }
        manager->GetActiveSet()->Close();
        transaction.Commit();
    }
};

SortFixture& sortFixture()
{
    static SortFixture made;
    return made;
}

using Clock = std::chrono::steady_clock;

template <class Work>
double millisecondsOf(Work work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The times of one sort in every repetition, and its ratio to that repetition's load.
struct SortTimes {
    std::vector<double> milliseconds;
    std::vector<double> ratios;

    void Add(double sortMs, double loadMs)
    {
        milliseconds.push_back(sortMs);
        ratios.push_back(sortMs / loadMs);
    }
    void Report(benchmark::State& state, const char* name) const
    {
        const std::string prefix(name);
        state.counters[prefix + "_ms"] = median(milliseconds);
        state.counters[prefix + "/load"] = median(ratios);
        state.counters[prefix + "/load_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters[prefix + "/load_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
};

/// The visible records sorted by one column, ascending; by keys or by comparing pairs.
double sortMilliseconds(const CHourloomDoc& doc, quint32 column, bool pairwise)
{
    CTRecordComparator comparator;
    comparator.append({column, SortOrderSpec::kAscending});
    SortableRecCol list(doc.GetVisibleRecords().begin(), doc.GetVisibleRecords().end());
    if (list.size() != kRecords) {
        qFatal("visible records: %lld", static_cast<long long>(list.size()));
    }
    std::vector<const CVORec*> aux(static_cast<size_t>(list.size()));
    const double milliseconds = millisecondsOf([&] {
        if (pairwise) {
            MergeSortRange(list.data(), aux.data(), comparator, 0, list.size() - 1);
        } else {
            MergeSortRecords(list, comparator, 0, list.size() - 1);
        }
    });
    benchmark::DoNotOptimize(list.data());
    return milliseconds;
}

/// One iteration per repetition: reload, then every sort, so all see the same machine state.
void BM_SortAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = sortFixture().doc;
    std::vector<double> loads;
    SortTimes byDate;
    SortTimes byClient;
    SortTimes byDatePairwise;
    SortTimes byClientPairwise;
    for (auto _ : state) {
        const double load = millisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        loads.push_back(load);
        byDate.Add(sortMilliseconds(doc, sortcol::kDate, false), load);
        byClient.Add(sortMilliseconds(doc, sortcol::kTimeClient, false), load);
        byDatePairwise.Add(sortMilliseconds(doc, sortcol::kDate, true), load);
        byClientPairwise.Add(sortMilliseconds(doc, sortcol::kTimeClient, true), load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = median(loads);
    byDate.Report(state, "date");
    byClient.Report(state, "client");
    byDatePairwise.Report(state, "date_pairwise");
    byClientPairwise.Report(state, "client_pairwise");
}

BENCHMARK(BM_SortAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ResourceLibrary library;
    if (!library.Load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.ErrorString()));
        return 1;
    }
    SetResourceModule(library.Module());
    SetLocaleInfoSource(
        std::make_shared<QLocaleInfoSource>(QLocale(QLocale::English, QLocale::UnitedStates)));
    const SettableClock clock(QDateTime(QDate(2003, 5, 14), QTime(12, 0)));
    SetClock(&clock);
    SetProgressFactory([](QWidget*, const QString&, bool) -> std::unique_ptr<ProgressWindow> {
        return std::make_unique<SilentProgress>();
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetProgressFactory({});
    SetClock(nullptr);
    return 0;
}
