// Backup and restore of 100,000 time and 20,000 expense records in SQLite, and the handheld's of
// 8,000 time and 2,000 expense records, each against its raw baseline in the same repetition: the
// backup against a scan of the same rows through the SQLite C API that writes every value to a
// file; the restore (tables emptied and loaded in one transaction) against emptying the tables and
// inserting the same rows with prepared statements of the C API in one transaction.

#include "bench/bench_support.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "data_access/connection.h"
#include "exchange/backup/backup_engine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>

#include <variant>

#include <unistd.h>

namespace {

using benchsupport::HandheldVariant;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

constexpr int kExpenses = 20000;
constexpr qint64 kRows = benchsupport::kRecords + kExpenses;

/// Makes the other five tables of the database and fills the expense table with `expenses`
/// records; false when the database refuses.
bool AddOtherTables(CVOSrcMgr& manager, int expenses)
{
    CTRecord time;
    CERecord expense;
    CPRecord item;
    CDRecord dependency;
    const std::pair<int, CVORec*> tables[] = {{table_names::kTimeArchive, &time},
                                              {table_names::kExpense, &expense},
                                              {table_names::kExpenseArchive, &expense},
                                              {table_names::kPulldownItems, &item},
                                              {table_names::kDependencies, &dependency}};
    for (const auto& [kind, prototype] : tables) {
        if (manager.InitDataSrcTable(table_names::MakeTableName(kind), *prototype) != 1) {
            return false;
        }
    }
    CVOConnection& connection = *manager.GetConnection();
    if (!connection.IsOpen() && !connection.Connect()) {
        return false;
    }
    VOTransaction transaction(connection);
    if (!manager.Query("SELECT * FROM " + table_names::MakeTableName(1) + " WHERE 1=0", 1)) {
        return false;
    }
    for (int i = 0; i < expenses; ++i) {
        expense.GenUnique();
        expense.m_strClient = QStringLiteral("Client %1").arg(i % 200);
        expense.m_strDescription = QStringLiteral("Travel");
        expense.m_fAmount = static_cast<float>(i % 500) + 0.25f;
        expense.m_Date.Set(1 + i % 12, 1 + i % 28, 2001 + i % 3);
        expense.m_strNote = QStringLiteral("Receipt number %1").arg(i);
        if (!manager.Insert(expense)) {
            return false;
        }
    }
    return manager.Update() && transaction.Commit();
}

/// The time records of the shared database, and the other five tables with 20,000 expenses.
benchsupport::TimeRecordDatabase& backupFixture()
{
    static benchsupport::TimeRecordDatabase made;
    static const bool filled = AddOtherTables(*made.manager, kExpenses);
    if (!filled) {
        qFatal("expense table: %s", qPrintable(made.manager->GetLastErrorInfo()));
    }
    return made;
}

constexpr int kHandheldTimeRecords = 8000;
constexpr int kHandheldExpenses = 2000;
constexpr qint64 kHandheldRows = kHandheldTimeRecords + kHandheldExpenses;

/// A database the size of a handheld's: 10,000 records, 8,000 of them time records and 2,000
/// expenses.
benchsupport::TimeRecordDatabase& handheldFixture()
{
    static benchsupport::TimeRecordDatabase made;
    static const bool filled = [] {
        CVOSrcMgr& manager = *made.manager;
        const QString time = table_names::MakeTableName(table_names::kTime);
        return manager.Query(QStringLiteral("DELETE FROM %1 WHERE FLD_GUID NOT IN (SELECT "
                                            "FLD_GUID FROM %1 ORDER BY FLD_GUID LIMIT %2)")
                                 .arg(time)
                                 .arg(kHandheldTimeRecords),
                             1) &&
               AddOtherTables(manager, kHandheldExpenses);
    }();
    if (!filled) {
        qFatal("handheld tables: %s", qPrintable(made.manager->GetLastErrorInfo()));
    }
    return made;
}

using Value = std::variant<std::monostate, qint64, double, QByteArray>;

/// Every row of the six tables as the C API gives it, table by table.
struct RawTables {
    QList<QString> names;
    QList<int> columns;
    QList<QList<Value>> values; ///< per table, row-major
};

sqlite3* OpenRaw(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        qFatal("cannot open %s", qPrintable(file));
    }
    return db;
}

void Exec(sqlite3* db, const QByteArray& sql)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    }
}

/// The baseline of the backup: reads every column of every row and writes its bytes to `out`.
/// With `keep`, the values are also kept for the restore's baseline (not while timed).
RawTables ScanAndWrite(const QString& file, const QString& out, bool keep)
{
    sqlite3* db = OpenRaw(file);
    QFile target(out);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(out));
    }
    RawTables raw;
    for (const BackupTable& table : BackupTables()) {
        const QString name = table_names::GetTableNameByKind(table.kind, table.archive);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM " + name).toUtf8().constData(), -1, &select,
                           nullptr);
        const int columns = sqlite3_column_count(select);
        QList<Value> values;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                switch (sqlite3_column_type(select, column)) {
                case SQLITE_INTEGER: {
                    const qint64 number = sqlite3_column_int64(select, column);
                    target.write(reinterpret_cast<const char*>(&number), sizeof number);
                    if (keep) {
                        values.append(number);
                    }
                    break;
                }
                case SQLITE_FLOAT: {
                    const double number = sqlite3_column_double(select, column);
                    target.write(reinterpret_cast<const char*>(&number), sizeof number);
                    if (keep) {
                        values.append(number);
                    }
                    break;
                }
                case SQLITE_NULL:
                    if (keep) {
                        values.append(std::monostate());
                    }
                    break;
                default: {
                    const QByteArray text(
                        reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                        sqlite3_column_bytes(select, column));
                    target.write(text);
                    if (keep) {
                        values.append(text);
                    }
                }
                }
            }
        }
        sqlite3_finalize(select);
        raw.names << name;
        raw.columns << columns;
        raw.values << values;
    }
    // The backup forces its file to the disk before it takes the place of an older one; so does
    // its peer.
    if (!target.flush() || ::fdatasync(target.handle()) != 0) {
        qFatal("cannot force %s to the disk", qPrintable(out));
    }
    target.close();
    sqlite3_close(db);
    return raw;
}

/// The baseline of the restore: empties the tables and inserts the scanned rows with prepared
/// statements, in one transaction.
void RawReplace(const QString& file, const RawTables& raw)
{
    sqlite3* db = OpenRaw(file);
    Exec(db, "BEGIN");
    for (qsizetype t = 0; t < raw.names.size(); ++t) {
        Exec(db, ("DELETE FROM " + raw.names[t]).toUtf8());
        const int columns = raw.columns[t];
        QByteArray sql = ("INSERT INTO " + raw.names[t] + " VALUES (").toUtf8();
        for (int column = 0; column < columns; ++column) {
            sql += column ? ",?" : "?";
        }
        sql += ")";
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        const QList<Value>& values = raw.values[t];
        for (qsizetype at = 0; at < values.size(); at += columns) {
            for (int column = 0; column < columns; ++column) {
                const Value& value = values[at + column];
                if (const auto* number = std::get_if<qint64>(&value)) {
                    sqlite3_bind_int64(insert, column + 1, *number);
                } else if (const auto* real = std::get_if<double>(&value)) {
                    sqlite3_bind_double(insert, column + 1, *real);
                } else if (const auto* text = std::get_if<QByteArray>(&value)) {
                    sqlite3_bind_text(insert, column + 1, text->constData(),
                                      static_cast<int>(text->size()), SQLITE_STATIC);
                } else {
                    sqlite3_bind_null(insert, column + 1);
                }
            }
            if (sqlite3_step(insert) != SQLITE_DONE) {
                qFatal("insert: %s", sqlite3_errmsg(db));
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

/// The backup of `db` against the raw scan and write of its tables, reported with `goal`.
void BackupAgainstRawScanAndWrite(benchmark::State& state, benchsupport::TimeRecordDatabase& db,
                                  double goal)
{
    const QString backup = db.dir.filePath(QStringLiteral("bench.hlm"));
    const QString raw = db.dir.filePath(QStringLiteral("raw.bin"));
    TimesAgainstBaseline backups;
    for (auto _ : state) {
        const double baseline = MillisecondsOf([&] { ScanAndWrite(db.file, raw, false); });
        int written = 0;
        backups.Add(MillisecondsOf([&] { written = WriteBackup(*db.manager, backup); }), baseline);
        if (!written) {
            state.SkipWithError("the backup failed");
            return;
        }
        state.SetIterationTime(baseline / 1000);
    }
    backups.Report(state, "backup", "raw_scan_write", goal);
}

/// The restore of a backup of `db`'s `rows` records against emptying its tables and inserting
/// the same rows raw, reported with `goal`.
void RestoreAgainstRawPreparedInserts(benchmark::State& state, benchsupport::TimeRecordDatabase& db,
                                      qint64 rows, double goal)
{
    const QString backup = db.dir.filePath(QStringLiteral("bench.hlm"));
    if (!WriteBackup(*db.manager, backup)) {
        state.SkipWithError("the backup failed");
        return;
    }
    const RawTables raw = ScanAndWrite(db.file, db.dir.filePath(QStringLiteral("raw.bin")), true);
    TimesAgainstBaseline restores;
    for (auto _ : state) {
        const double baseline = MillisecondsOf([&] { RawReplace(db.file, raw); });
        QString error;
        int restored = 0;
        restores.Add(
            MillisecondsOf([&] { restored = RestoreBackup(*db.manager, backup, rows, error); }),
            baseline);
        if (!restored) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(baseline / 1000);
    }
    restores.Report(state, "restore", "raw_inserts", goal);
}

void BM_BackupAgainstRawScanAndWrite(benchmark::State& state)
{
    BackupAgainstRawScanAndWrite(state, backupFixture(), 1.3);
}

void BM_RestoreAgainstRawPreparedInserts(benchmark::State& state)
{
    RestoreAgainstRawPreparedInserts(state, backupFixture(), kRows, 2.2);
}

/// The handheld's backup (four tables, identifiers and texts in UTF-16LE) of 10,000 records.
void BM_HandheldBackupAgainstRawScanAndWrite(benchmark::State& state)
{
    const HandheldVariant handheld;
    BackupAgainstRawScanAndWrite(state, handheldFixture(), 2.0);
}

void BM_HandheldRestoreAgainstRawPreparedInserts(benchmark::State& state)
{
    const HandheldVariant handheld;
    RestoreAgainstRawPreparedInserts(state, handheldFixture(), kHandheldRows, 3.0);
}

BENCHMARK(BM_BackupAgainstRawScanAndWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_RestoreAgainstRawPreparedInserts)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_HandheldBackupAgainstRawScanAndWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_HandheldRestoreAgainstRawPreparedInserts)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, false);
}
