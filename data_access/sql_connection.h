#pragma once

#include "data_access/error_holder.h"
#include "data_access/sql_dialect.h"

#include <QSqlDatabase>
#include <QString>

/// One Qt Sql connection under a name of its own, closed and removed from Qt's connection list
/// when the handle goes. Queries on it must be gone before the handle.
class SqlConnectionHandle {
public:
    SqlConnectionHandle();
    ~SqlConnectionHandle();
    SqlConnectionHandle(const SqlConnectionHandle&) = delete;
    SqlConnectionHandle& operator=(const SqlConnectionHandle&) = delete;

    bool Open(const ConnectionSpec& spec, VOErrorReport& error);
    void Close();
    bool IsOpen() const { return m_db.isOpen(); }

    QSqlDatabase& Database() { return m_db; }
    const SqlDialect& Dialect() const { return *m_dialect; }

private:
    QString m_name;
    QSqlDatabase m_db;
    const SqlDialect* m_dialect = &SqlDialect::For(VOEngine::SQLite);
};
