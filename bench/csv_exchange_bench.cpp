// The record CSV export and import of 100,000 time records, each against its raw baseline in
// the same repetition. Export: the checked records of the loaded document written to a file,
// against a scan of the time table through the SQLite C API plus writing the same text to a
// file. Import: that file read into the empty archive table under a silent progress window, with
// the new values of the listed fields added to the pulldown lists (the format dialog's default),
// against the same rows and the same fields' distinct values inserted through prepared SQLite
// statements in one transaction, and against the sqlite3 shell's `.import` of the same file into
// an empty table of a database of its own, made before each repetition as the program's is (the
// shell's start is inside its timing; it adds no list values).
// Pulldown import: 50,000 new values from their CSV file, against the same item rows inserted
// the same way. The handheld's export of 10,000 of the records against the same baseline of as
// many rows.

#include "bench/bench_support.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/pulldown_csv.h"
#include "exchange/csv/record_csv_export.h"
#include "exchange/csv/record_csv_import.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

sqlite3* OpenRaw(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

/// Every row of the time table through the C API (the first `limit` rows when it is not
/// negative), each text column decoded as a loader must.
qint64 RawScan(sqlite3* db, qint64 limit = -1)
{
    QByteArray sql = "SELECT * FROM " + table_names::MakeTableName(0).toUtf8();
    if (limit >= 0)
        sql += " LIMIT " + QByteArray::number(limit);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
    const int columns = sqlite3_column_count(select);
    qint64 rows = 0;
    QString text;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            if (sqlite3_column_type(select, column) == SQLITE_TEXT) {
                text = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                    sqlite3_column_bytes(select, column));
                benchmark::DoNotOptimize(text.data());
            } else {
                benchmark::DoNotOptimize(sqlite3_column_double(select, column));
            }
        }
        ++rows;
    }
    sqlite3_finalize(select);
    return rows;
}

/// The same bytes written to a file in one go, as plain C I/O does.
/// Writes the bytes as the export does: a new file beside the target, on the disk before it
/// takes the target's place.
void RawWrite(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    FILE* out = std::fopen(temporary.constData(), "wb");
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    std::rename(temporary.constData(), target.constData());
}

/// The rows of the time table as values, for the insert baseline.
std::vector<std::vector<QVariant>> ReadRows(sqlite3* db, int& columns)
{
    const QByteArray sql = "SELECT * FROM " + table_names::MakeTableName(0).toUtf8();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
    columns = sqlite3_column_count(select);
    std::vector<std::vector<QVariant>> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        std::vector<QVariant>& row = rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(select, column)) {
            case SQLITE_INTEGER:
                row.emplace_back(sqlite3_column_int64(select, column));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(select, column));
                break;
            case SQLITE_NULL:
                row.emplace_back();
                break;
            default:
                row.emplace_back(
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                               sqlite3_column_bytes(select, column)));
                break;
            }
        }
    }
    sqlite3_finalize(select);
    return rows;
}

/// The rows inserted into `table` through one prepared statement in one transaction.
/// Makes `copy` an empty table as `source` is made, its key and its indexes included, so that a
/// baseline inserting into it keeps the same indexes up to date as the program does.
void MakeTableLike(sqlite3* db, const QByteArray& source, const QByteArray& copy)
{
    sqlite3_exec(db, "DROP TABLE IF EXISTS " + copy, nullptr, nullptr, nullptr);
    sqlite3_stmt* schema = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
                       "ORDER BY type = 'index'",
                       -1, &schema, nullptr);
    sqlite3_bind_text(schema, 1, source.constData(), static_cast<int>(source.size()),
                      SQLITE_TRANSIENT);
    bool table = false;
    while (sqlite3_step(schema) == SQLITE_ROW) {
        const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
        QByteArray create(reinterpret_cast<const char*>(sqlite3_column_text(schema, 1)));
        // The index names carry the table's name too, so each copy's names are its own.
        create.replace(source, copy);
        if (sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", create.constData(), sqlite3_errmsg(db));
        table = table || type == "table";
    }
    sqlite3_finalize(schema);
    if (!table)
        qFatal("no schema of %s", source.constData());
}

/// The rows inserted into `table` through one prepared statement, in the caller's transaction.
void RawInsertRows(sqlite3* db, const QByteArray& table,
                   const std::vector<std::vector<QVariant>>& rows, int columns)
{
    QByteArray sql = "INSERT INTO " + table + " VALUES (?";
    for (int column = 1; column < columns; ++column)
        sql += ",?";
    sql += ")";
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    for (const std::vector<QVariant>& row : rows) {
        for (int column = 0; column < columns; ++column) {
            const QVariant& value = row[static_cast<size_t>(column)];
            switch (value.typeId()) {
            case QMetaType::LongLong:
                sqlite3_bind_int64(insert, column + 1, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(insert, column + 1, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                sqlite3_bind_text(insert, column + 1, bytes.constData(),
                                  static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(insert, column + 1);
                break;
            }
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

void RawInsert(sqlite3* db, const QByteArray& table, const std::vector<std::vector<QVariant>>& rows,
               int columns)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawInsertRows(db, table, rows, columns);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

/// The rows `table` holds.
qint64 CountRows(sqlite3* db, const QByteArray& table)
{
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM " + table, -1, &count, nullptr);
    const qint64 rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    return rows;
}

/// A listed field of the time table: its pulldown list and its column in the table's rows.
struct ListedColumn {
    int list;
    int column;
};

/// The time table's fields whose new values the record import adds to their pulldown lists:
/// client, project, rate, subproject, task, currency and amount.
std::vector<ListedColumn> ListedColumns(sqlite3* db)
{
    const std::pair<int, int> fields[] = {{16, ids::IDS_FLD_CLIENT}, {17, ids::IDS_FLD_PROJECT},
                                          {34, ids::IDS_FLD_RATE},   {32, ids::IDS_FLD_SUBPROJECT},
                                          {33, ids::IDS_FLD_TASK},   {72, ids::IDS_FLD_CURRENCY},
                                          {73, ids::IDS_FLD_AMOUNT}};
    const QByteArray sql = "SELECT * FROM " + table_names::MakeTableName(0).toUtf8() + " LIMIT 0";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
    std::vector<ListedColumn> listed;
    for (const auto& [list, name] : fields) {
        const QByteArray wanted = GetResString(name).toUtf8();
        for (int column = 0; column < sqlite3_column_count(select); ++column) {
            if (wanted.compare(sqlite3_column_name(select, column), Qt::CaseInsensitive) == 0)
                listed.push_back({list, column});
        }
    }
    sqlite3_finalize(select);
    if (listed.size() != std::size(fields))
        qFatal("the time table has %zu of the listed fields", listed.size());
    return listed;
}

/// The import's additions to the pulldown lists made raw: every listed field's value of every
/// row that is not empty (an unset number is negative) and not yet seen in its list, as a row
/// of the item table (list, content kind, value, position, a new identifier); the rows of
/// `table` and those item rows inserted in one transaction. The item rows made.
qsizetype RawInsertWithListValues(sqlite3* db, const QByteArray& table,
                                  const std::vector<std::vector<QVariant>>& rows, int columns,
                                  const std::vector<ListedColumn>& listed, const QByteArray& items)
{
    std::vector<std::vector<QVariant>> itemRows;
    std::unordered_set<std::string> seen;
    for (const std::vector<QVariant>& row : rows) {
        for (const ListedColumn& field : listed) {
            const QVariant& value = row[static_cast<size_t>(field.column)];
            QByteArray text;
            if (value.typeId() == QMetaType::Double) {
                if (value.toDouble() < 0)
                    continue;
                text = QByteArray::number(value.toDouble(), 'f', 2);
            } else {
                text = value.toByteArray();
            }
            if (text.isEmpty() ||
                !seen.insert(std::to_string(field.list) + '\n' + text.toStdString()).second)
                continue;
            const auto number = static_cast<qlonglong>(itemRows.size());
            itemRows.push_back({QVariant(qlonglong(field.list)),
                                QVariant(qlonglong(CPRecord::ContentText)), QVariant(text),
                                QVariant(0.0),
                                QVariant(QByteArray::number(number, 16).rightJustified(32, '0'))});
        }
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawInsertRows(db, table, rows, columns);
    RawInsertRows(db, items, itemRows, 5);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return static_cast<qsizetype>(itemRows.size());
}

/// A new database at `database` set up as the program's (write-ahead log, full sync), holding an
/// empty table for the shell's import of a record file whose header has `fields` fields: one
/// column per field of a record line (the empty one after its trailing delimiter included, so
/// that no line is reported), not null as the program's columns are. The program's table has
/// one index, its key of 32 characters in no particular order; the file holds no key, so the
/// note column, whose texts are as long and as scattered, carries the index here.
void MakeShellDatabase(const QString& database, int fields)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QByteArray create = "CREATE TABLE imported (";
    for (int column = 1; column <= fields + 1; ++column) {
        create += "c" + QByteArray::number(column) +
                  (column == fields ? " TEXT NOT NULL" : " VARCHAR(255) NOT NULL");
        create += column <= fields ? "," : ")";
    }
    const QByteArray index =
        "CREATE INDEX imported_note ON imported (c" + QByteArray::number(fields) + ")";
    for (const QByteArray& sql : {QByteArray("PRAGMA journal_mode=WAL"), create, index}) {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    }
    sqlite3_close(db);
}

/// The sqlite3 shell's `.import` of the CSV file at `path`, its header line skipped, into the
/// table MakeShellDatabase made at `database`; the rows the table then holds.
qint64 ShellImport(const QString& path, const QString& database)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-batch"), QStringLiteral("-bail"), database,
                 QStringLiteral(".import --csv --skip 1 \"%1\" imported").arg(path)});
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit ||
        shell.exitCode() != 0)
        qFatal("sqlite3 .import: %s", shell.readAllStandardError().constData());
    if (!shell.readAllStandardError().isEmpty())
        qFatal("sqlite3 .import reported problems");
    sqlite3* db = OpenRaw(database);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM imported", -1, &count, nullptr);
    const qint64 rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

UnivDataRefCol LoadAllIds(CHourloomDoc& doc)
{
    const UnivDataRefCol ids = benchsupport::LoadActiveTimeRecords(doc);
    if (ids.size() != kRecords)
        qFatal("loaded %lld records", static_cast<long long>(ids.size()));
    return ids;
}

QString ExportPath(const benchsupport::TimeRecordDatabase& db)
{
    return QDir(db.dir.path()).filePath(QStringLiteral("export.csv"));
}

/// The export of the first `count` loaded records against the raw scan of as many rows and the
/// write of the same text, reported with `goal`.
void ExportAgainstScanAndWrite(benchmark::State& state, qint64 count, double goal)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    GetCsvFormatSettings() = CsvFormatSettings::Defaults(QStringLiteral("\n"));
    const UnivDataRefCol ids = LoadAllIds(db.doc).mid(0, count);
    const QString path = ExportPath(db);
    const QString rawPath = path + QStringLiteral(".raw");
    sqlite3* raw = OpenRaw(db.file);
    TimesAgainstBaseline exports;
    for (auto _ : state) {
        int written = 0;
        const double exportMs = MillisecondsOf([&] {
            ExportFile file(path);
            CreateExportFile(nullptr, file);
            ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
            written = ExportTimeRecordsCsv(db.doc, ids, writer, std::nullopt);
            writer.Finish();
            file.Commit(nullptr);
        });
        if (written != count)
            qFatal("exported %d records", written);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        const double scanMs = MillisecondsOf([&] {
            if (RawScan(raw, count) != count)
                qFatal("raw scan");
        });
        const double writeMs = MillisecondsOf([&] { RawWrite(rawPath, text); });
        exports.Add(exportMs, scanMs + writeMs);
    }
    sqlite3_close(raw);
    exports.Report(state, "export", "scan_and_write", goal);
}

void BM_ExportAgainstScanAndWrite(benchmark::State& state)
{
    ExportAgainstScanAndWrite(state, kRecords, 1.6);
}

/// The handheld's export (lines ending in LF) of 10,000 records.
void BM_HandheldExportAgainstScanAndWrite(benchmark::State& state)
{
    const benchsupport::HandheldVariant handheld;
    ExportAgainstScanAndWrite(state, 10000, 2.0);
}

/// The running program as the imports reach it: one pulldown cache, installed while it lives.
class BenchAppObject : public HourloomAppObject {
public:
    BenchAppObject()
        : m_previous(SetAppObject(this))
    {
    }
    ~BenchAppObject() override { SetAppObject(m_previous); }
    BenchAppObject(const BenchAppObject&) = delete;
    BenchAppObject& operator=(const BenchAppObject&) = delete;
    PulldownInfoCache* GetPulldownCache() override { return &m_cache; }
    TerminologyMap* GetTerminologyMap() override { return &m_terms; }
    CCommandInfoMap& GetCommandInfoMap() override { return m_commands; }
    CHourloomDoc* GetActiveDocument() override { return nullptr; }

private:
    PulldownInfoCache m_cache;
    TerminologyMap m_terms;
    CCommandInfoMap m_commands;
    HourloomAppObject* m_previous;
};

/// Fields of a time record line of the file, the header's.
constexpr int kTimeCsvFields = 15;

void BM_ImportAgainstPreparedInserts(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    GetCsvFormatSettings() = CsvFormatSettings::Defaults(QStringLiteral("\n"));
    GetCsvFormatSettings().AddImportedValues = true;
    const QString items = table_names::MakeTableName(table_names::kPulldownItems);
    CPRecord itemSchema;
    if (db.manager->InitDataSrcTable(items, itemSchema) != 1)
        qFatal("item table: %s", qPrintable(db.manager->GetLastErrorInfo()));
    const QString path = ExportPath(db);
    {
        const UnivDataRefCol ids = LoadAllIds(db.doc);
        ExportFile file(path);
        CreateExportFile(nullptr, file);
        ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
        ExportTimeRecordsCsv(db.doc, ids, writer, std::nullopt);
        writer.Finish();
        file.Commit(nullptr);
    }
    sqlite3* raw = OpenRaw(db.file);
    int columns = 0;
    const std::vector<std::vector<QVariant>> rows = ReadRows(raw, columns);
    const QString archive = table_names::MakeTableName(2);
    const QByteArray copy = "HLM_CSV_BENCH_COPY";
    MakeTableLike(raw, archive.toUtf8(), copy);
    const QByteArray itemCopy = "HLM_CSV_BENCH_ITEMS";
    MakeTableLike(raw, items.toUtf8(), itemCopy);
    const std::vector<ListedColumn> listed = ListedColumns(raw);
    const QString shellDatabase = QDir(db.dir.path()).filePath(QStringLiteral("shell.db"));
    BenchAppObject app;
    TimesAgainstBaseline imports;
    TimesAgainstBaseline shellImports;
    qsizetype rawItems = 0;
    for (auto _ : state) {
        benchsupport::RunSql(*db.manager, "DELETE FROM " + archive);
        benchsupport::RunSql(*db.manager, "DELETE FROM " + items);
        app.GetPulldownCache()->ResetLists();
        g_nRecordSet = kRecordSetArchive;
        db.doc.LoadRecords(0, 1);
        int imported = 0;
        const double importMs = MillisecondsOf([&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            ImportRecordReader reader(file);
            imported = ImportRecordLines(nullptr, db.doc, reader, 4).count;
        });
        if (imported != kRecords)
            qFatal("imported %d records", imported);
        sqlite3_exec(raw, "DELETE FROM " + copy, nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "DELETE FROM " + itemCopy, nullptr, nullptr, nullptr);
        const double insertMs = MillisecondsOf([&] {
            rawItems = RawInsertWithListValues(raw, copy, rows, columns, listed, itemCopy);
        });
        MakeShellDatabase(shellDatabase, kTimeCsvFields);
        qint64 shellRows = 0;
        const double shellMs =
            MillisecondsOf([&] { shellRows = ShellImport(path, shellDatabase); });
        if (shellRows != kRecords)
            qFatal("sqlite3 .import made %lld rows", static_cast<long long>(shellRows));
        imports.Add(importMs, insertMs);
        shellImports.Add(importMs, shellMs);
    }
    g_nRecordSet = kRecordSetActive;
    state.counters["list_values_added"] = static_cast<double>(CountRows(raw, items.toUtf8()));
    state.counters["raw_list_values_added"] = static_cast<double>(rawItems);
    sqlite3_close(raw);
    imports.Report(state, "import", "prepared_inserts", 2.0);
    shellImports.Report(state, "import", "sqlite3_import", 1.2);
}

constexpr int kPulldownValues = 50000;

/// 50,000 new values of the pulldown lists, imported from their CSV file as the import command
/// does (read, parsed, checked against the lists, stored, cached), against the same values
/// stored as rows of the item table through one prepared statement in one transaction. Both
/// tables are emptied between repetitions, outside the timings.
void BM_PulldownImportAgainstPreparedInserts(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& db = benchsupport::TimeRecordDatabaseWithArchive();
    GetCsvFormatSettings() = CsvFormatSettings::Defaults(QStringLiteral("\n"));
    const QString items = table_names::MakeTableName(table_names::kPulldownItems);
    CPRecord schema;
    if (db.manager->InitDataSrcTable(items, schema) != 1)
        qFatal("item table: %s", qPrintable(db.manager->GetLastErrorInfo()));
    const QByteArray copy = "HLM_PULLDOWN_BENCH_COPY";
    QByteArray file;
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < kPulldownValues; ++i) {
        const QByteArray value = "Client " + QByteArray::number(i);
        file += "\"Client\",\"" + value + "\",\r\n";
        CPRecord item;
        item.GenUnique();
        rows.push_back({QVariant(qlonglong(16)), QVariant(qlonglong(CPRecord::ContentText)),
                        QVariant(value), QVariant(0.0), QVariant(item.GetId().toUtf8())});
    }
    const QString path = QDir(db.dir.path()).filePath(QStringLiteral("pulldowns.csv"));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
    }
    sqlite3* raw = OpenRaw(db.file);
    MakeTableLike(raw, items.toUtf8(), copy);
    BenchAppObject app;
    TimesAgainstBaseline imports;
    for (auto _ : state) {
        benchsupport::RunSql(*db.manager, "DELETE FROM " + items);
        app.GetPulldownCache()->ResetLists();
        int imported = 0;
        const double importMs = MillisecondsOf([&] {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            ImportRecordReader reader(in);
            imported = ImportPulldownLines(nullptr, reader).count;
        });
        if (imported != kPulldownValues)
            qFatal("imported %d values", imported);
        sqlite3_exec(raw, "DELETE FROM " + copy, nullptr, nullptr, nullptr);
        const double insertMs = MillisecondsOf([&] { RawInsert(raw, copy, rows, 5); });
        imports.Add(importMs, insertMs);
    }
    sqlite3_close(raw);
    imports.Report(state, "pulldown_import", "prepared_inserts", 2.0);
}

BENCHMARK(BM_ExportAgainstScanAndWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HandheldExportAgainstScanAndWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PulldownImportAgainstPreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportAgainstPreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
