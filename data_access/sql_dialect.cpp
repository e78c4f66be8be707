#include "data_access/sql_dialect.h"

#include "data_access/row_value_inline.h"
#include "data_access/sql_connection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>

#include <cstring>
#include <unordered_set>
#include <vector>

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

class SQLiteSession;

/// The value of type T that `slot` holds as its own, to be written in place; null when the slot
/// is NULL, holds another type, or shares its storage with a copy (which must not change).
template <typename T>
T* ownValue(QVariant& slot)
{
    QVariant::Private& d = slot.data_ptr();
    if (d.is_null || d.typeId() != QMetaType::fromType<T>().id()) {
        return nullptr;
    }
    // Numbers and texts sit inside the variant itself, so a copy of the variant copies the
    // value and never shares this storage; a value held outside may be shared.
    if constexpr (QVariant::Private::CanUseInternalSpace<T>) {
        if (!d.is_shared) {
            return reinterpret_cast<T*>(&d.data.data);
        }
    }
    if (!slot.isDetached()) {
        return nullptr;
    }
    return static_cast<T*>(d.is_shared ? d.data.shared->data() : &d.data.data);
}

/// Puts `value` into `slot`, in place when the slot holds a non-null value of the same type.
template <typename T>
void overwrite(QVariant& slot, T&& value)
{
    using Type = std::decay_t<T>;
    if (Type* own = ownValue<Type>(slot)) {
        *own = std::forward<T>(value);
    } else {
        slot = QVariant::fromValue(std::forward<T>(value));
    }
}

/// Puts UTF-8 `text` into `slot` as a QString. A slot holding a text that nothing else
/// shares, with room enough, takes ASCII characters in place: a column's slot is such a text
/// again once the reader has let the previous row's value go (a pick-list value it keeps only
/// when it has no equal one yet), so those values cost no allocation from row to row. A text
/// the reader keeps is shared, and the next row's value then gets a buffer of its own.
void overwriteText(QVariant& slot, const char* text, qsizetype length)
{
    QString* own = ownValue<QString>(slot);
    if (!own) {
        slot = QVariant(QString::fromUtf8(text, length));
        return;
    }
    QString& held = *own;
    const QLatin1StringView latin1(text, length);
    if (held.isDetached() && held.capacity() >= length && QtPrivate::isAscii(latin1)) {
        // ASCII is the same in UTF-8 and Latin-1, and Qt widens Latin-1 into a detached text
        // with room enough in place, many characters at a time.
        held = latin1;
        return;
    }
    held = QString::fromUtf8(text, length);
}

/// The value a variant holds, read without conversion; the caller has checked its type.
template <typename T>
const T& held(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

/// A text bound as UTF-16; SQLite keeps no copy of a text bound as `lifetime` SQLITE_STATIC.
int bindText(sqlite3_stmt* statement, int position, const QString& text,
             void (*lifetime)(void*) = SQLITE_TRANSIENT)
{
    return sqlite3_bind_text16(statement, position, text.utf16(),
                               int(text.size() * sizeof(char16_t)), lifetime);
}

/// Binds one value as Qt Sql binds it: null texts, bytes, dates and times are stored as NULL.
/// Texts and bytes are bound without a copy, so the value must outlive the statement's run.
/// The type and null flag are read from the variant's own fields: a row asks for them for
/// every value it binds.
int bindValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    if (RowValueIsNull(value)) {
        return sqlite3_bind_null(statement, position);
    }
    switch (RowValueTypeId(value)) {
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        return text.isNull() ? sqlite3_bind_null(statement, position)
                             : bindText(statement, position, text, SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray& bytes = held<QByteArray>(value);
        return bytes.isNull() ? sqlite3_bind_null(statement, position)
                              : sqlite3_bind_blob(statement, position, bytes.constData(),
                                                  int(bytes.size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
        return sqlite3_bind_int(statement, position, held<int>(value));
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, held<bool>(value) ? 1 : 0);
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, held<double>(value));
    case QMetaType::UInt:
        return sqlite3_bind_int64(statement, position, held<uint>(value));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, held<qlonglong>(value));
    case QMetaType::QDateTime: {
        const QDateTime& stamp = held<QDateTime>(value);
        return stamp.isValid() ? bindText(statement, position, stamp.toString(Qt::ISODateWithMs))
                               : sqlite3_bind_null(statement, position);
    }
    case QMetaType::QDate:
        return held<QDate>(value).isNull() ? sqlite3_bind_null(statement, position)
                                           : bindText(statement, position, value.toString());
    case QMetaType::QTime: {
        const QTime& time = held<QTime>(value);
        return time.isValid() ? bindText(statement, position, time.toString(u"hh:mm:ss.zzz"))
                              : sqlite3_bind_null(statement, position);
    }
    default:
        return value.isNull() ? sqlite3_bind_null(statement, position)
                              : bindText(statement, position, value.toString());
    }
}

/// A statement run through the SQLite C API on the connection's own handle. Text is read as
/// UTF-8 straight into QString, and values come out as Qt's SQLite driver gives them
/// (integers as qlonglong, reals as double, NULL as a null text), so callers see no
/// difference from reads through Qt Sql.
class SQLiteStatement final : public SqlStatement {
public:
    SQLiteStatement(SQLiteSession* session, QString sql, sqlite3_stmt* statement)
        : m_session(session)
        , m_sql(std::move(sql))
        , m_statement(statement)
    {
    }
    ~SQLiteStatement() override;

    bool Execute(const QVariantList& values) override;
    bool Next() override;
    bool IsSelect() const override { return !m_names.isEmpty(); }
    const QStringList& ColumnNames() const override { return m_names; }
    void ReadRow(QVariantList& row) override;
    qint64 RowsAffected() const override { return m_changes; }
    const QSqlError& LastError() const override { return m_error; }

    /// The session is closing: the statement is finalised and fails from now on.
    void Detach();

private:
    bool Bind(const QVariantList& values);
    int Step();
    void Fail(const QString& context, int code);
    void ReadNames();

    SQLiteSession* m_session;
    QString m_sql;
    sqlite3_stmt* m_statement;
    QVariantList m_bound; ///< keeps bound texts alive while the statement uses them
    QStringList m_names;
    QSqlError m_error;
    qint64 m_changes = 0;
    bool m_firstRowPending = false;
    bool m_done = true;
};

/// The prepared statements of one SQLite connection. Statements that are no longer used wait
/// here, reset, for the next use of the same text; a bounded number are kept.
class SQLiteSession final : public SqlSession {
public:
    explicit SQLiteSession(sqlite3* db)
        : m_db(db)
    {
    }
    ~SQLiteSession() override
    {
        for (SQLiteStatement* statement : m_live) {
            statement->Detach();
        }
        for (const std::vector<sqlite3_stmt*>& statements : std::as_const(m_idle)) {
            for (sqlite3_stmt* statement : statements) {
                sqlite3_finalize(statement);
            }
        }
    }

    std::unique_ptr<SqlStatement> Prepare(const QString& sql, bool, QSqlError& error) override
    {
        sqlite3_stmt* statement = nullptr;
        auto idle = m_idle.find(sql);
        if (idle != m_idle.end() && !idle->empty()) {
            statement = idle->back();
            idle->pop_back();
            --m_idleCount;
        } else if (!PrepareNew(sql, statement, error)) {
            return nullptr;
        } else {
            GrowCacheFor(statement);
        }
        auto prepared = std::make_unique<SQLiteStatement>(this, sql, statement);
        m_live.insert(prepared.get());
        return prepared;
    }

    sqlite3* Handle() const { return m_db; }

    /// A statement's owner is done with it: kept for reuse, or finalised when enough wait.
    void Release(SQLiteStatement* owner, const QString& sql, sqlite3_stmt* statement)
    {
        m_live.erase(owner);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (m_idleCount >= kMaxIdle) {
            sqlite3_finalize(statement);
            return;
        }
        m_idle[sql].push_back(statement);
        ++m_idleCount;
    }

private:
    static constexpr int kMaxIdle = 64;

    /// Rows changed in place (UPDATE, DELETE) are found by key all over a table and its
    /// index; in a long run of them a small cache reads evicted pages back from the log for
    /// every row. So the first such statement gives the connection a larger cache, which it
    /// keeps. Connections that only read and append keep SQLite's default: a bulk insert or a
    /// scan touches each page about once, and a larger cache would only be fresh memory to
    /// fill.
    void GrowCacheFor(sqlite3_stmt* statement)
    {
        if (m_cacheGrown || sqlite3_stmt_readonly(statement)) {
            return;
        }
        const QByteArrayView sql = QByteArrayView(sqlite3_sql(statement)).trimmed();
        const auto startsWith = [&sql](QByteArrayView word) {
            return sql.size() > word.size() &&
                   sql.first(word.size()).compare(word, Qt::CaseInsensitive) == 0;
        };
        if (startsWith("UPDATE") || startsWith("DELETE")) {
            m_cacheGrown = sqlite3_exec(m_db, "PRAGMA cache_size=-32768", nullptr, nullptr,
                                        nullptr) == SQLITE_OK;
        }
    }

    bool PrepareNew(const QString& sql, sqlite3_stmt*& statement, QSqlError& error)
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int code = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &statement, &tail);
        if (code != SQLITE_OK) {
            error = QSqlError(QStringLiteral("Unable to execute statement"),
                              QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                              QString::number(code));
            sqlite3_finalize(statement);
            statement = nullptr;
            return false;
        }
        // Only one statement at a time: a second one after the first would silently not run.
        const bool onlyBlanksFollow =
            tail == nullptr ||
            QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty();
        if (statement == nullptr || !onlyBlanksFollow) {
            error = QSqlError(QStringLiteral("Unable to execute statement"),
                              statement ? QStringLiteral("Unable to execute multiple "
                                                         "statements at a time")
                                        : QStringLiteral("the statement is empty"),
                              QSqlError::StatementError);
            sqlite3_finalize(statement);
            statement = nullptr;
            return false;
        }
        return true;
    }

    sqlite3* m_db;
    bool m_cacheGrown = false;
    QHash<QString, std::vector<sqlite3_stmt*>> m_idle;
    int m_idleCount = 0;
    std::unordered_set<SQLiteStatement*> m_live;
};

SQLiteStatement::~SQLiteStatement()
{
    if (m_session) {
        m_session->Release(this, m_sql, m_statement);
    }
}

void SQLiteStatement::Detach()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_session = nullptr;
    m_done = true;
    m_firstRowPending = false;
}

void SQLiteStatement::Fail(const QString& context, int code)
{
    const QString text = m_session ? QString::fromUtf8(sqlite3_errmsg(m_session->Handle()))
                                   : QStringLiteral("the connection is closed");
    m_error = QSqlError(context, text, QSqlError::StatementError, QString::number(code));
}

bool SQLiteStatement::Bind(const QVariantList& values)
{
    if (values.size() != sqlite3_bind_parameter_count(m_statement)) {
        m_error = QSqlError(QStringLiteral("Unable to bind parameters"),
                            QStringLiteral("Parameter count mismatch"), QSqlError::StatementError);
        return false;
    }
    m_bound = values;
    const QVariant* bound = m_bound.constData();
    for (int i = 0; i < int(m_bound.size()); ++i) {
        const int code = bindValue(m_statement, i + 1, bound[i]);
        if (code != SQLITE_OK) {
            Fail(QStringLiteral("Unable to bind parameters"), code);
            return false;
        }
    }
    return true;
}

int SQLiteStatement::Step()
{
    const int code = sqlite3_step(m_statement);
    if (code != SQLITE_ROW) {
        // Done or failed: a reset statement holds no read lock on the file.
        m_done = true;
        if (code != SQLITE_DONE) {
            Fail(QStringLiteral("Unable to fetch row"), code);
        }
        sqlite3_reset(m_statement);
    }
    return code;
}

void SQLiteStatement::ReadNames()
{
    const int count = sqlite3_column_count(m_statement);
    if (count == m_names.size()) {
        bool same = true;
        for (int i = 0; i < count && same; ++i) {
            same = m_names.at(i) == QString::fromUtf8(sqlite3_column_name(m_statement, i));
        }
        if (same) {
            return;
        }
    }
    m_names.clear();
    for (int i = 0; i < count; ++i) {
        m_names.append(QString::fromUtf8(sqlite3_column_name(m_statement, i)));
    }
}

bool SQLiteStatement::Execute(const QVariantList& values)
{
    if (m_error.isValid()) {
        m_error = QSqlError();
    }
    m_firstRowPending = false;
    m_changes = 0;
    if (!m_session) {
        Fail(QStringLiteral("Unable to execute statement"), SQLITE_MISUSE);
        return false;
    }
    sqlite3_reset(m_statement);
    if (!Bind(values)) {
        return false;
    }
    m_done = false;
    const int code = Step();
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        return false;
    }
    // Names are read after the first step: a statement prepared before a change of the
    // table's columns is prepared again by that step.
    ReadNames();
    m_firstRowPending = code == SQLITE_ROW;
    if (code == SQLITE_DONE) {
        // Nothing more is read, so the bound values are let go (without the new empty buffer
        // that clearing a list shared with the caller's would allocate).
        m_changes = sqlite3_changes(m_session->Handle());
        m_bound = QVariantList();
    }
    return true;
}

bool SQLiteStatement::Next()
{
    if (m_firstRowPending) {
        m_firstRowPending = false;
        return true;
    }
    if (m_done) {
        return false;
    }
    return Step() == SQLITE_ROW;
}

void SQLiteStatement::ReadRow(QVariantList& row)
{
    const int count = int(m_names.size());
    if (row.size() != count) {
        row.resize(count);
    }
    QVariant* values = row.data();
    for (int i = 0; i < count; ++i) {
        // The column's value is looked up once and its type and contents read from it: each
        // sqlite3_column_* call repeats the statement's checks. The value is read here only,
        // on the connection's one thread, before the statement steps again.
        sqlite3_value* value = sqlite3_column_value(m_statement, i);
        // A slot that already holds a value of the same type, as the previous row's usually
        // does, is written in place rather than built anew.
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            overwrite(values[i], qlonglong(sqlite3_value_int64(value)));
            break;
        case SQLITE_FLOAT:
            overwrite(values[i], sqlite3_value_double(value));
            break;
        case SQLITE_NULL:
            values[i] = QVariant(QMetaType::fromType<QString>());
            break;
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
            values[i] = QVariant(QByteArray(bytes, sqlite3_value_bytes(value)));
            break;
        }
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            overwriteText(values[i], text, sqlite3_value_bytes(value));
            break;
        }
        }
    }
}

/// A statement run through Qt Sql's own query.
class QtQueryStatement final : public SqlStatement {
public:
    QtQueryStatement(QSqlDatabase& db, QString sql, bool stream)
        : m_query(db)
        , m_sql(std::move(sql))
    {
        m_query.setForwardOnly(stream);
    }

    bool Execute(const QVariantList& values) override
    {
        bool ok = false;
        if (values.isEmpty() && !m_prepared) {
            ok = m_query.exec(m_sql);
        } else {
            if (!m_prepared) {
                m_prepared = m_query.prepare(m_sql);
            }
            if (m_prepared) {
                for (int i = 0; i < values.size(); ++i) {
                    m_query.bindValue(i, values.at(i));
                }
                ok = m_query.exec();
            }
        }
        m_error = m_query.lastError();
        m_names.clear();
        if (ok) {
            const QSqlRecord record = m_query.record();
            for (int i = 0; i < record.count(); ++i) {
                m_names.append(record.fieldName(i));
            }
        }
        return ok;
    }

    bool Next() override
    {
        if (m_query.next()) {
            return true;
        }
        m_error = m_query.lastError();
        return false;
    }

    bool IsSelect() const override { return m_query.isSelect(); }
    const QStringList& ColumnNames() const override { return m_names; }

    void ReadRow(QVariantList& row) override
    {
        const int count = int(m_names.size());
        if (row.size() != count) {
            row.resize(count);
        }
        for (int i = 0; i < count; ++i) {
            row[i] = m_query.value(i);
        }
    }

    qint64 RowsAffected() const override { return m_query.numRowsAffected(); }
    const QSqlError& LastError() const override { return m_error; }

private:
    QSqlQuery m_query;
    QString m_sql;
    QStringList m_names;
    QSqlError m_error;
    bool m_prepared = false;
};

/// Statements on a connection whose driver is used through Qt Sql alone.
class QtQuerySession final : public SqlSession {
public:
    explicit QtQuerySession(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    std::unique_ptr<SqlStatement> Prepare(const QString& sql, bool stream, QSqlError&) override
    {
        return std::make_unique<QtQueryStatement>(m_db, sql, stream);
    }

private:
    QSqlDatabase m_db;
};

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
            // Values come as text, which holds no zero byte and ends with one, so the length is
            // the text's own (one call into libpq fewer per value). libpq gives a NULL as an
            // empty value, so only an empty one needs the NULL check.
            text = PQgetvalue(m_current, 0, i);
            length = int(std::strlen(text));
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
        // Commits keep SQLite's full sync: a record the user was told is stored must survive a
        // power loss. The page cache stays at SQLite's default until the connection changes
        // rows in place (SQLiteSession).
        return true;
    }

    std::unique_ptr<SqlSession> OpenSession(QSqlDatabase& db) const override
    {
        // The driver's own handle: statements prepared once and read without Qt Sql's
        // per-row copies. Qt's SQLite driver and this library share the one system SQLite.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && std::strcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3* native = *static_cast<sqlite3* const*>(handle.constData())) {
                return std::make_unique<SQLiteSession>(native);
            }
        }
        return std::make_unique<QtQuerySession>(db);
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

    QString WholeTransactionClause() const override
    {
        // Without it a statement that may change many rows writes each page's former content
        // to a temporary file, so it can undo itself alone: for marking 100,000 records that
        // was six times the pages the change itself writes.
        return QStringLiteral(" OR FAIL");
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
