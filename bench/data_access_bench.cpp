// Writing and reading 100,000 rows shaped like time records through the recordset, against the
// same work done directly with the SQLite C API on the same table.

#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>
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

/// The value of one cell of row `row`, the same for both ways of writing.
std::variant<std::string, int, double> cellValue(int row, int column)
{
    switch (kColumns[column].kind) {
    case Kind::Text:
        if (column == 0) {
            char key[33];
            std::snprintf(key, sizeof key, "%032X", row);
            return std::string(key);
        }
        return std::string(kColumns[column].name + 4) + " " + std::to_string(row % 97);
    case Kind::Int:
        return (row + column) % 60;
    case Kind::Real:
        return (row % 1000) * 0.25;
    case Kind::LongText:
        return "Worked on item " + std::to_string(row) + " with the usual care and some notes.";
    }
    return 0;
}

QVariant toVariant(const std::variant<std::string, int, double>& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        return QString::fromStdString(*text);
    }
    if (const auto* number = std::get_if<int>(&value)) {
        return *number;
    }
    return std::get<double>(value);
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
    CVOConnection connection(db.locator);
    connection.Connect();
    VOTransaction transaction(connection);
    CVORecordset set(connection);
    if (!set.Open(QStringLiteral("TREC_BENCH"), adOpenDynamic, adLockOptimistic, adCmdTable)) {
        qFatal("open: %s", qPrintable(set.GetLastErrorInfo()));
    }
    QStringList names;
    for (const Column& column : kColumns) {
        names.append(QString::fromLatin1(column.name));
    }
    for (int row = 0; row < kRows; ++row) {
        set.AddNew();
        for (int column = 0; column < kColumnCount; ++column) {
            set.SetFieldValue(names.at(column), toVariant(cellValue(row, column)));
        }
        if (!set.SetUpdate()) {
            qFatal("insert: %s", qPrintable(set.GetLastErrorInfo()));
        }
    }
    set.Close();
    transaction.Commit();
}

void insertThroughSqlite(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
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
            const auto value = cellValue(row, column);
            if (const auto* text = std::get_if<std::string>(&value)) {
                sqlite3_bind_text(insert, column + 1, text->c_str(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            } else if (const auto* number = std::get_if<int>(&value)) {
                sqlite3_bind_int(insert, column + 1, *number);
            } else {
                sqlite3_bind_double(insert, column + 1, std::get<double>(value));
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

void BM_RecordsetInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<BenchDatabase>();
        state.ResumeTiming();
        insertThroughRecordset(*db);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SqliteInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<BenchDatabase>();
        state.ResumeTiming();
        insertThroughSqlite(db->path);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RecordsetGetRows(benchmark::State& state)
{
    BenchDatabase& db = filledDatabase();
    CVOConnection connection(db.locator);
    for (auto _ : state) {
        CVORecordset set(connection);
        set.Open(QStringLiteral("TREC_BENCH"), adOpenForwardOnly, adLockReadOnly, adCmdTable);
        CVORowArray rows;
        set.GetRows(rows);
        if (rows.RowCount() != kRows) {
            state.SkipWithError("wrong row count");
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RecordsetFieldByField(benchmark::State& state)
{
    BenchDatabase& db = filledDatabase();
    CVOConnection connection(db.locator);
    for (auto _ : state) {
        CVORecordset set(connection);
        set.Open(QStringLiteral("TREC_BENCH"), adOpenForwardOnly, adLockReadOnly, adCmdTable);
        std::vector<QVariant> values;
        values.reserve(static_cast<size_t>(kRows) * kColumnCount);
        while (!set.IsEOF()) {
            for (int column = 0; column < kColumnCount; ++column) {
                values.push_back(set.GetFieldValue(column));
            }
            set.MoveNext();
        }
        if (values.size() != static_cast<size_t>(kRows) * kColumnCount) {
            state.SkipWithError("wrong value count");
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SqliteRead(benchmark::State& state)
{
    BenchDatabase& db = filledDatabase();
    for (auto _ : state) {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(db.path).constData(), &handle, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(handle, "SELECT * FROM TREC_BENCH", -1, &select, nullptr);
        // Column by column, as the recordset's grid holds them.
        std::vector<std::vector<std::variant<std::string, int, double>>> columns(kColumnCount);
        for (auto& column : columns) {
            column.reserve(kRows);
        }
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int column = 0; column < kColumnCount; ++column) {
                switch (sqlite3_column_type(select, column)) {
                case SQLITE_INTEGER:
                    columns[column].emplace_back(sqlite3_column_int(select, column));
                    break;
                case SQLITE_FLOAT:
                    columns[column].emplace_back(sqlite3_column_double(select, column));
                    break;
                default:
                    columns[column].emplace_back(std::string(
                        reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                        static_cast<size_t>(sqlite3_column_bytes(select, column))));
                    break;
                }
            }
        }
        sqlite3_finalize(select);
        sqlite3_close(handle);
        if (columns[0].size() != static_cast<size_t>(kRows)) {
            state.SkipWithError("wrong row count");
        }
        benchmark::DoNotOptimize(columns);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_RecordsetInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordsetGetRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsetFieldByField)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond)->Iterations(5);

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
