#pragma once

// What differs between the two database engines behind the library: how a connection text
// becomes a Qt Sql connection, how a new database is made, and how engine errors map onto the
// result codes callers test.

#include "data_access/data_source_locator.h"
#include "data_access/error_holder.h"
#include "rowmill_export.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSqlDatabase;

enum class VOEngine { SQLite, PostgreSQL };

/// The parts of a connection text that a connection needs.
struct ConnectionSpec {
    VOEngine engine = VOEngine::SQLite;
    QString filePath; ///< SQLite: the database file
    QString host;     ///< PostgreSQL: server host, without the port
    int port = -1;    ///< PostgreSQL: -1 for the default port
    QString database; ///< PostgreSQL: database name
    QString user;
    QString password;
};

/// Reads a connection text of the form its database type gives: a server type reads the server
/// form ("Data Source=host[:port];Initial Catalog=db;User ID=..;Password=..;"), every other
/// type the file form ("Data source = path;"). The provider named in the text plays no part,
/// so a path that happens to hold a provider name still means a file. A value runs from its
/// key to the next ";".
ROWMILL_EXPORT ConnectionSpec ParseConnectionText(const QString& text, VOLocatorADODbType type);

/// One statement prepared on a connection: values bound by position, rows read one at a time.
/// It can run again with other values; it must be gone before its connection closes.
class SqlStatement {
public:
    virtual ~SqlStatement() = default;

    /// Binds `values` to the "?" placeholders in order and runs the statement; on failure
    /// false, with the reason in LastError().
    virtual bool Execute(const QVariantList& values) = 0;
    /// Moves to the next row; false past the last row, or on failure with LastError() set.
    virtual bool Next() = 0;
    /// True when the statement gives rows (its result has columns).
    virtual bool IsSelect() const = 0;
    /// The result's column names, known after Execute.
    virtual const QStringList& ColumnNames() const = 0;
    /// The current row's values, one per column, written over `row`'s slots.
    virtual void ReadRow(QVariantList& row) = 0;
    virtual qint64 RowsAffected() const = 0;
    virtual const QSqlError& LastError() const = 0;
};

/// Engine state that lives as long as an open connection: statements kept for reuse.
class SqlSession {
public:
    virtual ~SqlSession() = default;

    /// A statement for `sql`, reused from an earlier one with the same text when one is idle.
    /// `stream` asks for rows read from the engine as they are needed; otherwise a result may
    /// be fetched whole at once. Null on failure, with the reason in `error`.
    virtual std::unique_ptr<SqlStatement> Prepare(const QString& sql, bool stream,
                                                  QSqlError& error) = 0;
    /// Makes the connection ready to run another command: a result whose rows are still
    /// arriving is taken off it first (its statement still reads every row).
    virtual void Settle() {}
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    static const SqlDialect& For(VOEngine engine);

    virtual VOEngine Engine() const = 0;
    virtual QString DriverName() const = 0;
    /// The system package that installs the driver, named when the driver is missing.
    virtual QString DriverPackage() const = 0;
    /// Sets name, host and options of a connection that is not open yet; false (with the
    /// reason) when the description cannot be used.
    virtual bool Configure(QSqlDatabase& db, const ConnectionSpec& spec,
                           VOErrorReport& error) const = 0;
    /// Runs once on every newly opened connection; false when the database is unusable.
    virtual bool AfterOpen(QSqlDatabase& db, VOErrorReport& error) const = 0;
    /// The statement state of a newly opened connection; it must go before the connection
    /// closes.
    virtual std::unique_ptr<SqlSession> OpenSession(QSqlDatabase& db) const = 0;
    /// True when the database is known not to be there; false when it is, or when that cannot
    /// be told.
    virtual bool IsMissing(const ConnectionSpec& spec) const = 0;
    /// Makes a new, empty database; never replaces an existing one.
    virtual bool CreateDatabase(const ConnectionSpec& spec, VOErrorReport& error) const = 0;
    /// The engine's way of saying that a table does not exist.
    virtual bool IsMissingTable(const QSqlError& error) const = 0;
    /// What follows UPDATE or INSERT in a statement of many rows that runs inside a transaction
    /// rolled back whole when any of its statements fails: such a statement need not undo its
    /// own rows on failure, which spares the engine a journal of every page it changes. Empty
    /// where the engine keeps no such journal.
    virtual QString WholeTransactionClause() const { return {}; }

    /// The engine's reason for a failure, as a user reads it.
    virtual QString ReasonOf(const QSqlError& error) const;

    /// The result code and texts of a Qt Sql failure.
    VOErrorReport MapError(const QSqlError& error) const;
};

/// A table name as it may appear in a statement: upper-cased, and only when every character
/// is one of A-Z, 0-9 and _. Otherwise nothing, with the reason in `error`.
ROWMILL_EXPORT std::optional<QString> VOMakeTableName(const QString& name,
                                                      QString* error = nullptr);

/// Column names in statements the library builds itself: letters, digits and _ only.
bool IsPlainIdentifier(const QString& name);

/// " WHERE 0" at the end of a statement (a query that must return no rows) in the form both
/// engines accept.
ROWMILL_EXPORT QString NormalizeStatement(const QString& statement);
