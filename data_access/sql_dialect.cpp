/*
 * Turns connection texts into engine settings, picks the dialect for an engine, and checks or
 * rewrites text that goes into SQL. The engine chosen while parsing is what For later maps to a
 * dialect object. Error mapping is shared here and calls the dialect's virtual methods for the
 * engine-specific parts.
 */
#include "data_access/sql_dialect.h"

#include "data_access/sql_dialect_engines.h"

#include <QRegularExpression>

namespace {

/// The value after `key` up to the next ";", or the empty text when either is missing.
QString valueOf(const QString& text, QLatin1StringView key)
{
    // The match is exact in case and spacing, so "Data Source=" and "Data source = " are different
    // keys.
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

} // namespace

ConnectionSpec ParseConnectionText(const QString& text, VOLocatorADODbType type)
{
    ConnectionSpec spec;
    if (type == eADODbSQLServer) {
        spec.engine = VOEngine::PostgreSQL;
        QString server = valueOf(text, QLatin1StringView("Data Source="));
        // With "db1:5433" the last colon is at 3, giving port 5433 and host "db1". If the part
        // after the colon is no number, the host stays whole and the port stays -1.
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
    if (engine == VOEngine::PostgreSQL) {
        return PostgreSQLSqlDialect();
    }
    return SQLiteSqlDialect();
}

QString SqlDialect::ReasonOf(const QSqlError& error) const
{
    // The driver's own text serves only when the database gave none.
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

VOErrorReport SqlDialect::MapError(const QSqlError& error) const
{
    VOErrorReport report;
    report.source = DriverName();
    report.description = ReasonOf(error);
    report.code = IsMissingTable(error) ? vo_hr::kNoSuchTable : vo_hr::kFail;
    return report;
}

std::optional<QString> VOMakeTableName(const QString& name, QString* error)
{
    // The "+" also rejects an empty name. Matching follows upper-casing, so "orders_1" passes as
    // "ORDERS_1".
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
    // PostgreSQL takes no bare number as a condition. The captured tail keeps a closing semicolon:
    // "WHERE 0;" becomes "WHERE 1=0;", while "WHERE 0 = x" stays unchanged.
    static const QRegularExpression whereZero(QStringLiteral(" WHERE 0(\\s*;?\\s*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString result = statement;
    result.replace(whereZero, QStringLiteral(" WHERE 1=0\\1"));
    return result;
}
