// The document over 100,000 stored time records (notes and subprojects filled): loading them
// and narrowing the visible list to one month and to one client (the orders are measured by
// the sort benchmarks). The load is measured beside a raw scan that keeps the same rows (UTF-8
// texts, native numbers) through the SQLite C API in the same process, repetitions
// interleaved, so the ratio is the figure; so is the memory the loaded records hold against
// the raw size of their rows. The load from a PostgreSQL server (a private one, started for
// the run) is measured the same way beside a raw libpq fetch, and the record-by-record load
// beside the raw scan. The raw readers keep their buffers from one repetition to the next, as a
// reader that reads the table again would. The filters are set against the load and a raw scan
// of the same values.

#include "bench/bench_server.h"
#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/records/data_source_mixin.h"
#include "core/records/record_pool.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/locale_source.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/recordset.h"
#include "platform/registry_profile.h"
#include "platform/resource_library.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using benchsupport::kRecords;

/// Every document the benchmarks have made.
std::vector<CHourloomDoc*>& documents()
{
    static std::vector<CHourloomDoc*> made;
    return made;
}

/// The SQLite database, installed as the program's.
benchsupport::TimeRecordDatabase& fixture()
{
    static benchsupport::TimeRecordDatabase made;
    static const bool listed = (documents().push_back(&made.doc), true);
    (void)listed;
    SetAppDataSrcMgr(made.manager.get());
    return made;
}

const QString kServerDatabase = QStringLiteral("hourloom_bench_document");

/// The same records on the private server, installed as the program's; null when no server
/// runs.
benchsupport::TimeRecordDatabase* serverFixture()
{
    const benchsupport::BenchServer& server = benchsupport::BenchServer::Instance();
    if (!server.Problem().isEmpty()) {
        return nullptr;
    }
    static benchsupport::TimeRecordDatabase made(server.ConnectionText(kServerDatabase));
    static const bool listed = (documents().push_back(&made.doc), true);
    (void)listed;
    SetAppDataSrcMgr(made.manager.get());
    return &made;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// What the raw scan read and keeps: every row's values in row order, each text as its UTF-8
/// bytes in one buffer (with where each ends), each whole number as an int and each real as a
/// double; and the raw size of the rows: each text's UTF-8 bytes, 4 bytes per whole number and
/// 8 per real. A scan read again into the same RawScan reuses its buffers.
struct RawScan {
    qint64 rows = 0;
    qint64 valueBytes = 0;
    std::string textBytes;
    std::vector<size_t> textEnds;
    std::vector<int> ints;
    std::vector<double> reals;

    /// Forgets what was read and keeps the buffers.
    void Clear()
    {
        rows = 0;
        valueBytes = 0;
        textBytes.clear();
        textEnds.clear();
        ints.clear();
        reals.clear();
    }
    void Reserve()
    {
        const auto records = static_cast<size_t>(kRecords);
        textBytes.reserve(records * 128);
        textEnds.reserve(records * 8);
        ints.reserve(records * 16);
        reals.reserve(records * 2);
    }
    void AddText(const char* text, int length)
    {
        textBytes.append(text, static_cast<size_t>(length));
        textEnds.push_back(textBytes.size());
        valueBytes += length;
    }
    void AddInt(int value)
    {
        ints.push_back(value);
        valueBytes += 4;
    }
    void AddReal(double value)
    {
        reals.push_back(value);
        valueBytes += 8;
    }
};

/// The baseline: every row of the time table through the SQLite C API on an open connection,
/// each value kept as RawScan keeps it.
/// The connection is opened as Qt's driver opens the document's, without SQLite's
/// per-connection mutex (which would otherwise be taken on every step and every column read of
/// the baseline alone).
void rawScan(sqlite3* db, RawScan& scan)
{
    scan.Clear();
    scan.Reserve();
    const QByteArray sql = "SELECT * FROM " + table_names::MakeTableName(0).toUtf8();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
    const int columns = sqlite3_column_count(select);
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(select, column)) {
            case SQLITE_INTEGER:
                scan.AddInt(sqlite3_column_int(select, column));
                break;
            case SQLITE_FLOAT:
                scan.AddReal(sqlite3_column_double(select, column));
                break;
            default:
                scan.AddText(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                             sqlite3_column_bytes(select, column));
                break;
            }
        }
        ++scan.rows;
    }
    sqlite3_finalize(select);
}

/// The baseline on the server: the time table's rows through libpq on an open connection, each
/// column decoded by its type and kept as the SQLite scan keeps it. The
/// rows come one result per row (libpq's single-row mode), which reuses the same memory from row to
/// row; a whole result of 100,000 rows takes fresh pages for every fetch and is slower here.
void rawFetch(PGconn* conn, RawScan& scan)
{
    constexpr Oid kInt2 = 21;
    constexpr Oid kInt4 = 23;
    constexpr Oid kInt8 = 20;
    constexpr Oid kFloat4 = 700;
    constexpr Oid kFloat8 = 701;
    scan.Clear();
    scan.Reserve();
    const QByteArray sql = "SELECT * FROM " + table_names::MakeTableName(0).toUtf8();
    if (!PQsendQuery(conn, sql.constData()) || !PQsetSingleRowMode(conn)) {
        return;
    }
    std::vector<Oid> types;
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_SINGLE_TUPLE) {
            PQclear(result);
            continue;
        }
        if (types.empty()) {
            for (int column = 0; column < PQnfields(result); ++column) {
                types.push_back(PQftype(result, column));
            }
        }
        for (size_t slot = 0; slot < types.size(); ++slot) {
            const int column = static_cast<int>(slot);
            const char* text = PQgetvalue(result, 0, column);
            const int length = PQgetlength(result, 0, column);
            switch (types[slot]) {
            case kInt2:
            case kInt4:
            case kInt8:
                scan.AddInt(benchsupport::NumberOf<int>(text, length));
                break;
            case kFloat4:
            case kFloat8:
                scan.AddReal(benchsupport::NumberOf<double>(text, length));
                break;
            default:
                scan.AddText(text, length);
                break;
            }
        }
        ++scan.rows;
        PQclear(result);
    }
}

/// The rows through the data-access library alone: every value of every row read from the
/// recordset the document loads from, nothing built. What the load adds to this is the
/// document's own cost.
qint64 recordsetScan(CHourloomDoc& doc)
{
    if (!doc.Query(GetResString(ids::IDS_SELECT_FROM_23099) + table_names::MakeTableName(0))) {
        return 0;
    }
    CVORecordset* set = GetAppDataSrcMgr()->GetActiveSet();
    const int columns = static_cast<int>(set->GetFieldCount());
    qint64 rows = 0;
    for (; !set->IsEOF(); set->MoveNext()) {
        for (int column = 0; column < columns; ++column) {
            benchmark::DoNotOptimize(&set->GetFieldValue(column));
        }
        ++rows;
    }
    return rows;
}

/// Bytes the allocator hands out now, with the record pools' own mappings.
/// A field of /proc/self/status in kB, or -1.
qint64 statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoll(line.substr(prefix.size()));
        }
    }
    return -1;
}

/// Page faults the process has taken so far.
qint64 minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// The time the first touch of a fresh page costs here, in microseconds: a load that keeps
/// its records in new memory pays it for every page, which a scan reusing one row does not.
double pageFirstTouchMicroseconds()
{
    constexpr size_t kPages = 4096;
    const size_t size = kPages * 4096;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return 0;
    }
    auto* bytes = static_cast<volatile char*>(memory);
    const Clock::time_point start = Clock::now();
    for (size_t offset = 0; offset < size; offset += 4096) {
        bytes[offset] = 1;
    }
    const double micro = millisecondsSince(start) * 1000 / kPages;
    munmap(memory, size);
    return micro;
}

/// Restarts the process's peak resident size from its present size.
void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The highest ratios the load is held to: its time against the raw read of the same rows (from
// an SQLite file, and from a PostgreSQL server), and the memory its records hold against the raw
// size of their rows.
constexpr double kLoadGoal = 2.0;
constexpr double kServerLoadGoal = 1.5;
constexpr double kMemoryGoal = 2.0;

/// The document load against a raw read of the same rows, interleaved pair by pair (with the
/// recordset scan beside them); the counters give the medians and the ratio of the medians, the
/// least and greatest ratio of a pair, and the memory the loaded records hold (the heap grown by
/// a load into an empty cache, every other document emptied first so that no record memory is
/// left to reuse, whatever ran before) against the raw size of their rows, with the peak
/// resident growth during the load. The raw read fills the same RawScan in every repetition.
void compareLoad(benchmark::State& state, CHourloomDoc& doc,
                 const std::function<void(RawScan&)>& raw, double loadGoal)
{
    std::vector<double> loads;
    std::vector<double> raws;
    std::vector<double> ratios;
    std::vector<double> recordsets;
    std::vector<double> faults;
    std::vector<double> rawFaults;
    std::vector<double> touches;
    RawScan scan;
    qint64 rawBytes = 0;
    qint64 heldBytes = 0;
    qint64 peakKilobytes = 0;
    for (auto _ : state) {
        doc.LoadRecords(0, 0); // leaves the cache full; emptied below, untimed
        for (CHourloomDoc* each : documents()) {
            each->GetCache().RemoveAll();
        }
        malloc_trim(0);
        const qint64 heapBefore = benchsupport::HeapInUse();
        const qint64 residentBefore = statusKilobytes("VmRSS");
        resetPeakResident();

        const qint64 faultsBefore = minorFaults();
        Clock::time_point start = Clock::now();
        const int loaded = doc.LoadRecordsBulk(0, 0);
        const double load = millisecondsSince(start);
        faults.push_back(static_cast<double>(minorFaults() - faultsBefore));
        touches.push_back(pageFirstTouchMicroseconds());
        heldBytes = benchsupport::HeapInUse() - heapBefore;
        peakKilobytes = statusKilobytes("VmHWM") - residentBefore;

        const qint64 rawFaultsBefore = minorFaults();
        start = Clock::now();
        raw(scan);
        const double rawTime = millisecondsSince(start);
        rawFaults.push_back(static_cast<double>(minorFaults() - rawFaultsBefore));
        rawBytes = scan.valueBytes;

        start = Clock::now();
        const qint64 read = recordsetScan(doc);
        recordsets.push_back(millisecondsSince(start));

        if (!loaded || doc.GetCache().GetCount() != kRecords || scan.rows != kRecords ||
            read != kRecords) {
            state.SkipWithError("the load or the scan missed rows");
            break;
        }
        loads.push_back(load);
        raws.push_back(rawTime);
        ratios.push_back(load / rawTime);
    }
    if (loads.empty()) {
        return;
    }
    const double perRecord = static_cast<double>(heldBytes) / kRecords;
    const double valuesPerRecord = static_cast<double>(rawBytes) / kRecords;
    state.counters["load_ms"] = benchsupport::Median(loads);
    state.counters["raw_ms"] = benchsupport::Median(raws);
    state.counters["recordset_ms"] = benchsupport::Median(recordsets);
    state.counters["load_page_faults"] = benchsupport::Median(faults);
    state.counters["raw_page_faults"] = benchsupport::Median(rawFaults);
    state.counters["page_touch_us"] = benchsupport::Median(touches);
    benchsupport::ReportRatio(state, "ratio", ratios, loadGoal);
    state.counters["bytes_per_record"] = perRecord;
    state.counters["raw_row_bytes_per_record"] = valuesPerRecord;
    benchsupport::ReportAgainstGoal(state, "memory_ratio", perRecord / valuesPerRecord,
                                    kMemoryGoal);
    state.counters["peak_rss_growth_per_record"] =
        static_cast<double>(peakKilobytes) * 1024 / kRecords;
}

void BM_DocumentLoadAgainstRawScan(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& made = fixture();
    // Both sides read on a connection that is already open.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(made.file).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        qFatal("raw open: %s", sqlite3_errmsg(db));
    }
    compareLoad(
        state, made.doc, [db](RawScan& scan) { rawScan(db, scan); }, kLoadGoal);
    sqlite3_close(db);
}

/// The record-by-record load (taken when a table's columns differ from the record's) against
/// the same raw scan, interleaved pair by pair; for comparison, with no goal of its own.
void BM_DocumentLoadByRowAgainstRawScan(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& made = fixture();
    CHourloomDoc& doc = made.doc;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(made.file).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        qFatal("raw open: %s", sqlite3_errmsg(db));
    }
    benchsupport::TimesAgainstBaseline times;
    RawScan scan;
    for (auto _ : state) {
        doc.GetCache().RemoveAll();
        const double load = benchsupport::MillisecondsOf([&doc] { doc.LoadRecordsByRow(0, 0); });
        const double raw = benchsupport::MillisecondsOf([&] { rawScan(db, scan); });
        if (doc.GetCache().GetCount() != kRecords || scan.rows != kRecords) {
            state.SkipWithError("the load or the scan missed rows");
            break;
        }
        times.Add(load, raw);
        state.SetIterationTime(load / 1000);
    }
    sqlite3_close(db);
    times.Report(state, "load_by_row", "raw_scan");
}

void BM_ServerDocumentLoadAgainstLibpq(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase* made = serverFixture();
    if (!made) {
        state.SkipWithError(qPrintable(benchsupport::BenchServer::Instance().Problem()));
        for (auto _ : state) {
        }
        return;
    }
    // Both sides read on a connection that is already open.
    PGconn* conn =
        PQconnectdb(benchsupport::BenchServer::Instance().ConnInfo(kServerDatabase).constData());
    compareLoad(
        state, made->doc, [conn](RawScan& scan) { rawFetch(conn, scan); }, kServerLoadGoal);
    PQfinish(conn);
}

/// The list narrowed by `filter` against the load of the same rows (held to `loadGoal` of it,
/// when it has one) and against a raw scan of the loaded records, for comparison, in which
/// `rawMatches` tests each record's values prepared once beforehand (texts folded, dates
/// packed); interleaved in each repetition, and both must keep the same records.
template <class Prepared>
void filterAgainstLoadAndRaw(benchmark::State& state, const TimeRecordFilter& filter,
                             Prepared (*prepare)(const CTRecord&),
                             const std::function<bool(const Prepared&)>& rawMatches,
                             std::optional<double> loadGoal)
{
    CHourloomDoc& doc = fixture().doc;
    benchsupport::TimesAgainstBaseline againstLoad;
    benchsupport::TimesAgainstBaseline againstRaw;
    for (auto _ : state) {
        doc.SetTimeFilter(TimeRecordFilter());
        const double load = benchsupport::MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        std::vector<Prepared> prepared;
        prepared.reserve(kRecords);
        for (const CVORec* record : doc.GetVisibleRecords()) {
            prepared.push_back(prepare(*static_cast<const CTRecord*>(record)));
        }
        qsizetype matches = 0;
        const double raw = benchsupport::MillisecondsOf([&] {
            for (const Prepared& each : prepared) {
                matches += rawMatches(each) ? 1 : 0;
            }
        });
        const double filtered = benchsupport::MillisecondsOf([&] { doc.SetTimeFilter(filter); });
        if (prepared.size() != kRecords || matches == 0 ||
            doc.GetVisibleRecords().size() != matches) {
            state.SkipWithError("the filter and the raw scan differ");
            return;
        }
        againstLoad.Add(filtered, load);
        againstRaw.Add(filtered, raw);
        state.SetIterationTime(load / 1000);
    }
    againstLoad.Report(state, "filter", "load", loadGoal);
    againstRaw.Report(state, "filter", "raw_scan");
    state.counters["visible"] = static_cast<double>(doc.GetVisibleRecords().size());
}

/// The client filter's raw peer compares each record's client text lower-cased once; the filter
/// is held to 0.05 of the load.
void BM_DocumentFilterByClientAgainstLoad(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.m_strClient = QStringLiteral("client 17 ltd");
    const QString needle = filter.m_strClient.toLower();
    filterAgainstLoadAndRaw<QString>(
        state, filter, [](const CTRecord& record) { return record.m_strClient.toLower(); },
        [&needle](const QString& client) { return client.contains(needle); }, 0.05);
}

/// The month filter's raw peer compares each record's date packed once into one number.
void BM_DocumentFilterByMonthAgainstLoad(benchmark::State& state)
{
    TimeRecordFilter filter;
    filter.SetPeriod(RecordQuery::kMonth); // the clock is pinned to May 2003
    filterAgainstLoadAndRaw<int>(
        state, filter,
        [](const CTRecord& record) {
            return (record.m_Date.Year() * 100 + record.m_Date.Month()) * 100 + record.m_Date.Day();
        },
        [](const int& date) { return date >= 20030501 && date <= 20030531; }, std::nullopt);
}

BENCHMARK(BM_DocumentLoadAgainstRawScan)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ServerDocumentLoadAgainstLibpq)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_DocumentLoadByRowAgainstRawScan)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_DocumentFilterByClientAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_DocumentFilterByMonthAgainstLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
