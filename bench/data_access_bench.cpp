// Writing and reading 100,000 rows shaped like time records through the recordset, against the
// same work done directly with the SQLite C API (and, for the server database, libpq) on the
// same table, in the same process. Each
// benchmark runs the library path and its raw baseline in turn, several times, and reports the
// medians and the ratio library / raw (median, lowest and highest of the repetitions).

#include "bench/bench_server.h"
#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

enum class Kind { Text, Int, Real, LongText };

struct Column {
    const char* name;
    Kind kind;
};

// 25 columns: the identifier, date and time parts, spans, pick-list texts, rate and amount,
// flags and the note, in the proportions of a time record.
constexpr Column kColumns[] = {
    {"FLD_GUID", Kind::Text},          {"FLD_YEAR", Kind::Int},
    {"FLD_MONTH", Kind::Int},          {"FLD_DAY", Kind::Int},
    {"FLD_START_HOUR", Kind::Int},     {"FLD_START_MINUTE", Kind::Int},
    {"FLD_START_PM", Kind::Int},       {"FLD_END_HOUR", Kind::Int},
    {"FLD_END_MINUTE", Kind::Int},     {"FLD_END_PM", Kind::Int},
    {"FLD_DURATION_HOURS", Kind::Int}, {"FLD_DURATION_MINUTES", Kind::Int},
    {"FLD_BREAK_MINUTES", Kind::Int},  {"FLD_CLIENT", Kind::Text},
    {"FLD_PROJECT", Kind::Text},       {"FLD_SUBPROJECT", Kind::Text},
    {"FLD_TASK", Kind::Text},          {"FLD_RATE", Kind::Real},
    {"FLD_AMOUNT", Kind::Real},        {"FLD_CURRENCY", Kind::Text},
    {"FLD_BILLABLE", Kind::Int},       {"FLD_BILLED", Kind::Int},
    {"FLD_EXPORTED", Kind::Int},       {"FLD_TIMER", Kind::Text},
    {"FLD_NOTE", Kind::LongText},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
static_assert(kColumnCount == 25);

QString createStatement()
{
    QStringList parts;
    for (const Column& column : kColumns) {
        QString part = QString::fromLatin1(column.name);
        switch (column.kind) {
        case Kind::Text:
            part += QStringLiteral(" Varchar (64)");
            break;
        case Kind::Int:
            part += QStringLiteral(" Smallint");
            break;
        case Kind::Real:
            part += QStringLiteral(" Float");
            break;
        case Kind::LongText:
            part += QStringLiteral(" Text");
            break;
        }
        part += column.name == kColumns[0].name ? QStringLiteral(" NOT NULL PRIMARY KEY")
                                                : QStringLiteral(" NULL");
        parts.append(part);
    }
    return QStringLiteral("CREATE TABLE TREC_BENCH (%1)").arg(parts.join(u','));
}

/// The raw baselines open their connections as Qt's SQLite driver opens the library's: without
/// SQLite's per-connection mutex, which would otherwise be taken and released on every step and
/// every column read of the baseline alone.
constexpr int kRawOpenFlags = SQLITE_OPEN_NOMUTEX;

constexpr int kPoolRows = 997;
constexpr int kReadRepetitions = 7;
constexpr int kInsertRepetitions = 5;

// The highest median ratio library / raw each path is held to.
constexpr double kInsertGoal = 1.5;
constexpr double kReadGoal = 1.3;
constexpr double kGetRowsGoal = 1.5;

/// The value of one cell of row `row`: every row has its own key; the other cells repeat with
/// a period of kPoolRows rows, so the values can be made once, before anything is timed.
QVariant makeCell(int row, int column)
{
    switch (kColumns[column].kind) {
    case Kind::Text:
        if (column == 0) {
            return QStringLiteral("%1").arg(row, 32, 16, QLatin1Char('0')).toUpper();
        }
        return QStringLiteral("%1 %2")
            .arg(QLatin1StringView(kColumns[column].name + 4))
            .arg(row % 97);
    case Kind::Int:
        return (row + column) % 60;
    case Kind::Real:
        return (row % 1000) * 0.25;
    case Kind::LongText:
        return QStringLiteral("Worked on item %1 with the usual care and some notes.").arg(row);
    }
    return {};
}

/// The values both ways of writing store: keys for every row, the other cells from a pool.
struct CellValues {
    std::vector<QVariant> keys;
    std::vector<std::array<QVariant, kColumnCount>> pool;

    CellValues()
    {
        keys.reserve(kRows);
        for (int row = 0; row < kRows; ++row) {
            keys.push_back(makeCell(row, 0));
        }
        pool.resize(kPoolRows);
        for (int row = 0; row < kPoolRows; ++row) {
            for (int column = 1; column < kColumnCount; ++column) {
                pool[row][column] = makeCell(row, column);
            }
        }
    }

    const QVariant& At(int row, int column) const
    {
        return column == 0 ? keys[row] : pool[row % kPoolRows][column];
    }
};

const CellValues& cellValues()
{
    static const CellValues values;
    return values;
}

/// A new database file with the empty table.
struct BenchDatabase {
    QTemporaryDir dir;
    QString path;
    CVOLocator locator;

    BenchDatabase()
        : path(QDir(dir.path()).filePath(QStringLiteral("bench.mdb")))
        , locator(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;").arg(path),
                  eADODbAccess2000)
    {
        CVOConnection connection(locator);
        if (!connection.CreateDataSrc() || !connection.Execute(createStatement())) {
            qFatal("bench database: %s", qPrintable(connection.GetLastErrorInfo()));
        }
    }
};

void insertThroughRecordset(BenchDatabase& db)
{
    const CellValues& values = cellValues();
    QStringList names;
    for (const Column& column : kColumns) {
        names.append(QString::fromLatin1(column.name));
    }
    CVOConnection connection(db.locator);
    connection.Connect();
    VOTransaction transaction(connection);
    CVORecordset set(connection);
    if (!set.Open(QStringLiteral("TREC_BENCH"), adOpenDynamic, adLockOptimistic, adCmdTable)) {
        qFatal("open: %s", qPrintable(set.GetLastErrorInfo()));
    }
    for (int row = 0; row < kRows; ++row) {
        set.AddNew();
        for (int column = 0; column < kColumnCount; ++column) {
            set.SetFieldValue(names.at(column), values.At(row, column));
        }
        if (!set.SetUpdate()) {
            qFatal("insert: %s", qPrintable(set.GetLastErrorInfo()));
        }
    }
    set.Close();
    transaction.Commit();
}

/// The raw baseline: one prepared INSERT in one transaction, the same QString values bound
/// as they are held.
void insertThroughSqlite(const QString& path)
{
    const CellValues& values = cellValues();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, kRawOpenFlags | SQLITE_OPEN_READWRITE,
                    nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::string sql = "INSERT INTO TREC_BENCH (";
    for (int column = 0; column < kColumnCount; ++column) {
        sql += (column ? "," : "") + std::string(kColumns[column].name);
    }
    sql += ") VALUES (";
    for (int column = 0; column < kColumnCount; ++column) {
        sql += column ? ",?" : "?";
    }
    sql += ")";
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            const QVariant& value = values.At(row, column);
            switch (kColumns[column].kind) {
            case Kind::Text:
            case Kind::LongText: {
                const QString& text = *static_cast<const QString*>(value.constData());
                sqlite3_bind_text16(insert, column + 1, text.utf16(),
                                    static_cast<int>(text.size() * 2), SQLITE_STATIC);
                break;
            }
            case Kind::Int:
                sqlite3_bind_int(insert, column + 1, *static_cast<const int*>(value.constData()));
                break;
            case Kind::Real:
                sqlite3_bind_double(insert, column + 1,
                                    *static_cast<const double*>(value.constData()));
                break;
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            qFatal("sqlite insert: %s", sqlite3_errmsg(db));
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

/// Stops the run unless the table holds every row, so a path that loses its rows cannot pass
/// for a fast one.
void checkRowCount(const QString& path)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(handle, "SELECT count(*) FROM TREC_BENCH", -1, &count, nullptr);
    const int rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(handle);
    if (rows != kRows) {
        qFatal("the table holds %d rows", rows);
    }
}

/// One database filled once for the reading benchmarks.
BenchDatabase& filledDatabase()
{
    static std::unique_ptr<BenchDatabase> db = [] {
        auto made = std::make_unique<BenchDatabase>();
        insertThroughSqlite(made->path);
        return made;
    }();
    return *db;
}

/// One row as a reader keeps it: texts, whole numbers and reals, in column order within each.
struct DecodedRow {
    std::array<QString, 10> texts;
    std::array<int, 13> ints;
    std::array<double, 2> reals;
};

/// Where each column lands in a DecodedRow.
struct Slot {
    Kind kind;
    int index;
};

std::array<Slot, kColumnCount> makeSlots()
{
    std::array<Slot, kColumnCount> places{};
    int texts = 0;
    int ints = 0;
    int reals = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        const Kind kind = kColumns[column].kind;
        const int index = kind == Kind::Int ? ints++ : kind == Kind::Real ? reals++ : texts++;
        places[column] = Slot{kind, index};
    }
    return places;
}

const std::array<Slot, kColumnCount> kSlots = makeSlots();

/// Keeps one value read through the library as a reader of the recordset does.
void decodeVariant(DecodedRow& row, int column, const QVariant& value)
{
    const Slot slot = kSlots[column];
    switch (slot.kind) {
    case Kind::Text:
    case Kind::LongText:
        row.texts[slot.index] = value.toString();
        break;
    case Kind::Int:
        row.ints[slot.index] = static_cast<int>(value.toLongLong());
        break;
    case Kind::Real:
        row.reals[slot.index] = value.toDouble();
        break;
    }
}

using Rows = std::vector<DecodedRow>;

void checkRows(const Rows& rows)
{
    if (rows.size() != static_cast<size_t>(kRows) || rows.back().texts[0].isEmpty()) {
        qFatal("read %zu rows", rows.size());
    }
}

/// A read-only SQLite connection of the raw baselines, opened before their timings as the
/// library's connection is.
class RawReader {
public:
    explicit RawReader(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle,
                            kRawOpenFlags | SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            qFatal("raw open: %s", sqlite3_errmsg(m_handle));
        }
    }
    ~RawReader() { sqlite3_close(m_handle); }
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;
    sqlite3* Handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

/// The raw baseline: the SQLite C API on an open connection, every column decoded into a
/// QString or a number.
Rows readThroughSqlite(sqlite3* handle)
{
    Rows rows;
    rows.reserve(kRows);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM TREC_BENCH", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        DecodedRow& row = rows.emplace_back();
        for (int column = 0; column < kColumnCount; ++column) {
            const Slot slot = kSlots[column];
            switch (slot.kind) {
            case Kind::Text:
            case Kind::LongText:
                row.texts[slot.index] = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                    sqlite3_column_bytes(select, column));
                break;
            case Kind::Int:
                row.ints[slot.index] = sqlite3_column_int(select, column);
                break;
            case Kind::Real:
                row.reals[slot.index] = sqlite3_column_double(select, column);
                break;
            }
        }
    }
    sqlite3_finalize(select);
    return rows;
}

/// The raw baseline of the row array: the SQLite C API on an open connection, every value read
/// into a column-major grid of QVariants (the shape GetRows gives), then decoded from it.
Rows readGridThroughSqlite(sqlite3* handle)
{
    QList<QVariantList> grid(kColumnCount);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM TREC_BENCH", -1, &select, nullptr);
    int count = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 0; column < kColumnCount; ++column) {
            switch (kSlots[column].kind) {
            case Kind::Text:
            case Kind::LongText:
                grid[column].append(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                    sqlite3_column_bytes(select, column)));
                break;
            case Kind::Int:
                grid[column].append(sqlite3_column_int(select, column));
                break;
            case Kind::Real:
                grid[column].append(sqlite3_column_double(select, column));
                break;
            }
        }
        ++count;
    }
    sqlite3_finalize(select);
    Rows rows(static_cast<size_t>(count));
    for (int column = 0; column < kColumnCount; ++column) {
        const QVariantList& values = grid.at(column);
        for (int row = 0; row < count; ++row) {
            decodeVariant(rows[row], column, values.at(row));
        }
    }
    return rows;
}

/// The library, row by row: MoveNext and GetFieldValue by index.
Rows readFieldByField(CVOConnection& connection)
{
    Rows rows;
    rows.reserve(kRows);
    CVORecordset set(connection);
    set.Open(QStringLiteral("TREC_BENCH"), adOpenForwardOnly, adLockReadOnly, adCmdTable);
    while (!set.IsEOF()) {
        DecodedRow& row = rows.emplace_back();
        for (int column = 0; column < kColumnCount; ++column) {
            decodeVariant(row, column, set.GetFieldValue(column));
        }
        set.MoveNext();
    }
    return rows;
}

/// The library, all rows at once in a row array, then decoded from it.
Rows readWithGetRows(CVOConnection& connection)
{
    CVORecordset set(connection);
    set.Open(QStringLiteral("TREC_BENCH"), adOpenForwardOnly, adLockReadOnly, adCmdTable);
    CVORowArray grid;
    set.GetRows(grid);
    Rows rows(static_cast<size_t>(grid.RowCount()));
    for (int column = 0; column < kColumnCount; ++column) {
        const QVariantList& values = grid.Columns().at(column);
        for (int row = 0; row < grid.RowCount(); ++row) {
            decodeVariant(rows[row], column, values.at(row));
        }
    }
    return rows;
}

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// Runs `library` and `raw` in turn, `repetitions` times, alternating which goes first;
/// `prepare` runs untimed before each of them. Reports the medians and the ratios with the
/// `goal` the median ratio is held to, when there is one, and `ratio_missed` = 1 when the median
/// is above it.
void compare(benchmark::State& state, int repetitions, std::optional<double> goal,
             const std::function<void()>& prepare, const std::function<void()>& library,
             const std::function<void()>& raw)
{
    std::vector<double> libraryTimes;
    std::vector<double> rawTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int repetition = 0; repetition < repetitions; ++repetition) {
            double libraryTime = 0;
            double rawTime = 0;
            for (int turn = 0; turn < 2; ++turn) {
                prepare();
                if ((turn == 0) == (repetition % 2 == 0)) {
                    libraryTime = millisecondsOf(library);
                } else {
                    rawTime = millisecondsOf(raw);
                }
            }
            libraryTimes.push_back(libraryTime);
            rawTimes.push_back(rawTime);
            ratios.push_back(libraryTime / rawTime);
        }
    }
    state.counters["library_ms"] = median(libraryTimes);
    state.counters["raw_ms"] = median(rawTimes);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    if (goal) {
        state.counters["ratio_goal"] = *goal;
        if (median(ratios) > *goal)
            state.counters["ratio_missed"] = 1;
    }
}

void BM_InsertRecordsetVsSqlite(benchmark::State& state)
{
    cellValues();
    std::unique_ptr<BenchDatabase> db;
    compare(
        state, kInsertRepetitions, kInsertGoal,
        [&] {
            if (db) {
                checkRowCount(db->path);
            }
            db = std::make_unique<BenchDatabase>();
        },
        [&] { insertThroughRecordset(*db); }, [&] { insertThroughSqlite(db->path); });
    checkRowCount(db->path);
}

void BM_ReadFieldByFieldVsSqlite(benchmark::State& state)
{
    BenchDatabase& db = filledDatabase();
    CVOConnection connection(db.locator);
    connection.Connect();
    const RawReader raw(db.path);
    compare(
        state, kReadRepetitions, kReadGoal, [] {}, [&] { checkRows(readFieldByField(connection)); },
        [&] { checkRows(readThroughSqlite(raw.Handle())); });
}

void BM_ReadGetRowsVsSqlite(benchmark::State& state)
{
    BenchDatabase& db = filledDatabase();
    CVOConnection connection(db.locator);
    connection.Connect();
    const RawReader raw(db.path);
    compare(
        state, kReadRepetitions, kGetRowsGoal, [] {},
        [&] { checkRows(readWithGetRows(connection)); },
        [&] { checkRows(readGridThroughSqlite(raw.Handle())); });
}

/// The private server's database with the table filled with the same rows, made on first
/// use.
class ServerDatabase {
public:
    static ServerDatabase& Instance()
    {
        static ServerDatabase made;
        return made;
    }

    /// Empty when the server runs and holds the rows; otherwise why not.
    const QString& Problem() const { return m_problem; }
    CVOLocator& Locator() { return m_locator; }
    /// The libpq connection string of the database.
    const QByteArray& ConnInfo() const { return m_connInfo; }

private:
    ServerDatabase()
    {
        const benchsupport::BenchServer& server = benchsupport::BenchServer::Instance();
        m_problem = server.Problem();
        if (!m_problem.isEmpty()) {
            return;
        }
        const QString database = QStringLiteral("hourloom_bench");
        m_locator = CVOLocator(server.ConnectionText(database), eADODbSQLServer);
        m_connInfo = server.ConnInfo(database);
        CVOConnection connection(m_locator);
        if (!connection.CreateDataSrc() || !connection.Execute(createStatement())) {
            m_problem = connection.GetLastErrorInfo();
            return;
        }
        Fill();
    }

    /// The rows, copied in through libpq.
    void Fill()
    {
        PGconn* conn = PQconnectdb(m_connInfo.constData());
        PGresult* result = PQexec(conn, "COPY TREC_BENCH FROM STDIN");
        PQclear(result);
        const CellValues& values = cellValues();
        QByteArray line;
        for (int row = 0; row < kRows; ++row) {
            line.clear();
            for (int column = 0; column < kColumnCount; ++column) {
                line += column ? "\t" : "";
                line += values.At(row, column).toString().toUtf8();
            }
            line += '\n';
            PQputCopyData(conn, line.constData(), static_cast<int>(line.size()));
        }
        PQputCopyEnd(conn, nullptr);
        result = PQgetResult(conn);
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            m_problem = QString::fromUtf8(PQerrorMessage(conn));
        }
        PQclear(result);
        PQfinish(conn);
    }

    QString m_problem;
    CVOLocator m_locator;
    QByteArray m_connInfo;
};

/// The raw baseline on the server: libpq's whole result on an open connection, every column
/// decoded into a QString or a number.
Rows readThroughLibpq(PGconn* conn)
{
    Rows rows;
    rows.reserve(kRows);
    PGresult* result = PQexec(conn, "SELECT * FROM TREC_BENCH");
    const int count = PQntuples(result);
    for (int index = 0; index < count; ++index) {
        DecodedRow& row = rows.emplace_back();
        for (int column = 0; column < kColumnCount; ++column) {
            const char* text = PQgetvalue(result, index, column);
            const int length = PQgetlength(result, index, column);
            const Slot slot = kSlots[column];
            switch (slot.kind) {
            case Kind::Text:
            case Kind::LongText:
                row.texts[slot.index] = QString::fromUtf8(text, length);
                break;
            case Kind::Int:
                row.ints[slot.index] = benchsupport::NumberOf<int>(text, length);
                break;
            case Kind::Real:
                row.reals[slot.index] = benchsupport::NumberOf<double>(text, length);
                break;
            }
        }
    }
    PQclear(result);
    return rows;
}

void BM_ServerReadFieldByFieldVsLibpq(benchmark::State& state)
{
    ServerDatabase& server = ServerDatabase::Instance();
    if (!server.Problem().isEmpty()) {
        state.SkipWithError(qPrintable(server.Problem()));
        for (auto _ : state) {
        }
        return;
    }
    // Both sides read on a connection that is already open.
    CVOConnection connection(server.Locator());
    connection.Connect();
    PGconn* conn = PQconnectdb(server.ConnInfo().constData());
    compare(
        state, kReadRepetitions, std::nullopt, [] {},
        [&] { checkRows(readFieldByField(connection)); },
        [&] { checkRows(readThroughLibpq(conn)); });
    PQfinish(conn);
}

BENCHMARK(BM_InsertRecordsetVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadFieldByFieldVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadGetRowsVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerReadFieldByFieldVsLibpq)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
