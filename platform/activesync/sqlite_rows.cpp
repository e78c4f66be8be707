#include "platform/activesync/sqlite_rows.h"

#include "platform/activesync/remote_result.h"
#include "platform/activesync/table_rows.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace {

/// How far ahead of where the last record's identifiers were left the next row's is looked
/// for, past rows deleted since.
constexpr qsizetype kKnownLookahead = 8;

/// Whether `value` is a text of ASCII characters equal to `key`.
bool IsAsciiText(sqlite3_value* value, const QString& key)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return false;
    const auto* text = reinterpret_cast<const unsigned char*>(sqlite3_value_text(value));
    const qsizetype size = sqlite3_value_bytes(value);
    if (size != key.size())
        return false;
    // constData, not utf16: the record's keys are read by two threads at once, and utf16 may
    // copy a text whose bytes are not its own.
    const QChar* units = key.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] >= 0x80 || units[i].unicode() != text[i])
            return false;
    }
    return true;
}

/// The last record's own identifier equal to `value`, looked for along the record's order
/// from `next`, which moves past it; null when it is not found there.
const QString* KnownAlong(const SyncRecordTable& known, qsizetype& next, sqlite3_value* value)
{
    const qsizetype end = std::min(next + kKnownLookahead, known.order.size());
    for (qsizetype at = next; at < end; ++at) {
        if (IsAsciiText(value, known.order.at(at))) {
            next = at + 1;
            return &known.order.at(at);
        }
    }
    return nullptr;
}

/// The identifier `value`, written into `key` (in place when `key` has room and nothing
/// shares it) as the data-access library reads it; false for NULL.
bool ReadKey(sqlite3_value* value, QString& key)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        key = QVariant(qlonglong(sqlite3_value_int64(value))).toString();
        return true;
    case SQLITE_FLOAT:
        key = QVariant(sqlite3_value_double(value)).toString();
        return true;
    case SQLITE_BLOB:
        key = QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                  sqlite3_value_bytes(value)))
                  .toString();
        return true;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const qsizetype size = sqlite3_value_bytes(value);
        if (std::all_of(text, text + size, [](char c) { return static_cast<uchar>(c) < 0x80; }))
            key = QLatin1StringView(text, size);
        else
            key = QString::fromUtf8(text, size);
        return true;
    }
    }
}

/// Binds `value` to `position` of `to` as it is. Texts and blobs are not copied: they stay
/// where the reading statement holds them until it steps again, after `to` has run.
int BindColumn(sqlite3_stmt* to, int position, sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_TEXT:
        return sqlite3_bind_text(to, position,
                                 reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                 sqlite3_value_bytes(value), SQLITE_STATIC);
    case SQLITE_BLOB:
        // An empty blob has no bytes to point to, and a null pointer would bind NULL.
        return sqlite3_value_bytes(value) == 0
                   ? sqlite3_bind_zeroblob(to, position, 0)
                   : sqlite3_bind_blob(to, position, sqlite3_value_blob(value),
                                       sqlite3_value_bytes(value), SQLITE_STATIC);
    default:
        return sqlite3_bind_value(to, position, value);
    }
}

QString SelectFields(const SyncTable& table)
{
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(table.fields.join(QStringLiteral(", ")), table.name);
}

} // namespace

SQLiteRowStatement::SQLiteRowStatement(sqlite3* db, const QString& sql)
    : m_db(db)
{
    if (db)
        sqlite3_prepare16_v3(db, sql.utf16(), static_cast<int>(sql.size() * 2), 0, &m_statement,
                             nullptr);
}

SQLiteRowStatement::~SQLiteRowStatement()
{
    sqlite3_finalize(m_statement);
}

QString SQLiteRowStatement::ErrorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                : QStringLiteral("The database is not an open SQLite database.");
}

namespace {

/// Steps through the rows `select` gives, as ScanSQLiteTable says.
bool ScanRows(const SQLiteRowStatement& select, const SyncTable& table, RowDigester& digester,
              const SQLiteRowVisitor& visit, QString& error, int* keyless,
              const SyncRecordTable* known)
{
    sqlite3_stmt* row = select.Get();
    const int count = static_cast<int>(table.fields.size());
    QString key;
    qsizetype next = 0;
    for (;;) {
        const int step = sqlite3_step(row);
        if (step == SQLITE_DONE)
            return true;
        if (step != SQLITE_ROW) {
            error = select.ErrorText();
            return false;
        }
        // A table read again mostly holds the rows of the last record in its order: each
        // identifier is compared with the record's next one, and looked up only when it is not
        // that one.
        sqlite3_value* keyValue = sqlite3_column_value(row, table.keyField);
        const QString* handed = known ? KnownAlong(*known, next, keyValue) : nullptr;
        if (!handed) {
            if (!ReadKey(keyValue, key)) {
                if (keyless)
                    ++*keyless;
                continue;
            }
            handed = &key;
            if (known) {
                const auto found = known->rows.constFind(key);
                if (found != known->rows.constEnd())
                    handed = &found.key();
            }
        }
        if (!visit(*handed, row, digester.Digest(row, count))) {
            error = QStringLiteral("%1: reading was stopped.").arg(table.name);
            return false;
        }
    }
}

} // namespace

bool ScanSQLiteTable(sqlite3* db, const SyncTable& table, RowDigester& digester,
                     const SQLiteRowVisitor& visit, QString& error, int* keyless,
                     const SyncRecordTable* known)
{
    SQLiteRowStatement select(db, SelectFields(table));
    if (!select.IsValid()) {
        error = select.ErrorText();
        return false;
    }
    return ScanRows(select, table, digester, visit, error, keyless, known);
}

SQLiteRangeReader::SQLiteRangeReader(sqlite3* db, const SyncTable& table)
    : m_table(table)
    , m_select(db,
               SelectFields(table) + QStringLiteral(" WHERE rowid BETWEEN ? AND ? ORDER BY rowid"))
{
}

bool SQLiteRangeReader::Read(qint64 first, qint64 last, RowDigester& digester,
                             const SQLiteRowVisitor& visit, QString& error, int* keyless)
{
    sqlite3_stmt* select = m_select.Get();
    if (!select || sqlite3_reset(select) != SQLITE_OK ||
        sqlite3_bind_int64(select, 1, first) != SQLITE_OK ||
        sqlite3_bind_int64(select, 2, last) != SQLITE_OK) {
        error = m_select.ErrorText();
        return false;
    }
    return ScanRows(m_select, m_table, digester, visit, error, keyless, nullptr);
}

namespace {

QString QuotedName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

/// Reads every entry of `index` whole, each of its columns with the row's identifier, so that
/// an entry whose bytes are damaged (a record that cannot be parsed, an overflow page that is
/// not there) fails the reading; counting the entries alone reads only the pages' headers.
bool IndexEntriesReadable(sqlite3* db, const QString& table, const QString& index, QString& error)
{
    QStringList columns;
    {
        SQLiteRowStatement info(db, QStringLiteral("PRAGMA index_info(%1)").arg(QuotedName(index)));
        int step = SQLITE_ERROR;
        while (info.IsValid() && (step = sqlite3_step(info.Get())) == SQLITE_ROW) {
            // An entry made of an expression has no column name; its value is read with the rest.
            if (const unsigned char* name = sqlite3_column_text(info.Get(), 2))
                columns.append(QuotedName(QString::fromUtf8(reinterpret_cast<const char*>(name))));
        }
        if (step != SQLITE_DONE) {
            error = info.ErrorText();
            return false;
        }
    }
    columns.append(QStringLiteral("rowid"));
    SQLiteRowStatement entries(db,
                               QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3")
                                   .arg(columns.join(u','), QuotedName(table), QuotedName(index)));
    int step = SQLITE_ERROR;
    while (entries.IsValid() && (step = sqlite3_step(entries.Get())) == SQLITE_ROW) {
    }
    if (step != SQLITE_DONE) {
        error = entries.ErrorText();
        return false;
    }
    return true;
}

} // namespace

bool IndexesReadable(sqlite3* db, const QList<SyncTable>& tables, QString& error)
{
    SQLiteRowStatement indexes(db, QStringLiteral("SELECT tbl_name, name FROM sqlite_master "
                                                  "WHERE type = 'index'"));
    QList<std::pair<QString, QString>> toRead;
    int step = SQLITE_ERROR;
    while (indexes.IsValid() && (step = sqlite3_step(indexes.Get())) == SQLITE_ROW) {
        const auto text = [&indexes](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(indexes.Get(), column)));
        };
        const QString table = text(0);
        if (std::any_of(tables.cbegin(), tables.cend(), [&table](const SyncTable& listed) {
                return listed.name.compare(table, Qt::CaseInsensitive) == 0;
            }))
            toRead.append({table, text(1)});
    }
    if (step != SQLITE_DONE) {
        error = indexes.ErrorText();
        return false;
    }
    for (const auto& [table, index] : std::as_const(toRead)) {
        if (!IndexEntriesReadable(db, table, index, error))
            return false;
    }
    return true;
}

bool PassesQuickCheckAlone(const QString& hostPath, const std::atomic<bool>* stop)
{
    sqlite3* db = nullptr;
    bool whole = false;
    if (sqlite3_open_v2(QFile::encodeName(hostPath).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        if (stop) {
            // Asked every thousand steps of the check whether it is still wanted.
            sqlite3_progress_handler(
                db, 1000,
                [](void* flag) {
                    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
                },
                const_cast<std::atomic<bool>*>(stop));
        }
        // Read through a mapping of the file: each page read is then no copy out of the
        // kernel into a page of the connection's cache, which would be most of the check's
        // cost; the connection reads only and holds the file for this check alone.
        sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
        SQLiteRowStatement check(db, QStringLiteral("PRAGMA quick_check"));
        whole =
            check.IsValid() && sqlite3_step(check.Get()) == SQLITE_ROW &&
            QLatin1StringView(reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0))) ==
                QLatin1StringView("ok");
    }
    sqlite3_close(db);
    return whole;
}

SQLiteRowCopier::SQLiteRowCopier(sqlite3* db, const SyncTable& table, DeviceWriteGate& gate)
    : m_table(table)
    , m_gate(gate)
    , m_insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table.name, table.fields.join(QStringLiteral(", ")),
                            QStringList(table.fields.size(), QStringLiteral("?")).join(u',')))
{
}

bool SQLiteRowCopier::Fail(quint32 error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

bool SQLiteRowCopier::Insert(sqlite3_stmt* from)
{
    if (!m_insert.IsValid())
        return Fail(rapi::kErrorAccessDenied, m_insert.ErrorText());
    if (!m_gate.Allow(DeviceWriteKind::Insert, m_table.name))
        return Fail(m_gate.Error(), m_gate.ErrorText());
    sqlite3_stmt* to = m_insert.Get();
    const int count = static_cast<int>(m_table.fields.size());
    for (int i = 0; i < count; ++i) {
        if (BindColumn(to, i + 1, sqlite3_column_value(from, i)) != SQLITE_OK)
            return Fail(rapi::kErrorAccessDenied, m_insert.ErrorText());
    }
    const bool done = sqlite3_step(to) == SQLITE_DONE;
    const QString text = done ? QString() : m_insert.ErrorText();
    sqlite3_reset(to);
    return done || Fail(DeviceStatementError(text), text);
}
