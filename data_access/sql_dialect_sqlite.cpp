// The embedded engine: SQLite files, read and written through the SQLite C API on the Qt
// driver's own handle.

#include "data_access/row_value_inline.h"
#include "data_access/sql_connection.h"
#include "data_access/sql_dialect_engines.h"
#include "data_access/sqlite_handle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QUrl>

#include <sqlite3.h>

#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

using namespace sql_engine;

class SQLiteSession;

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
    case QMetaType::Float:
        // The number itself: its text would be the same number, written and read back.
        return sqlite3_bind_double(statement, position, held<float>(value));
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
    ReadSQLiteRow(m_statement, int(m_names.size()), row);
}

class SQLiteDialect final : public SqlDialect {
public:
    VOEngine Engine() const override { return VOEngine::SQLite; }
    QString DriverName() const override { return QStringLiteral("QSQLITE"); }
    QString DriverPackage() const override { return QStringLiteral("libqt6sql6-sqlite"); }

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

} // namespace

const SqlDialect& SQLiteSqlDialect()
{
    static const SQLiteDialect dialect;
    return dialect;
}

void ReadSQLiteRow(sqlite3_stmt* statement, int count, QVariantList& row)
{
    if (row.size() != count) {
        row.resize(count);
    }
    QVariant* values = row.data();
    for (int i = 0; i < count; ++i) {
        // The column's value is looked up once and its type and contents read from it: each
        // sqlite3_column_* call repeats the statement's checks. The value is read here only,
        // on the connection's one thread, before the statement steps again.
        sqlite3_value* value = sqlite3_column_value(statement, i);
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

int BindSQLiteValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    return bindValue(statement, position, value);
}
