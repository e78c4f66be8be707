#pragma once

// The rows of a synchronised table read and written straight through SQLite's C API, for the
// embedded engine (the device's database always, the desktop's when it is the embedded file):
// one prepared statement per table, the listed fields only, and each value digested or copied
// from where SQLite holds it, with no values built in between. The digests are those the
// data-access library's reading gives (row_digest.h), so either way of reading serves the same
// record. A server database goes through the data-access library (table_rows.h).

#include "platform/activesync/device_write_gate.h"
#include "platform/activesync/row_digest.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_list.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

/// One prepared statement on a connection's handle, finalised when it goes, which must be
/// before the connection closes.
class SQLiteRowStatement {
public:
    SQLiteRowStatement(sqlite3* db, const QString& sql);
    ~SQLiteRowStatement();
    SQLiteRowStatement(const SQLiteRowStatement&) = delete;
    SQLiteRowStatement& operator=(const SQLiteRowStatement&) = delete;

    bool IsValid() const { return m_statement != nullptr; }
    sqlite3_stmt* Get() const { return m_statement; }
    /// SQLite's sentence for the last failure on the connection.
    QString ErrorText() const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

/// Gets each row with an identifier: the identifier, the statement standing on the row (its
/// columns are the listed fields in order) and the row's digest. False stops the reading as a
/// failure.
using SQLiteRowVisitor =
    std::function<bool(const QString& key, sqlite3_stmt* row, const RowDigest& digest)>;

/// Reads every row of `table`, passing each one with an identifier to `visit`; rows without
/// one are counted in `keyless`. An identifier found among the rows of `known` (the last
/// record's) is handed over as its key there, so keeping it costs no new text. False, with
/// the reason in `error`, when the rows cannot all be read or `visit` stops.
bool ScanSQLiteTable(sqlite3* db, const SyncTable& table, RowDigester& digester,
                     const SQLiteRowVisitor& visit, QString& error, int* keyless = nullptr,
                     const SyncRecordTable* known = nullptr);

/// Reads the rows of one rowid table whose rowids lie in a range, one range after another
/// through one prepared statement, each row as ScanSQLiteTable gives it, in rowid order.
class SQLiteRangeReader {
public:
    SQLiteRangeReader(sqlite3* db, const SyncTable& table);
    /// The rows whose rowids are from `first` to `last`, both included.
    bool Read(qint64 first, qint64 last, RowDigester& digester, const SQLiteRowVisitor& visit,
              QString& error, int* keyless);

private:
    const SyncTable& m_table;
    SQLiteRowStatement m_select;
};

/// Reads every entry of each index of `tables` in the SQLite database `db` whole, with the
/// pages that hold it: reading the tables' rows passes over their indexes. False, with
/// SQLite's reason, when an entry or a page of one cannot be read.
bool IndexesReadable(sqlite3* db, const QList<SyncTable>& tables, QString& error);

/// SQLite's check of the whole database file at `hostPath` (every page of every table and index
/// read) through a read-only connection of its own, so that it can run on a thread while
/// another connection of the same database is used. True when the database was found whole;
/// false when it was not or could not be checked.
/// Setting `stop` ends the check early, as not found whole.
bool PassesQuickCheckAlone(const QString& hostPath, const std::atomic<bool>* stop = nullptr);

/// Adds rows to a table of the listed fields through one prepared statement, each taken from
/// the current row of a statement reading the same fields in the same order. Each row is a
/// device write and passes the gate first.
class SQLiteRowCopier {
public:
    SQLiteRowCopier(sqlite3* db, const SyncTable& table, DeviceWriteGate& gate);

    bool Insert(sqlite3_stmt* from);

    /// The remote-API error number of the last failure (0 when none known) and its sentence.
    quint32 Error() const { return m_error; }
    const QString& ErrorText() const { return m_errorText; }

private:
    bool Fail(quint32 error, const QString& text);

    SyncTable m_table;
    DeviceWriteGate& m_gate;
    SQLiteRowStatement m_insert;
    quint32 m_error = 0;
    QString m_errorText;
};
