#pragma once

// What differs between the two database engines behind the library: how a connection text
// becomes a Qt Sql connection, how a new database is made, and how engine errors map onto the
// result codes callers test.

#include "data_access/data_source_locator.h"
#include "data_access/error_holder.h"
#include "rowmill_export.h"

#include <QString>

#include <optional>

class QSqlDatabase;
class QSqlError;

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

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    static const SqlDialect& For(VOEngine engine);

    virtual VOEngine Engine() const = 0;
    virtual QString DriverName() const = 0;
    /// Sets name, host and options of a connection that is not open yet; false (with the
    /// reason) when the description cannot be used.
    virtual bool Configure(QSqlDatabase& db, const ConnectionSpec& spec,
                           VOErrorReport& error) const = 0;
    /// Runs once on every newly opened connection; false when the database is unusable.
    virtual bool AfterOpen(QSqlDatabase& db, VOErrorReport& error) const = 0;
    /// True when the database is known not to be there; false when it is, or when that cannot
    /// be told.
    virtual bool IsMissing(const ConnectionSpec& spec) const = 0;
    /// Makes a new, empty database; never replaces an existing one.
    virtual bool CreateDatabase(const ConnectionSpec& spec, VOErrorReport& error) const = 0;
    /// The engine's way of saying that a table does not exist.
    virtual bool IsMissingTable(const QSqlError& error) const = 0;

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
