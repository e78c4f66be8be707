#include "data_access/sql_dialect.h"

#include "data_access/sql_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

/// The value after `key` up to the next ";", or the empty text when either is missing.
QString valueOf(const QString& text, QLatin1StringView key)
{
    const qsizetype start = text.indexOf(key);
    if (start < 0) {
        return {};
    }
    const qsizetype end = text.indexOf(u';', start);
    if (end < 0) {
        return {};
    }
    const qsizetype from = start + key.size();
    return end > from ? text.mid(from, end - from) : QString();
}

/// Server database names are quoted in statements, so only plain names are allowed.
bool isPlainDatabaseName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,63}$"));
    return plain.match(name).hasMatch();
}

class SQLiteDialect final : public SqlDialect {
public:
    VOEngine Engine() const override { return VOEngine::SQLite; }
    QString DriverName() const override { return QStringLiteral("QSQLITE"); }

    bool Configure(QSqlDatabase& db, const ConnectionSpec& spec,
                   VOErrorReport& error) const override
    {
        if (spec.filePath.isEmpty()) {
            error = {vo_hr::kFail, DriverName(), QStringLiteral("no database file named")};
            return false;
        }
        // "mode=rw" opens an existing file only: asking for a database never creates one.
        QUrl url = QUrl::fromLocalFile(QFileInfo(spec.filePath).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        return true;
    }

    bool AfterOpen(QSqlDatabase& db, VOErrorReport& error) const override
    {
        // Write-ahead logging lets readers go on while another connection writes; the first
        // statement also proves that the file is an SQLite database at all.
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            error = MapError(query.lastError());
            return false;
        }
        return true;
    }

    bool IsMissing(const ConnectionSpec& spec) const override
    {
        // A link that leads nowhere is no database either, and nothing can be created there.
        const QFileInfo file(spec.filePath);
        return !spec.filePath.isEmpty() && !file.exists() && !file.isSymLink();
    }

    bool CreateDatabase(const ConnectionSpec& spec, VOErrorReport& error) const override
    {
        if (spec.filePath.isEmpty()) {
            error = {vo_hr::kFail, DriverName(), QStringLiteral("no database file named")};
            return false;
        }
        // An empty file is an empty SQLite database; NewOnly refuses an existing file, so no
        // database is ever replaced. It is the user's alone, and so are the journal files
        // SQLite makes beside it, which take its mode.
        QFile file(spec.filePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            error = {vo_hr::kFail, DriverName(),
                     QStringLiteral("cannot create database file %1: %2")
                         .arg(spec.filePath, file.exists() ? QStringLiteral("it already exists")
                                                           : file.errorString())};
            return false;
        }
        file.close();
        SqlConnectionHandle connection;
        return connection.Open(spec, error);
    }

    bool IsMissingTable(const QSqlError& error) const override
    {
        return error.databaseText().startsWith(QLatin1StringView("no such table"));
    }
};

class PostgreSQLDialect final : public SqlDialect {
public:
    VOEngine Engine() const override { return VOEngine::PostgreSQL; }
    QString DriverName() const override { return QStringLiteral("QPSQL"); }

    bool Configure(QSqlDatabase& db, const ConnectionSpec& spec,
                   VOErrorReport& error) const override
    {
        if (spec.host.isEmpty() || spec.database.isEmpty()) {
            error = {vo_hr::kFail, DriverName(),
                     QStringLiteral("the connection text names no server or no database")};
            return false;
        }
        db.setHostName(spec.host);
        if (spec.port > 0) {
            db.setPort(spec.port);
        }
        db.setDatabaseName(spec.database);
        db.setUserName(spec.user);
        db.setPassword(spec.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        return true;
    }

    bool AfterOpen(QSqlDatabase&, VOErrorReport&) const override { return true; }

    bool IsMissing(const ConnectionSpec& spec) const override
    {
        // Only a server that answers can say that it has no such database; the catalog of
        // databases is read through the server's maintenance database.
        ConnectionSpec maintenance = spec;
        maintenance.database = QStringLiteral("postgres");
        SqlConnectionHandle connection;
        VOErrorReport ignored;
        if (spec.database.isEmpty() || !connection.Open(maintenance, ignored)) {
            return false;
        }
        QSqlQuery query(connection.Database());
        query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        query.addBindValue(spec.database);
        return query.exec() && !query.next();
    }

    bool CreateDatabase(const ConnectionSpec& spec, VOErrorReport& error) const override
    {
        if (!isPlainDatabaseName(spec.database)) {
            error = {vo_hr::kInvalidArg, DriverName(),
                     QStringLiteral("invalid database name \"%1\": only letters, digits and _ "
                                    "are allowed")
                         .arg(spec.database)};
            return false;
        }
        // The server's maintenance database is there to connect to when the new one is not.
        ConnectionSpec maintenance = spec;
        maintenance.database = QStringLiteral("postgres");
        SqlConnectionHandle connection;
        if (!connection.Open(maintenance, error)) {
            return false;
        }
        QSqlQuery query(connection.Database());
        // Quoted, so the name keeps its letter case, as later connections ask for it.
        if (!query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(spec.database))) {
            error = MapError(query.lastError());
            return false;
        }
        return true;
    }

    bool IsMissingTable(const QSqlError& error) const override
    {
        return error.nativeErrorCode() == QLatin1StringView("42P01");
    }
};

} // namespace

ConnectionSpec ParseConnectionText(const QString& text, VOLocatorADODbType type)
{
    ConnectionSpec spec;
    if (type == eADODbSQLServer) {
        spec.engine = VOEngine::PostgreSQL;
        QString server = valueOf(text, QLatin1StringView("Data Source="));
        if (const qsizetype colon = server.lastIndexOf(u':'); colon > 0) {
            bool ok = false;
            const int port = server.mid(colon + 1).toInt(&ok);
            if (ok) {
                spec.port = port;
                server.truncate(colon);
            }
        }
        spec.host = server;
        spec.database = valueOf(text, QLatin1StringView("Initial Catalog="));
        spec.user = valueOf(text, QLatin1StringView("User ID="));
        spec.password = valueOf(text, QLatin1StringView("Password="));
    } else {
        // Paths from the Windows program may use either separator.
        spec.filePath = valueOf(text, QLatin1StringView("Data source = "));
        spec.filePath.replace(u'\\', u'/');
    }
    return spec;
}

const SqlDialect& SqlDialect::For(VOEngine engine)
{
    static const SQLiteDialect sqlite;
    static const PostgreSQLDialect postgresql;
    if (engine == VOEngine::PostgreSQL) {
        return postgresql;
    }
    return sqlite;
}

VOErrorReport SqlDialect::MapError(const QSqlError& error) const
{
    VOErrorReport report;
    report.source = DriverName();
    report.description = error.databaseText().trimmed();
    if (report.description.isEmpty()) {
        report.description = error.driverText().trimmed();
    }
    report.code = IsMissingTable(error) ? vo_hr::kNoSuchTable : vo_hr::kFail;
    return report;
}

std::optional<QString> VOMakeTableName(const QString& name, QString* error)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Z0-9_]+$"));
    const QString upper = name.toUpper();
    if (allowed.match(upper).hasMatch()) {
        return upper;
    }
    if (error) {
        *error = QStringLiteral("invalid table name \"%1\": only the letters A-Z, the digits "
                                "0-9 and _ are allowed")
                     .arg(name);
    }
    return std::nullopt;
}

bool IsPlainIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

QString NormalizeStatement(const QString& statement)
{
    static const QRegularExpression whereZero(QStringLiteral(" WHERE 0(\\s*;?\\s*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString result = statement;
    result.replace(whereZero, QStringLiteral(" WHERE 1=0\\1"));
    return result;
}
