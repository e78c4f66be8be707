// The document over 100,000 stored time records: loading them in one row array and row by row,
// narrowing the visible list to one month and to one client, and ordering it by date and by
// client. Compare with the raw SQLite reads of the data-access benchmark.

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

#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 100000;
constexpr int kClients = 200;

/// A progress window that shows nothing.
class QuietProgress final : public ProgressWindow {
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

/// An SQLite database with the time table holding kRecords records spread over three years
/// and 200 clients, its manager installed as the program's, and a document.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CVOSrcMgr> manager;
    CHourloomDoc doc;

    Fixture()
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

    ~Fixture() { SetAppDataSrcMgr(nullptr); }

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
            record.m_strClient = QStringLiteral("Client %1 Ltd").arg(next() % kClients);
            record.m_strProject = QStringLiteral("Project %1").arg(next() % 40);
            record.m_strTask = QStringLiteral("Task %1").arg(next() % 12);
            record.m_strCurrency = QStringLiteral("USD");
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

Fixture& fixture()
{
    static Fixture made;
    return made;
}

/// The document loaded and showing every record.
CHourloomDoc& loadedDocument()
{
    CHourloomDoc& doc = fixture().doc;
    if (doc.GetCache().GetCount() != kRecords) {
        doc.LoadRecords(0, 0);
    }
    doc.SetTimeFilter(TimeRecordFilter());
    return doc;
}

void BM_DocumentLoadBulk(benchmark::State& state)
{
    CHourloomDoc& doc = fixture().doc;
    int loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.GetCache().RemoveAll();
        state.ResumeTiming();
        loaded = doc.LoadRecordsBulk(0, 0);
    }
    if (!loaded) {
        state.SkipWithError("the bulk loader gave up");
    }
    if (doc.GetCache().GetCount() != kRecords) {
        state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

/// The whole reload as a refresh runs it: the cache emptied, then the bulk loader.
void BM_DocumentLoadRecords(benchmark::State& state)
{
    CHourloomDoc& doc = fixture().doc;
    for (auto _ : state) {
        doc.LoadRecords(0, 0);
    }
    if (doc.GetCache().GetCount() != kRecords) {
        state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_DocumentLoadByRow(benchmark::State& state)
{
    CHourloomDoc& doc = fixture().doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc.GetCache().RemoveAll();
        state.ResumeTiming();
        doc.LoadRecordsByRow(0, 0);
    }
    if (doc.GetCache().GetCount() != kRecords) {
        state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void filterBy(benchmark::State& state, const TimeRecordFilter& filter)
{
    CHourloomDoc& doc = loadedDocument();
    for (auto _ : state) {
        doc.SetTimeFilter(filter);
        benchmark::DoNotOptimize(doc.GetVisibleRecords().data());
    }
    state.counters["visible"] = static_cast<double>(doc.GetVisibleRecords().size());
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_DocumentFilterByMonth(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.SetPeriod(RecordQuery::kMonth); // the clock is pinned to May 2003
    filterBy(state, filter);
}

void BM_DocumentFilterByClient(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.m_strClient = QStringLiteral("client 17 ltd");
    filterBy(state, filter);
}

void sortBy(benchmark::State& state, quint32 column)
{
    CHourloomDoc& doc = loadedDocument();
    CTRecordComparator comparator;
    comparator.append({column, SortOrderSpec::kAscending});
    for (auto _ : state) {
        state.PauseTiming();
        SortableRecCol list(doc.GetVisibleRecords().begin(), doc.GetVisibleRecords().end());
        state.ResumeTiming();
        MergeSortRecords(list, comparator, 0, list.size() - 1);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_DocumentSortByDate(benchmark::State& state)
{
    sortBy(state, sortcol::kDate);
}

void BM_DocumentSortByClient(benchmark::State& state)
{
    sortBy(state, sortcol::kTimeClient);
}

BENCHMARK(BM_DocumentLoadBulk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentLoadRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentLoadByRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentFilterByMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentFilterByClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSortByClient)->Unit(benchmark::kMillisecond);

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
        return std::make_unique<QuietProgress>();
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetProgressFactory({});
    SetClock(nullptr);
    return 0;
}
