#pragma once

#include "data_access/error_holder.h"
#include "data_access/sql_dialect.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

/// One Qt Sql connection under a name of its own, closed and removed from Qt's connection list
/// when the handle goes. Queries on it must be gone before the handle; statements still held
/// when it closes fail from then on.
class SqlConnectionHandle {
public:
    SqlConnectionHandle();
    ~SqlConnectionHandle();
    SqlConnectionHandle(const SqlConnectionHandle&) = delete;
    SqlConnectionHandle& operator=(const SqlConnectionHandle&) = delete;

    bool Open(const ConnectionSpec& spec, VOErrorReport& error);
    void Close();
    bool IsOpen() const { return m_db.isOpen(); }

    /// The Qt Sql connection, ready to run a command of its own.
    QSqlDatabase& Database();
    const SqlDialect& Dialect() const { return *m_dialect; }
    /// The open connection's statements; only valid while it is open.
    SqlSession& Session() { return *m_session; }

private:
    QString m_name;
    QSqlDatabase m_db;
    std::unique_ptr<SqlSession> m_session;
    const SqlDialect* m_dialect = &SqlDialect::For(VOEngine::SQLite);
};
