/*
 * Gives benchmark programs a prepared application, a database of generated time records and
 * counters for medians and ratios. RunBenchmarks creates the Qt application, and RunInApplication
 * installs resources, locale, clock and progress factory before the benchmarks run. A
 * TimeRecordDatabase writes a profile, opens its manager from it and fills the time table. It also
 * installs that manager for the whole program, so use one such object at a time.
 */
#include "bench/bench_support.h"

#include "core/records/record_pool.h"

#include <malloc.h>

#include "core/document/heap_policy.h"
#include "core/document/record_filters.h"
#include "core/records/data_source_mixin.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "platform/registry_profile.h"
#include "platform/resource_library.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace benchsupport {

namespace {

int RunInApplication(int argc, char** argv)
{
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
        return std::make_unique<HiddenProgressWindow>();
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetProgressFactory({});
    // The clock is a local of this function, so the pointer to it is withdrawn before the return.
    SetClock(nullptr);
    return 0;
}

} // namespace

TimeRecordDatabase::TimeRecordDatabase(bool mixedCaseClients, int count)
{
    file = QDir(dir.path()).filePath(QStringLiteral("bench.mdb"));
    Open(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;").arg(file),
         QStringLiteral("Microsoft Access 2000 (Jet 4.0)"));
    Fill(mixedCaseClients, count);
}

TimeRecordDatabase::TimeRecordDatabase(const QString& serverText)
{
    Open(serverText, QStringLiteral("Microsoft SQL Server 7.x/2000"));
    Fill(false, kRecords);
}

// The locator reaches the manager through a profile: it is written to registry.ini first, and the
// manager is pointed at that file before InitDataSrc runs. The table is set up only when that call
// succeeds.
void TimeRecordDatabase::Open(const QString& locator, const QString& type)
{
    const QString profile = QDir(dir.path()).filePath(QStringLiteral("registry.ini"));
    RegistryProfile store(RegistryStore(profile), QStringLiteral("Quillbrook\\HourloomKQ"));
    store.WriteProfileString("DataSources", "MasterDbLocator", locator);
    store.WriteProfileString("DataSources", "MasterDbType", type);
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
}

// The body runs before the members are destroyed, so the manager is uninstalled before it is
// freed. After that doc goes first, then manager, and dir with its files last.
TimeRecordDatabase::~TimeRecordDatabase()
{
    SetAppDataSrcMgr(nullptr);
}

void TimeRecordDatabase::Fill(bool mixedCaseClients, int count)
{
    FillTimeRecords(*manager, count, mixedCaseClients);
}

void FillTimeRecords(CVOSrcMgr& manager, int count, bool mixedCaseClients)
{
    CVOConnection& connection = *manager.GetConnection();
    connection.Connect();
    // All inserts share this transaction, which commits after the loop; a failed insert ends the
    // program through qFatal before that.
    VOTransaction transaction(connection);
    if (!manager.OpenTable(table_names::MakeTableName(0), 1)) {
        qFatal("open: %s", qPrintable(manager.GetLastErrorInfo()));
    }
    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed, wrapping at 32 bits. Its low bits repeat
    // after few steps, so the lowest 8 are dropped, which leaves values from 0 to 16777215. The
    // first call gives 13884438.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < count; ++i) {
        CTRecord record;
        record.GenUnique();
        // Offsets run from 0 to 1094 days, so dates lie between 1 January 2002 and 30 December
        // 2004. For the first record 13884438 % 1095 is 933, which is 22 July 2004.
        const QDate date = QDate(2002, 1, 1).addDays(next() % (3 * 365));
        record.m_Date.Set(date.month(), date.day(), date.year());
        // The extra number is drawn only with mixedCaseClients, so turning it on shifts the
        // sequence and changes client numbers and later fields too, not just the case.
        record.m_strClient = mixedCaseClients && next() % 2
                                 ? QStringLiteral("CLIENT %1 LTD").arg(next() % kClients)
                                 : QStringLiteral("Client %1 Ltd").arg(next() % kClients);
        record.m_strProject = QStringLiteral("Project %1").arg(next() % 40);
        record.m_strSubproject = QStringLiteral("Phase %1").arg(next() % 6);
        record.m_strTask = QStringLiteral("Task %1").arg(next() % 12);
        record.m_strCurrency = QStringLiteral("USD");
        record.m_strNote = QStringLiteral("Call %1: agreed the next steps").arg(next() % 9000);
        record.SetBillable(true);
        record.SetStartTime(static_cast<int>(next() % 12) + 1, static_cast<int>(next() % 60),
                            next() % 2 == 1);
        record.SetDuration(static_cast<int>(next() % 8), static_cast<int>(next() % 60), false);
        record.SetBreak(0, static_cast<int>(next() % 4) * 15);
        record.SetRate(static_cast<float>(40 + next() % 80));
        if (!manager.Insert(record) || !manager.Update()) {
            qFatal("insert: %s", qPrintable(manager.GetLastErrorInfo()));
        }
    }
    manager.GetActiveSet()->Close();
    transaction.Commit();
}

qint64 HeapInUse()
{
    // uordblks counts ordinary blocks in use and hblkhd the blocks malloc mapped on their own, so
    // neither includes the other and both are added.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd + RecordPool::MappedBytes());
}

// Sorting works on a copy, so the caller's order stays. The list must not be empty, or middle - 1
// would wrap; the reports here return before that. For 4, 1, 3, 2 the result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both lists grow together, so equal positions belong to one repetition. A path of 30 ms against
// 60 ms adds 0.5; baselineMs must be above zero.
void TimesAgainstBaseline::Add(double pathMs, double baselineMs)
{
    milliseconds.push_back(pathMs);
    ratios.push_back(pathMs / baselineMs);
}

void TimesAgainstBaseline::Report(benchmark::State& state, const std::string& name,
                                  const std::string& baseline, std::optional<double> goal) const
{
    if (ratios.empty()) {
        return;
    }
    state.counters[name + "_ms"] = Median(milliseconds);
    ReportRatio(state, name + "/" + baseline, ratios, goal);
}

// Ratios 0.4, 0.7 and 0.5 give a median of 0.5, _min 0.4 and _max 0.7; a goal of 0.5 is then met,
// since only a higher value counts as missed.
void ReportRatio(benchmark::State& state, const std::string& ratio,
                 const std::vector<double>& ratios, std::optional<double> goal)
{
    if (ratios.empty()) {
        return;
    }
    state.counters[ratio] = Median(ratios);
    state.counters[ratio + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[ratio + "_max"] = *std::max_element(ratios.begin(), ratios.end());
    if (goal) {
        ReportAgainstGoal(state, ratio, Median(ratios), *goal);
    }
}

void ReportAgainstGoal(benchmark::State& state, const std::string& name, double value, double goal)
{
    state.counters[name] = value;
    state.counters[name + "_goal"] = goal;
    if (value > goal) {
        state.counters[name + "_missed"] = 1;
    }
}

int RunBenchmarks(int argc, char** argv, bool widgets)
{
    // The heap as the program sets it up, so the figures are the program's.
    KeepLargeBlocksForReuse();
    if (widgets) {
        // Qt picks its platform plugin while QApplication is constructed, so the variable must be
        // set first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RunInApplication(argc, argv);
    }
    QCoreApplication app(argc, argv);
    return RunInApplication(argc, argv);
}

TimeRecordDatabase& TimeRecordDatabaseWithArchive()
{
    static TimeRecordDatabase made;
    // Both statics are initialised once, in this order, so the lambda finds made already filled.
    static const bool archive = [] {
        CTRecord prototype;
        return made.manager->InitDataSrcTable(table_names::MakeTableName(2), prototype) == 1;
    }();
    if (!archive)
        qFatal("archive table: %s", qPrintable(made.manager->GetLastErrorInfo()));
    return made;
}

ReportDefinition SummaryByClientAndProject(const CHourloomDoc& doc)
{
    ReportDefinition definition;
    definition.ReportType = ReportDefinition::kSummary;
    definition.Title = QStringLiteral("All hours");
    definition.CmpIds = {IdEnum::TimeClient, IdEnum::TimeProject};
    definition.SumIds = {IdEnum::TimeAmount, IdEnum::EffectiveDuration};
    definition.SortIds = {ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kAscending),
                          ReportSortKey(IdEnum::TimeProject, SortOrderSpec::kAscending)};
    // Takes the visible list as it stands, so the document must be loaded and its list rebuilt
    // first, as LoadActiveTimeRecords does.
    for (const CVORec* record : doc.GetVisibleRecords()) {
        definition.RecordGuids.append(record->GetId());
    }
    return definition;
}

void RunSql(CVOSrcMgr& manager, const QString& statement)
{
    // The statement is passed as an argument and not as the format, so a % in a LIKE pattern
    // prints unchanged.
    if (!manager.Query(statement, 1))
        qFatal("%s: %s", qPrintable(statement), qPrintable(manager.GetLastErrorInfo()));
}

UnivDataRefCol LoadActiveTimeRecords(CHourloomDoc& doc)
{
    // These globals are set before the load and keep their values after the return.
    g_nRecordKind = kRecordKindTime;
    g_nRecordSet = kRecordSetActive;
    doc.LoadRecords(0, 0);
    doc.SetTimeFilter(TimeRecordFilter());
    doc.RebuildVisibleList();
    UnivDataRefCol ids;
    for (const CVORec* record : doc.GetVisibleRecords())
        ids.append(record->GetId());
    return ids;
}

} // namespace benchsupport
