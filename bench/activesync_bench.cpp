// The device link with the desktop database of 10,000 time and 2,000 expense records, each
// path against a raw copy of the desktop database file forced to the disk (read whole, written
// whole, fsync), measured in the same repetition:
//
//   the set-up copy onto the device (a new device database made beside the old one, filled,
//   forced to the disk and put in its place, registered, its record written)   goal <= 8x
//   a synchronisation with 1 % of the records changed, half on each side      goal <= 5x
//   a synchronisation with nothing changed                                     goal <= 4x
//
// and a synchronisation of 100 records changed on the desktop after 50 such, against one
// after a single such: the write-ahead logs they leave must not slow it   goal <= 1.2x
//
// and Sync Now as the user meets it: the sync manager started as a program (hl-wcesmgr
// /syncnow), synchronising with 1 % of the records changed and ending, against the copy of
// both database files by cp and their forcing to the disk by sync, both as processes, in
// turn in each repetition                                                     goal <= 5x
//
// and, for scale, the reading of every listed row of both sides through the data-access
// library and nothing else, below which no synchronisation that compares the rows can go.

#include "bench/bench_support.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "platform/activesync/ado_filter.h"
#include "platform/activesync/sync_engine.h"
#include "platform/activesync/sync_manager_control.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/device_process.h"
#include "platform/registry_profile.h"
#include "tests/platform/activesync/sync_scene.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

constexpr int kTimeRecords = 10000;
constexpr int kExpenseRecords = 2000;
/// 1 % of the records, changed half on the desktop and half on the device.
constexpr int kChangedPerSide = (kTimeRecords + kExpenseRecords) / 200;

class KeepNothing : public SyncConflictSink {
public:
    bool Keep(const QString&, const QList<SyncConflict>&, QString&) override { return true; }
};

struct Link {
    QTemporaryDir dir;
    QString desktopFile;
    CVOLocator desktop;
    std::optional<Device> device;
    QString tableList;
    QStringList timeIds;
    KeepNothing conflicts;
};

QString TableListOf(CVORec& prototype, int kind)
{
    QString text = table_names::MakeTableName(kind);
    const _VORECCOL* schema = prototype.GetSchema();
    for (int i = 0; i < prototype.GetSchemaSize(); ++i)
        text += u'.' + QString::fromUtf8(schema[i].pszName);
    return text + QStringLiteral("..");
}

void FillDesktop(Link& link)
{
    CVOSrcMgr manager;
    manager.SetProfileFile(link.dir.filePath(QStringLiteral("profile.ini")));
    RegistryProfile profile(RegistryStore(link.dir.filePath(QStringLiteral("profile.ini"))),
                            QStringLiteral("Quillbrook\\HourloomKQ"));
    profile.WriteProfileString(QStringLiteral("DataSources"), QStringLiteral("MasterDbLocator"),
                               link.desktop.GetLocator());
    profile.WriteProfileString(QStringLiteral("DataSources"), QStringLiteral("MasterDbType"),
                               QStringLiteral("Microsoft Access 2000 (Jet 4.0)"));
    CVOSrcMgr::eActionDisposition disposition{};
    CVOSrcMgr::eActionDisposition source{};
    CTRecord time;
    CERecord expense;
    CPRecord item;
    CDRecord dependency;
    const std::pair<int, CVORec*> tables[] = {{table_names::kTime, &time},
                                              {table_names::kExpense, &expense},
                                              {table_names::kPulldownItems, &item},
                                              {table_names::kDependencies, &dependency}};
    if (!manager.InitDataSrc(disposition, source))
        qFatal("desktop database: %s", qPrintable(manager.GetLastErrorInfo()));
    for (const auto& [kind, prototype] : tables) {
        if (manager.InitDataSrcTable(table_names::MakeTableName(kind), *prototype) != 1)
            qFatal("table: %s", qPrintable(manager.GetLastErrorInfo()));
        link.tableList += TableListOf(*prototype, kind);
    }
    CVOConnection& connection = *manager.GetConnection();
    connection.Connect();
    VOTransaction transaction(connection);
    manager.OpenTable(table_names::MakeTableName(table_names::kTime), 1);
    for (int i = 0; i < kTimeRecords; ++i) {
        time.GenUnique();
        link.timeIds.append(time.GetId());
        time.m_Date.Set(1 + i % 12, 1 + i % 28, 2001 + i % 3);
        time.m_strClient = QStringLiteral("Client %1 Ltd").arg(i % 200);
        time.m_strProject = QStringLiteral("Project %1").arg(i % 40);
        time.m_strTask = QStringLiteral("Task %1").arg(i % 12);
        time.m_strNote = QStringLiteral("Call %1: agreed the next steps").arg(i);
        time.SetBillable(true);
        time.SetStartTime(1 + i % 12, i % 60, i % 2 == 1);
        time.SetDuration(i % 8, i % 60, false);
        time.SetRate(static_cast<float>(40 + i % 80));
        if (!manager.Insert(time) || !manager.Update())
            qFatal("insert: %s", qPrintable(manager.GetLastErrorInfo()));
    }
    manager.OpenTable(table_names::MakeTableName(table_names::kExpense), 1);
    for (int i = 0; i < kExpenseRecords; ++i) {
        expense.GenUnique();
        expense.m_Date.Set(1 + i % 12, 1 + i % 28, 2002);
        expense.m_strClient = QStringLiteral("Client %1 Ltd").arg(i % 200);
        expense.m_strDescription = QStringLiteral("Travel");
        expense.m_fAmount = static_cast<float>(i % 500) + 0.25f;
        expense.m_strNote = QStringLiteral("Receipt number %1").arg(i);
        if (!manager.Insert(expense) || !manager.Update())
            qFatal("insert: %s", qPrintable(manager.GetLastErrorInfo()));
    }
    manager.GetActiveSet()->Close();
    transaction.Commit();
}

/// The shared desktop database and device; the manager that filled the database is gone, so
/// the whole database is in its file.
Link& TheLink()
{
    static Link link;
    static const bool made = [] {
        link.desktopFile = link.dir.filePath(QStringLiteral("desktop.mdb"));
        link.desktop =
            CVOLocator(CVOLocator::AccessLocatorText(link.desktopFile), eADODbAccess2000);
        FillDesktop(link);
        QString error;
        link.device =
            syncscene::MakeInstalledDevice(link.dir.filePath(QStringLiteral("device")), error);
        if (!link.device)
            qFatal("device: %s", qPrintable(error));
        qputenv(kDeviceRootVariable, QFile::encodeName(link.device->Root()));
        return true;
    }();
    Q_UNUSED(made);
    return link;
}

/// The baseline: the desktop database file read whole, written whole and forced to the disk.
void RawCopyAndSync(const QString& from, const QString& to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) ||
        !target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("raw copy of %s", qPrintable(from));
    const QByteArray bytes = source.readAll();
    if (target.write(bytes) != bytes.size() || !target.flush() || ::fsync(target.handle()) != 0)
        qFatal("raw copy to %s", qPrintable(to));
}

qint32 CopyToDevice(Link& link, QString& error)
{
    const DesktopToDeviceRequest request{link.desktop,   QStringLiteral("Quillbrook\\HourloomKQ"),
                                         link.tableList, true,
                                         true,           syncscene::kDeviceDatabase};
    return DesktopToDevice(request, error);
}

DatabaseSyncResult Synchronise(Link& link)
{
    TableListError listError = TableListError::None;
    const DatabaseSyncRequest request{
        *link.device,
        syncscene::kDeviceDatabase,
        ParseTableList(link.tableList, listError).value(),
        link.desktop,
        MaskLocatorPassword(link.desktop.GetLocator()),
        SyncRecordFile(link.device->Id(), syncscene::kDeviceDatabase)};
    return SynchroniseDatabase(request, SyncOptions{&link.conflicts, {}, {}});
}

/// Changes the client of `count` time records on the side `locator`, from the `first`th on,
/// `step` apart.
void ChangeSide(Link& link, const CVOLocator& locator, int round, int first, int count, int step)
{
    const QString sql = QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = ?")
                            .arg(table_names::MakeTableName(table_names::kTime));
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    connection.Connect();
    VOTransaction transaction(connection);
    for (int i = 0; i < count; ++i) {
        const QString id = link.timeIds[(first + i * step) % link.timeIds.size()];
        connection.Execute(sql, adOpenForwardOnly, adLockReadOnly,
                           {QStringLiteral("Client changed in round %1").arg(round), id});
    }
    transaction.Commit();
}

/// Changes the client of kChangedPerSide time records on each side, others on each.
void ChangeBothSides(Link& link, int round)
{
    const CVOLocator sides[] = {link.desktop, syncscene::DeviceLocator(*link.device)};
    for (int side = 0; side < 2; ++side)
        ChangeSide(link, sides[side], round, round * 2 * kChangedPerSide + side * kChangedPerSide,
                   kChangedPerSide, 1);
}

void Report(benchmark::State& state, const TimesAgainstBaseline& times, const std::string& name,
            double goal)
{
    times.Report(state, name, "raw_copy_fsync", goal);
    state.SetLabel("goal <= " + std::to_string(static_cast<int>(goal)) + "x raw copy + fsync");
}

void BM_SetUpCopyAgainstRawCopy(benchmark::State& state)
{
    Link& link = TheLink();
    const QString raw = link.dir.filePath(QStringLiteral("raw.copy"));
    TimesAgainstBaseline copies;
    for (auto _ : state) {
        const double baseline = MillisecondsOf([&] { RawCopyAndSync(link.desktopFile, raw); });
        QString error;
        qint32 result = 0;
        copies.Add(MillisecondsOf([&] { result = CopyToDevice(link, error); }), baseline);
        if (result != 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(baseline / 1000);
    }
    Report(state, copies, "setup_copy", 8);
}

void RunSyncs(benchmark::State& state, bool change, const std::string& name, double goal)
{
    Link& link = TheLink();
    QString error;
    if (CopyToDevice(link, error) != 0) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QString raw = link.dir.filePath(QStringLiteral("raw.copy"));
    TimesAgainstBaseline syncs;
    int round = 0;
    for (auto _ : state) {
        if (change)
            ChangeBothSides(link, ++round);
        const double baseline = MillisecondsOf([&] { RawCopyAndSync(link.desktopFile, raw); });
        DatabaseSyncResult result;
        syncs.Add(MillisecondsOf([&] { result = Synchronise(link); }), baseline);
        if (!result.Succeeded() || (change && result.counts.Changes() != 2 * kChangedPerSide) ||
            (!change && result.counts.Changes() != 0)) {
            state.SkipWithError(result.Succeeded() ? "unexpected counts"
                                                   : qPrintable(result.errorText));
            return;
        }
        state.SetIterationTime(baseline / 1000);
    }
    Report(state, syncs, name, goal);
}

/// What no synchronisation can go below: every listed row of both sides read once through the
/// data-access library, nothing compared or written.
void BM_ReadBothSidesAgainstRawCopy(benchmark::State& state)
{
    Link& link = TheLink();
    QString error;
    if (CopyToDevice(link, error) != 0) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    TableListError listError = TableListError::None;
    const QList<SyncTable> tables = ParseTableList(link.tableList, listError).value();
    const QString raw = link.dir.filePath(QStringLiteral("raw.copy"));
    TimesAgainstBaseline reads;
    for (auto _ : state) {
        const double baseline = MillisecondsOf([&] { RawCopyAndSync(link.desktopFile, raw); });
        reads.Add(
            MillisecondsOf([&] {
                for (CVOLocator side : {link.desktop, syncscene::DeviceLocator(*link.device)}) {
                    CVOConnection connection(side);
                    connection.Connect();
                    for (const SyncTable& table : tables) {
                        CVORecordset set(connection);
                        set.Open(QStringLiteral("SELECT %1 FROM %2")
                                     .arg(table.fields.join(u','), table.name),
                                 adOpenForwardOnly, adLockReadOnly, adCmdText);
                        for (int count = 0; !set.IsEOF(); set.MoveNext())
                            benchmark::DoNotOptimize(set.CurrentRowValues(count));
                    }
                }
            }),
            baseline);
        state.SetIterationTime(baseline / 1000);
    }
    // The floor of a synchronisation with nothing changed, held to that synchronisation's goal.
    reads.Report(state, "read_both_sides", "raw_copy_fsync", 4);
}

void BM_SyncOnePercentChangedAgainstRawCopy(benchmark::State& state)
{
    RunSyncs(state, true, "sync_1pct_changed", 5);
}

void BM_SyncNothingChangedAgainstRawCopy(benchmark::State& state)
{
    RunSyncs(state, false, "sync_unchanged", 4);
}

/// Sync Now after 50 synchronisations that each copied 100 records changed on the desktop to
/// the device, against Sync Now after one such: the logs they leave must not make later ones
/// slower. Each repetition starts from a new copy; the 2nd to 6th runs are measured against
/// the 51st to 55th, in pairs.
void BM_SyncAfterFiftyChangingRunsAgainstAfterOne(benchmark::State& state)
{
    constexpr int kChanged = 100;
    constexpr int kMeasured = 5;
    Link& link = TheLink();
    TimesAgainstBaseline syncs;
    int round = 10000;
    for (auto _ : state) {
        QString error;
        if (CopyToDevice(link, error) != 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        std::vector<double> times;
        for (int run = 1; run <= 50 + kMeasured; ++run) {
            // Spread over the table, as a user's changes are.
            ++round;
            ChangeSide(link, link.desktop, round, round * 7, kChanged, 97);
            DatabaseSyncResult result;
            times.push_back(MillisecondsOf([&] { result = Synchronise(link); }));
            if (!result.Succeeded() || result.counts != SyncCounts{kChanged, 0, 0, 0, 0}) {
                state.SkipWithError(result.Succeeded() ? "unexpected counts"
                                                       : qPrintable(result.errorText));
                return;
            }
        }
        for (int i = 0; i < kMeasured; ++i)
            syncs.Add(times[50 + i], times[1 + i]);
        state.SetIterationTime(times[1] / 1000);
    }
    syncs.Report(state, "sync_after_50_runs", "sync_after_1_run", 1.2);
    state.SetLabel("goal <= 1.2x Sync Now after 1 changing run");
}

/// Runs `program` with `arguments` to its end; false when it did not start or did not end well.
bool RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

/// The client of the time record `id` on the database of `locator`.
QString ClientOf(const CVOLocator& locator, const QString& id)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    connection.Connect();
    CVORecordset set(connection);
    set.Open(QStringLiteral("SELECT FLD_CLIENT FROM %1 WHERE FLD_GUID = '%2'")
                 .arg(table_names::MakeTableName(table_names::kTime), id),
             adOpenForwardOnly, adLockReadOnly, adCmdText);
    int count = 0;
    return set.IsEOF() ? QString() : set.CurrentRowValues(count)[0].toString();
}

void BM_SyncNowProgramAgainstCopyOfBothFiles(benchmark::State& state)
{
    Link& link = TheLink();
    QString error;
    // The manager finds the desktop database as the program describes it in the user's hive.
    if (!syncscene::DescribeDataSource(link.desktop, error) || CopyToDevice(link, error) != 0 ||
        !RegisterOwnSyncManager()) {
        state.SkipWithError(error.isEmpty() ? "the sync manager cannot be registered"
                                            : qPrintable(error));
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString deviceFile = syncscene::DeviceLocator(*link.device).GetDbName();
    const QString raw = link.dir.filePath(QStringLiteral("raw"));
    QDir().mkpath(raw);
    const QStringList copies{raw + QStringLiteral("/desktop.copy"),
                             raw + QStringLiteral("/device.copy")};
    TimesAgainstBaseline syncs;
    std::vector<double> baselines;
    int round = 1000;
    for (auto _ : state) {
        ChangeBothSides(link, ++round);
        const double baseline = MillisecondsOf([&] {
            if (!RunProgram(QStringLiteral("cp"), {link.desktopFile, copies[0]}) ||
                !RunProgram(QStringLiteral("cp"), {deviceFile, copies[1]}) ||
                !RunProgram(QStringLiteral("sync"), copies))
                qFatal("cp or sync failed");
        });
        bool ran = false;
        syncs.Add(MillisecondsOf([&] {
                      ran = RunProgram(OwnSyncManagerPath(), {QStringLiteral("/syncnow")});
                  }),
                  baseline);
        baselines.push_back(baseline);
        // Each side's first change of this round is on the other side now.
        const int first = (round * 2 * kChangedPerSide) % link.timeIds.size();
        const QString fromDesktop = link.timeIds[first];
        const QString fromDevice = link.timeIds[(first + kChangedPerSide) % link.timeIds.size()];
        const QString changed = QStringLiteral("Client changed in round %1").arg(round);
        if (!ran || ClientOf(syncscene::DeviceLocator(*link.device), fromDesktop) != changed ||
            ClientOf(link.desktop, fromDevice) != changed) {
            state.SkipWithError(ran ? "the changes did not go across" : "hl-wcesmgr failed");
            return;
        }
        state.SetIterationTime(baseline / 1000);
    }
    state.counters["cp_sync_ms"] = benchsupport::Median(baselines);
    syncs.Report(state, "syncnow_program", "cp_sync", 5);
    state.SetLabel("goal <= 5x cp of both files + sync");
}

BENCHMARK(BM_SetUpCopyAgainstRawCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_ReadBothSidesAgainstRawCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_SyncOnePercentChangedAgainstRawCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_SyncNothingChangedAgainstRawCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_SyncAfterFiftyChangingRunsAgainstAfterOne)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_SyncNowProgramAgainstCopyOfBothFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    // The desktop's settings, synchronisation records and locks of this run alone.
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        qputenv(variable, QFile::encodeName(folder));
    }
    return benchsupport::RunBenchmarks(argc, argv, false);
}
