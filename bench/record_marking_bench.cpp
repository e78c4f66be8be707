// The bulk record commands over 100,000 stored time records: marking every record billed and
// moving 10,000 records to the archive, each against the same change made raw (prepared keyed
// statements per record through the SQLite C API: an update; a copy and a delete), in the same
// order and in one transaction, on a connection opened as the program opens its own and kept
// open with its statements prepared for every repetition (as the program keeps its own), with
// the document load of the same repetition beside them; and the next-period command with a month
// filter against the load. The commands run as the main window runs them, with a silent progress
// window; the change notices go to a receiver that does nothing, so the views' own rebuilds
// (measured by the record list benchmarks) are not counted here. Between repetitions the rows
// are put back by plain SQL, outside the timings.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "shell/commands/record_marking.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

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

/// A connection to the database file opened as the program opens its own.
sqlite3* RawOpen(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        qFatal("raw open: %s", sqlite3_errmsg(db));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    return db;
}

/// `statement` prepared on `db`; a statement that does not prepare ends the program.
sqlite3_stmt* RawPrepare(sqlite3* db, const QByteArray& statement)
{
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, statement.constData(), -1, &prepared, nullptr) != SQLITE_OK)
        qFatal("raw prepare: %s", sqlite3_errmsg(db));
    return prepared;
}

/// Runs `prepared` once with `key` bound to its one parameter; the rows it changed.
int RawRunKeyed(sqlite3* db, sqlite3_stmt* prepared, const QString& key)
{
    const QByteArray text = key.toUtf8();
    sqlite3_bind_text(prepared, 1, text.constData(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    sqlite3_step(prepared);
    sqlite3_reset(prepared);
    return sqlite3_changes(db);
}

/// A raw connection kept open across repetitions, with its prepared statements; closed at the
/// end of the benchmark.
class RawConnection {
public:
    explicit RawConnection(const QString& file)
        : m_db(RawOpen(file))
    {
    }
    ~RawConnection()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* Handle() const { return m_db; }
    /// `statement` prepared on the connection, kept until it closes.
    sqlite3_stmt* Prepare(const QByteArray& statement)
    {
        m_statements.push_back(RawPrepare(m_db, statement));
        return m_statements.back();
    }

private:
    sqlite3* m_db;
    std::vector<sqlite3_stmt*> m_statements;
};

/// The mark's change made raw through `update` (both flag columns set by key) on the kept
/// connection, row by row, in one transaction; the milliseconds. The rows are then put back as
/// they were, outside the timing.
double RawKeyedMark(sqlite3* db, sqlite3_stmt* update, const QString& table,
                    const UnivDataRefCol& ids)
{
    qint64 changed = 0;
    const double ms = MillisecondsOf([&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& id : ids)
            changed += RawRunKeyed(db, update, id);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("raw commit: %s", sqlite3_errmsg(db));
    });
    const QByteArray reset = "UPDATE " + table.toUtf8() + " SET FLD_BILLED = 0";
    sqlite3_exec(db, reset.constData(), nullptr, nullptr, nullptr);
    if (changed != ids.size())
        qFatal("raw mark changed %lld rows", static_cast<long long>(changed));
    return ms;
}

/// The move's change made raw on the kept connection: each row copied to the archive (`copy`)
/// and deleted from the active table (`remove`) by key, in one transaction; the milliseconds.
/// The rows are then put back, untimed.
double RawKeyedMove(sqlite3* db, sqlite3_stmt* copy, sqlite3_stmt* remove, const QString& active,
                    const QString& archive, const UnivDataRefCol& ids)
{
    qint64 copied = 0;
    qint64 removed = 0;
    const double ms = MillisecondsOf([&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QString& id : ids) {
            copied += RawRunKeyed(db, copy, id);
            removed += RawRunKeyed(db, remove, id);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("raw commit: %s", sqlite3_errmsg(db));
    });
    const QByteArray back = "INSERT INTO " + active.toUtf8() + " SELECT * FROM " +
                            archive.toUtf8() + "; DELETE FROM " + archive.toUtf8();
    if (sqlite3_exec(db, back.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("raw put back: %s", sqlite3_errmsg(db));
    if (copied != ids.size() || removed != ids.size())
        qFatal("raw move copied %lld, deleted %lld rows", static_cast<long long>(copied),
               static_cast<long long>(removed));
    return ms;
}

void BM_MarkAllBilledAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    const QString table = table_names::MakeTableName(0);
    QuietViews views;
    std::vector<double> loads;
    TimesAgainstBaseline raw;
    RawConnection connection(db.file);
    sqlite3_stmt* update = connection.Prepare(
        "UPDATE " + table.toUtf8() + " SET FLD_BILLABLE = 1, FLD_BILLED = 1 WHERE FLD_GUID = ?");
    for (auto _ : state) {
        benchsupport::RunSql(*db.manager, "UPDATE " + table + " SET FLD_BILLED = 0");
        // The keys in the list's order, then the raw change (which puts the rows back), then
        // the load the mark starts from, so the program's connection reads the rows as stored.
        LoadAll(db.doc);
        const UnivDataRefCol ids = VisibleIds(db.doc, kRecords);
        const double rawMs = RawKeyedMark(connection.Handle(), update, table, ids);
        const double load = LoadAll(db.doc);
        int stored = 0;
        const double markMs = MillisecondsOf(
            [&] { stored = MarkRecords(db.doc, nullptr, views, MarkKind::Billed, ids, false); });
        loads.push_back(load);
        raw.Add(markMs, rawMs);
        if (stored != kRecords) {
            state.SkipWithError("not every record was marked");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = benchsupport::Median(loads);
    raw.Report(state, "mark", "raw_keyed", 1.1);
}

void BM_MoveToArchiveAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    const QString active = table_names::MakeTableName(0);
    const QString archive = table_names::MakeTableName(2);
    QuietViews views;
    std::vector<double> loads;
    TimesAgainstBaseline raw;
    RawConnection connection(db.file);
    sqlite3_stmt* copy = connection.Prepare("INSERT INTO " + archive.toUtf8() + " SELECT * FROM " +
                                            active.toUtf8() + " WHERE FLD_GUID = ?");
    sqlite3_stmt* remove =
        connection.Prepare("DELETE FROM " + active.toUtf8() + " WHERE FLD_GUID = ?");
    for (auto _ : state) {
        // The keys in the list's order, the raw move (which puts the rows back), then the load
        // the move starts from.
        LoadAll(db.doc);
        const UnivDataRefCol ids = VisibleIds(db.doc, kMovedRecords);
        const double rawMs = RawKeyedMove(connection.Handle(), copy, remove, active, archive, ids);
        const double load = LoadAll(db.doc);
        int moved = 0;
        const double moveMs =
            MillisecondsOf([&] { moved = MoveRecords(db.doc, nullptr, views, ids, false); });
        loads.push_back(load);
        raw.Add(moveMs, rawMs);
        benchsupport::RunSql(*db.manager, "INSERT INTO " + active + " SELECT * FROM " + archive);
        benchsupport::RunSql(*db.manager, "DELETE FROM " + archive);
        if (moved != kMovedRecords) {
            state.SkipWithError("not every record was moved");
            return;
        }
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = benchsupport::Median(loads);
    raw.Report(state, "move", "raw_keyed", 1.2);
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
    steps.Report(state, "next_month", "load", 0.05);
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
