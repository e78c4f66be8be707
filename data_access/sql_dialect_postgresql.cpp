// The server engine: PostgreSQL, with large results read through libpq on the Qt driver's own
// connection.

#include "data_access/sql_connection.h"
#include "data_access/sql_dialect_engines.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QStringList>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

using namespace sql_engine;

/// Server database names are quoted in statements, so only plain names are allowed.
bool isPlainDatabaseName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,63}$"));
    return plain.match(name).hasMatch();
}

class PostgreSQLSession;

/// A statement on a PostgreSQL connection. A SELECT run without bound values is read straight
/// through libpq, one row at a time as the rows arrive, decoded into the values Qt's PostgreSQL
/// driver would give; so a large result never sits whole in memory. When anything else is to
/// run on the connection first, the rows not yet read are copied into a compact buffer of
/// their own, so the connection is free again and the reader still finds every row. All other
/// statements, and results with columns of other types, go through Qt Sql.
class PostgreSQLStatement final : public SqlStatement {
public:
    PostgreSQLStatement(PostgreSQLSession* session, QSqlDatabase& db, const QString& sql);
    ~PostgreSQLStatement() override;

    bool Execute(const QVariantList& values) override;
    bool Next() override;
    bool IsSelect() const override { return m_native ? !m_names.isEmpty() : m_qt.IsSelect(); }
    const QStringList& ColumnNames() const override
    {
        return m_native ? m_names : m_qt.ColumnNames();
    }
    void ReadRow(QVariantList& row) override;
    qint64 RowsAffected() const override { return m_native ? -1 : m_qt.RowsAffected(); }
    const QSqlError& LastError() const override { return m_native ? m_error : m_qt.LastError(); }

    /// Copies the rows not yet read off the connection, which can then run other statements.
    void BufferRest();
    /// The session is closing: the rows not yet read are dropped.
    void Detach();

private:
    enum class Kind { Text, Int, LongLong, Double, Bool };

    bool RunNative();
    /// Takes one result off the connection: true when it holds a row; false at the end of the
    /// rows or on failure (LastError set).
    bool Take(PGresult* result);
    bool ReadKinds(const PGresult* result);
    void Fail(const PGresult* result);
    /// Drops the result: its row, the rows still streaming and the buffer.
    void Discard();
    /// Appends the row of a single-row result to the buffer.
    void Append(const PGresult* result);

    PostgreSQLSession* m_session;
    QString m_sql;
    bool m_plainSelect;
    QtQueryStatement m_qt;
    bool m_native = false;
    QStringList m_names;
    std::vector<Kind> m_kinds;
    QSqlError m_error;
    PGresult* m_current = nullptr; ///< the row read last, while the rows stream
    bool m_firstPending = false;   ///< m_current holds the first row, not yet handed out
    bool m_streaming = false;      ///< rows are still arriving on the connection
    // Rows copied off the connection: each cell's start in m_bytes, or -1 for NULL, and its
    // length; a row's cells follow each other.
    std::vector<char> m_bytes;
    std::vector<std::pair<qint64, int>> m_cells;
    qsizetype m_bufferedRow = -1; ///< the row read last from the buffer
    bool m_buffered = false;
    QSqlError m_bufferError; ///< a failure met while buffering, reported after the rows
};

/// The statements of one PostgreSQL connection; at most one of them streams rows at a time.
/// A streaming result keeps its tables from changing their structure until it ends, so before
/// anything runs on any of the program's connections, every streaming result is taken off its
/// connection: a set left open half-read cannot block the program's own other connections.
class PostgreSQLSession final : public SqlSession {
public:
    PostgreSQLSession(QSqlDatabase db, PGconn* conn)
        : m_db(std::move(db))
        , m_conn(conn)
    {
        Sessions().insert(this);
    }
    ~PostgreSQLSession() override
    {
        Sessions().erase(this);
        for (PostgreSQLStatement* statement : m_live) {
            statement->Detach();
        }
    }

    std::unique_ptr<SqlStatement> Prepare(const QString& sql, bool, QSqlError&) override
    {
        auto prepared = std::make_unique<PostgreSQLStatement>(this, m_db, sql);
        m_live.insert(prepared.get());
        return prepared;
    }

    void Settle() override
    {
        for (PostgreSQLSession* session : Sessions()) {
            if (PostgreSQLStatement* streaming = std::exchange(session->m_streaming, nullptr)) {
                streaming->BufferRest();
            }
        }
    }

    PGconn* Connection() const { return m_conn; }
    void SetStreaming(PostgreSQLStatement* statement) { m_streaming = statement; }
    void StreamEnded(const PostgreSQLStatement* statement)
    {
        if (m_streaming == statement) {
            m_streaming = nullptr;
        }
    }
    void Release(PostgreSQLStatement* statement)
    {
        StreamEnded(statement);
        m_live.erase(statement);
    }

private:
    /// The sessions of all open connections; the program uses them from one thread.
    static std::unordered_set<PostgreSQLSession*>& Sessions()
    {
        static std::unordered_set<PostgreSQLSession*> sessions;
        return sessions;
    }

    QSqlDatabase m_db;
    PGconn* m_conn;
    PostgreSQLStatement* m_streaming = nullptr;
    std::unordered_set<PostgreSQLStatement*> m_live;
};

/// The number a server text holds; 0 when it holds none.
template <typename T>
T numberOf(const char* text, int length)
{
    T value{};
    std::from_chars(text, text + length, value);
    return value;
}

bool isPlainSelect(const QString& sql)
{
    const QString trimmed = sql.trimmed();
    return trimmed.startsWith(QLatin1StringView("SELECT"), Qt::CaseInsensitive) &&
           trimmed.size() > 6 && trimmed.at(6).isSpace();
}

PostgreSQLStatement::PostgreSQLStatement(PostgreSQLSession* session, QSqlDatabase& db,
                                         const QString& sql)
    : m_session(session)
    , m_sql(sql)
    , m_plainSelect(isPlainSelect(sql))
    , m_qt(db, sql, false)
{
}

PostgreSQLStatement::~PostgreSQLStatement()
{
    Discard();
    if (m_session) {
        m_session->Release(this);
    }
}

void PostgreSQLStatement::Detach()
{
    Discard();
    m_session = nullptr;
}

void PostgreSQLStatement::Discard()
{
    PQclear(std::exchange(m_current, nullptr));
    m_firstPending = false;
    if (m_streaming && m_session) {
        // The rows still coming are read and dropped: the connection takes no other command
        // before the result ends.
        while (PGresult* result = PQgetResult(m_session->Connection())) {
            PQclear(result);
        }
        m_session->StreamEnded(this);
    }
    m_streaming = false;
    m_buffered = false;
    std::vector<char>().swap(m_bytes);
    std::vector<std::pair<qint64, int>>().swap(m_cells);
    m_bufferedRow = -1;
}

bool PostgreSQLStatement::Execute(const QVariantList& values)
{
    Discard();
    if (m_session) {
        m_session->Settle();
    }
    m_native = false;
    if (m_session && m_plainSelect && values.isEmpty() && RunNative()) {
        return !m_error.isValid();
    }
    return m_qt.Execute(values);
}

bool PostgreSQLStatement::RunNative()
{
    m_error = QSqlError();
    PGconn* conn = m_session->Connection();
    const QByteArray text = m_sql.toUtf8();
    if (!PQsendQuery(conn, text.constData())) {
        return false;
    }
    m_streaming = true;
    m_session->SetStreaming(this);
    if (!PQsetSingleRowMode(conn)) {
        // The rows would come whole: the statement runs through Qt Sql instead.
        Discard();
        return false;
    }
    PGresult* first = PQgetResult(conn);
    const ExecStatusType status = first ? PQresultStatus(first) : PGRES_FATAL_ERROR;
    if ((status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) && !ReadKinds(first)) {
        // A column of a type read here only through Qt Sql: the statement runs there.
        PQclear(first);
        Discard();
        return false;
    }
    m_native = true;
    if (status == PGRES_SINGLE_TUPLE) {
        m_current = first;
        m_firstPending = true;
        return true;
    }
    Take(first);
    return true;
}

bool PostgreSQLStatement::ReadKinds(const PGresult* result)
{
    const int count = PQnfields(result);
    QStringList names;
    std::vector<Kind> kinds;
    for (int i = 0; i < count; ++i) {
        switch (PQftype(result, i)) {
        case 16: // bool
            kinds.push_back(Kind::Bool);
            break;
        case 21: // int2
        case 23: // int4
            kinds.push_back(Kind::Int);
            break;
        case 20: // int8
            kinds.push_back(Kind::LongLong);
            break;
        case 700:  // float4
        case 701:  // float8
        case 1700: // numeric
            kinds.push_back(Kind::Double);
            break;
        case 18:   // char
        case 19:   // name
        case 25:   // text
        case 1042: // bpchar
        case 1043: // varchar
            kinds.push_back(Kind::Text);
            break;
        default:
            return false;
        }
        names.append(QString::fromUtf8(PQfname(result, i)));
    }
    if (names != m_names) {
        m_names = std::move(names);
    }
    m_kinds = std::move(kinds);
    return true;
}

void PostgreSQLStatement::Fail(const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? PQresultErrorMessage(result) : "";
    m_error =
        QSqlError(QStringLiteral("Unable to create query"),
                  QString::fromUtf8(*message ? message : PQerrorMessage(m_session->Connection())),
                  QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
}

bool PostgreSQLStatement::Take(PGresult* result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_TUPLES_OK;
    if (status == PGRES_SINGLE_TUPLE) {
        m_current = result;
        return true;
    }
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        Fail(result);
    }
    PQclear(result);
    if (m_streaming) {
        // The end of the rows, or a failure: what follows up to the end of the result goes.
        while (PGresult* rest = PQgetResult(m_session->Connection())) {
            PQclear(rest);
        }
        m_streaming = false;
        m_session->StreamEnded(this);
    }
    return false;
}

bool PostgreSQLStatement::Next()
{
    if (!m_native) {
        return m_qt.Next();
    }
    if (m_firstPending) {
        m_firstPending = false;
        return true;
    }
    PQclear(std::exchange(m_current, nullptr));
    if (m_buffered) {
        const qsizetype rows = m_kinds.empty() ? 0 : qsizetype(m_cells.size() / m_kinds.size());
        if (m_bufferedRow + 1 < rows) {
            ++m_bufferedRow;
            return true;
        }
        Discard();
        m_error = m_bufferError;
        return false;
    }
    if (!m_streaming || !m_session) {
        return false;
    }
    return Take(PQgetResult(m_session->Connection()));
}

void PostgreSQLStatement::Append(const PGresult* result)
{
    const int columns = int(m_kinds.size());
    for (int i = 0; i < columns; ++i) {
        if (PQgetisnull(result, 0, i)) {
            m_cells.emplace_back(-1, 0);
            continue;
        }
        const int length = PQgetlength(result, 0, i);
        const char* text = PQgetvalue(result, 0, i);
        m_cells.emplace_back(qint64(m_bytes.size()), length);
        m_bytes.insert(m_bytes.end(), text, text + length);
    }
}

void PostgreSQLStatement::BufferRest()
{
    if (!m_streaming || !m_session) {
        return;
    }
    m_buffered = true;
    m_bufferedRow = -1;
    m_bufferError = QSqlError();
    if (m_firstPending) {
        // The first row has not been handed out yet: it is the buffer's first.
        Append(m_current);
        PQclear(std::exchange(m_current, nullptr));
        m_firstPending = false;
    }
    PGconn* conn = m_session->Connection();
    while (PGresult* result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE) {
            Append(result);
        } else if (status != PGRES_TUPLES_OK) {
            // Reported once the reader has had the rows that came before the failure.
            const QSqlError earlier = m_error;
            Fail(result);
            m_bufferError = std::exchange(m_error, earlier);
        }
        PQclear(result);
    }
    m_streaming = false;
}

void PostgreSQLStatement::ReadRow(QVariantList& row)
{
    if (!m_native) {
        m_qt.ReadRow(row);
        return;
    }
    const int count = int(m_kinds.size());
    if (row.size() != count) {
        row.resize(count);
    }
    QVariant* values = row.data();
    const bool fromBuffer = m_buffered && m_bufferedRow >= 0;
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        int length = 0;
        if (fromBuffer) {
            const auto& [start, size] = m_cells[size_t(m_bufferedRow * count + i)];
            if (start >= 0) {
                text = m_bytes.data() + start;
                length = size;
            }
        } else if (m_current) {
            // The length libpq already holds, where counting the text's bytes would read every
            // value twice. libpq gives a NULL as an empty value, so only an empty one needs the
            // NULL check.
            text = PQgetvalue(m_current, 0, i);
            length = PQgetlength(m_current, 0, i);
            if (length == 0 && PQgetisnull(m_current, 0, i)) {
                text = nullptr;
            }
        }
        const Kind kind = m_kinds[size_t(i)];
        if (!text) {
            // NULL: a null value of the column's type, as Qt's driver gives it.
            values[i] = QVariant(kind == Kind::Text       ? QMetaType::fromType<QString>()
                                 : kind == Kind::Int      ? QMetaType::fromType<int>()
                                 : kind == Kind::LongLong ? QMetaType::fromType<qlonglong>()
                                 : kind == Kind::Double   ? QMetaType::fromType<double>()
                                                          : QMetaType::fromType<bool>());
            continue;
        }
        // A slot holding a value of the same type, as the previous row's usually does, is
        // written in place.
        switch (kind) {
        case Kind::Text:
            overwriteText(values[i], text, length);
            break;
        case Kind::Int:
            overwrite(values[i], numberOf<int>(text, length));
            break;
        case Kind::LongLong:
            overwrite(values[i], numberOf<qlonglong>(text, length));
            break;
        case Kind::Double: {
            double value = 0;
            if (std::from_chars(text, text + length, value).ec == std::errc()) {
                overwrite(values[i], value);
            } else {
                values[i] = QVariant();
            }
            break;
        }
        case Kind::Bool:
            overwrite(values[i], length > 0 && text[0] == 't');
            break;
        }
    }
}

class PostgreSQLDialect final : public SqlDialect {
public:
    VOEngine Engine() const override { return VOEngine::PostgreSQL; }
    QString DriverName() const override { return QStringLiteral("QPSQL"); }
    QString DriverPackage() const override { return QStringLiteral("libqt6sql6-psql"); }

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

    std::unique_ptr<SqlSession> OpenSession(QSqlDatabase& db) const override
    {
        // The driver's own connection: large results read as they arrive, without Qt Sql's
        // per-value conversions. Qt's driver and this library share the one system libpq.
        const QVariant handle = db.driver()->handle();
        // Qt names the type after libpq's struct.
        const char* type = handle.isValid() ? handle.typeName() : "";
        if (std::strcmp(type, "pg_conn*") == 0 || std::strcmp(type, "PGconn*") == 0) {
            if (PGconn* native = *static_cast<PGconn* const*>(handle.constData())) {
                return std::make_unique<PostgreSQLSession>(db, native);
            }
        }
        return std::make_unique<QtQuerySession>(db);
    }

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
    QString ReasonOf(const QSqlError& error) const override
    {
        const QString text = SqlDialect::ReasonOf(error);
        if (error.type() != QSqlError::ConnectionError) {
            return text;
        }
        // The client library wraps the server's words ("password authentication failed for
        // user …", "database … does not exist", "Connection refused") in the address it tried
        // and a severity, once for every address the host name gave.
        static const QRegularExpression wrapping(
            QStringLiteral("connection to server [^\\n]*? failed: |\\b(FATAL|ERROR): +"));
        QStringList reasons;
        for (QString line : QString(text).remove(wrapping).split(u'\n', Qt::SkipEmptyParts)) {
            line = line.trimmed();
            if (!line.isEmpty() && !reasons.contains(line)) {
                reasons.append(line);
            }
        }
        return reasons.isEmpty() ? text : reasons.join(u'\n');
    }
};

} // namespace

const SqlDialect& PostgreSQLSqlDialect()
{
    static const PostgreSQLDialect dialect;
    return dialect;
}
