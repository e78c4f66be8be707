#pragma once

// Statements run straight on an SQLite handle by the tests of the page readers.

#include <QByteArray>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace sqlitetest {

/// Runs `sql` on `db`; the test fails when it does not run.
inline void Exec(sqlite3* db, const QByteArray& sql)
{
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message), SQLITE_OK)
        << sql.constData() << ": " << (message ? message : "");
    sqlite3_free(message);
}

/// The number in the first column of the first row `sql` gives; `none` without a row.
inline qint64 Number(sqlite3* db, const QByteArray& sql, qint64 none = -1)
{
    sqlite3_stmt* statement = nullptr;
    qint64 value = none;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

} // namespace sqlitetest
