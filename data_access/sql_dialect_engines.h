#pragma once

// What the engines' statement code shares inside the library: the statement that runs through
// Qt Sql alone (for a driver whose own handle is not at hand), writing a value read from the
// engine over a row's slot, and the dialect of each engine.

#include "data_access/sql_dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <type_traits>
#include <utility>

/// The dialects of the two engines, one file each.
const SqlDialect& SQLiteSqlDialect();
const SqlDialect& PostgreSQLSqlDialect();

namespace sql_engine {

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
inline void overwriteText(QVariant& slot, const char* text, qsizetype length)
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

} // namespace sql_engine
