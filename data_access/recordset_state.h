#pragma once

// The state of a recordset, shared by the files that read and change its rows.

#include "data_access/recordset.h"
#include "data_access/sql_connection.h"
#include "data_access/sql_dialect.h"

#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

struct CVORecordset::State {
    CVOConnection* connection = nullptr;
    std::unique_ptr<SqlConnectionHandle> ownConnection;
    /// The shared connection a set opened on; gone once that connection closes or reconnects.
    std::weak_ptr<SqlConnectionHandle> sharedConnection;
    VOEngine engine = VOEngine::SQLite; ///< the engine of the connection the set opened on
    std::unique_ptr<SqlStatement> query;
    std::unique_ptr<SqlStatement> insertQuery;
    QList<bool> insertColumns; ///< the columns the prepared INSERT sets
    std::unique_ptr<SqlStatement> updateQuery;
    QList<bool> updateColumns; ///< the columns the prepared keyed UPDATE sets
    QVariantList bound;        ///< the values of one statement run, reused from row to row

    QString statement;
    QVariantList parameters;
    QStringList names;
    QHash<QString, int> exactIndex;  ///< field name -> first column of that name
    QHash<QString, int> foldedIndex; ///< the same, names case-folded
    bool uniqueNames = true; ///< no two column names are equal, not even without regard to case
    /// The column after the one a name was last found at: writers name the columns of a row
    /// in order, so this is tried before the hash.
    qsizetype nextField = 0;
    QVariantList row;
    bool open = false;
    bool eof = true;
    bool empty = true;
    bool deleted = false;
    qint64 position = -1;

    QString table;
    bool updatable = false;

    enum class Edit { None, Add, Change };
    Edit edit = Edit::None;
    QVariantList pending;
    QList<bool> changed;
    QVariant editKey;

    QVariant value;
    QString valueText;
    QString nameText;

    /// Flags are stored as small integers; the server database refuses booleans there.
    static QVariant Bound(const QVariant& value)
    {
        if (value.typeId() == QMetaType::Bool) {
            return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toInt());
        }
        return value;
    }

    /// Statements of this set, on the connection it reads.
    std::unique_ptr<SqlStatement> Prepare(const QString& sql, bool stream, QSqlError& error)
    {
        const std::shared_ptr<SqlConnectionHandle> shared = sharedConnection.lock();
        SqlConnectionHandle* handle = ownConnection ? ownConnection.get() : shared.get();
        if (!handle || !handle->IsOpen()) {
            error = QSqlError(QStringLiteral("not connected"), {}, QSqlError::ConnectionError);
            return nullptr;
        }
        return handle->Session().Prepare(sql, stream, error);
    }

    /// The statement in `slot` for the columns now changed, prepared anew only when they are
    /// not the ones it was prepared for; `sqlOf` builds its text, or fails with the reason
    /// recorded (`error` then stays empty).
    bool PrepareForChanged(std::unique_ptr<SqlStatement>& slot, QList<bool>& preparedFor,
                           const std::function<std::optional<QString>()>& sqlOf, QSqlError& error)
    {
        if (slot && changed == preparedFor) {
            return true;
        }
        slot.reset();
        const std::optional<QString> sql = sqlOf();
        if (!sql) {
            return false;
        }
        slot = Prepare(*sql, false, error);
        if (!slot) {
            return false;
        }
        preparedFor = changed;
        return true;
    }

    /// The values of the changed columns, in order, as the next run's parameters.
    void BindChanged()
    {
        bound.clear();
        for (int i = 0; i < pending.size(); ++i) {
            if (changed.at(i)) {
                bound.append(Bound(pending.at(i)));
            }
        }
    }

    /// Looks names up by hash from now on; the first of equal names wins.
    void IndexNames()
    {
        exactIndex.clear();
        foldedIndex.clear();
        for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
            exactIndex.insert(names.at(i), i);
            foldedIndex.insert(names.at(i).toCaseFolded(), i);
        }
        uniqueNames = foldedIndex.size() == names.size();
        nextField = 0;
    }
};
