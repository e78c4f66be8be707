/*
 * Follows a connection to its Qt driver and takes out the raw SQLite pointer, returning null when
 * a step on the way fails.
 */
#include "data_access/sqlite_handle.h"

#include "data_access/connection.h"
#include "data_access/sql_connection.h"

#include <QSqlDriver>
#include <QVariant>

#include <cstring>

sqlite3* SQLiteHandleOf(const CVOConnection& connection)
{
    const std::shared_ptr<SqlConnectionHandle> handle = connection.Handle().lock();
    if (!handle || handle->Dialect().Engine() != VOEngine::SQLite) {
        return nullptr;
    }
    const QSqlDriver* driver = handle->Database().driver();
    const QVariant native = driver ? driver->handle() : QVariant();
    // The cast below reinterprets the variant's storage, so the type name must match first.
    if (!native.isValid() || std::strcmp(native.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(native.constData());
}
