#pragma once

// What the benchmark programs share: the program's services set up as it runs them, and an
// SQLite database of stored time records with a document over it.

#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/values/build_variant.h"
#include "data_access/data_source_manager.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace benchsupport {

inline constexpr int kRecords = 100000;
inline constexpr int kClients = 200;

/// An SQLite database whose time table holds `count` (kRecords) records spread over three years
/// and kClients clients, with subprojects and notes filled, its manager installed as the
/// program's, and a document over it. With `mixedCaseClients` half the clients are written in
/// capitals, so a sort by client folds case as it does for users.
struct TimeRecordDatabase {
    explicit TimeRecordDatabase(bool mixedCaseClients = false, int count = kRecords);
    /// The same records in a new database on a PostgreSQL server, named by the program's
    /// connection text of it.
    explicit TimeRecordDatabase(const QString& serverText);
    ~TimeRecordDatabase();
    TimeRecordDatabase(const TimeRecordDatabase&) = delete;
    TimeRecordDatabase& operator=(const TimeRecordDatabase&) = delete;

    QTemporaryDir dir;
    QString file; ///< the database file; empty for a server database
    std::unique_ptr<CVOSrcMgr> manager;
    CHourloomDoc doc;

private:
    void Open(const QString& locator, const QString& type);
    void Fill(bool mixedCaseClients, int count);
};

/// The time-record database of TimeRecordDatabase made once per program, with the archive
/// table beside the active one, for benchmarks that move or copy records between them.
TimeRecordDatabase& TimeRecordDatabaseWithArchive();

/// Adds `count` time records to the time table of `manager`'s database in one transaction: the
/// same records in every run, spread over three years and kClients clients, with subprojects and
/// notes filled (with `mixedCaseClients`, half the clients written in capitals).
void FillTimeRecords(CVOSrcMgr& manager, int count, bool mixedCaseClients = false);

/// The summary report by client and project, with the amount and effective hours summed, over
/// every record `doc` shows.
ReportDefinition SummaryByClientAndProject(const CHourloomDoc& doc);

/// Runs `statement` through `manager`; a statement that fails ends the program with its reason.
void RunSql(CVOSrcMgr& manager, const QString& statement);
/// Loads the active time records into `doc` with no filter; their identifiers in list order.
UnivDataRefCol LoadActiveTimeRecords(CHourloomDoc& doc);

/// What a program's `main` does: loads the resource library, sets US English and a fixed clock
/// (13 May 2003, noon), makes progress windows show nothing, and runs the registered benchmarks
/// with `argc`/`argv`. `widgets` makes a widget application (offscreen) instead of a core one.
/// The exit status: 1 when the resource library does not load, else 0.
int RunBenchmarks(int argc, char** argv, bool widgets);

/// The wall-clock time `work` takes, in milliseconds.
template <class Work>
double MillisecondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values);

/// Bytes the heap and the record pools hold now.
qint64 HeapInUse();

/// The times of one measured path in every repetition, each with its ratio to the baseline
/// measured in the same repetition.
struct TimesAgainstBaseline {
    std::vector<double> milliseconds;
    std::vector<double> ratios;

    void Add(double pathMs, double baselineMs);
    /// Counters `<name>_ms` (median), `<name>/<baseline>` (median ratio), its `_min` and `_max`
    /// over the repetitions and, with a goal, `_goal` and `_missed` as ReportRatio gives them.
    void Report(benchmark::State& state, const std::string& name, const std::string& baseline,
                std::optional<double> goal = std::nullopt) const;
};

/// Counters `<ratio>` (the median of `ratios`), its `_min` and `_max`; nothing when no ratio
/// was measured. A goal is the highest median the path is held to: it is printed as `_goal`,
/// and a median above it adds `_missed` = 1, so a missed goal is never read as a met one.
/// Without a goal the ratio is shown for comparison only.
void ReportRatio(benchmark::State& state, const std::string& ratio,
                 const std::vector<double>& ratios, std::optional<double> goal = std::nullopt);

/// Counters `<name>` (`value`), `<name>_goal` and, when `value` is above the goal,
/// `<name>_missed` = 1.
void ReportAgainstGoal(benchmark::State& state, const std::string& name, double value, double goal);

/// Makes the shared engines run as the handheld program's for its lifetime.
class HandheldVariant {
public:
    HandheldVariant() { SetBuildVariant(BuildVariant::Handheld); }
    ~HandheldVariant() { SetBuildVariant(BuildVariant::Desktop); }
    HandheldVariant(const HandheldVariant&) = delete;
    HandheldVariant& operator=(const HandheldVariant&) = delete;
};

} // namespace benchsupport
